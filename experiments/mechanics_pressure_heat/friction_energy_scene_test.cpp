// The friction-and-energy scenes as the student gets them: downloaded from the content server and
// opened by their keys, run with taps and drags to the mission-complete panel.
#include <gtest/gtest.h>

#include "engine/core/object.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/ui_driver.h"
#include "experiments/common/experiment_scene_testing.h"
#include "experiments/mechanics_pressure_heat/force_gauge_controller.h"
#include "experiments/mechanics_pressure_heat/friction_controller.h"
#include "experiments/mechanics_pressure_heat/mechanical_energy_controller.h"

namespace lab::mechanics_pressure_heat {
namespace {

using engine::UiDriver;

// Adds nothing of its own; the shared fixture supplies opening scenes, taps, drags and the
// objective count, and this name groups the cases.
class FrictionEnergySceneTest : public testing::ExperimentSceneTest {};

// Objectives are counted as a running total, so each check also shows that the taps and drags
// before it completed no extra one.
TEST_F(FrictionEnergySceneTest, TheGaugePullsTheLightThenTheHeavyBlockToTheMissionPanel) {
    Open("ForceGauge");
    auto* gauge = engine::FindObjectOfType<ForceGaugeController>();
    ASSERT_NE(gauge, nullptr);
    const engine::Transform& hook = *gauge->pullTransform;
    const float blockStart = gauge->resetObject->position().x;

    Drag(hook, -500, 0);
    // The drag has already let go here. The threshold state and the force of the pull outlast the
    // release, while the dial text drops back to zero.
    EXPECT_TRUE(gauge->IsPastThreshold());
    EXPECT_NEAR(gauge->CurrentForce(), 18, 1e-3f);
    EXPECT_LT(gauge->resetObject->position().x, blockStart - 0.1f) << "the block slid with the pull";
    EXPECT_EQ(UiDriver::GetText("Canvas/Dial/Value"), "0.0 N") << "released, the gauge returns";
    EXPECT_EQ(DoneObjectives(), 1);
    // The next objective becomes current a moment later.
    Advance(0.3);

    // Choosing the heavy block and resetting the bench add one objective between them, taking the
    // total from 1 to 2.
    Tap("Canvas/HeavyButton");
    Tap("Canvas/ResetButton");
    EXPECT_NEAR(gauge->resetObject->position().x, blockStart, 1e-4f);
    EXPECT_EQ(DoneObjectives(), 2);
    // The same pause as after the first pull: without it the second pull could come before its
    // objective is current.
    Advance(0.3);

    Drag(hook, -560, 0);
    EXPECT_NEAR(gauge->CurrentForce(), 21, 1e-3f) << "the heavy block's kinetic friction";
    EXPECT_EQ(DoneObjectives(), 3);
    ExpectMissionPanel();
}

TEST_F(FrictionEnergySceneTest, TheBlocksSlideAsTheirSurfacesAllowAndAResetCompletesTheQuest) {
    Open("Friction");
    auto* bench = engine::FindObjectOfType<FrictionController>();
    ASSERT_NE(bench, nullptr);
    // The checks below rely on this order: item 0 lies on ice, 1 on wood, 2 on rubber.
    ASSERT_EQ(bench->items.size(), 3u);
    Advance(0.3);
    EXPECT_FALSE(UiDriver::Find("Canvas/IceFlag")->activeSelf()) << "the flags hide after the first frame";
    EXPECT_FALSE(UiDriver::Find("Canvas/ResetButton")->activeSelf());

    Tap("Canvas/PlayButton");
    EXPECT_FALSE(UiDriver::Find("Canvas/PlayButton")->activeSelf());
    EXPECT_EQ(DoneObjectives(), 1);
    // Local x is read on each call, so one lambda serves before and after the run. The blocks
    // slide towards smaller x here, so "further" means less.
    const auto along = [&](int i) { return bench->items[i]->transform().localPosition().x; };
    const float start = along(0);
    // Passes the moment the reset button returns, which the last check of this group needs before
    // it can be tapped.
    Advance(3.1);
    EXPECT_LT(along(0), start - 0.3f) << "ice lets its block slide far";
    EXPECT_LT(along(0), along(1)) << "wood holds its block back more than ice";
    EXPECT_NEAR(along(2), start, 0.01f) << "rubber holds its block";
    ASSERT_TRUE(UiDriver::Find("Canvas/ResetButton")->activeSelf());

    Tap("Canvas/ResetButton");
    // Covers the 0.5 s the bodies stay hidden and the pop-in after it.
    Advance(0.8);
    EXPECT_NEAR(along(0), start, 1e-4f);
    // Kinematic again, so the block keeps its restored pose instead of sliding off before the next
    // play.
    EXPECT_TRUE(bench->items[0]->GetComponent<engine::Rigidbody>()->isKinematic());
    EXPECT_TRUE(UiDriver::Find("Canvas/PlayButton")->activeSelf());
    ExpectMissionPanel();
}

TEST_F(FrictionEnergySceneTest, TheAnimatedRunPlaysFastAndEndsToTheMissionPanel) {
    Open("MechanicalEnergyAnimation");
    auto* run = engine::FindObjectOfType<MechanicalEnergyControllerAnimation>();
    ASSERT_NE(run, nullptr);
    ASSERT_TRUE(UiDriver::Find("Canvas/PlayButton")->activeSelf()) << "shown once the ball popped in";
    // The height is taken before play, since the animation moves the ball from then on.
    const float top = run->item->localPosition().y;

    Tap("Canvas/PlayButton");
    Advance(2.5);
    EXPECT_LT(run->item->localPosition().y, top) << "the ball runs down";
    Tap("Canvas/FastButton");
    EXPECT_FLOAT_EQ(run->GetAnimationSpeed(), 2);
    // At speed 2 these three seconds cover about six seconds of animation, enough to reach the end
    // of the run.
    Advance(3);
    EXPECT_TRUE(UiDriver::Find("Canvas/ResetButton")->activeSelf());
    EXPECT_EQ(DoneObjectives(), 3);
    ExpectMissionPanel();
}

TEST_F(FrictionEnergySceneTest, ThePhysicsRunReachesTheForceZoneAndEndsToTheMissionPanel) {
    Open("MechanicalEnergyPhysics");
    auto* run = engine::FindObjectOfType<MechanicalEnergyControllern>();
    ASSERT_NE(run, nullptr);
    ASSERT_TRUE(UiDriver::Find("Canvas/PlayButton")->activeSelf());
    const float start = run->item->position().x;

    Tap("Canvas/PlayButton");
    // Stops short of the impulse. Exact equality is fair here because an unmoved body keeps its x
    // unchanged.
    Advance(1.9);
    EXPECT_FLOAT_EQ(run->item->position().x, start) << "nothing moves before the impulse";
    Advance(3.3);
    EXPECT_GT(run->item->position().x, start + 0.4f);
    // The body's speed is held to 0.5; the small margin only absorbs rounding.
    EXPECT_LE(run->_itemBody->velocity().magnitude(), 0.5f + 1e-4f);
    EXPECT_EQ(DoneObjectives(), 3) << "play, the zone and the end of the run";
    ExpectMissionPanel();

    Tap("Canvas/ResetButton");
    // This switch is engine-wide: while it is off, no body in the scene is simulated, not just the
    // ball.
    EXPECT_FALSE(engine::Physics::autoSimulation()) << "frozen until the next play";
}

}  // namespace
}  // namespace lab::mechanics_pressure_heat
