// Async work as eager C++20 coroutines: Task<T>, TaskCompletionSource<T>, WhenAll, WhenAny, WeakSelf.
// Delays and time-outs on the frame clock are in delay.h, cancellation in cancellation.h.
//
// Rules it keeps:
// - Calling a coroutine that returns Task<T> runs its body at once, up to its first suspension.
// - A task belongs to nobody. Dropping every handle neither stops nor frees it: a suspended frame is
//   kept by what it waits for and frees itself when its body ends. The outcome lives in a shared state
//   that outlives the frame, so a Task is a cheap copyable handle and any number of callers may await
//   one task; each receives a copy of the same result (one Task<shared_ptr<X>> hands out one pointer)
//   or the same exception, rethrown at every co_await.
// - A continuation never runs inside the code that completed the task (an I/O callback, SetResult, a
//   finishing coroutine): it is posted to Dispatcher::Main() and resumes at its next Pump(), which the
//   frame loop runs at step 7. Awaiting a task that has already completed continues at once.
// - A task that can no longer produce an outcome ends canceled: its completion source was dropped
//   unset, or its suspended frame was dropped by a reset of the dispatcher queue. Awaiting a canceled
//   task throws TaskCanceledError; a coroutine that lets it escape ends canceled as well.
// - An exception that nobody awaits is lost unless the task is forgotten with Forget(), which logs it
//   once at error level. Task is [[nodiscard]] so that every caller either keeps, awaits or forgets it.
// - Main thread only.
//
// Coroutine parameters are copied into the frame, so take them by value: a reference parameter, or
// the captures of a lambda that is itself the coroutine, die with the caller's full expression while
// the body is still suspended.
//
// The rule for member coroutines: `this` is borrowed only up to the first co_await. The object may be
// destroyed while the coroutine waits (a component with its scene, a service dropped by its owner),
// and a task always resumes, so after every co_await touch the object only through a weak handle taken
// before the first suspension, and end when it reads empty. The one way to hold it is WeakSelf:
//
//     Task<void> Screen::Refresh() {
//         auto self = engine::WeakSelf(this);
//         auto reply = co_await _client->Get(url);
//         auto me = self.Lock();
//         if (!me) co_return;
//         me->Show(reply);
//     }
//
// Lock() gives a plain pointer for a layer object (a component: its Ref reads empty once it is being
// destroyed) and a shared_ptr for a type owned through shared_ptr (a service), which keeps it alive
// while the resumed step runs. Never hold a strong shared_ptr across a co_await just to keep `this`
// alive: the work would outlive whoever dropped the object. What the body needs after a co_await and
// that is not the object's own state, copy into the frame.
//
// GCC 12 destroys the members of a braced aggregate temporary twice when it appears inside a
// co_await expression (`co_await client.Send({method, url, {}, body})`): a string or std::function
// member is freed twice. Build such a value in a named local and move it in, or give the type a
// constructor (as the routine waits have).
#pragma once

#include <concepts>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/ref.h"

namespace engine {

template <class T = void>
class Task;
template <class T = void>
class TaskCompletionSource;
class Dispatcher;

// Thrown by co_await and Result() on a canceled task.
class TaskCanceledError : public std::runtime_error {
  public:
    TaskCanceledError() : std::runtime_error("the task was canceled") {}
};

namespace detail {

enum class TaskStatus : unsigned char { Running, Succeeded, Faulted, Canceled };

class TaskStateBase {
  public:
    TaskStateBase() = default;
    TaskStateBase(const TaskStateBase&) = delete;
    TaskStateBase& operator=(const TaskStateBase&) = delete;

    TaskStatus Status() const noexcept { return _status; }
    bool IsCompleted() const noexcept { return _status != TaskStatus::Running; }

    // Each returns false when the task had already completed: the first outcome wins.
    bool TrySucceed();
    bool TryFault(std::exception_ptr error);
    bool TryCancel();

    void AddContinuation(std::coroutine_handle<> continuation);
    // Whoever takes the outcome (an awaiter, Result(), Exception()) owns its exception from then on.
    void MarkObserved() noexcept { _observed = true; }
    void Forget();
    // Rethrows the fault, throws TaskCanceledError when canceled, std::logic_error while running.
    void ThrowIfNotSucceeded() const;
    std::exception_ptr Error() const noexcept { return _error; }

  private:
    bool Complete(TaskStatus status, std::exception_ptr error);
    void ReportIfForgotten();

    std::vector<std::coroutine_handle<>> _continuations;
    std::exception_ptr _error;
    TaskStatus _status = TaskStatus::Running;
    bool _observed = false;
    bool _forgotten = false;
    bool _reported = false;
};

template <class T>
class TaskState final : public TaskStateBase {
  public:
    // The value is stored first and published by TrySucceed, so a coroutine's locals are gone before
    // anyone sees the task completed.
    template <class U>
    void StoreResult(U&& value) {
        _value.emplace(std::forward<U>(value));
    }
    bool HasResult() const noexcept { return _value.has_value(); }
    const T& Value() const { return *_value; }

  private:
    std::optional<T> _value;
};

template <>
class TaskState<void> final : public TaskStateBase {};

struct TaskAccess {
    template <class T>
    static Task<T> Make(std::shared_ptr<TaskState<T>> state) {
        return Task<T>(std::move(state));
    }
    template <class T>
    static const std::shared_ptr<TaskState<T>>& State(const Task<T>& task) {
        return task._state;
    }
};

class TaskPromiseBase {
  public:
    std::suspend_never initial_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept;

  protected:
    // Publishes the body's outcome; called from final_suspend, after the body's locals are destroyed.
    void Settle(TaskStateBase& state, bool hasResult) noexcept;

  private:
    std::exception_ptr _error;
    bool _canceled = false;
};

template <class P>
concept TaskPromiseType = std::derived_from<P, TaskPromiseBase>;

template <class T>
class TaskPromise final : public TaskPromiseBase {
  public:
    TaskPromise() : _state(std::make_shared<TaskState<T>>()) {}
    // A frame destroyed before its body ended (a dropped queue entry) can never produce an outcome.
    ~TaskPromise() { _state->TryCancel(); }
    TaskPromise(const TaskPromise&) = delete;
    TaskPromise& operator=(const TaskPromise&) = delete;

    Task<T> get_return_object() { return TaskAccess::Make<T>(_state); }
    // suspend_never: the frame frees itself once the outcome is published.
    std::suspend_never final_suspend() noexcept {
        Settle(*_state, _state->HasResult());
        return {};
    }
    template <class U = T>
    requires std::constructible_from<T, U&&>
    void return_value(U&& value) { _state->StoreResult(std::forward<U>(value)); }

  private:
    std::shared_ptr<TaskState<T>> _state;
};

template <>
class TaskPromise<void> final : public TaskPromiseBase {
  public:
    TaskPromise() : _state(std::make_shared<TaskState<void>>()) {}
    ~TaskPromise() { _state->TryCancel(); }
    TaskPromise(const TaskPromise&) = delete;
    TaskPromise& operator=(const TaskPromise&) = delete;

    Task<void> get_return_object();
    std::suspend_never final_suspend() noexcept {
        Settle(*_state, true);
        return {};
    }
    void return_void() noexcept {}

  private:
    std::shared_ptr<TaskState<void>> _state;
};

// Only Task coroutines may suspend on a task: their frames stay alive until resumed. A coroutine that
// can be stopped while it waits (a routine) polls IsCompleted() instead, so no queued resume can reach
// a frame that is gone.
template <class T>
class TaskAwaiter {
  public:
    explicit TaskAwaiter(std::shared_ptr<TaskState<T>> state) : _state(std::move(state)) {}

    bool await_ready() const noexcept { return _state->IsCompleted(); }
    template <TaskPromiseType P>
    void await_suspend(std::coroutine_handle<P> awaiting) {
        _state->AddContinuation(awaiting);
    }
    T await_resume() const {
        _state->MarkObserved();
        _state->ThrowIfNotSucceeded();
        if constexpr (!std::is_void_v<T>) return _state->Value();
    }

  private:
    // Owned, not borrowed: the awaited Task may be a temporary or a field reassigned while we wait.
    std::shared_ptr<TaskState<T>> _state;
};

// Waits for completion without taking the outcome (WhenAll inspects every task itself).
class CompletionAwaiter {
  public:
    explicit CompletionAwaiter(std::shared_ptr<TaskStateBase> state) : _state(std::move(state)) {}
    bool await_ready() const noexcept { return _state->IsCompleted(); }
    template <TaskPromiseType P>
    void await_suspend(std::coroutine_handle<P> awaiting) {
        _state->AddContinuation(awaiting);
    }
    void await_resume() const noexcept {}

  private:
    std::shared_ptr<TaskStateBase> _state;
};

// What Task<T> and Task<void> share.
template <class T>
class TaskBase {
  public:
    // False for a default-constructed handle that was never given a task.
    explicit operator bool() const noexcept { return _state != nullptr; }
    // Completed in any way: succeeded, faulted or canceled.
    bool IsCompleted() const noexcept { return _state && _state->IsCompleted(); }
    bool IsFaulted() const noexcept { return _state && _state->Status() == TaskStatus::Faulted; }
    bool IsCanceled() const noexcept { return _state && _state->Status() == TaskStatus::Canceled; }

    // The fault of a faulted task, else null (a canceled task carries no exception object).
    std::exception_ptr Exception() const {
        if (!_state) return nullptr;
        _state->MarkObserved();
        return _state->Status() == TaskStatus::Faulted ? _state->Error() : nullptr;
    }

    // For a task nobody will await: it runs to its end regardless, and a fault that no awaiter takes
    // is logged once at error level instead of vanishing.
    void Forget() const {
        if (_state) _state->Forget();
    }

    TaskAwaiter<T> operator co_await() const { return TaskAwaiter<T>(Checked()); }

    // Same task, not same value.
    friend bool operator==(const TaskBase& a, const TaskBase& b) noexcept { return a._state == b._state; }

  protected:
    friend struct TaskAccess;
    TaskBase() = default;
    explicit TaskBase(std::shared_ptr<TaskState<T>> state) : _state(std::move(state)) {}

    const std::shared_ptr<TaskState<T>>& Checked() const {
        if (!_state) throw std::logic_error("an empty Task was awaited or read: it was never given a task");
        return _state;
    }

    std::shared_ptr<TaskState<T>> _state;
};

Task<void> WhenAllStates(std::vector<std::shared_ptr<TaskStateBase>> states);
Task<std::size_t> WhenAnyStates(std::vector<std::shared_ptr<TaskStateBase>> states);

}  // namespace detail

template <class T>
class [[nodiscard]] Task : public detail::TaskBase<T> {
    static_assert(!std::is_reference_v<T>, "Task<T&> is not supported: return a pointer or a shared_ptr");
    static_assert(std::is_copy_constructible_v<T>,
                  "every awaiter receives a copy of the result: use a shared_ptr for a move-only value");

  public:
    using promise_type = detail::TaskPromise<T>;
    using value_type = T;

    Task() = default;

    // The result of a completed task; rethrows its fault, or throws TaskCanceledError. Reading it before
    // completion is a programming error (std::logic_error): await the task instead.
    const T& Result() const& {
        const auto& state = this->Checked();
        state->MarkObserved();
        state->ThrowIfNotSucceeded();
        return state->Value();
    }
    // A temporary task hands out a copy: other handles may still share the result.
    T Result() && { return static_cast<const Task&>(*this).Result(); }

    static Task FromResult(T value) {
        auto state = std::make_shared<detail::TaskState<T>>();
        state->StoreResult(std::move(value));
        state->TrySucceed();
        return Task(std::move(state));
    }
    static Task FromException(std::exception_ptr error) {
        if (!error) throw std::invalid_argument("Task::FromException needs an exception");
        auto state = std::make_shared<detail::TaskState<T>>();
        state->TryFault(std::move(error));
        return Task(std::move(state));
    }

  private:
    friend struct detail::TaskAccess;
    explicit Task(std::shared_ptr<detail::TaskState<T>> state) : detail::TaskBase<T>(std::move(state)) {}
};

template <>
class [[nodiscard]] Task<void> : public detail::TaskBase<void> {
  public:
    using promise_type = detail::TaskPromise<void>;
    using value_type = void;

    Task() = default;

    // Rethrows the fault of a faulted task, or throws TaskCanceledError; std::logic_error while running.
    void Result() const {
        const auto& state = Checked();
        state->MarkObserved();
        state->ThrowIfNotSucceeded();
    }

    static Task CompletedTask() {
        auto state = std::make_shared<detail::TaskState<void>>();
        state->TrySucceed();
        return Task(std::move(state));
    }
    static Task FromException(std::exception_ptr error) {
        if (!error) throw std::invalid_argument("Task::FromException needs an exception");
        auto state = std::make_shared<detail::TaskState<void>>();
        state->TryFault(std::move(error));
        return Task(std::move(state));
    }

  private:
    friend struct detail::TaskAccess;
    explicit Task(std::shared_ptr<detail::TaskState<void>> state)
        : detail::TaskBase<void>(std::move(state)) {}
};

inline Task<void> detail::TaskPromise<void>::get_return_object() {
    return TaskAccess::Make<void>(_state);
}

// The producer side of a task for the layer's own async operations (a transfer, a download): the
// operation completes it from its callback and the awaiters resume at the next pump. Copies share one
// task; the first Set* call wins and later ones return false. When the last copy is dropped unset the
// task ends canceled, so nothing waits on it forever.
template <class T>
class TaskCompletionSource {
  public:
    TaskCompletionSource() : _producer(std::make_shared<Producer>()) {}

    engine::Task<T> Task() const { return detail::TaskAccess::Make<T>(_producer->state); }

    template <class U>
    requires(!std::is_void_v<T> && std::constructible_from<T, U&&>) bool SetResult(U&& value) {
        auto& state = *_producer->state;
        if (state.IsCompleted()) return false;
        state.StoreResult(std::forward<U>(value));
        return state.TrySucceed();
    }
    bool SetResult() requires std::is_void_v<T> { return _producer->state->TrySucceed(); }

    bool SetException(std::exception_ptr error) {
        if (!error) throw std::invalid_argument("TaskCompletionSource::SetException needs an exception");
        return _producer->state->TryFault(std::move(error));
    }
    template <class E>
    requires(!std::same_as<std::decay_t<E>, std::exception_ptr>) bool SetException(E&& error) {
        return SetException(std::make_exception_ptr(std::forward<E>(error)));
    }

    bool SetCanceled() { return _producer->state->TryCancel(); }

  private:
    struct Producer {
        Producer() : state(std::make_shared<detail::TaskState<T>>()) {}
        Producer(const Producer&) = delete;
        Producer& operator=(const Producer&) = delete;
        ~Producer() { state->TryCancel(); }
        std::shared_ptr<detail::TaskState<T>> state;
    };
    std::shared_ptr<Producer> _producer;
};

// Completes when every task has completed (never earlier, even when one faults). Then it rethrows the
// fault of the first faulted task in argument order, or else ends canceled if any was canceled. The
// variadic form carries no values (read each task's Result()); the vector form of Task<T> yields the
// results in the order of the tasks. An empty handle among the tasks faults it with invalid_argument.
template <class... Ts>
Task<void> WhenAll(const Task<Ts>&... tasks) {
    return detail::WhenAllStates({detail::TaskAccess::State(tasks)...});
}

inline Task<void> WhenAll(std::vector<Task<void>> tasks) {
    std::vector<std::shared_ptr<detail::TaskStateBase>> states;
    states.reserve(tasks.size());
    for (const auto& task : tasks) states.push_back(detail::TaskAccess::State(task));
    return detail::WhenAllStates(std::move(states));
}

template <class T>
requires(!std::is_void_v<T>) Task<std::vector<T>> WhenAll(std::vector<Task<T>> tasks) {
    std::vector<std::shared_ptr<detail::TaskStateBase>> states;
    states.reserve(tasks.size());
    for (const auto& task : tasks) states.push_back(detail::TaskAccess::State(task));
    co_await detail::WhenAllStates(std::move(states));
    std::vector<T> results;
    results.reserve(tasks.size());
    for (const auto& task : tasks) results.push_back(task.Result());
    co_return results;
}

// Completes as soon as one task has completed in any way (succeeded, faulted or canceled) and yields
// the position of that task; when several have already completed, the first in argument order. It
// takes no outcome: read the winner's Result() to get its value or its fault. The other tasks keep
// running, since a task belongs to nobody; to stop them, pass them a CancellationToken and cancel its
// source once WhenAny returns. No tasks, or an empty handle among them, fault it with invalid_argument.
template <class... Ts>
Task<std::size_t> WhenAny(const Task<Ts>&... tasks) {
    return detail::WhenAnyStates({detail::TaskAccess::State(tasks)...});
}

template <class T>
Task<std::size_t> WhenAny(const std::vector<Task<T>>& tasks) {
    std::vector<std::shared_ptr<detail::TaskStateBase>> states;
    states.reserve(tasks.size());
    for (const auto& task : tasks) states.push_back(detail::TaskAccess::State(task));
    return detail::WhenAnyStates(std::move(states));
}

// The weak handle a member coroutine keeps to its own object (see the rule at the top).
template <class T>
class WeakSelfHandle {
    static constexpr bool kShared = requires(T * p) { p->shared_from_this(); };

  public:
    // A shared-owned object must already be owned by a shared_ptr (std::bad_weak_ptr otherwise).
    explicit WeakSelfHandle(T* self) {
        if constexpr (kShared)
            _weak = std::static_pointer_cast<T>(self->shared_from_this());
        else
            _weak = Ref<T>(self);
    }
    // Empty once the object is gone (or, for a layer object, being destroyed).
    auto Lock() const {
        if constexpr (kShared)
            return _weak.lock();
        else
            return _weak.Get();
    }

  private:
    std::conditional_t<kShared, std::weak_ptr<T>, Ref<T>> _weak;
};

template <class T>
WeakSelfHandle<T> WeakSelf(T* self) {
    if (!self) throw std::invalid_argument("WeakSelf needs the object itself");
    return WeakSelfHandle<T>(self);
}

}  // namespace engine
