/*
 * Drives routines and delayed calls frame by frame and checks when they resume, in what order, and
 * what ends them. Small coroutines write lines into a Host component or bump counters owned by the
 * test. A test starts them, which already runs their first step, then advances the runtime and
 * compares lines, counters and handles. Between two steps no wait resolves, so a test can set a
 * flag, complete a task or stop a routine there and see the effect at the next step.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/task.h"

namespace engine {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Records what happened in order. With noteUpdates on, the Update and LateUpdate lines mark the
// places in the frame between which a routine's own lines fall.
class Host : public Component {
  public:
    std::vector<std::string> lines;
    void Note(const std::string& line) { lines.push_back(line); }
    void Update() override {
        if (noteUpdates) Note("Update");
    }
    void LateUpdate() override {
        if (noteUpdates) Note("LateUpdate");
    }
    bool noteUpdates = false;
};

// The members depend on their order: `host` is added to `object`, so `object` has to be
// initialised before it.
class RoutineTest : public ::testing::Test {
  protected:
    Runtime& runtime = Runtime::Get();
    GameObject& object = GameObject::Create("host");
    Host& host = object.AddComponent<Host>();
};

// Resumes after `seconds`, recording the frame and the time it resumed at.
Routine WaitThenRecord(float seconds, std::int64_t& frame, float& time) {
    co_await WaitForSeconds{seconds};
    frame = Time::frameCount();
    time = Time::time();
}

TEST_F(RoutineTest, TimedWaitResolvesOnTheFrameWhoseTimeReachesIt) {
    struct Case {
        float seconds;
        std::int64_t frame;  // frame (0.01 s each) in which the routine resumes
        const char* why;
    };
    // With frames of 0.01 s, time reads 0.05 after five frames, which meets a wait of 0.05. A wait
    // of 0.051 lies further off than the scheduler's tolerance of 0.00001 and takes a sixth.
    const Case cases[] = {
        {0.05f, 5, "the frame whose time reaches 0.05"},
        {0.051f, 6, "0.05 is not yet 0.051"},
        {0.0f, 1, "0 s: the next frame"},
        {-1.0f, 1, "negative: the next frame too"},
    };
    for (const Case& c : cases) {
        // Stays -1 if the routine does not resume, which fails the comparison for all the cases.
        std::int64_t frame = -1;
        float time = -1;
        // The cases share one runtime whose frame count keeps growing, so frames are counted from
        // the start of each.
        const std::int64_t startFrame = Time::frameCount();
        host.StartRoutine(WaitThenRecord(c.seconds, frame, time));
        runtime.AdvanceSeconds(0.1);
        EXPECT_EQ(frame - startFrame, c.frame) << c.why;
    }
}

TEST_F(RoutineTest, ZeroWaitStartedInsideAFrameResumesInTheNextFrame) {
    std::int64_t frame = -1;
    float time = -1;
    runtime.Step();
    // Issued after frame 1 has run, so the wait records frame 1 and cannot resolve before frame 2,
    // although its due time has already come.
    host.StartRoutine(WaitThenRecord(0.0f, frame, time));
    runtime.Step();
    EXPECT_EQ(frame, 2);
}

Routine RunsAtOnce(Host& h) {
    h.Note("first step");
    co_await NextFrame{};
    h.Note("second step");
}

TEST_F(RoutineTest, BodyRunsAtOnceUpToItsFirstWait) {
    RoutineHandle handle = host.StartRoutine(RunsAtOnce(host));
    EXPECT_THAT(host.lines, ElementsAre("first step"));
    EXPECT_TRUE(handle.IsRunning());
    runtime.Step();
    EXPECT_THAT(host.lines, ElementsAre("first step", "second step"));
    EXPECT_FALSE(handle.IsRunning());
}

// Does not end by itself, so a count that stands still shows that the routine was stopped. The
// first tick comes in the frame after the start.
Routine Ticker(int& ticks) {
    while (true) {
        co_await NextFrame{};
        ++ticks;
    }
}

TEST_F(RoutineTest, DeactivatingTheHostStopsItsRoutinesButDisablingTheComponentDoesNot) {
    int ticks = 0;
    RoutineHandle handle = host.StartRoutine(Ticker(ticks));
    host.SetEnabled(false);
    runtime.RunFrames(3);
    EXPECT_EQ(ticks, 3) << "a disabled component keeps its routines";
    EXPECT_TRUE(handle.IsRunning());

    // The handle reads as ended straight after deactivation, with no frame run in between.
    object.SetActive(false);
    EXPECT_FALSE(handle.IsRunning());
    object.SetActive(true);
    runtime.RunFrames(3);
    EXPECT_EQ(ticks, 3) << "reactivation does not bring them back";
}

// Only the parent is deactivated here; the child's routine must stop because the child is no
// longer active in the hierarchy.
TEST_F(RoutineTest, DeactivatingAnAncestorStopsTheRoutinesOfTheSubtree) {
    GameObject& child = GameObject::Create("child", object);
    Host& childHost = child.AddComponent<Host>();
    int ticks = 0;
    RoutineHandle handle = childHost.StartRoutine(Ticker(ticks));
    object.SetActive(false);
    EXPECT_FALSE(handle.IsRunning());
}

TEST_F(RoutineTest, DestroyingTheHostStopsItsRoutines) {
    int ticks = 0;
    RoutineHandle handle = host.StartRoutine(Ticker(ticks));
    runtime.Step();
    Component::Destroy(host);
    runtime.Step();
    EXPECT_FALSE(handle.IsRunning());
    // Destroy takes effect at the end of the frame, so the routine may still tick in that frame.
    // The count is therefore read after it.
    const int seen = ticks;
    runtime.RunFrames(3);
    EXPECT_EQ(ticks, seen);
    EXPECT_EQ(runtime.runningRoutineCount(), 0u);
}

TEST_F(RoutineTest, StartingOnAnInactiveHostIsRefusedWithAnError) {
    LogCapture log;
    object.SetActive(false);
    int ticks = 0;
    RoutineHandle handle = host.StartRoutine(Ticker(ticks));
    // The handle is empty, not merely ended: a refused start gives no id, while a routine that
    // ended in its first step still has one.
    EXPECT_FALSE(handle);
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_EQ(log.Count(LogLevel::Error, "'host' is inactive"), 1u);
}

TEST_F(RoutineTest, StartingOnADisabledComponentOfAnActiveObjectIsAllowed) {
    host.SetEnabled(false);
    int ticks = 0;
    EXPECT_TRUE(host.StartRoutine(Ticker(ticks)).IsRunning());
}

TEST_F(RoutineTest, StopRoutineAndStopAllRoutines) {
    int a = 0, b = 0, c = 0;
    RoutineHandle ha = host.StartRoutine(Ticker(a));
    host.StartRoutine(Ticker(b));
    host.StopRoutine(ha);
    // Stopping an empty handle must leave the other routines alone; b still ticks below.
    host.StopRoutine(RoutineHandle{});
    runtime.Step();
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    host.StopAllRoutines();
    Host& other = GameObject::Create("other").AddComponent<Host>();
    other.StartRoutine(Ticker(c));
    runtime.Step();
    EXPECT_EQ(b, 1);
    EXPECT_EQ(c, 1) << "another host's routines are not touched";
}

Routine StopsItself(Host& h, RoutineHandle& self) {
    // This wait lets StartRoutine return, so that `self` holds this routine's handle by the time
    // it is read below.
    co_await NextFrame{};
    h.Note("before stop");
    h.StopRoutine(self);
    h.Note("after stop, same step");
    co_await NextFrame{};
    h.Note("never");
}

TEST_F(RoutineTest, ARoutineStoppingItselfEndsAtItsNextWait) {
    RoutineHandle self;
    self = host.StartRoutine(StopsItself(host, self));
    runtime.RunFrames(3);
    EXPECT_THAT(host.lines, ElementsAre("before stop", "after stop, same step"));
    EXPECT_FALSE(self.IsRunning());
}

// Deactivating the host stops this routine while it is running, so the rest of the step still
// executes and the teardown happens at the co_await.
Routine DeactivatesItsOwnHost(Host& h, Task<int> done) {
    h.gameObject().SetActive(false);
    h.Note("rest of the step");
    co_await done;  // already complete, but the routine was stopped: it ends here
    h.Note("never");
}

TEST_F(RoutineTest, ARoutineStoppedFromInsideItsStepEndsAtItsNextAwaitEvenIfThatIsReady) {
    // All of this happens inside StartRoutine; no frame is advanced before the checks.
    RoutineHandle handle = host.StartRoutine(DeactivatesItsOwnHost(host, Task<int>::FromResult(1)));
    EXPECT_THAT(host.lines, ElementsAre("rest of the step"));
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_EQ(runtime.runningRoutineCount(), 0u);
}

Routine Named(Host& h, std::string name, float seconds) {
    co_await WaitForSeconds{seconds};
    h.Note(name);
}

TEST_F(RoutineTest, DueRoutinesResumeByDueTimeThenByStartOrder) {
    host.StartRoutine(Named(host, "b 0.03", 0.03f));
    host.StartRoutine(Named(host, "c 0.02", 0.02f));
    host.StartRoutine(Named(host, "d 0.03", 0.03f));
    host.StartRoutine(Named(host, "a 0.02", 0.02f));
    // A single frame of 0.05 s makes all four due together, so the sort alone decides: the two due
    // at 0.02 in start order (c, a), then the two due at 0.03 (b, d).
    runtime.Step(0.05f);
    EXPECT_THAT(host.lines, ElementsAre("c 0.02", "a 0.02", "b 0.03", "d 0.03"));
}

Routine AllWaits(Host& h, TaskCompletionSource<int>& source, bool& flag) {
    h.Note("start");
    co_await WaitForEndOfFrame{};
    h.Note("end of frame");
    co_await WaitForSecondsRealtime{0.02f};
    h.Note("real 0.02");
    co_await WaitUntil{[&] { return flag; }};
    h.Note("until");
    const int value = co_await source.Task();
    h.Note("task " + std::to_string(value));
}

TEST_F(RoutineTest, EachWaitKindResolvesInItsPlaceInTheFrame) {
    TaskCompletionSource<int> source;
    bool flag = false;
    host.noteUpdates = true;
    runtime.Step();  // started outside a frame: the end-of-frame wait is the next frame's
    host.lines.clear();
    host.StartRoutine(AllWaits(host, source, flag));
    runtime.Step();
    // The first line comes from the start itself. The end-of-frame wait resolves after LateUpdate
    // of the same frame.
    EXPECT_THAT(host.lines, ElementsAre("start", "Update", "LateUpdate", "end of frame"));
    host.lines.clear();

    Time::SetTimeScale(0.25f);  // real seconds ignore the scale
    // Two frames are 0.02 s of real time but 0.005 s of scaled time, so a wait on scaled time
    // would still be pending. The line falls between Update and LateUpdate, where the routine pass
    // runs.
    runtime.RunFrames(2);
    EXPECT_THAT(host.lines, ElementsAre("Update", "LateUpdate", "Update", "real 0.02", "LateUpdate"));
    host.lines.clear();
    host.noteUpdates = false;

    // The predicate is polled in both frames and stays false, so nothing is written.
    runtime.RunFrames(2);
    EXPECT_THAT(host.lines, IsEmpty());
    flag = true;
    runtime.Step();
    EXPECT_THAT(host.lines, ElementsAre("until"));
    source.SetResult(7);
    runtime.Step();
    // The lines were not cleared after the previous check, so "until" is still there.
    EXPECT_THAT(host.lines, ElementsAre("until", "task 7"));
}

Routine WaitsOnAPredicateThatStopsIt(Host& h, int& checks) {
    int local = 0;
    // Captures a local of the coroutine by reference, so the frame has to outlive the call that
    // stops the routine.
    co_await WaitUntil{[&h, &checks, &local] {
        h.gameObject().SetActive(false);
        // Both the predicate and this frame local must still be there after the stop.
        ++local;
        checks += local;
        return true;
    }};
    h.Note("never");
}

TEST_F(RoutineTest, APredicateThatStopsItsOwnRoutineFinishesItsCallFirst) {
    int checks = 0;
    RoutineHandle handle = host.StartRoutine(WaitsOnAPredicateThatStopsIt(host, checks));
    runtime.RunFrames(3);
    // One call in three frames: it returned true, but the routine had already ended, so it is
    // neither resumed nor polled again.
    EXPECT_EQ(checks, 1);
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_THAT(host.lines, IsEmpty());
    EXPECT_EQ(runtime.runningRoutineCount(), 0u);
}

// A predicate too big for std::function's inline buffer lives on the heap, where a second release
// shows.
Routine WaitsOnABigPredicate(bool useWhile, int& a, int& b, int& c, int& resumed) {
    if (useWhile)
        co_await WaitWhile{[&a, &b, &c] { return a + b + c < 100; }};
    else
        co_await WaitUntil{[&a, &b, &c] { return a + b + c >= 100; }};
    ++resumed;
}

TEST_F(RoutineTest, PredicateWaitsReleaseTheirPredicateOnceWhetherTheyResolveOrAreStopped) {
    struct Case {
        const char* why;
        bool useWhile;
        bool stop;
        int resumed;
    };
    const Case cases[] = {
        {"until, resolved", false, false, 1},
        {"until, stopped while waiting", false, true, 0},
        {"while, resolved", true, false, 1},
        {"while, stopped while waiting", true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        int a = 0, b = 0, d = 0, resumed = 0;
        RoutineHandle handle = host.StartRoutine(WaitsOnABigPredicate(c.useWhile, a, b, d, resumed));
        // The sum is 0 in both frames, so neither form of the wait resolves yet.
        runtime.RunFrames(2);
        EXPECT_TRUE(handle.IsRunning());
        if (c.stop)
            host.StopRoutine(handle);
        else
            a = 100;
        runtime.RunFrames(2);
        EXPECT_FALSE(handle.IsRunning());
        EXPECT_EQ(resumed, c.resumed);
    }
}

Routine AwaitsFailingTask(Host& h, Task<int> task) {
    // Result() rethrows the task's exception here, the promise stores it, and the scheduler logs
    // it and ends the routine.
    co_await task;
    h.Note("never");
}

TEST_F(RoutineTest, AFailedTaskRethrowsIntoTheRoutineWhichEndsWithAnErrorLine) {
    LogCapture log;
    TaskCompletionSource<int> source;
    RoutineHandle handle = host.StartRoutine(AwaitsFailingTask(host, source.Task()));
    source.SetException(std::runtime_error("download failed"));
    runtime.Step();
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_THAT(host.lines, IsEmpty());
    EXPECT_EQ(log.Count(LogLevel::Error, "download failed"), 1u);
}

Routine Inner(Host& h) {
    h.Note("inner start");
    co_await WaitForSeconds{0.02f};
    h.Note("inner end");
}

// Awaiting Inner starts it on the same host at once, so its first line is written before Outer
// suspends.
Routine Outer(Host& h) {
    h.Note("outer start");
    co_await Inner(h);
    h.Note("outer after inner, frame " + std::to_string(Time::frameCount()));
}

TEST_F(RoutineTest, AwaitingANestedRoutineContinuesInThePassItEnds) {
    host.StartRoutine(Outer(host));
    // Inner is due at 0.02, in frame 2. Outer was not due when that pass collected its work, but
    // the round that follows an ending resumes it in the same pass, hence frame 2 and not 3.
    runtime.RunFrames(3);
    EXPECT_THAT(host.lines,
                ElementsAre("outer start", "inner start", "inner end", "outer after inner, frame 2"));
}

Routine CountsFrames(int& ticks) {
    co_await NextFrame{};
    ++ticks;
}

Routine DestroysItsHostThenAwaitsANestedRoutine(Component& host, int& ticks) {
    Component::DestroyImmediate(host);
    // With the host gone the nested routine is refused and its id is 0. A wait on id 0 counts as
    // satisfied, yet the pending stop still makes this await suspend, so the line below is not
    // reached.
    co_await CountsFrames(ticks);
    ++ticks;
}

TEST_F(RoutineTest, ARoutineWhoseHostWasDestroyedInItsStepStartsNoNestedRoutine) {
    int ticks = 0;
    RoutineHandle handle = host.StartRoutine(DestroysItsHostThenAwaitsANestedRoutine(host, ticks));
    EXPECT_FALSE(handle.IsRunning());
    runtime.RunFrames(2);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(runtime.runningRoutineCount(), 0u);
}

Routine WaitsForHandle(Host& h, RoutineHandle other) {
    co_await other;
    h.Note("other ended at frame " + std::to_string(Time::frameCount()));
}

TEST_F(RoutineTest, StoppingTheAwaitedRoutineReleasesTheWaiterButStoppingTheWaiterLeavesTheOther) {
    int ticks = 0;
    RoutineHandle ticker = host.StartRoutine(Ticker(ticks));
    RoutineHandle waiter = host.StartRoutine(WaitsForHandle(host, ticker));
    runtime.Step();
    host.StopRoutine(ticker);
    // The ticker was stopped between frames, so the waiter is found due when this pass collects
    // its work.
    runtime.Step();
    EXPECT_THAT(host.lines, ElementsAre("other ended at frame 2"));

    RoutineHandle ticker2 = host.StartRoutine(Ticker(ticks));
    RoutineHandle waiter2 = host.StartRoutine(WaitsForHandle(host, ticker2));
    // Waiting on a routine does not own it: ending the waiter leaves ticker2 running.
    host.StopRoutine(waiter2);
    runtime.Step();
    EXPECT_TRUE(ticker2.IsRunning());
    (void)waiter;
}

Routine ThrowsAfterAWait(Host& h) {
    co_await NextFrame{};
    h.Note("about to throw");
    throw std::runtime_error("routine fault");
}

TEST_F(RoutineTest, AnExceptionEndsOnlyThatRoutine) {
    LogCapture log;
    int ticks = 0;
    RoutineHandle bad = host.StartRoutine(ThrowsAfterAWait(host));
    RoutineHandle good = host.StartRoutine(Ticker(ticks));
    runtime.RunFrames(2);
    EXPECT_FALSE(bad.IsRunning());
    EXPECT_TRUE(good.IsRunning());
    // The good routine ticks in the very frame in which the other one throws.
    EXPECT_EQ(ticks, 2);
    ASSERT_EQ(log.Count(LogLevel::Error), 1u);
    // The host can be named because the line is logged before the ended routine lets go of it.
    EXPECT_EQ(log.Texts(LogLevel::Error)[0], "Host.routine on 'host': routine fault");
}

TEST_F(RoutineTest, InvokeRunsAfterScaledSecondsSurvivesDisableAndDiesWithTheObject) {
    int calls = 0;
    host.Invoke([&] { ++calls; }, 0.03f);
    host.SetEnabled(false);
    object.SetActive(false);
    // Two frames reach 0.02, short of the 0.03 due time; the third reaches it.
    runtime.RunFrames(2);
    EXPECT_EQ(calls, 0);
    runtime.Step();
    EXPECT_EQ(calls, 1) << "disable and deactivation keep pending calls";

    // Scheduled at 0.03, so due at 0.08. The object is destroyed at the end of the next frame,
    // well before that.
    host.Invoke([&] { ++calls; }, 0.05f);
    EXPECT_TRUE(host.IsInvoking());
    GameObject::Destroy(object);
    runtime.RunFrames(3);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(runtime.pendingInvokeCount(), 0u);
}

// Supplies a member function to Invoke, the form that takes a method instead of a callable.
class Delayed : public Component {
  public:
    int fired = 0;
    void Fire() { ++fired; }
};

TEST_F(RoutineTest, CancelInvokeDropsPendingCallsAndZeroDelayRunsNextFrame) {
    Delayed& d = object.AddComponent<Delayed>();
    d.Invoke(&Delayed::Fire, 0.0f);
    d.Invoke(&Delayed::Fire, 0.05f);
    // The call with no delay runs in this frame, while the one due at 0.05 stays pending for
    // CancelInvoke to drop.
    runtime.Step();
    EXPECT_EQ(d.fired, 1);
    d.CancelInvoke();
    EXPECT_FALSE(d.IsInvoking());
    // Passes the due time of the dropped call, which would have fired by now.
    runtime.AdvanceSeconds(0.1);
    EXPECT_EQ(d.fired, 1);
}

TEST_F(RoutineTest, RoutinesAndDelayedCallsShareOneOrderForTheSameDueTime) {
    host.Invoke([&] { host.Note("invoke"); }, 0.02f);
    host.StartRoutine(Named(host, "routine", 0.02f));
    host.Invoke([&] { host.Note("invoke 2"); }, 0.02f);
    // The pass collects routines before delayed calls, so the list starts as routine, invoke,
    // invoke 2. All three have the same due time, and sorting by start order puts the first invoke
    // in front.
    runtime.Step(0.02f);
    EXPECT_THAT(host.lines, ElementsAre("invoke", "routine", "invoke 2"));
}

}  // namespace
}  // namespace engine
