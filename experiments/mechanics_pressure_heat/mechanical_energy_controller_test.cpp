/*
 * Runs both forms of the experiment on simulated frames and checks what a scene would notice: the
 * order of button messages and run events, the timings, the playback speed, the object's pose and
 * the scene-wide physics switch. Channels and event listeners append to one journal, so a single
 * list shows how messages and events interleave. Each derived fixture builds its scene, has the
 * shared base wire a controller to it, and steps one frame so that the first pop-in is under way.
 * Timed tests mark a moment and then advance to offsets from it, with checks just before and just
 * after each expected change.
 */
#include "experiments/mechanics_pressure_heat/mechanical_energy_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/sphere_collider.h"
#include "experiments/common/timed_run_testing.h"
#include "testing/lab_test.h"

namespace lab::mechanics_pressure_heat {
namespace {

using engine::GameObject;
using engine::Vector3;

// What both forms share in their tests: the journal of channels and run events, a flag and frames
// counted from a moment.
class EnergyRunTest : public lab::testing::LabTest {
  protected:
    template <class Controller>
    Controller& Make(engine::Transform& item, engine::Animator& animator) {
        auto& object = GameObject::Create("Controller");
        // The object stays inactive until the item, animator, channels and listeners are set, so
        // the controller does not come alive half wired. The flags are not among them: each
        // fixture adds those to its own controller's list after this returns.
        object.SetActive(false);
        auto& run = object.AddComponent<Controller>();
        run.item = &item;
        run.runAnimation = &animator;
        run.setResetButtonActiveEvent = testing::JournalledChannel("reset", journal);
        run.setPlayButtonActiveEvent = testing::JournalledChannel("play", journal);
        run.StartProgression.AddListener([this] { journal.push_back("StartProgression"); });
        run.EndProgression.AddListener([this] { journal.push_back("EndProgression"); });
        flag = &GameObject::Create("Flag").transform();
        object.SetActive(true);
        return run;
    }
    void Mark() { t0 = engine::Time::timeAsDouble(); }
    // The target is counted from the mark, not from now, so frames that overshoot do not add up
    // over several calls. With the mark at 5 and the clock at 6.99, AdvanceTo(3.0) advances 1.01;
    // a moment already passed advances nothing.
    void AdvanceTo(double seconds) {
        const double left = t0 + seconds - engine::Time::timeAsDouble();
        if (left > 0) Advance(left);
    }

    std::vector<std::string> journal;
    engine::Transform* flag = nullptr;
    double t0 = 0;
};

// The animated form: a run state "ISActive" whose clip moves the item along x by 1 in 4 s.
class AnimatedEnergyTest : public EnergyRunTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        auto& track = GameObject::Create("Track");
        ball = &GameObject::Create("Ball").transform();
        // The clip's curve finds its target by the path "Ball" below the animator's object, so the
        // ball has to be a child of the track and keep that name.
        ball->SetParent(&track.transform(), false);
        // None of these values is a default, so a reset that merely zeroed the pose would fail the
        // reset test.
        ball->SetLocalPosition({0.1f, 0.2f, 0});
        ball->SetLocalEulerAngles({0, 0, 15});
        animator = &track.AddComponent<engine::Animator>();
        auto controller = std::make_shared<engine::AnimatorController>();
        controller->AddParameter("ISActive", engine::AnimatorControllerParameterType::Bool);
        auto clip = std::make_shared<engine::AnimationClip>();
        // At speed 1 the clip puts x at a quarter of the elapsed seconds, which is where the 0.25
        // expected after one second comes from.
        clip->SetCurve("Ball", "localPosition.x", engine::AnimationCurve::Linear(0, 0, 4, 1));
        // No transition joins the two states, so raising the bool does not by itself enter the run
        // state; the controller has to play it.
        controller->baseLayer().AddState("Idle");
        controller->baseLayer().AddState("ISActive", clip);
        animator->SetRuntimeAnimatorController(controller);
        run = &Make<MechanicalEnergyControllerAnimation>(*ball, *animator);
        run->flags.push_back(flag);
        Step();
    }

    engine::Transform* ball = nullptr;
    engine::Animator* animator = nullptr;
    MechanicalEnergyControllerAnimation* run = nullptr;
};

TEST_F(AnimatedEnergyTest, ThePopInShowsPlayThenTheRunPlaysAfterTheDelayAndEndsAfterTheTimer) {
    EXPECT_LT(ball->localScale().x, 1) << "popping in from 0.2";
    Advance(0.25);
    EXPECT_EQ(ball->localScale(), Vector3::one() * 3.7f);
    EXPECT_EQ(journal, (std::vector<std::string>{"reset false", "play true"}));
    EXPECT_FALSE(animator->GetBool("ISActive"));

    journal.clear();
    // Delay and timer keep their defaults of 2 and 3 seconds, so the object is set going at 2 and
    // the run ends at 5. The bool rises at once, but the state is entered only after the delay,
    // which the check at 1.99 tells apart.
    Mark();
    run->StartExperiment();
    EXPECT_TRUE(animator->GetBool("ISActive"));
    EXPECT_EQ(journal, (std::vector<std::string>{"StartProgression", "reset false", "play false"}));
    AdvanceTo(1.99);
    EXPECT_FALSE(animator->GetCurrentAnimatorStateInfo(0).IsName("ISActive"));
    AdvanceTo(3.0);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("ISActive"));
    // The tolerance of 0.02 in x stands for 0.08 s of clip time, enough for the frame on which the
    // clip begins.
    EXPECT_NEAR(ball->localPosition().x, 0.25f, 0.02f) << "a second into the run at speed 1";
    AdvanceTo(4.99);
    EXPECT_EQ(journal.size(), 3u);
    AdvanceTo(5.01);
    EXPECT_EQ(journal.back(), "EndProgression");
    EXPECT_EQ(journal[journal.size() - 2], "reset true");
    EXPECT_FALSE(run->_experimentRun) << "the finished run is forgotten";
}

TEST_F(AnimatedEnergyTest, PlaybackSpeeds) {
    struct SpeedCase {
        const char* why;
        std::function<void()> before;
        std::function<void()> during;
        float speed;
    };
    MechanicalEnergyControllerAnimation& r = *run;
    const SpeedCase cases[] = {
        {"fast chosen before play is replaced by normal", [&] { r.SetFastSpeed(); }, [] {}, 1},
        {"fast during the run", [] {}, [&] { r.SetFastSpeed(); }, 2},
        {"slow during the run", [] {}, [&] { r.SetSlowSpeed(); }, 0.5f},
        {"pause", [] {}, [&] { r.PauseAnimation(); }, 0},
    };
    for (const SpeedCase& c : cases) {
        c.before();
        r.StartExperiment();
        Advance(2.1);
        c.during();
        EXPECT_FLOAT_EQ(r.GetAnimationSpeed(), c.speed) << c.why;
    }
    run->SetSlowSpeed();
    run->PauseAnimation();
    run->ResumeAnimation();
    EXPECT_FLOAT_EQ(run->GetAnimationSpeed(), 1)
        << "resume goes to normal, not to the speed before the pause";
    run->SetAnimationSpeed(-1);
    EXPECT_FLOAT_EQ(run->GetAnimationSpeed(), 0);
}

// The reset comes one second into the two second delay, so the run it cancels had yet to start its
// clip and would have ended 4 seconds after the mark.
TEST_F(AnimatedEnergyTest, AResetInTheDelayCancelsTheRunAndPutsTheFirstPoseBackAtOnce) {
    Advance(0.3);
    run->StartExperiment();
    Advance(1);
    journal.clear();
    Mark();
    run->ResetExperiment();
    EXPECT_FLOAT_EQ(run->GetAnimationSpeed(), 0);
    EXPECT_FALSE(animator->GetBool("ISActive"));
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("ISActive")) << "its first pose applied";
    // The clip's first frame has x at 0, while the ball began at 0.1. Finding 0.1 here shows that
    // the remembered pose wins over the sampled one.
    EXPECT_NEAR((ball->localPosition() - Vector3(0.1f, 0.2f, 0)).magnitude(), 0, 1e-5f);
    EXPECT_NEAR(ball->localEulerAngles().z, 15, 1e-3f);
    EXPECT_EQ(journal, (std::vector<std::string>{"reset false", "play false"}));

    AdvanceTo(0.3);
    // The second pair of messages comes from the completed pop-in, which finishes while the flags
    // are still shrinking.
    EXPECT_EQ(journal, (std::vector<std::string>{"reset false", "play false", "reset false", "play true"}));
    EXPECT_FLOAT_EQ(run->GetAnimationSpeed(), 1) << "normal again once popped in";
    EXPECT_GT(flag->localScale().x, 0) << "still shrinking";
    AdvanceTo(0.45);
    EXPECT_EQ(flag->localScale(), Vector3::zero());
    AdvanceTo(6);
    EXPECT_EQ(journal.size(), 4u) << "no run and no EndProgression after the reset";
}

// The first play is 1.5 seconds older than the mark, so its end would fall at 3.5; the second
// play's falls at 5. No end by 4.9 and exactly one by 5.1 shows that only the second run survived.
TEST_F(AnimatedEnergyTest, ASecondPlayCancelsThePendingStepsOfTheFirst) {
    run->StartExperiment();
    Advance(1.5);
    Mark();
    run->StartExperiment();
    AdvanceTo(4.9);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "EndProgression"), 0);
    AdvanceTo(5.1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "EndProgression"), 1);
}

// Records the largest speeds a body starts a physics step with.
class StepProbe : public engine::Component {
  public:
    engine::Ref<engine::Rigidbody> body;
    float fastest = 0;
    float spin = 0;
    int steps = 0;

    void FixedUpdate() override {
        // The probe is added to its object before it is given a body, so steps without one are
        // skipped and not counted.
        if (!body) return;
        fastest = std::max(fastest, body->velocity().magnitude());
        spin = std::max(spin, body->angularVelocity().magnitude());
        ++steps;
    }
};

// The physics form: a ball on a floor, facing +x, in a scene with another free body.
class PhysicsEnergyTest : public EnergyRunTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        GameObject::Create("Floor").AddComponent<engine::BoxCollider>().SetSize({100, 0, 100});
        auto& ballObject = GameObject::Create("Ball");
        ballObject.transform().SetPosition({0, 0.5f, 0});
        // A quarter turn about y points the ball's forward along +x, so the impulse can be checked
        // on a single axis.
        ballObject.transform().SetEulerAngles({0, 90, 0});
        ballObject.AddComponent<engine::SphereCollider>().SetRadius(0.1f);
        ball = &ballObject.AddComponent<engine::Rigidbody>();
        ball->SetIsKinematic(true);
        auto& other = GameObject::Create("Crate");
        // The crate hangs in the air with nothing holding it, so whether it falls shows if the
        // scene is being simulated at all.
        other.transform().SetPosition({3, 2, 0});
        other.AddComponent<engine::BoxCollider>();
        crate = &other.AddComponent<engine::Rigidbody>();
        animator = &testing::StageAnimator("Rig", {"Play"});
        run = &Make<MechanicalEnergyControllern>(ballObject.transform(), *animator);
        run->_flags.push_back(flag);
        Step();
    }

    engine::Rigidbody* ball = nullptr;
    engine::Rigidbody* crate = nullptr;
    engine::Animator* animator = nullptr;
    MechanicalEnergyControllern* run = nullptr;
};

TEST_F(PhysicsEnergyTest, NothingMovesUntilTheImpulseAndEveryStepStartsWithinTheCaps) {
    Advance(0.3);
    EXPECT_EQ(journal, (std::vector<std::string>{"reset false", "play true"}));
    journal.clear();
    Mark();
    run->StartExperiment();
    EXPECT_TRUE(animator->GetBool("Play"));
    EXPECT_FALSE(engine::Physics::autoSimulation());
    const float crateY = crate->transform().position().y;
    AdvanceTo(1.99);
    EXPECT_EQ(crate->transform().position().y, crateY) << "the whole scene waits";
    EXPECT_TRUE(ball->isKinematic());

    // The body ceasing to be kinematic is the sign that it was set going. The time check after it
    // allows a millionth of a second for rounding in the summed frame times.
    ASSERT_TRUE(RunUntil([this] { return !ball->isKinematic(); }, 1));
    EXPECT_GE(engine::Time::timeAsDouble() - t0, 2 - 1e-6);
    EXPECT_TRUE(engine::Physics::autoSimulation());
    // Set going after this frame's physics steps: the impulse stands as given until the next step.
    EXPECT_NEAR((ball->velocity() - Vector3(10, 0, 0)).magnitude(), 0, 1e-3f) << "forward times forceAmount";
    // Made after the controller, so its FixedUpdate reads what each step starts from.
    auto& probe = GameObject::Create("Probe").AddComponent<StepProbe>();
    probe.body = ball;
    Advance(1);
    // The maxima start at 0 and would pass the caps if the probe had never run, so the number of
    // steps is checked first. The impulse gave a speed of 10, so staying within 0.5 means it was
    // cut before the first step the probe saw.
    EXPECT_GT(probe.steps, 40);
    EXPECT_LE(probe.fastest, 0.5f + 1e-5f);
    EXPECT_LE(probe.spin, 0.5f + 1e-5f);
    EXPECT_GT(probe.spin, 0.1f) << "the impulse turned it too";
    EXPECT_GT(ball->transform().position().x, 0.05f) << "the impulse sent it along its forward, +x";
    EXPECT_LT(crate->transform().position().y, crateY);

    AdvanceTo(4.99);
    EXPECT_EQ(journal, (std::vector<std::string>{"StartProgression", "reset false", "play false"}));
    AdvanceTo(5.03);
    EXPECT_EQ(journal.back(), "EndProgression");
}

// Play is 3 seconds old at the mark, so its end is still due 2 seconds later. The waits of 0.8 and
// then 2 seconds pass that moment, which is why the last entry is EndProgression although the
// scene is frozen.
TEST_F(PhysicsEnergyTest, AResetFreezesEveryBodyUntilTheNextPlay) {
    run->StartExperiment();
    Advance(3);
    journal.clear();
    Mark();
    run->ResetExperiment();
    EXPECT_FALSE(engine::Physics::autoSimulation());
    // The ball is switched off at once and comes back about half a second later, already in its
    // first pose and about to pop in.
    EXPECT_FALSE(ball->gameObject().activeSelf());
    EXPECT_TRUE(ball->isKinematic());
    EXPECT_FALSE(animator->GetBool("Play"));
    AdvanceTo(0.51);
    EXPECT_TRUE(ball->gameObject().activeSelf());
    EXPECT_NEAR((ball->transform().localPosition() - Vector3(0, 0.5f, 0)).magnitude(), 0, 1e-5f);
    EXPECT_NEAR(ball->transform().eulerAngles().y, 90, 1e-3f);
    AdvanceTo(0.8);
    EXPECT_EQ(journal, (std::vector<std::string>{"reset false", "play false", "reset false", "play true"}));
    EXPECT_EQ(flag->localScale(), Vector3::zero());
    const Vector3 crateAt = crate->transform().position();
    Advance(2);
    EXPECT_EQ(crate->transform().position(), crateAt) << "frozen with no play";
    // The run's own step still comes: delayed steps of the physics form are never cancelled.
    EXPECT_EQ(journal.back(), "EndProgression");
}

// Physics is off for two different reasons here, the delay after a play and the freeze after a
// reset, and each is ended another way: by deactivation, then by destruction. DestroyImmediate
// lets the last check follow without stepping a frame.
TEST_F(PhysicsEnergyTest, DeactivatingInTheDelayOrDestroyingGivesThePhysicsBack) {
    run->StartExperiment();
    Advance(1);
    run->gameObject().SetActive(false);
    EXPECT_TRUE(engine::Physics::autoSimulation());

    run->gameObject().SetActive(true);
    run->ResetExperiment();
    EXPECT_FALSE(engine::Physics::autoSimulation());
    engine::Object::DestroyImmediate(run->gameObject());
    EXPECT_TRUE(engine::Physics::autoSimulation());
}

}  // namespace
}  // namespace lab::mechanics_pressure_heat
