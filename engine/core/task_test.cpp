/*
 * Exercises coroutine tasks, their completion sources, WhenAll and WhenAny, and the dispatcher
 * queue that resumes waiting coroutines. Small coroutines serve as probes: a test suspends one on
 * a TaskCompletionSource, settles the source, then calls Pump() so the queued continuation runs.
 * Reading the awaiting task's result before that Pump() would find it still running. Outcomes are
 * read back through Result(), the state flags, a trace of strings or the live count of Counted.
 * Dispatcher::Main() and Counted::live are process-wide, so checks for an empty queue or an exact
 * count depend on what earlier code left there.
 */
#include "engine/core/task.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/dispatcher.h"
#include "engine/core/log.h"
#include "engine/core/process_state.h"

namespace engine {
namespace {

struct Profile {
    std::string name;
};

// Counts live instances so a test can prove that frames and results are freed.
struct Counted {
    static inline int live = 0;
    Counted() { ++live; }
    // Copies must count because their destructors decrement too. Declaring this constructor also
    // suppresses the implicit move constructor, so a move lands here and the balance holds.
    Counted(const Counted&) { ++live; }
    ~Counted() { --live; }
};

// Returns how many queued items ran, which several tests compare with an exact number.
std::size_t Pump() {
    return Dispatcher::Main().Pump();
}

// Leaves one trace entry on each side of the await, so the trace shows how far the body got and
// when. The trace is held by pointer and must outlive the coroutine. Doubling the value proves
// that the result came through this body: 21 in gives 42 out.
Task<int> Await(Task<int> inner, std::vector<std::string>* trace) {
    trace->push_back("before");
    int value = co_await inner;
    trace->push_back("after " + std::to_string(value));
    co_return value * 2;
}

// Allocates only after the gate opens, so equal pointers in two awaiters mean that the body ran
// once and its result was shared.
Task<std::shared_ptr<Profile>> LoadProfile(Task<void> gate, std::string name) {
    co_await gate;
    co_return std::make_shared<Profile>(Profile{name});
}

// Gives each caller a coroutine of its own that awaits the same task, which is how the tests put
// several awaiters on one task.
Task<std::shared_ptr<Profile>> Share(Task<std::shared_ptr<Profile>> task) {
    co_return co_await task;
}

Task<void> FailAfter(Task<void> gate, std::string message) {
    co_await gate;
    throw std::runtime_error(message);
}

// Turns a std::runtime_error into text. Other exception types, cancellation among them, have their
// own path, so the returned string tells a fault from a normal end.
Task<std::string> CatchFrom(Task<void> failing) {
    try {
        co_await failing;
    } catch (const std::runtime_error& e) {
        co_return std::string("caught ") + e.what();
    }
    co_return "no exception";
}

Task<int> Immediate(int value) {
    co_return value;
}

// The local lives in the coroutine frame across the suspension, so Counted::live shows whether the
// frame still exists. The flag is set only if the body resumes, which separates a finished frame
// from one that was destroyed while waiting.
Task<void> HoldCountedWhileWaiting(Task<void> gate, bool* finished) {
    Counted held;
    co_await gate;
    *finished = true;
}

TEST(Task, RunsEagerlyUpToItsFirstSuspension) {
    TaskCompletionSource<int> source;
    std::vector<std::string> trace;
    // The call itself runs the body up to the co_await; no Pump() has happened when "before" is
    // checked.
    auto task = Await(source.Task(), &trace);
    EXPECT_EQ(trace, std::vector<std::string>{"before"});
    EXPECT_FALSE(task.IsCompleted());

    auto done = Immediate(7);
    EXPECT_TRUE(done.IsCompleted());
    EXPECT_EQ(done.Result(), 7);
    // A coroutine that never suspends finishes inside the call and must leave no continuation in
    // the queue.
    EXPECT_FALSE(Dispatcher::Main().HasPending());
}

TEST(Task, TwoAwaitersOfOneTaskGetTheSameSharedPointer) {
    TaskCompletionSource<> gate;
    auto load = LoadProfile(gate.Task(), "student");
    auto first = Share(load);
    auto second = Share(load);
    // This only queues the loader. The single Pump() below resumes it and then both Share
    // coroutines, whose continuations are posted while that pump is running.
    gate.SetResult();
    Pump();
    ASSERT_TRUE(first.IsCompleted());
    ASSERT_TRUE(second.IsCompleted());
    EXPECT_EQ(first.Result(), second.Result());
    EXPECT_EQ(first.Result(), load.Result());
    EXPECT_EQ(first.Result()->name, "student");

    // A caller that comes after completion gets the same object too, at once.
    auto late = Share(load);
    ASSERT_TRUE(late.IsCompleted());
    EXPECT_EQ(late.Result(), load.Result());
}

// One stored exception serves several readers: both awaiters catch it, and Result() throws it
// again afterwards. Taking it once must not use it up.
TEST(Task, AnExceptionThrownAfterAnAwaitReachesEveryAwaiter) {
    TaskCompletionSource<> gate;
    auto failing = FailAfter(gate.Task(), "no answer");
    auto a = CatchFrom(failing);
    auto b = CatchFrom(failing);
    EXPECT_FALSE(failing.IsCompleted());
    gate.SetResult();
    Pump();
    EXPECT_TRUE(failing.IsFaulted());
    EXPECT_FALSE(failing.IsCanceled());
    EXPECT_EQ(a.Result(), "caught no answer");
    EXPECT_EQ(b.Result(), "caught no answer");
    EXPECT_THROW(failing.Result(), std::runtime_error);
    EXPECT_NE(failing.Exception(), nullptr);
}

TEST(Task, AnUncaughtExceptionPropagatesThroughAwaitingCoroutines) {
    TaskCompletionSource<> gate;
    // The awaited task is faulted from the start, so the exception passes through LoadProfile and
    // Share during these calls, without a Pump(). The chain below covers the other path, where the
    // fault comes after a suspension.
    auto outer =
        Share(LoadProfile(Task<void>::FromException(std::make_exception_ptr(std::runtime_error("x"))), ""));
    EXPECT_TRUE(outer.IsFaulted());
    auto chained = CatchFrom(FailAfter(gate.Task(), "late"));
    gate.SetResult();
    Pump();
    EXPECT_EQ(chained.Result(), "caught late");
}

// Forget() logs a fault exactly once, and only when no awaiter takes it.
TEST(Task, AForgottenFailingTaskLogsOneError) {
    // The cases vary when Forget() is called relative to the failure, how often, and whether an
    // awaiter takes the exception. Two calls must still give one error line, and an awaiter brings
    // the count down to zero.
    struct Case {
        const char* why;
        bool forgetBeforeFailure;
        int forgetCalls;
        bool awaited;
        std::size_t errors;
    };
    const Case cases[] = {
        {"forgotten while running, fails later", true, 1, false, 1},
        {"forgotten after it failed", false, 1, false, 1},
        {"forgotten twice while running", true, 2, false, 1},
        {"forgotten twice after it failed", false, 2, false, 1},
        {"forgotten but someone awaits it", true, 1, true, 0},
        {"failed, never forgotten", false, 0, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Created anew in each round so that errors of an earlier case are not counted again.
        LogCapture log;
        TaskCompletionSource<> gate;
        // Declared outside the inner block so that its result can be read after the failing handle
        // is gone.
        Task<std::string> awaiter;
        {
            auto failing = FailAfter(gate.Task(), "upload failed");
            if (c.awaited) awaiter = CatchFrom(failing);
            if (c.forgetBeforeFailure)
                for (int i = 0; i < c.forgetCalls; ++i) failing.Forget();
            // The failure happens in the Pump() that follows, so Forget() calls above this line
            // meet a running task and those below it a faulted one.
            gate.SetResult();
            Pump();
            if (!c.forgetBeforeFailure)
                for (int i = 0; i < c.forgetCalls; ++i) failing.Forget();
        }
        // The block has released the failing handle by now. Pumping once more gives a late or
        // repeated report the chance to show up before the count is taken.
        Pump();
        EXPECT_EQ(log.Count(LogLevel::Error), c.errors);
        // The same count filtered by message proves that the logged error is this fault and not an
        // unrelated one.
        EXPECT_EQ(log.Count(LogLevel::Error, "upload failed"), c.errors);
        if (c.awaited) {
            EXPECT_EQ(awaiter.Result(), "caught upload failed");
        }
    }
}

// Covers both forms of silence: a task already complete when forgotten, and one canceled after
// Forget(). Every captured line counts here, not only errors.
TEST(Task, AForgottenSuccessfulOrCanceledTaskLogsNothing) {
    LogCapture log;
    Immediate(1).Forget();
    TaskCompletionSource<int> source;
    source.Task().Forget();
    source.SetCanceled();
    Pump();
    EXPECT_TRUE(log.Lines().empty());
}

TEST(Task, ContinuationsDoNotRunInsideTheCompletionButAtTheNextPump) {
    TaskCompletionSource<int> source;
    std::vector<std::string> trace;
    auto task = Await(source.Task(), &trace);
    // True means that this call settled the source. The awaiter is merely queued, so "SetResult
    // returned" must enter the trace before "after 21".
    EXPECT_TRUE(source.SetResult(21));
    trace.push_back("SetResult returned");
    EXPECT_TRUE(Dispatcher::Main().HasPending());
    EXPECT_FALSE(task.IsCompleted());

    EXPECT_EQ(Pump(), 1u);
    EXPECT_EQ(trace, (std::vector<std::string>{"before", "SetResult returned", "after 21"}));
    EXPECT_EQ(task.Result(), 42);
    EXPECT_FALSE(Dispatcher::Main().HasPending());
}

// Awaiting a task that already completed continues at once: nothing is queued.
TEST(Task, AnAlreadyCompletedTaskContinuesAtOnce) {
    // Settled and pumped before anyone awaits it, so the queue checks in the loop start with
    // nothing left over from this source.
    TaskCompletionSource<int> completed;
    completed.SetResult(5);
    Pump();
    struct Case {
        const char* why;
        Task<int> inner;
        int expected;
    };
    // Expected values are doubled by Await: 3 gives 6, 4 gives 8 and 5 gives 10.
    const Case cases[] = {
        {"FromResult", Task<int>::FromResult(3), 6},
        {"a coroutine that never suspended", Immediate(4), 8},
        {"a completion source set earlier", completed.Task(), 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        std::vector<std::string> trace;
        auto task = Await(c.inner, &trace);
        ASSERT_TRUE(task.IsCompleted());
        EXPECT_EQ(task.Result(), c.expected);
        // Two entries mean that both halves of the body ran within the call, with no suspension
        // between them.
        EXPECT_EQ(trace.size(), 2u);
        EXPECT_FALSE(Dispatcher::Main().HasPending());
    }
    EXPECT_TRUE(Task<void>::CompletedTask().IsCompleted());
}

// Both awaited tasks are temporaries of one full expression and must stay alive until the sum has
// been formed.
Task<int> SumOfTemporaries() {
    co_return co_await Immediate(1) + co_await Immediate(2);
}

Task<int> SumAcrossSuspensions(Task<int> a, Task<int> b) {
    co_return co_await a + co_await b;
}

TEST(Task, AwaitsInsideOneExpressionKeepTheirTemporaries) {
    EXPECT_EQ(SumOfTemporaries().Result(), 3);
    TaskCompletionSource<int> a, b;
    auto sum = SumAcrossSuspensions(a.Task(), b.Task());
    // C++ does not fix which operand of + is awaited first, and the test holds either way. If b is
    // awaited first, a is already complete when its turn comes; the sum is 10 + 32 = 42 in both
    // orders.
    a.SetResult(10);
    Pump();
    b.SetResult(32);
    Pump();
    EXPECT_EQ(sum.Result(), 42);
}

TEST(Task, CompletionSourceFirstOutcomeWins) {
    struct Case {
        const char* why;
        int first;  // 0 result, 1 exception, 2 canceled
        bool faulted;
        bool canceled;
    };
    const Case cases[] = {
        {"result first", 0, false, false},
        {"exception first", 1, true, false},
        {"cancel first", 2, false, true},
    };
    // Returns what the setter returns: true for the call that settles the source, false for one
    // that comes too late.
    const auto complete = [](TaskCompletionSource<int>& s, int how) {
        if (how == 0) return s.SetResult(1);
        if (how == 1) return s.SetException(std::runtime_error("e"));
        return s.SetCanceled();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        TaskCompletionSource<int> source;
        EXPECT_TRUE(complete(source, c.first));
        // Tries all three outcomes again, including the one that won, so repeating the same
        // outcome is refused as well. The flags below then show that the late calls changed
        // nothing.
        for (int other = 0; other < 3; ++other) EXPECT_FALSE(complete(source, other));
        auto task = source.Task();
        EXPECT_TRUE(task.IsCompleted());
        EXPECT_EQ(task.IsFaulted(), c.faulted);
        EXPECT_EQ(task.IsCanceled(), c.canceled);
        if (c.first == 0) {
            EXPECT_EQ(task.Result(), 1);
        }
    }
}

// Separates cancellation from completion by its exception type. A different exception is not
// caught here and would end this coroutine's own task.
Task<std::string> CatchCanceled(Task<int> task) {
    try {
        co_await task;
    } catch (const TaskCanceledError&) {
        co_return "canceled";
    }
    co_return "completed";
}

// Has no handler, so whatever ends the inner task, be it value, fault or cancellation, becomes the
// outcome of this one.
Task<int> Forward(Task<int> task) {
    co_return co_await task;
}

TEST(Task, CancellationReachesAwaitersAndPropagatesThroughCoroutines) {
    TaskCompletionSource<int> source;
    auto caught = CatchCanceled(source.Task());
    auto forwarded = Forward(source.Task());
    source.SetCanceled();
    Pump();
    EXPECT_EQ(caught.Result(), "canceled");
    EXPECT_TRUE(forwarded.IsCanceled());
    EXPECT_FALSE(forwarded.IsFaulted());
    // Cancellation is a state of its own: there is no stored exception to read, although Result()
    // still throws TaskCanceledError.
    EXPECT_EQ(forwarded.Exception(), nullptr);
    EXPECT_THROW(forwarded.Result(), TaskCanceledError);
}

TEST(Task, DroppingTheLastCompletionSourceUnsetCancelsTheTask) {
    Task<std::string> caught;
    {
        TaskCompletionSource<int> source;
        caught = CatchCanceled(source.Task());
        // Copies refer to the same pending task. Both are destroyed at the end of this block, and
        // only the loss of the last one cancels it.
        auto copy = source;
    }
    // The cancellation also reaches the awaiter through the queue, so the result is not there
    // before this Pump().
    Pump();
    EXPECT_EQ(caught.Result(), "canceled");
}

TEST(Task, ATaskWhoseHandlesAreDroppedStillRunsToItsEnd) {
    TaskCompletionSource<> gate;
    bool finished = false;
    // The only handle is a temporary that dies with this statement. The live count of 1 below
    // shows that the suspended frame outlasts it.
    HoldCountedWhileWaiting(gate.Task(), &finished).Forget();
    EXPECT_EQ(Counted::live, 1);
    gate.SetResult();
    Pump();
    EXPECT_TRUE(finished);
    EXPECT_EQ(Counted::live, 0);
}

// The counted object is created after the gate and stored in the task, so any temporaries and
// copies made on the way must be gone when the test counts.
Task<Counted> MakeCounted(Task<void> gate) {
    co_await gate;
    co_return Counted{};
}

TEST(Task, TheResultIsFreedWithTheLastHandle) {
    TaskCompletionSource<> gate;
    {
        auto task = MakeCounted(gate.Task());
        gate.SetResult();
        Pump();
        ASSERT_TRUE(task.IsCompleted());
        // Exactly one instance remains, the stored result. It goes when the handle leaves the
        // block.
        EXPECT_EQ(Counted::live, 1);
    }
    EXPECT_EQ(Counted::live, 0);
}

TEST(Task, ReadingAnEmptyOrRunningTaskIsAProgrammingError) {
    Task<int> empty;
    EXPECT_FALSE(empty);
    EXPECT_FALSE(empty.IsCompleted());
    EXPECT_THROW(empty.Result(), std::logic_error);
    TaskCompletionSource<int> source;
    EXPECT_THROW(source.Task().Result(), std::logic_error);
    // Awaiting an empty handle throws inside the coroutine body, so the caller gets a faulted task
    // instead of an exception from this call.
    auto awaitingEmpty = Forward(empty);
    EXPECT_TRUE(awaitingEmpty.IsFaulted());
    EXPECT_THROW(awaitingEmpty.Result(), std::logic_error);
}

TEST(Task, HandlesCompareByTask) {
    TaskCompletionSource<int> source;
    auto a = source.Task();
    auto b = source.Task();
    // Equality means the same underlying task, not equal results; separate handles from one source
    // therefore match.
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == Task<int>::FromResult(1));
}

// WhenAll completes after every task, never earlier, and reports the first fault in argument order.
TEST(WhenAll, CompletesAfterEveryTaskWithResultsInOrder) {
    TaskCompletionSource<int> a, b, c;
    auto all = WhenAll(std::vector<Task<int>>{a.Task(), b.Task(), c.Task()});
    // Completion runs c, a, b while the expected results are 1, 2, 3: values are placed by
    // argument position. The check between the pumps shows that two of three are not enough.
    c.SetResult(3);
    a.SetResult(1);
    Pump();
    EXPECT_FALSE(all.IsCompleted());
    b.SetResult(2);
    Pump();
    ASSERT_TRUE(all.IsCompleted());
    EXPECT_EQ(all.Result(), (std::vector<int>{1, 2, 3}));
}

// Ranks the outcomes: a fault beats a cancellation, which beats success. With {2, 1} the task at
// index 1 faults with "f1", and that is reported although index 0 was canceled.
TEST(WhenAll, Outcomes) {
    struct Case {
        const char* why;
        std::vector<int> outcomes;  // 0 result, 1 fault "f<index>", 2 canceled
        bool faulted;
        bool canceled;
        const char* message;
    };
    const Case cases[] = {
        {"all succeed", {0, 0}, false, false, ""},
        {"first fault in argument order wins", {0, 1, 1}, true, false, "f1"},
        {"a fault outranks a cancellation", {2, 1}, true, false, "f1"},
        {"cancellation without faults", {0, 2}, false, true, ""},
        {"nothing to wait for", {}, false, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // The sized constructor builds each element separately, giving distinct tasks. Filling the
        // vector with copies of one source would make them all share a task.
        std::vector<TaskCompletionSource<>> sources(c.outcomes.size());
        std::vector<Task<void>> tasks;
        for (auto& s : sources) tasks.push_back(s.Task());
        auto all = WhenAll(tasks);
        // Complete in reverse so argument order, not completion order, decides.
        for (std::size_t i = c.outcomes.size(); i-- > 0;) {
            // The index is tested before it is decremented, so an empty list skips the loop and
            // the unsigned value is not used after wrapping. For {0, 1, 1} the order is 2, 1, 0:
            // "f2" happens first, yet "f1" must be reported.
            if (c.outcomes[i] == 0) sources[i].SetResult();
            if (c.outcomes[i] == 1) {
                std::string what = std::to_string(i);
                what.insert(what.begin(), 'f');
                sources[i].SetException(std::runtime_error(what));
            }
            if (c.outcomes[i] == 2) sources[i].SetCanceled();
        }
        Pump();
        ASSERT_TRUE(all.IsCompleted());
        EXPECT_EQ(all.IsFaulted(), c.faulted);
        EXPECT_EQ(all.IsCanceled(), c.canceled);
        if (c.faulted) {
            try {
                all.Result();
                // Reached only if Result() returns normally, which would otherwise let the case
                // pass without checking the message.
                ADD_FAILURE() << "no exception";
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), c.message);
            }
        }
    }
}

TEST(WhenAll, VariadicOverMixedTypes) {
    TaskCompletionSource<std::string> text;
    TaskCompletionSource<> signal;
    auto number = Immediate(4);
    // The arguments have different result types and one is already complete, so the combined task
    // must wait for the two pending ones only.
    auto all = WhenAll(number, text.Task(), signal.Task());
    signal.SetResult();
    Pump();
    EXPECT_FALSE(all.IsCompleted());
    text.SetResult("done");
    Pump();
    EXPECT_TRUE(all.IsCompleted());
    EXPECT_FALSE(all.IsFaulted());
    EXPECT_TRUE(WhenAll().IsCompleted());
    // An empty handle could never complete, so it is reported as a fault at once instead of
    // leaving the caller waiting.
    EXPECT_TRUE(WhenAll(Task<int>()).IsFaulted());
}

// WhenAny yields the first task to complete in any way; the others run on, untouched.
TEST(WhenAny, FirstToCompleteWinsWhateverItsOutcome) {
    struct Case {
        const char* why;
        std::size_t completes;
        int outcome;  // 0 result, 1 fault, 2 canceled
    };
    const Case cases[] = {
        {"a later task succeeds first", 2, 0},
        {"a fault wins as soon as it comes", 1, 1},
        {"a cancellation wins too", 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        std::vector<TaskCompletionSource<int>> sources(3);
        std::vector<Task<int>> tasks;
        for (auto& source : sources) tasks.push_back(source.Task());
        auto any = WhenAny(tasks);
        // Pumping before any source is settled shows that the combined task does not complete just
        // because its watchers are in place.
        Pump();
        EXPECT_FALSE(any.IsCompleted());
        if (c.outcome == 0) sources[c.completes].SetResult(7);
        if (c.outcome == 1) sources[c.completes].SetException(std::runtime_error("lost"));
        if (c.outcome == 2) sources[c.completes].SetCanceled();
        Pump();
        ASSERT_TRUE(any.IsCompleted());
        EXPECT_FALSE(any.IsFaulted()) << "WhenAny takes no outcome: the winner's Result() does";
        EXPECT_EQ(any.Result(), c.completes);
        for (std::size_t i = 0; i < tasks.size(); ++i) {
            if (i != c.completes) {
                EXPECT_FALSE(tasks[i].IsCompleted()) << "the others keep running";
            }
        }
        // Completing a loser later changes nothing.
        sources[(c.completes + 1) % 3].SetResult(1);
        // The index above wraps modulo 3, so winner 2 is followed by loser 0 and the late
        // completion does not hit the winner again.
        Pump();
        EXPECT_EQ(any.Result(), c.completes);
    }
}

TEST(WhenAny, AnAlreadyCompletedTaskWinsAtOnceInArgumentOrder) {
    TaskCompletionSource<std::string> pending;
    // Indexes 1 and 2 are both complete on entry; the lower one wins. Nothing may be queued, since
    // the answer is known during the call.
    auto any = WhenAny(pending.Task(), Immediate(1), Task<void>::CompletedTask());
    ASSERT_TRUE(any.IsCompleted()) << "nothing to wait for";
    EXPECT_EQ(any.Result(), 1u);
    EXPECT_FALSE(Dispatcher::Main().HasPending());
}

TEST(WhenAny, NoTaskOrAnEmptyHandleIsAProgrammingError) {
    EXPECT_TRUE(WhenAny(std::vector<Task<int>>{}).IsFaulted());
    TaskCompletionSource<> pending;
    // The empty handle decides this even though the other task is still pending.
    EXPECT_TRUE(WhenAny(pending.Task(), Task<int>()).IsFaulted());
}

// The watchers WhenAny leaves on the losers end with them: nothing is leaked or resumed late.
TEST(WhenAny, LosersThatEndLaterLeaveNothingBehind) {
    TaskCompletionSource<> winner;
    bool loserFinished = false;
    TaskCompletionSource<> loserGate;
    auto loser = HoldCountedWhileWaiting(loserGate.Task(), &loserFinished);
    auto any = WhenAny(winner.Task(), loser);
    winner.SetResult();
    Pump();
    EXPECT_EQ(any.Result(), 0u);
    // The loser is still suspended with its counted local, so picking a winner did not cancel or
    // destroy it.
    EXPECT_EQ(Counted::live, 1);
    loserGate.SetResult();
    Pump();
    EXPECT_TRUE(loserFinished);
    EXPECT_EQ(Counted::live, 0);
    EXPECT_FALSE(Dispatcher::Main().HasPending());
}

TEST(Dispatcher, AnActionRunsAtTheNextPumpAfterTheCallerReturned) {
    std::vector<std::string> trace;
    auto caller = [&] {
        // Enqueue() hands back a task that completes when the action has run, so the caller can
        // await work that has not started.
        auto task = Dispatcher::Main().Enqueue([&] { trace.push_back("action"); });
        trace.push_back("caller returns");
        return task;
    };
    auto task = caller();
    EXPECT_FALSE(task.IsCompleted());
    EXPECT_TRUE(Dispatcher::Main().HasPending());
    Pump();
    EXPECT_EQ(trace, (std::vector<std::string>{"caller returns", "action"}));
    EXPECT_TRUE(task.IsCompleted());
    EXPECT_FALSE(task.IsFaulted());
}

Task<void> AwaitEnqueued(std::vector<std::string>* trace) {
    // The lambda copies the pointer, not the vector, so the trace must live until the action has
    // run.
    co_await Dispatcher::Main().Enqueue([trace] { trace->push_back("store write"); });
    trace->push_back("confirmed");
}

TEST(Dispatcher, AnAwaiterResumesInTheSamePumpAfterTheActionRan) {
    std::vector<std::string> trace;
    auto task = AwaitEnqueued(&trace);
    EXPECT_TRUE(trace.empty());
    Pump();
    EXPECT_EQ(trace, (std::vector<std::string>{"store write", "confirmed"}));
    EXPECT_TRUE(task.IsCompleted());
}

TEST(Dispatcher, TheActionsExceptionFaultsItsTask) {
    auto task = Dispatcher::Main().Enqueue([] { throw std::runtime_error("write failed"); });
    // Attached before the pump, so the exception thrown by the action travels through the task to
    // a waiting coroutine.
    auto caught = CatchFrom(task);
    Pump();
    EXPECT_TRUE(task.IsFaulted());
    EXPECT_EQ(caught.Result(), "caught write failed");
}

TEST(Dispatcher, RunsInFifoOrderAndDefersActionsEnqueuedDuringAPump) {
    std::vector<std::string> trace;
    // Declared before it is assigned so that the lambda can capture the variable by reference and
    // enqueue itself again.
    std::function<void()> again;
    int runs = 0;
    again = [&] {
        trace.push_back("again " + std::to_string(++runs));
        Dispatcher::Main().Enqueue(again).Forget();
    };
    Dispatcher::Main().Enqueue([&] { trace.push_back("a"); }).Forget();
    Dispatcher::Main().Enqueue(again).Forget();
    Dispatcher::Main().Enqueue([&] { trace.push_back("b"); }).Forget();
    // Three and not four: an action enqueued while the pump runs waits for the next one. Otherwise
    // this self-enqueuing action would keep a single pump going forever.
    EXPECT_EQ(Pump(), 3u);
    EXPECT_EQ(trace, (std::vector<std::string>{"a", "again 1", "b"}));
    EXPECT_TRUE(Dispatcher::Main().HasPending());
    EXPECT_EQ(Pump(), 1u);
    EXPECT_EQ(runs, 2);
}

// Builds depth + 1 nested coroutines, all suspended behind the innermost one. Each level above it
// adds 1, so depth 5 turns 10 into 15.
Task<int> Chain(Task<int> inner, int depth) {
    if (depth == 0) co_return co_await inner;
    co_return co_await Chain(inner, depth - 1) + 1;
}

TEST(Dispatcher, ContinuationsPostedDuringAPumpRunInTheSamePump) {
    TaskCompletionSource<int> source;
    auto chain = Chain(source.Task(), 5);
    source.SetResult(10);
    // Six coroutines resume, one after another, within this pump. Unlike enqueued actions,
    // continuations posted during a pump are not put off to the next.
    EXPECT_EQ(Pump(), 6u);
    EXPECT_EQ(chain.Result(), 15);
    EXPECT_FALSE(Dispatcher::Main().HasPending());
}

TEST(Dispatcher, APumpFromInsideAQueuedActionRunsNothing) {
    // Starts at a value the inner pump must overwrite, so the final 0 proves that the nested call
    // ran and returned 0.
    std::size_t nested = 99;
    Dispatcher::Main().Enqueue([&] { nested = Pump(); }).Forget();
    Dispatcher::Main().Enqueue([] {}).Forget();
    EXPECT_EQ(Pump(), 2u);
    EXPECT_EQ(nested, 0u);
}

// A reset drops queued work without running it and frees every frame it held, cancelling their tasks.
TEST(Dispatcher, AResetDropsQueuedWorkWithoutLeakingFrames) {
    TaskCompletionSource<> gate;
    bool finished = false;
    bool ran = false;
    auto waiting = HoldCountedWhileWaiting(gate.Task(), &finished);
    auto downstream = CatchFrom(waiting);
    auto action = Dispatcher::Main().Enqueue([&] { ran = true; });
    // Queues the resumption without running it, so the reset meets a queued coroutine, another one
    // waiting behind it and a plain action.
    gate.SetResult();
    ASSERT_TRUE(Dispatcher::Main().HasPending());
    EXPECT_EQ(Counted::live, 1);

    ResetProcessState();
    EXPECT_FALSE(Dispatcher::Main().HasPending());
    // The counted local was destroyed with its frame although the body never resumed, which the
    // unset flag below confirms.
    EXPECT_EQ(Counted::live, 0);
    EXPECT_FALSE(finished);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(waiting.IsCanceled());
    // Cancellation also reaches the coroutine that was waiting on the dropped one, so nobody is
    // left with a task that cannot finish.
    EXPECT_TRUE(downstream.IsCanceled());
    EXPECT_TRUE(action.IsCanceled());
}

}  // namespace
}  // namespace engine
