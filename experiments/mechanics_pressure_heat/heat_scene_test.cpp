// The heat scenes as the student gets them: downloaded from the content server and opened by their
// keys, run with taps and drags to the mission-complete panel.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/object.h"
#include "engine/math/number_format.h"
#include "engine/render/animator.h"
#include "engine/render/camera.h"
#include "engine/render/material_property_block.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/ui_driver.h"
#include "experiment_framework/interaction/draggable.h"
#include "experiments/common/experiment_scene_testing.h"
#include "experiments/mechanics_pressure_heat/convection_controller.h"
#include "experiments/mechanics_pressure_heat/heat_capacity_controller.h"
#include "experiments/mechanics_pressure_heat/pipe.h"
#include "experiments/mechanics_pressure_heat/temperature_balance_controller.h"

namespace lab::mechanics_pressure_heat {
namespace {

using engine::UiDriver;

// Each test opens one scene by its key and follows the student's path, advancing the clock
// slightly past each expected delay so that a check never falls on the exact frame of a change.
class HeatSceneTest : public testing::ExperimentSceneTest {
  protected:
    // Drags `object` by the pointer to where `onto` shows on the screen.
    static void DragOnto(const engine::Transform& object, const engine::Transform& onto) {
        // Needs an opened scene with a main camera. Both world positions are projected to the
        // screen, and only the x and y differences are dragged, since z is not part of a pointer's
        // movement.
        const engine::Camera& camera = *engine::Camera::main();
        const engine::Vector3 from = camera.WorldToScreenPoint(object.position());
        const engine::Vector3 to = camera.WorldToScreenPoint(onto.position());
        Drag(object, to.x - from.x, to.y - from.y);
    }
};

TEST_F(HeatSceneTest, ThePiecesAreHeatedForTheCountdownAndSetOnTheWaxToTheMissionPanel) {
    Open("HeatCapacity");
    auto* heat = engine::FindObjectOfType<HeatCapacityController>();
    ASSERT_NE(heat, nullptr);
    ASSERT_EQ(heat->boilingMovableObjects.size(), 3u);
    ASSERT_NE(heat->handelDraggable.Get(), nullptr);
    EXPECT_FALSE(heat->handelDraggable->enabled());
    // The resting height is read before Play, because the lowered and raised heights below are
    // both checked against it.
    const float up = heat->boilingMovableObjects[0]->localPosition().y;

    Tap("Canvas/PlayButton");
    EXPECT_FALSE(Shown("Canvas/PlayButton"));
    Advance(3.1);
    EXPECT_FLOAT_EQ(heat->boilingMovableObjects[0]->localPosition().y, up - 0.33f);
    EXPECT_TRUE(Shown("Canvas/Countdown/Panel")) << "the countdown starts once the pieces are in";
    // The clock reads 00:19 this soon after it starts, so the 20 s waited next outlast the
    // countdown.
    Advance(0.3);
    EXPECT_EQ(UiDriver::GetText("Canvas/Countdown/Panel/Time"), "00:19");

    // The countdown waited out, the pieces come up hot.
    Advance(20);
    // The pieces are only checked to be on their way up here; the exact resting height is checked
    // after another 3.1 s, the same time the lowering was given.
    EXPECT_GT(heat->boilingMovableObjects[0]->localPosition().y, up - 0.33f);
    EXPECT_FALSE(Shown("Canvas/Countdown/Panel"));
    Advance(3.1);
    EXPECT_FLOAT_EQ(heat->boilingMovableObjects[0]->localPosition().y, up);
    // An assertion rather than an expectation, because the drag below means nothing while the
    // handle cannot be dragged.
    ASSERT_TRUE(heat->handelDraggable->enabled());
    EXPECT_EQ(DoneObjectives(), 0);

    auto* zone = UiDriver::Find("Experiment/SnapZone");
    ASSERT_NE(zone, nullptr);
    DragOnto(heat->handel->transform(), zone->transform());
    Advance(2.6);
    EXPECT_EQ(heat->metalHolders[0]->parent(), heat->vaxTops[0].Get()) << "the pieces are set on the wax";
    EXPECT_TRUE(heat->animators[0]->enabled()) << "the wax melts";
    // Setting the pieces down does not complete the objective; it is done only after the further 7
    // s of melting.
    EXPECT_EQ(DoneObjectives(), 0);
    Advance(7);
    EXPECT_FLOAT_EQ(heat->downPanel->alpha(), 1);
    EXPECT_EQ(DoneObjectives(), 1);
    ExpectMissionPanel();
}

TEST_F(HeatSceneTest, TheInkTheFlameAndItsOtherSideTurnTheLiquidToTheMissionPanel) {
    Open("Convection");
    auto* convection = engine::FindObjectOfType<ConvectionController>();
    ASSERT_NE(convection, nullptr);
    // The ink button is not expected at once, so a short time passes before the test relies on it.
    Advance(0.4);
    ASSERT_TRUE(Shown("Canvas/InkButton"));

    Tap("Canvas/InkButton");
    EXPECT_FALSE(Shown("Canvas/InkButton"));
    EXPECT_EQ(DoneObjectives(), 1);
    Tap("Canvas/FireButton");
    EXPECT_TRUE(Shown("Experiment/FirePlace/Fire"));
    EXPECT_EQ(DoneObjectives(), 2);
    Advance(5.1);
    EXPECT_EQ(DoneObjectives(), 3) << "the first observation after its delay";
    // The sign of the speed is the direction of turning: positive with the flame on the left,
    // negative after the toggle.
    EXPECT_GT(convection->conventionSpeed, 0.2f) << "turning one way with the flame on the left";
    EXPECT_TRUE(Shown("Experiment/InkDrop"));
    EXPECT_EQ(convection->AnimatorParameterOverTime->multiplier, 0) << "still, until the drop has dissolved";

    Tap("Canvas/SideToggle");
    EXPECT_FALSE(convection->toggleIsleft);
    EXPECT_EQ(DoneObjectives(), 4);
    // Long enough for the speed to pass through zero to the other sign, the drop to dissolve and
    // the last objective to be counted.
    Advance(30);
    EXPECT_LT(convection->conventionSpeed, -0.5f) << "and the other way with it on the right";
    EXPECT_FALSE(Shown("Experiment/InkDrop"));
    // Exact equality fits here: with the drop gone, the multiplier holds the speed itself instead
    // of the 0 checked earlier.
    EXPECT_EQ(convection->AnimatorParameterOverTime->multiplier, convection->conventionSpeed);
    // The colour is looked for in the renderer's property block. HasColor only shows that a value
    // was set there, not which colour it is.
    engine::MaterialPropertyBlock block;
    convection->shaderObj->GetComponent<engine::Renderer>()->GetPropertyBlock(block);
    EXPECT_TRUE(block.HasColor("_OverlayColor")) << "the liquid's colour has changed";
    EXPECT_EQ(DoneObjectives(), 5);
    ExpectMissionPanel();
}

TEST_F(HeatSceneTest, TheRodHeatsTheParaffinMeltsAndTheMatchFallsToTheMissionPanel) {
    Open("Conduction");
    auto* pipe = engine::FindObjectOfType<Pipe>();
    ASSERT_NE(pipe, nullptr);
    // Taken before heating starts, as the fall is measured from this height.
    const float matchStart = pipe->matchObject->transform().localPosition().y;

    Tap("Canvas/HeatButton");
    EXPECT_FALSE(Shown("Canvas/HeatButton"));
    EXPECT_TRUE(Shown("Experiment/Burner/Fire"));
    EXPECT_EQ(DoneObjectives(), 1);
    Advance(5.1);
    // The rod's slider has to be full at 1 by the time the melting shows.
    EXPECT_FLOAT_EQ(pipe->meshRenderer->material()->GetFloat("_Slider"), 1);
    EXPECT_TRUE(Shown("Experiment/Melting"));
    Advance(17);
    EXPECT_FLOAT_EQ(pipe->matchObject->transform().localPosition().y, matchStart - Pipe::kMatchDrop);
    EXPECT_EQ(DoneObjectives(), 2);
    ExpectMissionPanel();
}

TEST_F(HeatSceneTest, IceIsDroppedIntoTheWaterOfEachCaseToTheMissionPanel) {
    Open("ThermalEquilibrium");
    auto* balance = engine::FindObjectOfType<TemperatureBalanceController>();
    ASSERT_NE(balance, nullptr);
    ASSERT_EQ(balance->experimentModes.size(), 4u);
    auto* zone = UiDriver::Find("Experiment/WaterZone");
    ASSERT_NE(zone, nullptr);
    // Case buttons are numbered from 1 and modes from 0, so Canvas/Case1 goes with
    // experimentModes[0].
    for (int i = 0; i < 4; ++i) {
        const std::string name = "Canvas/Case" + std::to_string(i + 1);
        Tap(name);
        // One frame passes between choosing the case and reading its labels.
        Step();
        const auto& mode = balance->experimentModes[i];
        EXPECT_EQ(UiDriver::GetText("Experiment/WaterTemp"), engine::ToString(mode.waterInitialTemp, "#.0"));
        EXPECT_EQ(UiDriver::GetText("Experiment/IceStart"), engine::ToString(mode.iceInitialTemp));
        ASSERT_TRUE(Shown("Experiment/Ice")) << name;
        DragOnto(balance->icePieceDraggable->transform(), zone->transform());
        Advance(0.6);
        EXPECT_FALSE(Shown("Experiment/Ice")) << name << ": the ice went into the water";
        Advance(2);
        // Each case adds one objective, so the count after case i is i + 1, and a case that
        // counted twice or not at all fails here.
        EXPECT_EQ(DoneObjectives(), i + 1) << name;
        Advance(10.1);
        EXPECT_EQ(balance->waterWeight, mode.waterFinalWeight) << name;
        // Checked both ways: the ice weight is shown when some ice is left at the end and hidden
        // when all of it has melted.
        EXPECT_EQ(Shown("Experiment/IceWeight"), mode.iceFinalWeight > 0) << name;
    }
    ExpectMissionPanel();
}

}  // namespace
}  // namespace lab::mechanics_pressure_heat
