/*
 * Runs tweens and sequences against a runtime stepped by hand and checks the values and callbacks
 * each frame leaves behind. The fixture turns a number of steps into simulated time, so with the
 * default 0.01 s delta a frame number is a time in hundredths of a second. Most tests build a
 * tween over a local float, step to a point of interest, then compare the float or a recorded list
 * of events. The later tests do the same for members placed on a sequence's timeline. Kills,
 * restarts and exceptions are raised from inside callbacks too, because that is where freeing or
 * replacing a tween too early would show.
 */
#include "engine/tween/tween.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/math/animation_curve.h"
#include "engine/tween/tween_value.h"

namespace engine {
namespace {

using ::testing::ElementsAre;

// Drives tween updates with a fixed delta and keeps the simulated time, so a test can say when a
// callback ran.
class TweenTest : public ::testing::Test {
  protected:
    // The counters move after the runtime returns, so a callback running in the 50th step still
    // reads frame as 49 and now one delta short. Callbacks therefore record frame + 1 or now +
    // 0.01.
    void Step(float dt = 0.01f) {
        Runtime::Get().Step(dt);
        now += dt;
        ++frame;
    }
    void Steps(int count, float dt = 0.01f) {
        for (int i = 0; i < count; ++i) Step(dt);
    }

    // Both lambdas hold a reference, so value has to outlive every update of the tween. Passing a
    // getter instead of a number lets the tween read its start late.
    Tweener FloatTween(float& value, float end, float duration) {
        return TweenTo([&value] { return value; }, [&value](float v) { value = v; }, end, duration);
    }

    // Sums float deltas in double, so it sits a hair off the decimal value (0.01f is slightly
    // below 0.01); compare it with a tolerance.
    double now = 0.0;
    int frame = 0;
};

TEST_F(TweenTest, ReachesItsEndExactlyAndCompletesOnceAtItsDuration) {
    float value = 0.1f;
    std::vector<int> completedAt;
    FloatTween(value, 0.3f, 0.5f).SetEase(Ease::InOutSine).OnComplete([&] {
        completedAt.push_back(frame + 1);
    });
    // 49 frames reach 0.49 s. The 50th sums to about 0.49999999 s, just short of 0.5, and counts
    // as the end because the gap is below kTimeEpsilon.
    Steps(49);
    EXPECT_LT(value, 0.3f);
    EXPECT_TRUE(completedAt.empty());
    Step();
    EXPECT_EQ(value, 0.3f) << "the end is written exactly, not as a lerp that can miss by a rounding step";
    // Running well past the end would expose a second completion.
    Steps(20);
    EXPECT_THAT(completedAt, ElementsAre(50)) << "once, in the frame whose time reaches 0.5 s";
}

TEST_F(TweenTest, DefaultEaseIsOutQuad) {
    float value = 0.0f;
    FloatTween(value, 1.0f, 1.0f);
    Steps(25);
    // 25 frames are a quarter of the duration, and OutQuad gives 1 - (1 - 0.25)^2 = 0.4375; a
    // linear ease would give 0.25.
    EXPECT_NEAR(value, 1.0f - 0.75f * 0.75f, 1e-4f);
}

TEST_F(TweenTest, ZeroOrNegativeDurationCompletesAtTheFirstUpdateNotAtCreation) {
    for (float duration : {0.0f, -1.0f}) {
        float value = 5.0f;
        int completed = 0;
        Tweener t = FloatTween(value, 2.0f, duration).OnComplete([&] { ++completed; });
        // Creation writes nothing, which leaves the caller time to chain setters and callbacks
        // before the first update.
        EXPECT_EQ(value, 5.0f) << "duration " << duration;
        EXPECT_EQ(completed, 0);
        EXPECT_TRUE(t.IsActive());
        Step();
        EXPECT_EQ(value, 2.0f);
        EXPECT_EQ(completed, 1);
        EXPECT_FALSE(t.IsActive()) << "auto-kill on completion";
        Step();
        EXPECT_EQ(completed, 1);
    }
}

TEST_F(TweenTest, DelayedTweenReadsItsStartValueWhenTheDelayEnds) {
    float value = 0.0f;
    std::vector<double> startedAt;
    FloatTween(value, 10.0f, 1.0f).SetDelay(0.3f).SetEase(Ease::Linear).OnStart([&] {
        startedAt.push_back(now + 0.01);
    });
    Steps(10);
    // Changing the value in mid-delay tells the two possible reads apart: a start read at creation
    // would be 0, one read when the delay ends is 4.
    value = 4.0f;  // moved by someone else during the delay
    Steps(20);
    ASSERT_EQ(startedAt.size(), 1u);
    EXPECT_NEAR(startedAt[0], 0.3, 1e-6);
    // 30 frames use up exactly the 0.3 s delay, leaving no time for the tween's own timeline.
    EXPECT_EQ(value, 4.0f) << "the first frame after the delay shows the start value";
    Steps(50);
    EXPECT_NEAR(value, 4.0f + 6.0f * 0.5f, 1e-4f) << "halfway from the value read after the delay";
    Steps(50);
    EXPECT_EQ(value, 10.0f);
}

TEST_F(TweenTest, RelativeTweenEndsAtStartPlusDeltaReadAtStart) {
    float value = 1.0f;
    // Created at 1 but started at 2, so the end is 2 - 0.33 = 1.67; adding the delta to the
    // creation value would give 0.67. Delay and duration take 60 of the 70 frames.
    FloatTween(value, -0.33f, 0.5f).SetRelative().SetDelay(0.1f);
    value = 2.0f;
    Steps(70);
    EXPECT_FLOAT_EQ(value, 2.0f - 0.33f);
}

TEST_F(TweenTest, IntTweensRoundToTheNearestWholeValue) {
    int mass = 0;
    std::vector<int> seen;
    // The exact value grows by 0.1 a frame and seen[i] belongs to frame i + 1, so seen[5] is 0.6
    // rounded. Truncation would leave 0 there and 1 at seen[15].
    TweenTo([&] { return mass; }, [&](int v) { mass = v; }, 10, 1.0f).SetEase(Ease::Linear).OnUpdate([&] {
        seen.push_back(mass);
    });
    Steps(100);
    EXPECT_EQ(mass, 10);
    EXPECT_EQ(seen[3], 0) << "0.4";
    EXPECT_EQ(seen[5], 1) << "0.6";
    EXPECT_EQ(seen[13], 1) << "1.4";
    EXPECT_EQ(seen[15], 2) << "1.6";
}

TEST_F(TweenTest, CreatedDuringAnUpdateFirstMovesInTheNextFrame) {
    float a = 0.0f, b = 0.0f;
    // The inner tween joins the active list while Update is walking it. Update fixed its count
    // before the loop and also skips tweens whose createdFrame is the current frame, so b waits
    // one step.
    FloatTween(a, 1.0f, 0.0f).OnComplete([&] { FloatTween(b, 1.0f, 0.0f); });
    Step();
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(b, 0.0f) << "a tween created by a callback does not move in the frame that created it";
    Step();
    EXPECT_EQ(b, 1.0f);
}

TEST_F(TweenTest, TweensUpdateInCreationOrder) {
    std::vector<std::string> order;
    float x = 0.0f;
    for (const char* name : {"first", "second", "third"}) {
        // name is captured by value because the loop variable is gone by the time the callback
        // runs.
        FloatTween(x, 1.0f, 1.0f).OnUpdate([&order, name] { order.push_back(name); });
    }
    Step();
    EXPECT_THAT(order, ElementsAre("first", "second", "third"));
}

TEST_F(TweenTest, RestartLoopsReplayFromTheStartAndCountEachLoop) {
    float value = 0.0f;
    int steps = 0, completed = 0;
    FloatTween(value, 1.0f, 0.1f)
        .SetEase(Ease::Linear)
        .SetLoops(3, LoopType::Restart)
        .OnStepComplete([&] { ++steps; })
        .OnComplete([&] { ++completed; });
    // A loop lasts 10 frames: frame 5 is halfway through the first, frame 15 halfway through the
    // second, and frame 30 ends the third.
    Steps(5);
    EXPECT_NEAR(value, 0.5f, 1e-4f);
    Steps(10);
    EXPECT_NEAR(value, 0.5f, 1e-4f) << "second loop, halfway, from the start value again";
    EXPECT_EQ(steps, 1);
    Steps(15);
    EXPECT_EQ(value, 1.0f);
    // The last loop counts as a step as well, so OnStepComplete fires three times and not just at
    // the two inner boundaries.
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, YoyoLoopsPlayOddLoopsBackwards) {
    float value = 0.0f;
    Tweener t = FloatTween(value, 1.0f, 0.1f).SetEase(Ease::Linear).SetLoops(2, LoopType::Yoyo);
    // 0.13 s is 0.03 s into the second loop, which runs backwards: 1 - 0.3 = 0.7.
    Steps(13);
    EXPECT_NEAR(value, 0.7f, 1e-4f) << "on the way back";
    Steps(7);
    EXPECT_EQ(value, 0.0f) << "an even number of yoyo loops ends at the start value";
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, EndlessYoyoBlinksUntilKilled) {
    float alpha = 1.0f;
    int completed = 0;
    Tweener blink =
        FloatTween(alpha, 0.0f, 0.25f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo).OnComplete([&] {
            ++completed;
        });
    // 10 s / 0.25 s = 40 finished loops. Loop index 40 is even, so it plays forwards from the
    // start value 1, and 25 more frames bring it to 0.
    Steps(1000);
    EXPECT_TRUE(blink.IsPlaying());
    EXPECT_NEAR(alpha, 1.0f, 1e-4f) << "10 s is an even number of 0.25 s halves";
    Steps(25);
    EXPECT_NEAR(alpha, 0.0f, 1e-4f);
    blink.Kill();
    EXPECT_FALSE(blink.IsActive());
    EXPECT_EQ(completed, 0);
}

TEST_F(TweenTest, IncrementalLoopsContinueFromTheLastEnd) {
    float angle = 0.0f;
    FloatTween(angle, 90.0f, 0.1f).SetEase(Ease::Linear).SetLoops(3, LoopType::Incremental);
    // One whole loop adds 90 and half of the next adds 45, giving 135; three whole loops give 270.
    Steps(15);
    EXPECT_NEAR(angle, 135.0f, 1e-3f);
    Steps(15);
    EXPECT_FLOAT_EQ(angle, 270.0f);
}

TEST_F(TweenTest, KillWithoutCompletingLeavesTheValueAndSkipsOnComplete) {
    float value = 0.0f;
    int completed = 0, killed = 0;
    Tweener t = FloatTween(value, 1.0f, 1.0f).OnComplete([&] { ++completed; }).OnKill([&] { ++killed; });
    Steps(10);
    // Compared exactly later on, since a killed tween must not write even once more.
    const float partial = value;
    t.Kill();
    Steps(100);
    EXPECT_EQ(value, partial);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(killed, 1);
    EXPECT_FALSE(t.IsActive());
    t.Kill(true);  // inert: the tween is gone
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(killed, 1);
}

TEST_F(TweenTest, KillCompletingSetsTheEndAndFiresOnCompleteThenOnKill) {
    float value = 0.0f;
    std::vector<std::string> events;
    Tweener t = FloatTween(value, 3.0f, 1.0f)
                    .SetDelay(5.0f)
                    .OnStart([&] { events.push_back("start"); })
                    .OnComplete([&] { events.push_back("complete"); })
                    .OnKill([&] { events.push_back("kill"); });
    // No frame has run, so the 5 s delay is untouched. KillCore completes the tween before marking
    // it killed, which is why OnKill comes last.
    t.Kill(true);
    EXPECT_EQ(value, 3.0f) << "completing a tween still in its delay starts it first";
    EXPECT_THAT(events, ElementsAre("start", "complete", "kill"));
}

TEST_F(TweenTest, ACallbackMayReplaceItselfWhileItRuns) {
    // Restarting from OnComplete with the next step's callback in place: the running callback is
    // replaced under its own feet, and its captures must survive until it returns.
    float value = 0.0f;
    std::vector<std::string> steps;
    // Auto-kill has to be off here: the tween must still exist after OnComplete for the restart to
    // play it again.
    Tweener t = FloatTween(value, 1.0f, 0.1f).SetAutoKill(false);
    auto label = std::make_shared<std::string>("first");
    t.OnComplete([&steps, t, label] {
        t.OnComplete([&steps] { steps.push_back("second"); });
        t.Restart();
        // Reads label through the running lambda's own capture after that lambda has been
        // replaced, so it relies on the old callable still being alive.
        steps.push_back(*label);
    });
    t.OnUpdate([&steps, t, label] {
        // Clears itself in the first frame, so "update first" is recorded once although the tween
        // goes on updating.
        t.OnUpdate(nullptr);
        steps.push_back("update " + *label);
    });
    Steps(30);
    // The update entry comes from frame 1, "first" from the completion at frame 10 and "second"
    // from the completion of the restarted run.
    EXPECT_THAT(steps, ElementsAre("update first", "first", "second"));
}

TEST_F(TweenTest, CompleteWithoutAutoKillKeepsTheTweenForRestart) {
    float value = 0.0f;
    int completed = 0;
    Tweener t = FloatTween(value, 1.0f, 0.2f).SetAutoKill(false).OnComplete([&] { ++completed; });
    Steps(30);
    EXPECT_TRUE(t.IsActive());
    EXPECT_TRUE(t.IsComplete());
    EXPECT_FALSE(t.IsPlaying());
    // Overwriting the value shows that Restart brings back the remembered start; reading the start
    // again would give 7.
    value = 7.0f;
    t.Restart();
    EXPECT_EQ(value, 0.0f) << "restart shows the start value read at the first start";
    Steps(20);
    EXPECT_EQ(value, 1.0f);
    EXPECT_EQ(completed, 2);
}

TEST_F(TweenTest, PauseHoldsTheTweenAndPlayResumesWithOnPlay) {
    float value = 0.0f;
    int plays = 0;
    Tweener t = FloatTween(value, 1.0f, 0.2f).SetEase(Ease::Linear).OnPlay([&] { ++plays; });
    EXPECT_EQ(plays, 0);
    // 10 of 20 frames give 0.5. The 50 paused frames add nothing, so 5 more after Play make 15 /
    // 20 = 0.75.
    Steps(10);
    EXPECT_EQ(plays, 1) << "OnPlay fires at the first update";
    t.Pause();
    EXPECT_FALSE(t.IsPlaying());
    Steps(50);
    EXPECT_NEAR(value, 0.5f, 1e-4f);
    t.Play();
    Steps(5);
    EXPECT_EQ(plays, 2);
    EXPECT_NEAR(value, 0.75f, 1e-4f);
    t.TogglePause();
    EXPECT_FALSE(t.IsPlaying());
}

// Frame work that is not a tween: it must go on in the frame of a KillAll and after it.
class FrameCounter : public Component {
  public:
    int lateUpdates = 0;
    void LateUpdate() override { ++lateUpdates; }
};

TEST_F(TweenTest, KillAllFromInsideOnCompleteStopsTheRestAndKeepsLaterWork) {
    float a = 0.0f, b = 0.0f, c = 0.0f, late = 0.0f;
    int bCompleted = 0, killedByAll = 0, delayedCalls = 0;
    Tweener tb, tc;
    FrameCounter& counter = GameObject::Create("counter").AddComponent<FrameCounter>();
    // Due in frame 10, the one in which a completes and kills everything; the second call falls
    // due 20 frames later.
    counter.Invoke([&] { ++delayedCalls; }, 0.1f);
    counter.Invoke([&] { ++delayedCalls; }, 0.3f);
    // a was created first, so in frame 10 it kills b and c before they get their turn, and both
    // keep the value of frame 9.
    FloatTween(a, 1.0f, 0.1f).OnComplete([&] {
        killedByAll = Tweens::KillAll();
        // Work started after the kill is not affected by it.
        FloatTween(late, 1.0f, 0.1f);
    });
    tb = FloatTween(b, 1.0f, 0.5f).OnComplete([&] { ++bCompleted; });
    tc = FloatTween(c, 1.0f, 0.5f);
    Steps(10);
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(killedByAll, 3) << "b, c and a itself, which is completing";
    EXPECT_FALSE(tb.IsActive());
    EXPECT_FALSE(tc.IsActive());
    const float bAtKill = b;
    Steps(60);
    EXPECT_EQ(b, bAtKill);
    EXPECT_EQ(bCompleted, 0);
    EXPECT_EQ(late, 1.0f);
    // 10 steps up to the kill and 60 after it.
    EXPECT_EQ(counter.lateUpdates, 70) << "late updates ran in every frame, the killing one included";
    EXPECT_EQ(delayedCalls, 2) << "delayed calls due in and after the killing frame still ran";
}

TEST_F(TweenTest, KillAllFromTheOnCompleteOfAHandleCompleteIsSafe) {
    // Complete() called by app code between frames, not by a tween update.
    struct Case {
        const char* why;
        std::function<void()> fromOnComplete;
    };
    const Case cases[] = {
        {"kill all", [] { Tweens::KillAll(); }},
        {"kill all completing", [] { Tweens::KillAll(true); }},
        {"kill by id", [] { Tweens::KillById("self"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        float value = 0.0f, other = 0.0f;
        int completed = 0, killed = 0;
        // The id lets the KillById case find the tween that is completing; other has no id and
        // survives that case.
        Tweener t = FloatTween(value, 1.0f, 1.0f).SetId("self").OnComplete([&] {
            ++completed;
            c.fromOnComplete();
        });
        t.OnKill([&] { ++killed; });
        FloatTween(other, 1.0f, 1.0f);
        Steps(2);
        // CompleteCore keeps _depth above zero while callbacks run, so the Sweep of a nested kill
        // returns early and the tween is not freed under its own OnComplete.
        t.Complete();
        EXPECT_EQ(value, 1.0f);
        // KillAll(true) asks the tween to complete again while it is completing; OnComplete must
        // still run once.
        EXPECT_EQ(completed, 1);
        EXPECT_EQ(killed, 1);
        EXPECT_FALSE(t.IsActive());
        Steps(2);
        // The kill by id leaves other running, and its setter writes a float that ends with this
        // iteration, so it has to be killed here.
        Tweens::KillAll();
    }
}

TEST_F(TweenTest, KillAllWhileTickingSkipsTweensNotYetUpdatedThisFrame) {
    float a = 0.0f, b = 0.0f;
    int updatesOfB = 0;
    FloatTween(a, 1.0f, 1.0f).OnUpdate([&] {
        // With the default OutQuad a is 0.0975 in frame 5 and 0.1164 in frame 6, so the kill comes
        // in frame 6, after b has had five regular updates.
        if (a > 0.1f) Tweens::KillAll(true);
    });
    FloatTween(b, 2.0f, 1.0f).OnUpdate([&] { ++updatesOfB; });
    Steps(100);
    EXPECT_EQ(a, 1.0f) << "completed by KillAll(true) from its own OnUpdate";
    EXPECT_EQ(b, 2.0f);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
    EXPECT_LT(updatesOfB, 10);
}

TEST_F(TweenTest, KillByTargetAndIdTouchesOnlyMatchingTweens) {
    int spawner = 0, other = 0;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    FloatTween(x, 1.0f, 1.0f).SetTarget(&spawner);
    FloatTween(y, 1.0f, 1.0f).SetTarget(&other).SetId("column");
    FloatTween(z, 1.0f, 1.0f).SetTarget(&spawner);
    EXPECT_TRUE(Tweens::IsTweening(&spawner));
    EXPECT_EQ(Tweens::Kill(&spawner), 2);
    // Holds without a step in between, because IsTweening skips tweens marked killed even while
    // they still occupy a slot.
    EXPECT_FALSE(Tweens::IsTweening(&spawner));
    EXPECT_TRUE(Tweens::IsTweening(&other));
    EXPECT_EQ(Tweens::KillById("missing"), 0);
    EXPECT_EQ(Tweens::KillById("column", true), 1);
    EXPECT_EQ(y, 1.0f);
    // An untargeted tween stores a null target, so KillTarget returns early on null instead of
    // matching every tween of that kind.
    EXPECT_EQ(Tweens::Kill(static_cast<const void*>(nullptr)), 0);
}

TEST_F(TweenTest, HandlesStayInertWhenTheirSlotIsReused) {
    float a = 0.0f, b = 0.0f;
    Tweener old = FloatTween(a, 1.0f, 1.0f);
    old.Kill();
    Step();  // frees the slot
    // Adopt takes the most recently freed slot, so fresh lands where old was. Killing raised the
    // slot's generation, and that alone tells the two handles apart.
    Tweener fresh = FloatTween(b, 1.0f, 1.0f);
    EXPECT_FALSE(old.IsActive());
    EXPECT_TRUE(fresh.IsActive());
    EXPECT_FALSE(old == fresh);
    old.Kill();
    old.SetEase(Ease::Linear);
    EXPECT_TRUE(fresh.IsActive()) << "an old handle never reaches the tween now in its slot";
    // Clear raises the generation of occupied slots and keeps the slots themselves. In a slot
    // first used by old, old holds generation 1 and fresh 2, and the slot then stands at 3.
    TweenManager::Get().Clear();
    EXPECT_FALSE(fresh.IsActive());
    Tweener after = FloatTween(b, 1.0f, 1.0f);
    EXPECT_FALSE(fresh.IsActive()) << "not even after a reset";
    EXPECT_TRUE(after.IsActive());
    EXPECT_FALSE(Tweener().IsActive());
}

TEST_F(TweenTest, ThrowingCallbacksAreLoggedAndTheFrameGoesOn) {
    LogCapture log;
    float a = 0.0f, b = 0.0f;
    int completed = 0;
    // A throwing callback is contained and its tween goes on, so 5 frames log at least 5 errors
    // and the tween still completes.
    FloatTween(a, 1.0f, 0.05f).OnUpdate([] { throw std::runtime_error("update broke"); }).OnComplete([&] {
        ++completed;
    });
    // A throwing setter is different: Update catches it, logs it and kills the tween, hence the
    // single error. b is created after it to show that the walk continues.
    TweenTo([] { return 0.0f; }, [](float) { throw std::runtime_error("setter broke"); }, 1.0f, 1.0f);
    FloatTween(b, 1.0f, 0.05f);
    Steps(10);
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(b, 1.0f);
    EXPECT_GE(log.Count(LogLevel::Error, "update broke"), 5u);
    EXPECT_EQ(log.Count(LogLevel::Error, "setter broke"), 1u) << "a tween whose setter throws is stopped";
}

TEST_F(TweenTest, CurveEaseUsesTheCurveValues) {
    float value = 0.0f;
    struct Steps2 {
        float Evaluate(float t) const { return t < 0.5f ? 0.0f : 1.0f; }
    };
    // A local type with just an Evaluate method serves as the ease. At 0.4 it returns 0 and at 0.6
    // it returns 1, so the value jumps from 0 to 8.
    FloatTween(value, 8.0f, 1.0f).SetEase(Steps2{});
    Steps(40);
    EXPECT_EQ(value, 0.0f);
    Steps(20);
    EXPECT_EQ(value, 8.0f);
}

TEST_F(TweenTest, AnimationCurveAsEase) {
    float value = 0.0f;
    FloatTween(value, 2.0f, 1.0f).SetEase(AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f));
    Steps(25);
    // At t = 0.25 the curve gives 0.1875 - 0.03125 = 0.15625, doubled by the end value to 0.3125.
    EXPECT_NEAR(value, 2.0f * (3 * 0.0625f - 2 * 0.015625f), 1e-3f) << "flat-ended Hermite: 3t^2 - 2t^3";
    Steps(75);
    EXPECT_EQ(value, 2.0f);
}

TEST_F(TweenTest, DelayedCallRunsOnceAfterItsDelay) {
    std::vector<int> calls;
    Tween call = Tweens::DelayedCall(0.2f, [&] { calls.push_back(frame + 1); });
    Steps(30);
    EXPECT_THAT(calls, ElementsAre(20));
    EXPECT_FALSE(call.IsActive());
}

// ---------------------------------------------------------------------------------------------
// Sequences

TEST_F(TweenTest, SequenceOfAppendJoinIntervalAndCallbackFiresOnTime) {
    float a = 0.0f, b = 0.0f, c = 0.0f;
    std::vector<std::pair<std::string, int>> events;
    auto at = [&](std::string what) {
        // what is copied into the returned lambda because the parameter ends when at returns.
        return [&events, this, what] { events.emplace_back(what, frame + 1); };
    };
    // a and b both start at 0 and the longer b moves the cursor to 0.5. The interval moves it to
    // 0.7, where the callback and then c are placed, and c ends the sequence at 0.8. The callback
    // and c share a time, so placement order decides which fires first.
    Sequence s = Sequence::Create()
                     .Append(FloatTween(a, 1.0f, 0.3f).OnComplete(at("a done")))
                     .Join(FloatTween(b, 1.0f, 0.5f).OnComplete(at("b done")))
                     .AppendInterval(0.2f)
                     .AppendCallback(at("callback"))
                     .Append(FloatTween(c, 1.0f, 0.1f).OnStart(at("c start")))
                     .OnComplete(at("sequence done"));
    EXPECT_FLOAT_EQ(s.Duration(), 0.8f);
    Steps(100);
    EXPECT_THAT(
        events,
        ElementsAre(std::pair<std::string, int>{"a done", 30}, std::pair<std::string, int>{"b done", 50},
                    std::pair<std::string, int>{"callback", 70}, std::pair<std::string, int>{"c start", 70},
                    std::pair<std::string, int>{"sequence done", 80}));
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(b, 1.0f);
    EXPECT_EQ(c, 1.0f);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, SequenceMemberReadsItsStartWhenTheSequenceReachesIt) {
    float x = 0.0f;
    Sequence::Create()
        .AppendInterval(0.5f)
        .Append(FloatTween(x, 1.0f, 0.5f).SetRelative().SetEase(Ease::Linear))
        .SetDelay(0.2f);
    Steps(40);
    // Written at 0.4 s, after the delay but before the member's start at 0.2 + 0.5 = 0.7 s. At 1.0
    // s the member has played 0.3 of its 0.5 s, which is 0.6 of the way from 10 to 11.
    x = 10.0f;
    Steps(60);
    EXPECT_NEAR(x, 10.6f, 1e-4f) << "0.3 s into the member, which started at 0.7 s";
    Steps(30);
    EXPECT_FLOAT_EQ(x, 11.0f);
}

TEST_F(TweenTest, SequenceInsertAndPrependPlaceMembersOnTheTimeline) {
    std::vector<std::pair<std::string, int>> events;
    float a = 0.0f, b = 0.0f, c = 0.0f;
    auto at = [&](std::string what) {
        return [&events, this, what] { events.emplace_back(what, frame + 1); };
    };
    // a starts at 0 and b at 0.1. Prepending c moves them to 0.3 and 0.4, and the interval moves
    // c, a and b to 0.1, 0.4 and 0.5. The callback is inserted after these shifts, so it stays at
    // 0.45.
    Sequence::Create()
        .Append(FloatTween(a, 1.0f, 0.2f).OnStart(at("a")))
        .Insert(0.1f, FloatTween(b, 1.0f, 0.1f).OnStart(at("b")))
        .Prepend(FloatTween(c, 1.0f, 0.3f).OnStart(at("c")))
        .PrependInterval(0.1f)
        .InsertCallback(0.45f, at("callback"));
    Steps(100);
    using E = std::pair<std::string, int>;
    EXPECT_THAT(events, ElementsAre(E{"c", 10}, E{"a", 40}, E{"callback", 45}, E{"b", 50}));
}

TEST_F(TweenTest, SequenceOfOnlyCallbacksCompletesAtItsFirstUpdate) {
    std::vector<std::string> events;
    Sequence::Create().AppendCallback([&] { events.push_back("one"); }).AppendCallback([&] {
        events.push_back("two");
    });
    EXPECT_TRUE(events.empty());
    // Both callbacks sit at time 0 of a zero-length sequence, so one update fires them in
    // placement order and completes it.
    Step();
    EXPECT_THAT(events, ElementsAre("one", "two"));
    Steps(5);
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(TweenTest, JoinedMovesCompleteTheSequenceWhenTheLongestArrives) {
    float p[3] = {0, 0, 0};
    int arrived = 0;
    Sequence s = Sequence::Create();
    const float durations[3] = {0.3f, 0.9f, 0.6f};
    // The joined tweens share start 0. The last one is shorter than the second, so a join must not
    // pull the end back from 0.9 to 0.6.
    for (int i = 0; i < 3; ++i) s.Join(FloatTween(p[i], 1.0f, durations[i]));
    s.OnComplete([&] { ++arrived; });
    Steps(89);
    EXPECT_EQ(arrived, 0);
    Step();
    EXPECT_EQ(arrived, 1);
    EXPECT_EQ(p[1], 1.0f);
}

TEST_F(TweenTest, SequenceLoopsRestartAndYoyoTheirMembers) {
    float x = 0.0f, y = 0.0f;
    int callbacks = 0, completed = 0;
    Sequence::Create()
        .Append(FloatTween(x, 1.0f, 0.2f).SetEase(Ease::Linear))
        .AppendCallback([&] { ++callbacks; })
        .SetLoops(3, LoopType::Restart)
        .OnComplete([&] { ++completed; });
    // Frame 30 is 0.1 s into the second 0.2 s loop. The callback lies exactly on the loop's end
    // and still has to fire in all three passes.
    Steps(30);
    EXPECT_NEAR(x, 0.5f, 1e-4f) << "second loop restarted the member";
    Steps(40);
    EXPECT_EQ(callbacks, 3);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(x, 1.0f);

    Sequence::Create().Append(FloatTween(y, 1.0f, 0.2f).SetEase(Ease::Linear)).SetLoops(2, LoopType::Yoyo);
    // 0.05 s into the backward loop, a quarter of the way back: 1 - 0.25 = 0.75.
    Steps(25);
    EXPECT_NEAR(y, 0.75f, 1e-4f) << "on the way back";
    Steps(20);
    EXPECT_EQ(y, 0.0f);
}

TEST_F(TweenTest, RestartingSequenceRewindsAZeroLengthMemberToItsStart) {
    float scale = 1.0f, x = 0.0f;
    std::vector<float> scaleWhenMoving;
    Sequence::Create()
        .Append(FloatTween(x, 1.0f, 0.1f).OnUpdate([&] { scaleWhenMoving.push_back(scale); }))
        .Append(FloatTween(scale, 0.0f, 0.0f))
        .SetLoops(2, LoopType::Restart);
    // Frame 15 is 0.05 s into the second loop, before the zero-length member at 0.1 s. Its 0 from
    // the first loop can be undone only by rewinding it.
    Steps(15);
    EXPECT_EQ(scaleWhenMoving.back(), 1.0f) << "second loop: the zero-length member shows its start again";
    Steps(10);
    EXPECT_EQ(scale, 0.0f);
}

TEST_F(TweenTest, KillingASequenceKillsItsMembersWithoutCompleting) {
    float a = 0.0f;
    int completed = 0, memberKilled = 0;
    Tweener member =
        FloatTween(a, 1.0f, 1.0f).OnComplete([&] { ++completed; }).OnKill([&] { ++memberKilled; });
    Sequence s = Sequence::Create().Append(member).OnComplete([&] { ++completed; });
    EXPECT_TRUE(member.IsInSequence());
    member.Kill();  // members follow their sequence
    EXPECT_TRUE(member.IsActive());
    Steps(10);
    // KillCore passes complete as false to the members, so each member's OnKill runs and its
    // OnComplete does not.
    s.Kill();
    EXPECT_FALSE(member.IsActive());
    EXPECT_EQ(memberKilled, 1);
    Steps(100);
    EXPECT_EQ(completed, 0);
    EXPECT_LT(a, 1.0f);
}

TEST_F(TweenTest, SequenceRefusesMembersAfterItStartsOrTweensThatStarted) {
    LogCapture log;
    float a = 0.0f, b = 0.0f;
    Tweener running = FloatTween(a, 1.0f, 1.0f);
    Step();
    // running has already advanced one frame, so it is refused; the next step starts s, which then
    // refuses late. Those are the two warnings counted below.
    Sequence s = Sequence::Create().AppendInterval(1.0f).Append(running);
    EXPECT_FALSE(running.IsInSequence());
    Step();
    Tweener late = FloatTween(b, 1.0f, 0.1f);
    s.Append(late);
    EXPECT_FALSE(late.IsInSequence());
    EXPECT_EQ(log.Count(LogLevel::Warning), 2u);
    Sequence other = Sequence::Create();
    Tweener shared = FloatTween(b, 1.0f, 0.1f);
    other.Append(shared);
    Sequence::Create().Append(shared);
    EXPECT_EQ(log.Count(LogLevel::Warning), 3u) << "a tween belongs to one sequence";
}

TEST_F(TweenTest, NestedSequencePlaysAsOneMember) {
    float a = 0.0f, b = 0.0f;
    std::vector<int> done;
    Sequence inner =
        Sequence::Create().Append(FloatTween(a, 1.0f, 0.2f)).OnComplete([&] { done.push_back(frame + 1); });
    // The inner sequence fills 0.1 to 0.3 s and b follows until 0.4 s, so the completions come in
    // frames 30 and 40.
    Sequence::Create().AppendInterval(0.1f).Append(inner).Append(FloatTween(b, 1.0f, 0.1f)).OnComplete([&] {
        done.push_back(frame + 1);
    });
    Steps(50);
    EXPECT_THAT(done, ElementsAre(30, 40));
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(b, 1.0f);
}

TEST_F(TweenTest, KillAllFromASequenceCallbackIsSafe) {
    float a = 0.0f, b = 0.0f;
    Sequence::Create()
        .Append(FloatTween(a, 1.0f, 0.1f))
        .AppendCallback([] { Tweens::KillAll(); })
        .Append(FloatTween(b, 1.0f, 0.1f));
    Steps(30);
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(b, 0.0f);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

}  // namespace
}  // namespace engine
