/*
 * Drives a cloth carrying a MoveBetweenLocalPoints component frame by frame and checks where the
 * cloth and a rod beside it end up. SetUp builds the scene with an inactive cloth; a test sets the
 * mover's fields, then Run activates it, switches it on and takes one frame, and PickUp brings the
 * rod within reach. The table of path cases does its own stepping instead of calling Run. Expected
 * positions and times rest on a frame of 0.01 seconds: a speed of 40 gives 0.4 units a frame.
 */
#include "experiments/electricity_optics/move_between_local_points.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/render/timeline_asset.h"
#include "testing/lab_test.h"

namespace lab::electricity_optics {
namespace {

using engine::Vector3;

// A cloth moving between A (0, 0, 0) and B (1, 0, 0) under one parent, and a rod beside it.
class MoveBetweenLocalPointsTest : public lab::testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        table = &engine::GameObject::Create("Table");
        a = &engine::GameObject::Create("A", *table).transform();
        b = &engine::GameObject::Create("B", *table).transform();
        b->SetLocalPosition({1, 0, 0});
        NewCloth();
        // Without a parent and 2 units past B, well outside the attach distance of 0.25. Having no
        // parent again later is how the tests see that it has been let go.
        rod = &engine::GameObject::Create("Rod").transform();
        rod->SetPosition({3, 0, 0});
    }

    // Kept inactive until Run, so that the test can set it up first.
    void NewCloth() {
        cloth = &engine::GameObject::Create("Cloth", *table);
        cloth->SetActive(false);
        mover = &cloth->AddComponent<MoveBetweenLocalPoints>();
        mover->pointA = a;
        mover->pointB = b;
    }

    void Run() {
        cloth->SetActive(true);
        mover->IsAttached();
        Step();
    }

    // Puts the rod on the cloth to be picked up; returns the time of the frame that did it.
    float PickUp() {
        mover->attachTarget = rod;
        mover->enableAttachOnReach = true;
        // The rod is put exactly on the cloth: even if the cloth moves first in the coming frame,
        // 0.02 units at the default speed of 2, the rod is still within attachDistance.
        rod->SetPosition(cloth->transform().position());
        Step();
        return engine::Time::time();
    }

    // Plain pointers to objects living in the scene. NewCloth replaces cloth and mover but leaves
    // the earlier cloth in the scene.
    engine::GameObject* table = nullptr;
    engine::Transform* a = nullptr;
    engine::Transform* b = nullptr;
    engine::GameObject* cloth = nullptr;
    MoveBetweenLocalPoints* mover = nullptr;
    engine::Transform* rod = nullptr;
};

TEST_F(MoveBetweenLocalPointsTest, BouncesOrWrapsAtTheEndsAndNeverLeavesThePath) {
    struct Case {
        bool pingPong;
        bool startFromA;
        float speed;
        std::vector<float> xs;
        const char* why;
    };
    // At 0.4 units a frame the third frame would reach 1.2: bouncing stops at 1 and turns back,
    // wrapping goes to 0. A speed of 150 asks for 1.5 units in one frame, more than the whole
    // path.
    const Case cases[] = {
        {true, true, 40, {0.4f, 0.8f, 1, 0.6f}, "bounces at B"},
        {false, true, 40, {0.4f, 0.8f, 0, 0.4f}, "jumps back to A after B"},
        {false, false, 40, {0.6f, 0.2f, 1, 0.6f}, "from B it jumps back to B after A"},
        {true, true, 150, {1, 0, 1}, "a frame longer than the path lands on the end"},
        {false, true, 150, {0, 0, 0}, "and wrapping lands on A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        NewCloth();
        mover->pingPong = c.pingPong;
        mover->startFromA = c.startFromA;
        mover->speed = c.speed;
        cloth->SetActive(true);
        Step();
        EXPECT_EQ(cloth->transform().localPosition().x, c.startFromA ? 0 : 1) << "still until switched on";
        mover->IsAttached();
        for (const float x : c.xs) {
            Step();
            EXPECT_NEAR(cloth->transform().localPosition().x, x, 1e-4f);
            EXPECT_GE(mover->t, 0);
            EXPECT_LE(mover->t, 1);
        }
    }
}

TEST_F(MoveBetweenLocalPointsTest, PointsOnTopOfEachOtherHoldTheObjectAtA) {
    // Half of kSamePointDistance apart. Starting from B puts t at 1, so the last check can tell a
    // t left alone from one set to 0.
    b->SetLocalPosition({0, 0, 5e-7f});
    mover->startFromA = false;
    Run();
    Step(3);
    EXPECT_EQ(cloth->transform().localPosition(), Vector3(0, 0, 0));
    EXPECT_EQ(mover->t, 1) << "started from B and went nowhere";
}

TEST_F(MoveBetweenLocalPointsTest, APickUpPlaysTheTimelineHalfASecondLaterAndLetsGoAfterTwo) {
    auto& director = engine::GameObject::Create("Timeline").AddComponent<engine::PlayableDirector>();
    director.SetPlayableAsset(std::make_shared<engine::TimelineAsset>());
    int played = 0;
    director.played.Add([&](engine::PlayableDirector&) { ++played; });
    mover->timelineToPlay = &director;
    auto& stand = engine::GameObject::Create("Stand").transform();
    // The detach pose is local to the stand: 0.5 above its height of 2 gives y 2.5, and the pitch
    // of 10 degrees applied inside the stand's yaw of 90 gives Euler(10, 90, 0).
    stand.SetPositionAndRotation({0, 2, 0}, engine::Quaternion::Euler(0, 90, 0));
    mover->detachTarget = &stand;
    mover->detachPosition = {0, 0.5f, 0};
    mover->detachEulerAngles = {10, 0, 0};
    Run();

    const float pickedAt = PickUp();
    ASSERT_EQ(rod->parent(), &cloth->transform());
    EXPECT_TRUE(mover->hasAttached);
    EXPECT_EQ(mover->attachTime, pickedAt);
    EXPECT_EQ(rod->localPosition(), Vector3(0, 0, 0)) << "snapped onto the cloth";
    for (int frame = 0; frame < 5; ++frame) {
        Step();
        EXPECT_EQ(rod->localPosition(), Vector3(0, 0, 0)) << "carried as the cloth moves";
    }

    ASSERT_TRUE(RunUntil([&] { return played == 1; }, 1));
    // The timeline starts on the first frame at or after its delay, so 0.011 allows for one frame
    // and a little rounding.
    EXPECT_NEAR(engine::Time::time() - pickedAt, 0.5f, 0.011f);
    ASSERT_TRUE(RunUntil([&] { return rod->parent() == nullptr; }, 3));
    EXPECT_NEAR(engine::Time::time() - pickedAt, 2.0f, 0.011f);
    EXPECT_EQ(played, 1);
    EXPECT_EQ(rod->position(), Vector3(0, 2.5f, 0));
    EXPECT_LT(engine::Quaternion::Angle(rod->rotation(), engine::Quaternion::Euler(10, 90, 0)), 0.01f);
    EXPECT_TRUE(mover->handledDetach);
    EXPECT_FALSE(mover->hasAttached);
    EXPECT_FALSE(mover->enableAttachOnReach) << "so it is not picked up again at once";

    const Vector3 letGo = rod->position();
    Step(10);
    EXPECT_EQ(rod->position(), letGo);
}

TEST_F(MoveBetweenLocalPointsTest, ASmoothLetGoMovesThenTurnsIntoItsPoseWithinTheTolerances) {
    mover->speed = 0;
    mover->smoothDetachMove = true;
    mover->detachPosition = {0, 1, 0};
    mover->detachEulerAngles = {0, 90, 0};
    auto& goal = engine::GameObject::Create("Goal").transform();
    mover->detachTarget = &goal;
    Run();
    const float pickedAt = PickUp();
    ASSERT_TRUE(RunUntil([&] { return mover->isDetachingSmoothly; }, 3));
    EXPECT_EQ(rod->parent(), nullptr);

    Step();
    EXPECT_NEAR(rod->position().y, 2 * 0.02f, 1e-4f) << "two frames at 2 units a second";
    EXPECT_EQ(engine::Quaternion::Angle(rod->rotation(), engine::Quaternion::identity()), 0)
        << "it turns only once it has arrived";
    ASSERT_TRUE(RunUntil([&] { return mover->handledDetach; }, 3));
    // 0.95 of a unit at 2 a second, then the turn of 88 degrees at 180 a second from there.
    EXPECT_NEAR(engine::Time::time() - pickedAt, 2 + 0.95, 0.02);
    // The move counts as arrived at 0.95 and the turn at 88 degrees; the rod must then be placed
    // on the exact pose and not stay within the tolerances.
    EXPECT_EQ(rod->position(), Vector3(0, 1, 0));
    EXPECT_LT(engine::Quaternion::Angle(rod->rotation(), engine::Quaternion::Euler(0, 90, 0)), 0.01f);
    EXPECT_FALSE(mover->isDetachingSmoothly);
}

TEST_F(MoveBetweenLocalPointsTest, ASmoothLetGoWithoutSpeedLandsAtOnce) {
    for (const bool stillMove : {true, false}) {
        SCOPED_TRACE(stillMove ? "no move speed" : "no turn speed");
        NewCloth();
        mover->smoothDetachMove = true;
        mover->detachMoveSpeed = stillMove ? 0 : 2;
        mover->detachRotateSpeed = stillMove ? 180 : -1;
        mover->detachDelay = 0;
        mover->detachPosition = {0, 1, 0};
        mover->detachEulerAngles = {0, 90, 0};
        Run();
        const Vector3 on = cloth->transform().position();
        PickUp();
        EXPECT_TRUE(mover->handledDetach);
        EXPECT_FALSE(mover->isDetachingSmoothly);
        EXPECT_EQ(rod->parent(), nullptr);
        // The cloth moves along x during the pick-up frame, so just the height is compared with
        // the position read before it.
        EXPECT_NEAR(rod->position().y, on.y + 1, 1e-5f);
        // Stops this round's cloth, as the next round makes a new one and uses the same rod.
        cloth->SetActive(false);
    }
}

TEST_F(MoveBetweenLocalPointsTest, TheLetGoSetsTheParticlesStartRotationInRadiansFromZeroTo360) {
    auto& particles = engine::GameObject::Create("Sparks").AddComponent<engine::ParticleSystem>();
    mover->particleSystemToEdit = &particles;
    mover->useParticleStartRotation = true;
    // A yaw of -90 is brought to 270 degrees, about 4.712 radians, before it reaches the
    // particles.
    mover->detachEulerAngles = {0, -90, 0};
    mover->detachDelay = 0;
    Run();
    PickUp();
    ASSERT_TRUE(mover->handledDetach) << "let go in the frame it was picked up";
    EXPECT_NEAR(particles.main().startRotationY.constant, 270 * engine::Mathf::Deg2Rad, 1e-4f);
    EXPECT_NEAR(particles.main().startRotationX.constant, 0, 1e-4f);

    mover->useDetachRotationForStartRotation = false;
    mover->particleStartRotationDegrees = {45, 0, 180};
    // Clears the marks of the first cycle so that a second pick-up can run; the isAttached switch
    // stays on, since PickUp follows without another Run.
    mover->ResetAttachEvents();
    EXPECT_EQ(mover->attachTime, 0);
    PickUp();
    EXPECT_NEAR(particles.main().startRotationX.constant, 45 * engine::Mathf::Deg2Rad, 1e-4f);
    // startRotation holds the turn about z: 180 degrees becomes pi.
    EXPECT_NEAR(particles.main().startRotation.constant, engine::Mathf::PI, 1e-4f);
}

}  // namespace
}  // namespace lab::electricity_optics
