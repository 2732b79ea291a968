// The gas-laws piston as the student gets it: the scene downloaded from the content server and
// opened by its key, run through its four scenarios with taps, a drag and a slider, to the
// mission-complete panel.
#include <gtest/gtest.h>

#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/render/graphics.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_driver.h"
#include "experiments/common/experiment_scene_testing.h"
#include "experiments/mechanics_pressure_heat/molecule_system_instanced.h"

namespace lab::mechanics_pressure_heat {
namespace {

using engine::UiDriver;

// Opens the piston scene for each case and keeps a pointer to its molecule system. A fatal failure
// in SetUp makes the test framework skip the case, so the bodies use the pointer unchecked.
class GasLawsPistonSceneTest : public testing::ExperimentSceneTest {
  protected:
    void SetUp() override {
        ExperimentSceneTest::SetUp();
        Open("GasLawsPiston");
        piston = engine::FindObjectOfType<MoleculeSystemInstanced>();
        ASSERT_NE(piston, nullptr);
    }

    // Presses on the cylinder and moves the pointer `pixels` up before letting go.
    void DragCylinderUp(float pixels) { Drag(piston->transform(), 0, pixels); }

    // Not owned: it points into the open scene and is valid only while that scene is.
    MoleculeSystemInstanced* piston = nullptr;
};

TEST_F(GasLawsPistonSceneTest, TheFourScenariosCompleteTheQuestAndTheMissionPanelShows) {
    // Counts what was drawn in the frame, so it checks the rendering and not merely the system's
    // own number.
    EXPECT_EQ(engine::DrawLog::Get().instanceCount(), 150);
    EXPECT_EQ(UiDriver::GetText("Experiment/Cylinder/TemperatureLabel"), "20");
    EXPECT_TRUE(UiDriver::Find("Experiment/Cylinder/HandleHighlight")->activeSelf());

    // The first scenario tap completes an objective of its own; each scenario's action then adds
    // one. The later scenario taps add nothing, so the total runs 1, 2, 3, 4, 5.
    Tap("Canvas/Scenario1Button");
    EXPECT_EQ(DoneObjectives(), 1) << "a scenario button chooses the mode";
    DragCylinderUp(300);
    EXPECT_GT(piston->handleSlider, 0.3f);
    EXPECT_FALSE(UiDriver::Find("Experiment/Cylinder/HandleHighlight")->activeSelf());
    EXPECT_EQ(DoneObjectives(), 2);

    Tap("Canvas/Scenario2Button");
    EXPECT_TRUE(UiDriver::Find("Canvas/ValveControl")->activeSelf()) << "the valve shows in its scenario";
    ASSERT_TRUE(UiDriver::SetValue("Canvas/ValveControl/ValveSlider", 1).ok);
    Advance(1.0);
    // From 150 molecules, a second with the valve fully open must let in at least nine.
    EXPECT_GE(piston->visibleCount, 159);
    EXPECT_TRUE(UiDriver::Find("Experiment/Cylinder/InflowEffect")->activeSelf());
    EXPECT_EQ(DoneObjectives(), 3);

    Tap("Canvas/Scenario3Button");
    EXPECT_FALSE(UiDriver::Find("Canvas/ValveControl")->activeSelf());
    Tap("Canvas/HeatButton");
    Advance(1.0);
    // One second of heating takes the label from 20 to 30.
    EXPECT_EQ(UiDriver::GetText("Experiment/Cylinder/TemperatureLabel"), "30");
    EXPECT_EQ(DoneObjectives(), 4);

    Tap("Canvas/Scenario4Button");
    // Choosing the scenario switched the heating off, so the next tap turns it on again rather
    // than off.
    EXPECT_FALSE(piston->fixedHeatOn) << "heating does not carry over between the heating scenarios";
    Tap("Canvas/HeatButton");
    Advance(0.5);
    EXPECT_EQ(DoneObjectives(), 5);
    ExpectMissionPanel();
}

// Starts with scenario 3 on purpose: any choice of mode ticks objective 0, while objective 1 stays
// open because the piston has not been moved.
TEST_F(GasLawsPistonSceneTest, TheChecklistNamesTheObjectivesAndTicksTheChosenMode) {
    Advance(0.5);
    Tap("Canvas/Scenario3Button");
    Advance(0.5);
    EXPECT_EQ(UiDriver::GetText("Canvas/Checklist/Objective1/Title"),
              "دما و جرم ثابت: پیستون را جابه‌جا کن");
    EXPECT_TRUE(UiDriver::Find("Canvas/Checklist/Objective0/Done")->activeSelf());
    EXPECT_FALSE(UiDriver::Find("Canvas/Checklist/Objective1/Done")->activeSelf());
}

}  // namespace
}  // namespace lab::mechanics_pressure_heat
