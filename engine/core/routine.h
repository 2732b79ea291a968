// Routines: C++20 coroutines that run across frames on behalf of a component.
//
// Rules they keep:
// - Component::StartRoutine runs the body at once, up to its first wait, and returns a handle.
// - Waits resolve at frame step 8 (end-of-frame waits at step 12), in due-time order and, for the
//   same due time, in start order. A timed wait resolves in the first frame whose time reaches
//   it; a wait of 0 s or less, in the next frame. Nothing resolves inside the frame it was issued,
//   except waits on something already finished (a completed task, an ended routine).
// - A routine belongs to its host component: it stops when the host's object is deactivated or
//   the host is destroyed, never when the component is merely disabled. Starting one on a host
//   whose object is inactive is refused with an error line.
// - Stopping a routine does not stop routines it started.
// - An exception escaping a routine body is logged at error level and ends that routine only.
// - Inside a routine only the waits below (and tasks, routine handles and routines) can be
//   awaited; anything else fails to compile, so nothing resumes a routine behind the frame
//   loop's back.
#pragma once

#include <concepts>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace engine {

class Component;

namespace detail {

struct Lifecycle;

enum class RoutineWaitKind : std::uint8_t {
    None,
    NextFrame,
    Seconds,
    RealSeconds,
    EndOfFrame,
    Until,
    Routine
};

struct RoutineState;

// Called by the awaiters below; they live in routine.cpp with the scheduler.
void RoutineWaitFrame(RoutineState& state);
void RoutineWaitSeconds(RoutineState& state, double seconds, bool realtime);
void RoutineWaitEndOfFrame(RoutineState& state);
void RoutineWaitUntil(RoutineState& state, std::function<bool()> done);
void RoutineWaitRoutine(RoutineState& state, std::uint64_t routineId);
bool RoutineStopPending(const RoutineState& state);

}  // namespace detail

class Routine;

// Weak handle to a started routine; empty when the start was refused.
class RoutineHandle {
  public:
    RoutineHandle() = default;
    bool IsRunning() const;
    explicit operator bool() const { return _id != 0; }
    std::uint64_t id() const { return _id; }
    bool operator==(const RoutineHandle&) const = default;

  private:
    friend class Component;
    friend class Routine;
    friend struct detail::Lifecycle;
    explicit RoutineHandle(std::uint64_t id) : _id(id) {}
    std::uint64_t _id = 0;
};

// Resume in the next frame.
struct NextFrame {};
// Scaled (scene) seconds.
struct WaitForSeconds {
    float seconds = 0;
};
// Unscaled seconds: frame time that ignores the time scale.
struct WaitForSecondsRealtime {
    float seconds = 0;
};
// Resume at the end of this frame (step 12), before the EndOfFrame hooks and deferred destroys.
struct WaitForEndOfFrame {};
// Polled once per frame at step 8, from the next frame on. Constructed, not aggregates: GCC 12
// destroys an aggregate temporary with a non-trivial member twice when it is a co_await operand.
struct WaitUntil {
    explicit WaitUntil(std::function<bool()> predicate) : predicate(std::move(predicate)) {}
    std::function<bool()> predicate;
};
struct WaitWhile {
    explicit WaitWhile(std::function<bool()> predicate) : predicate(std::move(predicate)) {}
    std::function<bool()> predicate;
};

// Anything with IsCompleted() (a Task, a content operation) can be awaited inside a routine: it is
// polled at step 8 from the next frame on, and continues at once when already complete. The value
// of the co_await is the operation's Result() when it has one; a failed task rethrows there.
template <class T>
concept PollableOperation = requires(const T& op) {
    { op.IsCompleted() } -> std::convertible_to<bool>;
};

class Routine {
  public:
    struct promise_type {
        detail::RoutineState* state = nullptr;
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        auto await_transform(NextFrame) {
            return Suspend([](detail::RoutineState& s) { RoutineWaitFrame(s); });
        }
        auto await_transform(WaitForSeconds w) {
            return Suspend([w](detail::RoutineState& s) { RoutineWaitSeconds(s, w.seconds, false); });
        }
        auto await_transform(WaitForSecondsRealtime w) {
            return Suspend([w](detail::RoutineState& s) { RoutineWaitSeconds(s, w.seconds, true); });
        }
        auto await_transform(WaitForEndOfFrame) {
            return Suspend([](detail::RoutineState& s) { RoutineWaitEndOfFrame(s); });
        }
        auto await_transform(WaitUntil w) {
            return Suspend([p = std::move(w.predicate)](detail::RoutineState& s) mutable {
                RoutineWaitUntil(s, std::move(p));
            });
        }
        auto await_transform(WaitWhile w) {
            return Suspend([p = std::move(w.predicate)](detail::RoutineState& s) mutable {
                RoutineWaitUntil(s, [p = std::move(p)] { return !p(); });
            });
        }
        // Wait until another routine ends (runs to its end or is stopped).
        auto await_transform(RoutineHandle h) {
            return Suspend([h](detail::RoutineState& s) { RoutineWaitRoutine(s, h.id()); }, !h.IsRunning());
        }
        // Start a nested routine on the same host and wait for it to end.
        auto await_transform(Routine&& nested);
        template <PollableOperation Op>
        auto await_transform(const Op& op) {
            return OperationAwaiter<Op>{op};
        }

      private:
        // A routine stopped from inside its own step (its host deactivated, say) must not run on
        // through waits that are already satisfied, so every await suspends when a stop is pending.
        template <class F>
        struct Awaiter {
            F arm;
            bool ready;
            bool await_ready() const noexcept { return false; }
            bool await_suspend(std::coroutine_handle<promise_type> h) {
                detail::RoutineState& state = *h.promise().state;
                if (detail::RoutineStopPending(state)) return true;
                if (ready) return false;
                arm(state);
                return true;
            }
            void await_resume() const noexcept {}
        };
        template <class F>
        static Awaiter<F> Suspend(F arm, bool ready = false) {
            return Awaiter<F>{std::move(arm), ready};
        }
        // Polls the operation; the value of `co_await` is its Result() when it has one (which
        // rethrows a failure into the routine).
        template <class Op>
        struct OperationAwaiter {
            Op op;
            bool await_ready() const noexcept { return false; }
            bool await_suspend(std::coroutine_handle<promise_type> h) {
                detail::RoutineState& state = *h.promise().state;
                if (detail::RoutineStopPending(state)) return true;
                if (op.IsCompleted()) return false;
                RoutineWaitUntil(state, [op = op] { return op.IsCompleted(); });
                return true;
            }
            auto await_resume() const {
                if constexpr (requires { op.Result(); }) {
                    using Value = std::remove_cvref_t<decltype(op.Result())>;
                    if constexpr (std::is_void_v<Value>)
                        op.Result();
                    else
                        return Value(op.Result());
                }
            }
        };
    };

    Routine(Routine&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

  private:
    friend class Component;
    friend struct detail::Lifecycle;
    explicit Routine(std::coroutine_handle<promise_type> h) : _handle(h) {}
    std::coroutine_handle<promise_type> Release() { return std::exchange(_handle, {}); }
    std::coroutine_handle<promise_type> _handle;
};

namespace detail {
// Starts `nested` on the host of `state`; returns the new routine's id (0 when refused or ended).
std::uint64_t StartNestedRoutine(RoutineState& state, Routine&& nested);
}  // namespace detail

inline auto Routine::promise_type::await_transform(Routine&& nested) {
    const std::uint64_t id = detail::StartNestedRoutine(*state, std::move(nested));
    return Suspend([id](detail::RoutineState& s) { RoutineWaitRoutine(s, id); },
                   !RoutineHandle(id).IsRunning());
}

}  // namespace engine
