/*
 * Builds a small scene in code for each case, runs frames, and checks the friction bench and the
 * force zone through body states, animator flags, scales and velocities. Both fixtures add the
 * component to an inactive object, fill its fields and only then activate it, so that it wakes
 * with complete data. In the bench cases the button channels, StartEvent and the finished
 * objective append to one journal, so comparing the whole vector checks order as well as content.
 * Step times are measured from a stored start time, which keeps frame rounding from adding up
 * between checks.
 */
#include "experiments/mechanics_pressure_heat/friction_controller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/ui/button.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "experiments/common/timed_run_testing.h"
#include "testing/lab_test.h"

namespace lab::mechanics_pressure_heat {
namespace {

using engine::GameObject;
using engine::Vector3;

// Two blocks held on a slope tilted 40 degrees (steeper than the default friction holds) by a gate (the stage
// collider), their model units a hundredth of the scene's, the stage animator, the run's channels and a flag.
class FrictionControllerTest : public lab::testing::LabTest {
  protected:
    // A turn of -40 degrees about z sends the slope's own +x to about (0.77, -0.64), so it
    // descends towards +x and sliding shows as a growing x. The blocks carry the same angle and so
    // lie parallel to it.
    void SetUp() override {
        LabTest::SetUp();
        auto& slope = GameObject::Create("Slope");
        slope.transform().SetEulerAngles({0, 0, -40});
        slope.AddComponent<engine::BoxCollider>().SetSize({4, 0.1f, 1});
        auto& gate = GameObject::Create("Gate");
        gate.transform().SetPosition({0.6f, 0.2f, 0});
        stageGate = &gate.AddComponent<engine::BoxCollider>();
        stageGate->SetSize({0.05f, 1, 1});
        stage = &testing::StageAnimator("Stage", {"move", "backToStart"});
        flagButton = &GameObject::Create("FlagButton").AddComponent<engine::Button>();
        auto& flag = GameObject::Create("Flag").AddComponent<framework::Flag>();
        flag.flagButton = flagButton;

        auto& benchObject = GameObject::Create("Bench");
        // Awake must not run before items, flags and channels are set; the object is activated
        // only after the last of them.
        benchObject.SetActive(false);
        bench = &benchObject.AddComponent<FrictionController>();
        for (float z : {-0.2f, 0.2f}) bench->items.push_back(&Block(z));
        bench->_flags.push_back(&flag);
        bench->stageAnimation = stage;
        bench->stageCollider = stageGate;
        bench->startButtonObjectiveID = std::make_shared<framework::ObjectiveID>();
        bench->StartEvent.AddListener([this] { journal.push_back("StartEvent"); });
        bench->setResetButtonActiveEvent = testing::JournalledChannel("reset", journal);
        bench->setPlayButtonActiveEvent = testing::JournalledChannel("play", journal);
        // The event is static and reports objectives from anywhere, so the handler journals only
        // the one this bench was given.
        framework::QuestEventManager::DoneTheQuestObjective.Add([this](auto id) {
            if (id == bench->startButtonObjectiveID) journal.push_back("objective");
        });
        benchObject.SetActive(true);
        // One frame lets the bench start. The delay that hides the flags is counted from about
        // here.
        Step();
    }

    GameObject& Block(float z) {
        auto& block = GameObject::Create("Block");
        block.transform().SetPosition({0.3f, 0.1f, z});
        block.transform().SetEulerAngles({0, 0, -40});
        // The box is sized in model units: 0.001 times the final scale of 100 gives a block 0.1
        // wide.
        block.AddComponent<engine::BoxCollider>().SetSize(Vector3::one() * 0.001f);
        // Kinematic bodies ignore gravity, so a block stays at its pose until the bench releases
        // it.
        block.AddComponent<engine::Rigidbody>().SetIsKinematic(true);
        return block;
    }

    // Dereferences the body unchecked, so it suits only items that have one, as both blocks of
    // this fixture do.
    engine::Rigidbody& Body(int i) { return *bench->items[i]->GetComponent<engine::Rigidbody>(); }
    // Runs frames until `seconds` after `from`.
    void AdvanceTo(double from, double seconds) {
        // Subtracts the time already spent: after a stop at 0.59, asking for 0.61 runs only about
        // 0.02 s more. A moment already past runs nothing.
        const double left = from + seconds - engine::Time::timeAsDouble();
        if (left > 0) Advance(left);
    }

    FrictionController* bench = nullptr;
    engine::Animator* stage = nullptr;
    engine::BoxCollider* stageGate = nullptr;
    engine::Button* flagButton = nullptr;
    std::vector<std::string> journal;
};

TEST_F(FrictionControllerTest, CreationStoresThePosesPopsTheBodiesInAndHidesTheFlags) {
    EXPECT_EQ(bench->_positions.size(), 2u);
    EXPECT_NEAR(bench->_positions[1].z, 0.2f, 1e-6f);
    // Euler angles are read back in the range 0 to 360, so the -40 given to the block comes out as
    // 320.
    EXPECT_NEAR(bench->_rotations[0].z, 320, 1e-3f);
    EXPECT_TRUE(flagButton->gameObject().activeSelf());
    // Long enough for both the scale animation and the 0.2 s flag delay to finish.
    Advance(0.25);
    EXPECT_EQ(bench->items[0]->transform().localScale(), Vector3::one() * 100);
    EXPECT_FALSE(flagButton->gameObject().activeSelf()) << "the flags hide 0.2 s after the first frame";
}

TEST_F(FrictionControllerTest, PlayRunsItsStepsAtZeroPointSixPointEightAndThree) {
    // Lets the pop-in and the flag hiding finish first, so that neither overlaps the steps timed
    // from t0.
    Advance(0.3);
    const double t0 = engine::Time::timeAsDouble();
    bench->StartFriction();
    EXPECT_TRUE(stage->GetBool("move"));
    // The journal has not been cleared since SetUp, so this also shows that creating the bench
    // raised neither button channel.
    EXPECT_EQ(journal, (std::vector<std::string>{"reset false", "play false", "objective", "StartEvent"}));

    // Each delayed step is bracketed by a check 0.01 s before it and one 0.01 s after, so a step
    // that is early or late by more than a frame fails.
    AdvanceTo(t0, 0.59);
    EXPECT_TRUE(Body(0).isKinematic());
    AdvanceTo(t0, 0.61);
    EXPECT_FALSE(Body(0).isKinematic());
    EXPECT_FALSE(Body(1).isKinematic());
    EXPECT_TRUE(stage->GetBool("move"));
    // The gate outlasts the release by 0.2 s: the bodies are already dynamic while its collider
    // still stands in their way.
    EXPECT_TRUE(stageGate->enabled());

    // Read after the release but before the gate goes, so the distance checked at 1.5 s leaves out
    // any movement in the first 0.61 s.
    const float startX = bench->items[0]->transform().position().x;
    AdvanceTo(t0, 0.81);
    EXPECT_FALSE(stage->GetBool("move"));
    EXPECT_FALSE(stage->GetBool("backToStart"));
    EXPECT_FALSE(stageGate->enabled());
    AdvanceTo(t0, 1.5);
    EXPECT_GT(bench->items[0]->transform().position().x, startX + 0.05f) << "sliding down the slope";

    // Drops the entries of the play step, so what follows can only come from timerToReset.
    journal.clear();
    AdvanceTo(t0, 2.99);
    EXPECT_TRUE(journal.empty()) << "the reset button stays hidden until timerToReset";
    AdvanceTo(t0, 3.01);
    EXPECT_EQ(journal, std::vector<std::string>{"reset true"});
    EXPECT_TRUE(stageGate->enabled());
}

TEST_F(FrictionControllerTest, ResetHidesTheBodiesAtOnceAndShowsThemAtTheirFirstPosesHalfASecondLater) {
    bench->StartFriction();
    // Runs past the default timerToReset of 3 s, so no step of the play run is still pending when
    // the reset begins.
    Advance(3.1);
    journal.clear();
    const double t0 = engine::Time::timeAsDouble();
    bench->ResetFriction();
    EXPECT_FALSE(bench->items[0]->activeSelf());
    EXPECT_TRUE(Body(0).isKinematic());
    EXPECT_TRUE(stage->GetBool("backToStart"));
    EXPECT_EQ(journal, (std::vector<std::string>{"reset false", "play false"}));

    AdvanceTo(t0, 0.49);
    EXPECT_FALSE(bench->items[1]->activeSelf());
    AdvanceTo(t0, 0.51);
    // The second block is used because its z of 0.2 differs from the first one's -0.2; a pose
    // restored from the wrong index would show.
    const engine::Transform& block = bench->items[1]->transform();
    EXPECT_TRUE(block.gameObject().activeSelf());
    EXPECT_NEAR((block.localPosition() - Vector3(0.3f, 0.1f, 0.2f)).magnitude(), 0, 1e-5f);
    EXPECT_NEAR(block.eulerAngles().z, 320, 1e-3f);
    EXPECT_LT(block.localScale().x, 100) << "popping in";
    // The first pair is raised at the reset itself, the second when the bodies return. Play is
    // offered again only then, so a run cannot start on hidden bodies.
    EXPECT_EQ(journal, (std::vector<std::string>{"reset false", "play false", "reset false", "play true"}));
    Advance(0.25);
    EXPECT_EQ(block.localScale(), Vector3::one() * 100);
    EXPECT_TRUE(stage->GetBool("backToStart")) << "until the next play clears it";
}

TEST_F(FrictionControllerTest, ABodilessItemAndAnEmptyFlagAreSkippedWithOneWarning) {
    engine::LogCapture log;
    auto& object = GameObject::Create("Other");
    object.SetActive(false);
    auto& other = object.AddComponent<FrictionController>();
    // The item without a body comes first, so the block's index among the items (1) differs from
    // its index among the bodies (0). Poses stored by the wrong index would be caught.
    other.items = {&GameObject::Create("Label"), &Block(0)};
    other._flags = {nullptr};
    object.SetActive(true);
    Advance(0.3);
    other.StartFriction();
    // Passes the release at 0.6 s, so the block has been dynamic and the kinematic check below
    // proves that the reset reached it.
    Advance(0.7);
    other.ResetFriction();
    Advance(0.6);
    // One warning covers the label and the empty flag together, through creation, play and reset.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "FrictionController"), 1u);
    EXPECT_TRUE(other.items[1]->GetComponent<engine::Rigidbody>()->isKinematic());
    EXPECT_TRUE(other.items[0]->activeSelf()) << "an item without a body is left alone";
}

// A zone facing +x with a flag, pushing what stays inside.
class AddForceZoneTest : public lab::testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        // Without gravity a ball's velocity changes only through the zone, so the push can be read
        // straight from it.
        engine::Physics::SetGravity(Vector3::zero());
        flag = &GameObject::Create("Flag").transform();
        flag->SetLocalScale(Vector3::one() * 0.6f);
        auto& zoneObject = GameObject::Create("Zone");
        zoneObject.SetActive(false);
        // A yaw of 90 degrees turns the zone's forward from +z to +x, the axis the velocity checks
        // read.
        zoneObject.transform().SetEulerAngles({0, 90, 0});
        auto& box = zoneObject.AddComponent<engine::BoxCollider>();
        box.SetSize({1, 1, 1});
        box.SetIsTrigger(true);
        zone = &zoneObject.AddComponent<AddForceZone>();
        zone->flag = flag;
        zone->force = 0.1f;
        zone->stay = true;
        zone->StartEvent.AddListener([this] { ++started; });
        zoneObject.SetActive(true);
        Step();
    }

    engine::Rigidbody& Ball(Vector3 at) {
        auto& ball = GameObject::Create("Ball");
        ball.transform().SetPosition(at);
        ball.AddComponent<engine::SphereCollider>().SetRadius(0.05f);
        return ball.AddComponent<engine::Rigidbody>();
    }

    engine::Transform* flag = nullptr;
    AddForceZone* zone = nullptr;
    int started = 0;
};

TEST_F(AddForceZoneTest, EachEntryPopsTheFlagAndRaisesStartEvent) {
    EXPECT_EQ(flag->localScale(), Vector3::zero()) << "hidden until something enters";
    EXPECT_FLOAT_EQ(zone->scale, 0.6f);
    // With pushing off, the first ball stays inside, and the second entry is counted while the
    // zone is already occupied.
    zone->stay = false;
    Ball({-0.2f, 0, 0});
    Advance(0.5);
    EXPECT_EQ(started, 1);
    EXPECT_NEAR(flag->localScale().x, 0.6f, 1e-5f);
    // Flattens the flag by hand, so a return to 0.6 can only come from the second entry.
    flag->SetLocalScale(Vector3::zero());
    Ball({0.2f, 0, 0});
    Advance(0.5);
    EXPECT_EQ(started, 2);
    EXPECT_NEAR(flag->localScale().y, 0.6f, 1e-5f) << "every entry pops it again";
}

TEST_F(AddForceZoneTest, WhatStaysIsPushedEveryPhysicsStepAndWhatLeftIsNot) {
    engine::Rigidbody& ball = Ball({0, 0, 0});
    // Six frames are three physics steps, enough for the entry to register and the pushing to
    // settle into one impulse per step.
    Step(6);
    const float a = ball.velocity().x;
    Step(2);
    const float b = ball.velocity().x;
    EXPECT_GT(a, 0) << "pushed along the zone's forward, +x";
    // The expected gain is force divided by mass for a single step: 0.1 for a mass of 1. Scaling
    // the push by the time step would give a fiftieth of that and fail.
    EXPECT_NEAR(b - a, 0.1f / ball.mass(), 1e-3f) << "one impulse per 0.02 s step, two frames here";

    ball.SetVelocity(Vector3::zero());
    ball.transform().SetPosition({3, 0, 0});
    // These frames let the physics notice that the ball has left. A last push during them is wiped
    // by the second zeroing, so only later pushes can fail the check.
    Step(3);
    ball.SetVelocity(Vector3::zero());
    Step(3);
    EXPECT_EQ(ball.velocity(), Vector3::zero()) << "no push once outside";
}

TEST_F(AddForceZoneTest, WithoutAFlagAnEntryRaisesNothing) {
    // The flag is removed after the zone has woken and stored its scale, so it is the entry itself
    // that has to cope with a missing flag.
    zone->flag = nullptr;
    Ball({0, 0, 0});
    Advance(0.2);
    EXPECT_EQ(started, 0);
}

}  // namespace
}  // namespace lab::mechanics_pressure_heat
