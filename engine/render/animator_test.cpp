/*
 * Drives an animator with a small four-state controller and checks which state it is in, how high
 * its object stands and which callbacks ran. The fixture builds the controller and one animated
 * object; a test then changes parameters or calls Play, and advances time through the frame loop
 * or by calling Update with its own time step. Neither kind of change takes effect before the next
 * evaluation, so the tests evaluate first and read afterwards. The clips move localPosition.y
 * linearly, which lets a height stand for the applied pose.
 */
#include "engine/render/animator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/testing/journal.h"

namespace engine {
namespace {

using ::testing::ElementsAre;

using testing::Journal;

// Writes its state's entry and exit to the shared Journal and counts updates in its own copy. The
// count is not reset on entry, so a second visit to the state would go on from the first.
class Recorder : public StateMachineBehaviour {
  public:
    explicit Recorder(std::string name = "?") : tag(std::move(name)) {}
    std::string tag;
    int updates = 0;
    // The entry text gains a suffix when info names a state other than the tag, so a test that
    // compares the journal exactly also checks the info passed in.
    void OnStateEnter(Animator&, const AnimatorStateInfo& info, int layer) override {
        Journal().push_back(tag + ".enter@" + std::to_string(layer) +
                            (info.IsName(tag) ? "" : " (wrong state)"));
    }
    void OnStateUpdate(Animator&, const AnimatorStateInfo&, int) override { ++updates; }
    void OnStateExit(Animator&, const AnimatorStateInfo&, int) override {
        Journal().push_back(tag + ".exit after " + std::to_string(updates) + " updates");
    }
};

// Builds a clip whose height runs in a straight line from 0 at time 0 to the target at the given
// second. Rise(2, 1) is therefore at 0.5 after a quarter of a second.
std::shared_ptr<AnimationClip> Rise(float to, float seconds) {
    auto clip = std::make_shared<AnimationClip>();
    clip->SetCurve("", "localPosition.y", AnimationCurve::Linear(0.0f, 0.0f, seconds, to));
    return clip;
}

class AnimatorTest : public ::testing::Test {
  protected:
    // Idle and Lift follow the Start bool in both directions, Drop is entered from other states by
    // the trigger, and Scrub has no conditioned way in, so the tests reach it with Play.
    void SetUp() override {
        controller->AddParameter("Start", AnimatorControllerParameterType::Bool);
        controller->AddParameter("Trigger", AnimatorControllerParameterType::Trigger);
        controller->AddParameter("Progress", AnimatorControllerParameterType::Float);
        // With a default of 1 Lift runs at normal speed until a test changes the parameter.
        controller->AddParameter("StateSpeed", AnimatorControllerParameterType::Float).defaultFloat = 1.0f;
        auto& layer = controller->baseLayer();
        auto& idle = layer.AddState("Idle");
        idle.AddStateMachineBehaviour(Recorder{"Idle"});
        // Lift is named here before it is added below, so a transition's target has to be looked
        // up by name later on.
        idle.AddTransition("Lift").AddCondition(AnimatorConditionMode::If, 0, "Start");
        auto& lift = layer.AddState("Lift", Rise(2.0f, 1.0f));
        lift.speedParameter = "StateSpeed";
        lift.AddStateMachineBehaviour(Recorder{"Lift"});
        lift.AddTransition("Idle").AddCondition(AnimatorConditionMode::IfNot, 0, "Start");
        auto& drop = layer.AddState("Drop", Rise(-1.0f, 0.5f));
        auto& back = drop.AddTransition("Idle");
        // This transition has no condition; the exit time alone lets it fire. It is in normalized
        // time, so 1.0 means one full pass of the 0.5 second clip.
        back.hasExitTime = true;
        back.exitTime = 1.0f;
        auto& scrub = layer.AddState("Scrub", Rise(4.0f, 2.0f));
        scrub.timeParameter = "Progress";
        auto& any = layer.AddAnyStateTransition("Drop");
        any.AddCondition(AnimatorConditionMode::If, 0, "Trigger");
        // Keeps a trigger set during Drop from restarting Drop through the any-state transition.
        any.canTransitionToSelf = false;
        animator.SetRuntimeAnimatorController(controller);
    }

    // Finds the current state by trying the name of every state in the first layer against the
    // state info, and gives "none" if no name matches.
    std::string State() const {
        for (const auto& s : controller->layers[0].states)
            if (animator.GetCurrentAnimatorStateInfo(0).IsName(s.name)) return s.name;
        return "none";
    }
    float Height() const { return animator.transform().localPosition().y; }

    // Members are initialised in this order, so the runtime has been fetched and the controller
    // exists before the game object is created.
    Runtime& runtime = Runtime::Get();
    std::shared_ptr<AnimatorController> controller = std::make_shared<AnimatorController>();
    Animator& animator = GameObject::Create("piston").AddComponent<Animator>();
};

// Follows the Start bool there and back, once set by name and once by hash.
TEST_F(AnimatorTest, ABoolMovesBetweenStatesAtTheAnimatorStage) {
    runtime.Step();
    EXPECT_EQ(State(), "Idle");
    animator.SetBool("Start", true);
    EXPECT_EQ(State(), "Idle") << "nothing happens before the next evaluation";
    runtime.Step();
    EXPECT_EQ(State(), "Lift");
    // The step that entered Lift added no time to it. The 25 frames after it are 0.01 seconds
    // long, giving 0.25 of the one second clip and a height of 0.25 * 2 = 0.5.
    runtime.RunFrames(25);
    EXPECT_NEAR(animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f, 1e-4f);
    EXPECT_NEAR(Height(), 0.5f, 1e-3f);
    animator.SetBool(Animator::StringToHash("Start"), false);
    runtime.Step();
    EXPECT_EQ(State(), "Idle");
}

TEST_F(AnimatorTest, ATriggerFiresOnceAndIsConsumed) {
    runtime.Step();
    animator.SetTrigger("Trigger");
    EXPECT_TRUE(animator.IsTriggerSet("Trigger"));
    runtime.Step();
    EXPECT_EQ(State(), "Drop");
    EXPECT_FALSE(animator.IsTriggerSet("Trigger")) << "the transition consumed it";
    // Drop lasts 0.5 seconds, or 50 frames, so 60 frames carry the animator past the exit time and
    // back into Idle.
    runtime.RunFrames(60);
    EXPECT_EQ(State(), "Idle") << "left Drop at its exit time and the spent trigger did not bring it back";
    runtime.RunFrames(10);
    EXPECT_EQ(State(), "Idle");
}

// The evaluation that enters a state does not count as an update of it, but the one that leaves it
// does. Idle gets 3 frames plus the leaving step, which makes 4; Lift gets 2 plus 1, which makes
// 3.
TEST_F(AnimatorTest, StateBehavioursSeeEnterUpdateAndExit) {
    animator.Update(0.0f);
    runtime.RunFrames(3);
    animator.SetBool("Start", true);
    runtime.Step();
    runtime.RunFrames(2);
    animator.SetBool("Start", false);
    runtime.Step();
    EXPECT_THAT(Journal(), ElementsAre("Idle.enter@0", "Idle.exit after 4 updates", "Lift.enter@0",
                                       "Lift.exit after 3 updates", "Idle.enter@0"));
    ASSERT_NE(animator.GetBehaviour<Recorder>(), nullptr);
    // The copies on Idle and Lift are both found, whichever state is current.
    EXPECT_EQ(animator.GetBehaviours<Recorder>().size(), 2u);
}

// Closes its whole object at once from one of its callbacks, as a behaviour ending a scene part may.
class Closer : public StateMachineBehaviour {
  public:
    enum class When { Enter, Update, Exit };
    explicit Closer(When at = When::Enter) : when(at) {}
    When when;
    void OnStateEnter(Animator& a, const AnimatorStateInfo&, int) override { Close(a, When::Enter); }
    void OnStateUpdate(Animator& a, const AnimatorStateInfo&, int) override { Close(a, When::Update); }
    void OnStateExit(Animator& a, const AnimatorStateInfo&, int) override { Close(a, When::Exit); }

  private:
    // Destroying the object is the last thing done here, because the animator reference may not be
    // used once the call returns.
    void Close(Animator& a, When now) {
        if (now == when) Object::DestroyImmediate(a.gameObject());
    }
};

// Runs the same two-state machine once for each callback that can destroy the object. The first
// evaluation enters Open, the second updates it, and setting Go later brings about the exit.
TEST_F(AnimatorTest, ABehaviourDestroyingItsAnimatorAtOnceEndsTheEvaluation) {
    for (const Closer::When when : {Closer::When::Enter, Closer::When::Update, Closer::When::Exit}) {
        SCOPED_TRACE(static_cast<int>(when));
        auto machine = std::make_shared<AnimatorController>();
        machine->AddParameter("Go", AnimatorControllerParameterType::Bool);
        auto& open = machine->baseLayer().AddState("Open");
        // Two copies: the second must not be reached through a freed animator.
        open.AddStateMachineBehaviour(Closer{when});
        open.AddStateMachineBehaviour(Closer{when});
        open.AddTransition("Shut").AddCondition(AnimatorConditionMode::If, 0, "Go");
        machine->baseLayer().AddState("Shut");
        Animator& door = GameObject::Create("door").AddComponent<Animator>();
        door.SetRuntimeAnimatorController(machine);
        // Taken while the door exists, this reference tells later whether the object is gone
        // without touching the door itself.
        Ref<GameObject> alive(door.gameObject());
        runtime.RunFrames(2);
        // In the Enter and Update cases the door has been destroyed by now and its reference
        // dangles, so the parameter is set just for the Exit case, which needs it to leave Open.
        if (alive) door.SetBool("Go", true);
        runtime.RunFrames(2);
        EXPECT_FALSE(alive.IsAlive());
    }
}

TEST_F(AnimatorTest, EveryAnimatorHasItsOwnBehaviourCopies) {
    Animator& other = GameObject::Create("other").AddComponent<Animator>();
    other.SetRuntimeAnimatorController(controller);
    // The first call enters Idle and the second counts one update. The other animator shares the
    // controller but has only entered, so its own count stays at 0.
    animator.Update(0.0f);
    animator.Update(0.1f);
    other.Update(0.0f);
    EXPECT_EQ(animator.GetBehaviour<Recorder>()->updates, 1);
    EXPECT_EQ(other.GetBehaviour<Recorder>()->updates, 0);
}

TEST_F(AnimatorTest, AMotionTimeParameterDrivesNormalizedTime) {
    animator.Play("Scrub", 0, 0.0f);
    // Progress replaces the clock in Scrub: 0.5 of a clip that rises to 4 gives a height of 2, and
    // 0.75 gives 3. The reported length stays at the clip's 2 seconds.
    animator.SetFloat("Progress", 0.5f);
    animator.Update(0.0f);
    EXPECT_FLOAT_EQ(animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f);
    EXPECT_FLOAT_EQ(Height(), 2.0f);
    runtime.RunFrames(30);
    EXPECT_FLOAT_EQ(animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f)
        << "time does not run by itself";
    animator.SetFloat("Progress", 0.75f);
    runtime.Step();
    EXPECT_FLOAT_EQ(Height(), 3.0f);
    EXPECT_FLOAT_EQ(animator.GetCurrentAnimatorStateInfo(0).length, 2.0f);
}

TEST_F(AnimatorTest, UpdateZeroAppliesThePoseAtOnce) {
    // Start must be true, or Lift's own transition would lead back to Idle as soon as it is
    // evaluated.
    animator.SetBool("Start", true);
    animator.Play("Lift", 0, 0.5f);
    // Play has only noted the request so far. The zero-length update below enters Lift at half its
    // clip and writes the height 0.5 * 2 = 1.
    EXPECT_FLOAT_EQ(Height(), 0.0f);
    animator.Update(0.0f);
    EXPECT_EQ(State(), "Lift");
    EXPECT_FLOAT_EQ(Height(), 1.0f);
}

TEST_F(AnimatorTest, SpeedAndTheSpeedParameterScaleTime) {
    animator.SetBool("Start", true);
    animator.Play("Lift", 0, 0.0f);
    animator.Update(0.0f);
    animator.SetSpeed(2.0f);
    animator.SetFloat("StateSpeed", 0.5f);
    // The two speeds multiply: 0.25 seconds * 2 * 0.5 advances the one second clip by 0.25. With
    // the animator's speed at 0, even a full second adds nothing.
    animator.Update(0.25f);
    EXPECT_FLOAT_EQ(animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f);
    EXPECT_FLOAT_EQ(animator.GetCurrentAnimatorStateInfo(0).speedMultiplier, 0.5f);
    animator.SetSpeed(0.0f);
    animator.Update(1.0f);
    EXPECT_FLOAT_EQ(animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f);
}

TEST_F(AnimatorTest, PlayWithoutATimeKeepsTheCurrentStateGoing) {
    animator.SetBool("Start", true);
    animator.Play("Lift", 0, 0.0f);
    animator.Update(0.0f);
    animator.Update(0.5f);
    // Lift is already playing, so without a time it stays at 0.5 instead of starting again from 0.
    animator.Play("Lift");
    animator.Update(0.0f);
    EXPECT_FLOAT_EQ(animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f);
    LogCapture log;
    animator.Play("Nowhere");
    EXPECT_EQ(log.Count(LogLevel::Warning, "\"Nowhere\" could not be found"), 1u);
}

TEST_F(AnimatorTest, DisablingResetsParametersAndState) {
    animator.SetBool("Start", true);
    runtime.RunFrames(3);
    ASSERT_EQ(State(), "Lift");
    animator.SetEnabled(false);
    // The height is compared exactly afterwards, since neither the frame nor the manual update may
    // write a pose.
    const float height = Height();
    runtime.Step();
    animator.Update(1.0f);
    EXPECT_EQ(Height(), height) << "a disabled animator does not evaluate, by the loop or by hand";
    EXPECT_FALSE(animator.GetBool("Start"));
    animator.SetEnabled(true);
    // Start went back to its default of false when the animator was disabled, so this step enters
    // Idle and has no reason to go on to Lift.
    runtime.Step();
    EXPECT_EQ(State(), "Idle") << "plays from its default state again";
}

TEST_F(AnimatorTest, UnknownAndMistypedParametersWarnAndChangeNothing) {
    LogCapture log;
    animator.SetFloat("Missing", 1.0f);
    // Start exists but is a Bool, so the float write is refused with a warning of its own and the
    // bool stays false.
    animator.SetFloat("Start", 1.0f);
    EXPECT_FALSE(animator.GetBool("Start"));
    EXPECT_EQ(log.Count(LogLevel::Warning, "'Missing' does not exist"), 1u);
    EXPECT_EQ(log.Count(LogLevel::Warning, "'Start' is a Bool, not a Float"), 1u);
}

TEST_F(AnimatorTest, StringToHashIsCrc32) {
    EXPECT_EQ(Animator::StringToHash(""), 0);
    // This is the well-known CRC-32 check value. It does not fit a positive 32-bit int, hence the
    // comparison as unsigned.
    EXPECT_EQ(static_cast<std::uint32_t>(Animator::StringToHash("123456789")), 0xCBF43926u);
}

}  // namespace
}  // namespace engine
