/*
 * Checks frame-clock delays, time-outs, cancellation callbacks and weak self handles by stepping
 * the runtime by hand, so time moves only when a test runs frames. Completing a task merely queues
 * the coroutines waiting on it; they resume when the dispatcher is drained, by a frame step or by
 * an explicit Pump. Pending delays sit in one process-wide store, which is why tests look at
 * PendingDelayCount as well as at the task they hold.
 */
#include "engine/core/delay.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/dispatcher.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/process_state.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"

namespace engine {
namespace {

Runtime& Frames() {
    return Runtime::Get();
}

// Delays resolve in the first frame whose unscaled time reaches them, and never in the frame they
// were made in.
TEST(Delay, CompletesInTheFirstFrameThatReachesIt) {
    struct Case {
        const char* why;
        double seconds;
        int framesBefore;  // frames of 0.01 s that pass with the delay still pending
    };
    // With frames of 0.01 s, a 0.025 s delay is still short at 0.01 and 0.02 and is reached at
    // 0.03, so 2 frames pass with it pending. 0.5 s is due in frame 50, hence 49; the 1e-5 s
    // tolerance in CompleteDueDelays keeps rounding in the summed frame times from pushing it to
    // frame 51.
    const Case cases[] = {
        {"zero waits for the next frame", 0.0, 0},
        {"negative is the same as zero", -1.0, 0},
        {"one frame's worth", 0.01, 0},
        {"between frames rounds up", 0.025, 2},
        {"a longer wait", 0.5, 49},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // The rows share one running clock: each delay is due relative to the time the previous
        // row stopped at.
        auto delay = Delay(c.seconds);
        Frames().RunFrames(c.framesBefore);
        EXPECT_FALSE(delay.IsCompleted());
        Frames().Step();
        EXPECT_TRUE(delay.IsCompleted());
        EXPECT_FALSE(delay.IsFaulted());
    }
    EXPECT_EQ(detail::PendingDelayCount(), 0u);
}

TEST(Delay, CountsUnscaledTimeSoAPausedGameDoesNotStopIt) {
    Time::SetTimeScale(0);
    auto delay = Delay(0.1);
    Frames().AdvanceSeconds(0.1);
    EXPECT_TRUE(delay.IsCompleted());
    // The time scale is process-wide, so it is put back for whatever runs next.
    Time::SetTimeScale(1);
}

// The name is taken by value so that the coroutine owns it across the wait; the trace is borrowed
// and must outlive the coroutine.
Task<void> Trace(double seconds, std::string name, std::vector<std::string>* trace) {
    co_await Delay(seconds);
    trace->push_back(name + " at frame " + std::to_string(Time::frameCount()));
}

TEST(Delay, AwaitersResumeInThatFrameByDueTime) {
    std::vector<std::string> trace;
    auto late = Trace(0.02, "late", &trace);
    auto early = Trace(0.01, "early", &trace);
    auto same = Trace(0.02, "same as late", &trace);
    Frames().AdvanceSeconds(0.05);
    // The late delay is made first, yet the early one, due at 0.01 s, completes a frame sooner.
    // The two 0.02 s delays fall due together in frame 2 and keep the order they were made in,
    // because due delays are sorted stably. The frame numbers assume the count stood at 0 when the
    // delays were made.
    EXPECT_EQ(trace,
              (std::vector<std::string>{"early at frame 1", "late at frame 2", "same as late at frame 2"}));
}

TEST(Delay, CancelingEndsItCanceledAndLeavesNothingPending) {
    CancellationSource cancel;
    auto delay = Delay(10, cancel.Token());
    Frames().Step();
    // The callback that Delay registered on the token finds the entry by id, erases it and then
    // cancels its task, all inside this call.
    cancel.Cancel();
    EXPECT_TRUE(delay.IsCanceled()) << "at once, not at the next frame";
    EXPECT_EQ(detail::PendingDelayCount(), 0u);

    auto already = Delay(1, cancel.Token());
    EXPECT_TRUE(already.IsCanceled()) << "a token canceled beforehand starts nothing";
    EXPECT_EQ(detail::PendingDelayCount(), 0u);
}

TEST(Delay, AResetCancelsEveryPendingDelay) {
    auto delay = Delay(10);
    // The reset only empties the store; destroying the completion sources it held is what ends
    // their tasks as canceled.
    ResetProcessState();
    EXPECT_TRUE(delay.IsCanceled());
    EXPECT_EQ(detail::PendingDelayCount(), 0u);
}

TEST(WithTimeout, Outcomes) {
    struct Case {
        const char* why;
        int completeAtFrame;  // -1: never
        int outcome;          // 0 result, 1 fault
        bool timedOut;
    };
    // The time-out of 0.1 s runs out in frame 10. A result set before that frame's step is seen
    // first, because delays complete late in the step. For the row with frame 11 the timer has
    // already won in frame 10, so the result changes nothing for the wrapper.
    const Case cases[] = {
        {"done well within the time", 2, 0, false},
        {"done in the frame the time runs out still wins", 10, 0, false},
        {"a fault within the time passes through", 3, 1, false},
        {"nothing within the time", -1, 0, true},
        {"done just after the time ran out", 11, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        TaskCompletionSource<int> source;
        CancellationSource cancelOnExpiry;
        // The source is passed by value, but copies share one cancellation state, so the test can
        // watch its own copy for the cancel on expiry.
        auto wrapped = WithTimeout(source.Task(), 0.1, cancelOnExpiry);
        for (int frame = 1; frame <= 12; ++frame) {
            // A source completed before the frame: as a network reply completing in the frame's
            // async step would, ahead of the delays.
            if (frame == c.completeAtFrame) {
                if (c.outcome == 0) source.SetResult(5);
                if (c.outcome == 1) source.SetException(std::runtime_error("bad reply"));
            }
            Frames().Step();
        }
        ASSERT_TRUE(wrapped.IsCompleted());
        EXPECT_EQ(cancelOnExpiry.IsCancellationRequested(), c.timedOut);
        if (c.timedOut) {
            EXPECT_THROW(wrapped.Result(), TimeoutError);
        } else if (c.outcome == 1) {
            EXPECT_EQ(wrapped.IsFaulted(), true);
            // TimeoutError is a std::runtime_error too, so the type alone would not tell a
            // passed-through fault from a time-out; the message does.
            try {
                wrapped.Result();
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "bad reply");
            }
        } else {
            EXPECT_EQ(wrapped.Result(), 5);
        }
        EXPECT_EQ(detail::PendingDelayCount(), 0u) << "the timer of a finished wait is gone";
    }
}

TEST(WithTimeout, WithoutASourceTheTaskRunsOn) {
    TaskCompletionSource<> source;
    auto wrapped = WithTimeout(source.Task(), 0.05);
    Frames().AdvanceSeconds(0.1);
    ASSERT_TRUE(wrapped.IsFaulted());
    EXPECT_FALSE(source.Task().IsCompleted());
    // SetResult returns true because nothing had completed the task before: the time-out faulted
    // only the wrapper.
    EXPECT_TRUE(source.SetResult());
}

TEST(Cancellation, CallbacksRunOnceInOrderAndMaySafelyEndRegistrations) {
    CancellationSource source;
    std::vector<std::string> trace;
    // Declared ahead of the first callback, which captures it by reference, and filled in
    // afterwards.
    CancellationRegistration second;
    auto first = source.Token().Register([&] {
        trace.push_back("first");
        second.Reset();  // ends one that is about to run: it was taken out already, so it still runs
    });
    second = source.Token().Register([&] { trace.push_back("second"); });
    auto gone = source.Token().Register([&] { trace.push_back("never"); });
    gone.Reset();
    {
        auto scoped = source.Token().Register([&] { trace.push_back("never either"); });
    }
    auto throwing = source.Token().Register([] { throw std::runtime_error("callback broke"); });
    auto last = source.Token().Register([&] { trace.push_back("last"); });
    LogCapture log;
    source.Cancel();
    source.Cancel();
    EXPECT_EQ(trace, (std::vector<std::string>{"first", "second", "last"}));
    EXPECT_EQ(log.Count(LogLevel::Error, "callback broke"), 1u);

    auto late = source.Token().Register([&] { trace.push_back("late, at once"); });
    EXPECT_EQ(trace.back(), "late, at once");
    EXPECT_THROW(source.Token().ThrowIfCancellationRequested(), TaskCanceledError);

    CancellationToken never;
    EXPECT_FALSE(never.CanBeCanceled());
    auto nothing = never.Register([&] { trace.push_back("no"); });
    // The four entries are first, second, last and the late one, which ran inside Register because
    // the source was already canceled. A default token can never be canceled, so its callback is
    // not among them.
    EXPECT_EQ(trace.size(), 4u);
}

// After a co_await a member coroutine reaches its object only through WeakSelf.
struct Screen final : Component {
    int shown = 0;
    Task<void> Refresh(Task<void> reply) {
        // Taken before the wait, while the object is known to be alive; afterwards only the locked
        // handle may be used, not `this`.
        auto self = WeakSelf(this);
        co_await reply;
        auto me = self.Lock();
        if (!me) co_return;
        ++me->shown;
    }
};

struct Service : std::enable_shared_from_this<Service> {
    int refreshed = 0;
    Task<void> Refresh(Task<void> reply) {
        auto self = WeakSelf(this);
        co_await reply;
        // Locking only after the wait means the suspended coroutine owns nothing; a lock taken
        // earlier would keep the service alive for as long as the reply is outstanding.
        auto me = self.Lock();
        if (!me) co_return;
        ++me->refreshed;
    }
};

TEST(WeakSelf, AMemberCoroutineEndsWhenItsObjectIsGone) {
    auto& object = GameObject::Create("screen");
    auto& screen = object.AddComponent<Screen>();
    TaskCompletionSource<> kept, dropped;
    auto live = screen.Refresh(kept.Task());
    auto dead = screen.Refresh(dropped.Task());
    kept.SetResult();
    Dispatcher::Main().Pump();
    EXPECT_EQ(screen.shown, 1);
    // The screen reference must not be used past this point, so its counter is checked before.
    Object::DestroyImmediate(object);
    dropped.SetResult();
    Dispatcher::Main().Pump();
    EXPECT_TRUE(dead.IsCompleted());
    EXPECT_FALSE(dead.IsFaulted());

    auto service = std::make_shared<Service>();
    TaskCompletionSource<> reply;
    auto pending = service->Refresh(reply.Task());
    std::weak_ptr<Service> watch = service;
    service.reset();
    EXPECT_TRUE(watch.expired()) << "a waiting member coroutine does not keep its service alive";
    reply.SetResult();
    Dispatcher::Main().Pump();
    EXPECT_TRUE(pending.IsCompleted());
    EXPECT_FALSE(pending.IsFaulted());
}

}  // namespace
}  // namespace engine
