// The two gas-solubility scenes as the student gets them: downloaded from the content server, opened
// by key, run with the pressure slider and the buttons to the mission-complete panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include "engine/core/object.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui_driver.h"
#include "experiments/common/experiment_scene_testing.h"
#include "experiments/mechanics_pressure_heat/bubble_pressure_bubbles.h"
#include "experiments/mechanics_pressure_heat/gas_water_exchange_controller.h"
#include "experiments/mechanics_pressure_heat/henry_law_simulator.h"
#include "experiments/mechanics_pressure_heat/object_vibration.h"

namespace lab::mechanics_pressure_heat {
namespace {

using engine::UiDriver;
using Phase = HenryLawSimulator::Phase;

constexpr std::string_view kPressureSlider = "Canvas/PressureSliderControl/PressureSlider";

class GasSolubilitySceneTest : public testing::ExperimentSceneTest {
  protected:
    void Slide(float value) {
        const auto result = UiDriver::SetValue(kPressureSlider, value);
        ASSERT_TRUE(result.ok) << result.reason;
        Step();
    }
};

TEST_F(GasSolubilitySceneTest, TheVesselFollowsThePressureSliderAndItsQuestCompletes) {
    Open("GasSolubility");
    auto* henry = engine::FindObjectOfType<HenryLawSimulator>();
    auto* bubbles = engine::FindObjectOfType<BubblePressureBubbles>();
    auto* compressor = engine::FindObjectOfType<ObjectVibration>();
    ASSERT_NE(henry, nullptr);
    ASSERT_NE(bubbles, nullptr);
    ASSERT_NE(compressor, nullptr);
    EXPECT_EQ(UiDriver::GetText("Canvas/Checklist/Objective0/Title"), "فشار را تا ۱۰۰ بالا ببر");

    Slide(1);
    EXPECT_TRUE(compressor->isWorking) << "the hub starts the compressor";
    Advance(0.3);
    EXPECT_GT(bubbles->bubbles().size(), 0u) << "bubbles cling as the pressure rises";
    // Settled: the transition and the molecules it sent across the surface are done.
    auto settled = [henry] {
        return !henry->transitionRoutine.IsRunning() &&
               std::none_of(henry->transferring.begin(), henry->transferring.end(), [](bool b) { return b; });
    };
    ASSERT_TRUE(RunUntil(settled, 20));
    EXPECT_EQ(henry->CountPhase(Phase::Air), 35);
    EXPECT_EQ(henry->CountPhase(Phase::Water), 5);
    Slide(3);
    EXPECT_EQ(DoneObjectives(), 1);
    ASSERT_TRUE(RunUntil(settled, 20));
    // From 35 + 5 the rising transition spawns up to 100 gas and then dissolves 25 of them.
    EXPECT_EQ(henry->CountPhase(Phase::Air), 75);
    EXPECT_EQ(henry->CountPhase(Phase::Water), 30);

    ASSERT_TRUE(UiDriver::Click("Canvas/MoleculesButton").ok);
    Step();
    EXPECT_TRUE(henry->showMolecules);
    EXPECT_TRUE(henry->trs.front()->gameObject().GetComponentInChildren<engine::Renderer>()->enabled());
    EXPECT_EQ(DoneObjectives(), 2);

    ASSERT_TRUE(UiDriver::SetValue("Canvas/GaugeSliderControl/GaugeSlider", 50).ok);
    EXPECT_FLOAT_EQ(compressor->targetAngleZ, 75);

    Slide(0);
    Advance(0.5);
    EXPECT_FALSE(compressor->isWorking) << "it stops 0.4 s after preset 0";
    EXPECT_EQ(DoneObjectives(), 3);
    ExpectMissionPanel();
    EXPECT_TRUE(RunUntil([henry] { return henry->Count() == 0; }, 20))
        << "preset 0 ends with an empty vessel";
}

TEST_F(GasSolubilitySceneTest, TheTwoCylindersFollowThePressureSliderAndTheirQuestCompletes) {
    Open("GasWaterExchange");
    auto* exchange = engine::FindObjectOfType<GasWaterExchangeController>();
    ASSERT_NE(exchange, nullptr);

    Slide(1);
    Slide(2);
    Slide(3);
    EXPECT_EQ(DoneObjectives(), 1);
    Advance(4);
    // Three changes in three frames: each stopped transition had spawned its gas, the last one moves
    // preset 3's twenty.
    EXPECT_EQ(exchange->air->Count(), 40);
    EXPECT_EQ(exchange->water->Count(), 20);

    Slide(0);
    EXPECT_EQ(DoneObjectives(), 2);
    ExpectMissionPanel();
    Advance(6);
    EXPECT_EQ(exchange->air->Count(), 0);
    EXPECT_EQ(exchange->water->Count(), 0);
}

}  // namespace
}  // namespace lab::mechanics_pressure_heat
