// The balance and weight experiments as the student gets them: each scene downloaded from the
// content server and opened by its key, played with its buttons, drags and taps to the
// mission-complete panel.
#include <gtest/gtest.h>

#include "engine/core/object.h"
#include "engine/ui/ui_driver.h"
#include "experiments/common/experiment_scene_testing.h"
#include "experiments/mechanics_pressure_heat/beam_torque_controller.h"
#include "experiments/mechanics_pressure_heat/dynamometer_controller.h"
#include "experiments/mechanics_pressure_heat/hammer_target.h"
#include "experiments/mechanics_pressure_heat/metal_press.h"
#include "experiments/mechanics_pressure_heat/newton_second_law_car_mover.h"
#include "experiments/mechanics_pressure_heat/torque_controller.h"

namespace lab::mechanics_pressure_heat {
namespace {

// Each test opens its scene, finds the controller in it and then acts through the interface.
// Progress is read from the quest by the objective's index.
class BalanceWeightSceneTest : public testing::ExperimentSceneTest {
  protected:
    int Steps(int objective = 0) const { return quest->quest->Objectives[objective]->CurrentStep; }
    bool Done(int objective) const { return quest->quest->Objectives[objective]->IsDone; }
    static engine::Transform& Object(std::string_view path) {
        engine::GameObject* object = engine::UiDriver::Find(path);
        EXPECT_NE(object, nullptr) << path;
        return object->transform();
    }
    // A press and release where the camera shows the object, as a tap on it.
    static void TapOn(const engine::Transform& object) { Drag(object, 0, 0); }
};

// The worked numbers: the indicator at 0.6 gives 0.6 x 100 = 60 against 20 for each weight at 0.2.
// One weight leaves a difference of 40, hence the target of -40 degrees; three weights give 60 and
// level the beam.
TEST_F(BalanceWeightSceneTest, TheLeverTiltsByItsTorquesAndEachWeightCountReportsItsStep) {
    Open("Lever");
    auto* beam = engine::FindObjectOfType<BeamTorqueController>();
    auto* lesson = engine::FindObjectOfType<TorqueController>();
    ASSERT_TRUE(beam != nullptr && lesson != nullptr);
    EXPECT_EQ(engine::UiDriver::GetText("Canvas/Checklist/Objective0/Title"),
              quest->quest->Objectives[0]->ObjectiveTitle + "  3/0")
        << "the title with the steps done of three";
    const engine::Transform& indicator = lesson->_indicatorDragObject->transform();

    Tap("Canvas/Count1Button");
    EXPECT_TRUE(lesson->_weights[0]->activeSelf());
    EXPECT_FALSE(lesson->_weights[1]->activeSelf());
    // The drag is longer than the arm allows, so the indicator stops at 0.6 and the exact length
    // of the drag does not matter.
    Drag(indicator, 400, 0);
    EXPECT_FLOAT_EQ(indicator.localPosition().x, 0.6f) << "at the end of the arm";
    EXPECT_EQ(Steps(), 1);
    EXPECT_FLOAT_EQ(beam->TargetAngle(), -40.0f) << "0.6 x 100 against one weight's 0.2 x 100";
    // The beam turns toward its target over time, so TargetAngle can be read at once but
    // currentAngle only after a wait, and with a tolerance.
    Advance(1.5);
    EXPECT_NEAR(beam->currentAngle, -40.0f, 0.1f) << "the right arm goes down";

    Tap("Canvas/Count2Button");
    Drag(indicator, 400, 0);
    EXPECT_EQ(Steps(), 2);
    // The same drag with the same count, so nothing new may be reported.
    Drag(indicator, 400, 0);
    EXPECT_EQ(Steps(), 2) << "a count reports its step once";

    Tap("Canvas/Count3Button");
    Drag(indicator, 400, 0);
    EXPECT_NEAR(beam->TargetAngle(), 0.0f, 1e-4f) << "three weights at 0.2 balance one at 0.6";
    Advance(1.5);
    EXPECT_NEAR(beam->currentAngle, 0.0f, 0.1f);
    ExpectMissionPanel();
}

TEST_F(BalanceWeightSceneTest, TheLighterCartArrivesFirstAndTheComparisonIsDoneFiveSecondsAfterBoth) {
    Open("NewtonCarts");
    auto* carts = engine::FindObjectOfType<NewtonSecondLawCarMover>();
    ASSERT_NE(carts, nullptr);
    ASSERT_EQ(carts->cars.size(), 2u);
    // A second is longer than the lighter cart's run of 0.78 s, so a cart that started by itself
    // would show here.
    Advance(1);
    EXPECT_EQ(carts->cars[0].traveledDistance, 0.0f) << "the carts wait for the start";
    EXPECT_EQ(carts->cars[1].cableToWeight->positionCount(), 2) << "the cords are drawn from the start";

    Tap("Canvas/StartButton");
    EXPECT_TRUE(Done(0));
    // 0.85 s lies between the two arrival times, 0.78 and 1.01 s, so exactly one cart must have
    // finished.
    Advance(0.85);
    EXPECT_TRUE(carts->cars[0].finished) << "0.5 kg: about 0.78 s";
    EXPECT_FALSE(carts->cars[1].finished) << "1.5 kg: about 1.01 s";
    EXPECT_TRUE(Shown("Experiment/Table/Cart1/Arrived"));
    EXPECT_FALSE(Shown("Experiment/Table/Cart2/Arrived"));
    // 1.15 s after the start the heavier cart is in as well. Its distance must be 2 and no more,
    // so it stops at the end of the track.
    Advance(0.3);
    EXPECT_TRUE(Shown("Experiment/Table/Cart2/Arrived"));
    EXPECT_FLOAT_EQ(carts->cars[1].traveledDistance, 2.0f);

    // The reset falls within the five seconds before the comparison counts. It puts the scene back
    // but must not cancel that wait.
    Tap("Canvas/ResetButton");
    EXPECT_FALSE(Shown("Experiment/Table/Cart1/Arrived")) << "the reset hides the arrivals";
    EXPECT_FLOAT_EQ(carts->cars[0].car->localPosition().x, -1.3f) << "and puts the carts back";
    EXPECT_FALSE(Done(1));
    // The limit of 6 s leaves a margin over the five-second wait.
    ASSERT_TRUE(RunUntil([&] { return quest->isCompleted; }, 6));
    ExpectMissionPanel();
}

TEST_F(BalanceWeightSceneTest, TheHungWeightReadsItsWeightOnEachPlanetOnceTheObjectiveIsCurrent) {
    Open("SpringScalePlanets");
    auto* scale = engine::FindObjectOfType<DynamometerController>();
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(Steps(1), 1) << "the Earth's step at the start";
    EXPECT_TRUE(Shown("Experiment/EarthPlanet"));

    // Choosing a planet before the weight hangs changes the scenery, while the reading stays at 0
    // and no step is counted.
    Tap("Canvas/MoonButton");
    EXPECT_TRUE(Shown("Experiment/MoonGround"));
    EXPECT_FALSE(Shown("Experiment/EarthGround"));
    EXPECT_EQ(Steps(1), 1) << "the weight is not hung yet: another objective is current";
    EXPECT_EQ(scale->dynanometerTxt->text(), "0");

    ASSERT_TRUE(engine::UiDriver::Toggle("Canvas/HangToggle", true).ok);
    // The hanging objective is checked after a frame has passed, not straight after the toggle.
    Step();
    EXPECT_TRUE(Done(0));
    EXPECT_TRUE(Shown("Experiment/Weight"));
    EXPECT_TRUE(scale->IsWeightOnDynanometer());
    Advance(0.2);
    // Hanging the weight alone does not stretch the spring: its scale keeps the value 0.2 until a
    // planet button is pressed.
    EXPECT_FLOAT_EQ(scale->dynanometerSpring->localScale().y, 0.2f) << "the stretch waits for a planet";

    // The same button as before now counts, because hanging the weight has made this objective the
    // current one.
    Tap("Canvas/MoonButton");
    EXPECT_EQ(Steps(1), 2) << "the Moon reports now";
    EXPECT_EQ(scale->dynanometerTxt->text(), "3.2");
    Advance(1.05);
    EXPECT_FLOAT_EQ(scale->dynanometerSpring->localScale().y, 0.33f);
    Tap("Canvas/MoonButton");
    EXPECT_EQ(Steps(1), 2) << "once";
    // The Earth's step was counted at the start, so this changes the reading alone.
    Tap("Canvas/EarthButton");
    EXPECT_EQ(scale->dynanometerTxt->text(), "20");
    // With the Earth and the Moon already counted, these two are the last planets the objective
    // needs.
    Tap("Canvas/MarsButton");
    Tap("Canvas/JupiterButton");
    EXPECT_EQ(scale->dynanometerTxt->text(), "49.6");
    ExpectMissionPanel();
}

TEST_F(BalanceWeightSceneTest, FourBlowsOfTheHammerFlattenEachPart) {
    Open("MetalPress");
    auto* press = engine::FindObjectOfType<MetalPress>();
    ASSERT_NE(press, nullptr);
    ASSERT_TRUE(press->enabled()) << "the model has its three blend shapes";
    engine::Transform& hammer = Object("Experiment/Hammer");

    engine::Transform& first = Object("Experiment/Target1");
    // One blow adds 25, so four bring a part to 100.
    TapOn(first);
    EXPECT_FLOAT_EQ(press->pressLevel[0], 25.0f);
    EXPECT_EQ(hammer.position(), first.position()) << "the hammer comes onto the target";
    EXPECT_EQ(Steps(0), 1);
    // Together with the first tap this makes five blows. 5 x 25 would be 125, so the level has to
    // stop at 100.
    for (int i = 0; i < 4; ++i) TapOn(first);
    EXPECT_FLOAT_EQ(press->pressLevel[0], 100.0f);
    // The material takes the level as a share, 100 / 100 = 1, while the blend shape takes the 100
    // itself.
    EXPECT_FLOAT_EQ(press->materialInstance->GetFloat("_M1"), 1.0f);
    EXPECT_FLOAT_EQ(press->myRenderer->GetBlendShapeWeight(0), 100.0f);
    EXPECT_TRUE(Done(0));
    EXPECT_FLOAT_EQ(press->pressLevel[1], 0.0f);

    // The third part comes before the second, so its objective must be accepted out of turn.
    for (int i = 0; i < 4; ++i) TapOn(Object("Experiment/Target3"));
    EXPECT_TRUE(Done(2)) << "in any order";
    for (int i = 0; i < 4; ++i) TapOn(Object("Experiment/Target2"));
    EXPECT_FLOAT_EQ(press->myRenderer->GetBlendShapeWeight(1), 100.0f);
    ExpectMissionPanel();
}

}  // namespace
}  // namespace lab::mechanics_pressure_heat
