/*
 * Carries a task from running to its single final outcome and wakes whoever waits for it. A
 * coroutine's promise notes how the body ended, Settle turns that into one Try call on the shared
 * state, and the state posts its waiters to the main dispatcher. The combinators at the end are
 * coroutines built on those same states. State changes take no lock, so they must stay on one
 * thread.
 */
#include "engine/core/task.h"

#include "engine/core/contain.h"
#include "engine/core/dispatcher.h"

namespace engine::detail {

bool TaskStateBase::TrySucceed() {
    return Complete(TaskStatus::Succeeded, nullptr);
}

bool TaskStateBase::TryFault(std::exception_ptr error) {
    return Complete(TaskStatus::Faulted, std::move(error));
}

bool TaskStateBase::TryCancel() {
    return Complete(TaskStatus::Canceled, nullptr);
}

// The only place where the status leaves Running. Later attempts change nothing, which the promise
// destructor relies on: its TryCancel has no effect after a normal end.
bool TaskStateBase::Complete(TaskStatus status, std::exception_ptr error) {
    if (IsCompleted()) return false;
    _status = status;
    _error = std::move(error);
    // The list is emptied before posting, so each handle is queued once; resuming a coroutine
    // twice would be undefined behavior.
    auto continuations = std::move(_continuations);
    _continuations.clear();
    for (auto continuation : continuations) Dispatcher::Main().Post(continuation);
    ReportIfForgotten();
    return true;
}

void TaskStateBase::AddContinuation(std::coroutine_handle<> continuation) {
    // Set on registration, not on resumption: otherwise Complete would log a forgotten task's
    // fault before the posted awaiter could take it.
    _observed = true;
    _continuations.push_back(continuation);
}

void TaskStateBase::Forget() {
    _forgotten = true;
    ReportIfForgotten();
}

// Runs from both Complete and Forget because the fault and the Forget can come in either order.
void TaskStateBase::ReportIfForgotten() {
    if (!_forgotten || _observed || _reported || _status != TaskStatus::Faulted) return;
    _reported = true;
    LogContainedException("Unobserved task exception", _error);
}

void TaskStateBase::ThrowIfNotSucceeded() const {
    switch (_status) {
        case TaskStatus::Succeeded:
            return;
        case TaskStatus::Faulted:
            std::rethrow_exception(_error);
        case TaskStatus::Canceled:
            throw TaskCanceledError();
        case TaskStatus::Running:
            break;
    }
    throw std::logic_error("the task has not completed yet: await it instead of reading its result");
}

void TaskPromiseBase::unhandled_exception() noexcept {
    try {
        // The coroutine machinery calls this inside its catch handler, so a bare throw re-raises
        // the active exception and lets the handlers sort it by type.
        throw;
    } catch (const TaskCanceledError&) {
        _canceled = true;
    } catch (...) {
        _error = std::current_exception();
    }
}

// The error is checked before hasResult: a body that threw usually stored no value, and the
// missing co_return message would hide the real exception.
void TaskPromiseBase::Settle(TaskStateBase& state, bool hasResult) noexcept {
    if (_error) {
        state.TryFault(_error);
        return;
    }
    if (_canceled) {
        state.TryCancel();
        return;
    }
    if (!hasResult) {
        // Flowing off the end of a value-returning coroutine: fail loudly rather than hand out nothing.
        state.TryFault(
            std::make_exception_ptr(std::logic_error("a Task<T> coroutine ended without co_return")));
        return;
    }
    state.TrySucceed();
}

Task<void> WhenAllStates(std::vector<std::shared_ptr<TaskStateBase>> states) {
    // This throw happens inside the coroutine body, so the caller gets a faulted task, not an
    // exception from the call.
    for (const auto& state : states)
        if (!state) throw std::invalid_argument("WhenAll was given an empty Task");
    // Waiting in sequence takes only as long as the slowest task, since completed ones do not
    // suspend.
    for (const auto& state : states) co_await CompletionAwaiter(state);

    std::exception_ptr fault;
    bool canceled = false;
    for (const auto& state : states) {
        state->MarkObserved();
        // A fault outranks a cancellation wherever it stands: canceled, fault A, fault B rethrows
        // A.
        if (state->Status() == TaskStatus::Faulted && !fault) fault = state->Error();
        if (state->Status() == TaskStatus::Canceled) canceled = true;
    }
    if (fault) std::rethrow_exception(fault);
    if (canceled) throw TaskCanceledError();
}

namespace {

Task<void> SignalWhenDone(std::shared_ptr<TaskStateBase> state, TaskCompletionSource<std::size_t> first,
                          std::size_t index) {
    co_await CompletionAwaiter(state);
    first.SetResult(index);
}

}  // namespace

Task<std::size_t> WhenAnyStates(std::vector<std::shared_ptr<TaskStateBase>> states) {
    if (states.empty()) throw std::invalid_argument("WhenAny was given no task");
    for (const auto& state : states)
        if (!state) throw std::invalid_argument("WhenAny was given an empty Task");
    // With states running, done, done this returns 1 and starts no watchers.
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i]->IsCompleted()) co_return i;
    TaskCompletionSource<std::size_t> first;
    // Each watcher waits on its own task; the first to resume decides, the later ones find the
    // outcome taken. A watcher lives exactly as long as its task runs.
    for (std::size_t i = 0; i < states.size(); ++i) SignalWhenDone(states[i], first, i).Forget();
    auto winner = first.Task();
    // If task 2 finishes first, its watcher sets 2; a later SetResult(0) returns false and is
    // ignored.
    co_return co_await winner;
}

}  // namespace engine::detail
