// A stored callback: the one type for a callable the layer or the app keeps and invokes later (a
// dialog's button action, a tween's completion, a retry).
//
// Rules it keeps:
// - Invoking runs a copy that shares the callable, made before the call. So a callback that replaces
//   or clears the very field it is stored in (a button action that sets its dialog up again) keeps
//   running to its end; the new value is used from the next call.
// - Copies are cheap and share one callable; assignment never changes a copy already taken.
// - An empty callback does nothing when invoked and reads false.
// - Exceptions pass through to the caller's dispatch, which contains them.
#pragma once

#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace engine {

template <class... Args>
class Callback {
  public:
    using Function = std::function<void(Args...)>;

    Callback() = default;
    Callback(std::nullptr_t) {}
    template <class F>
    requires(!std::same_as<std::remove_cvref_t<F>, Callback> && std::is_invocable_v<F&, Args...>)
        Callback(F&& function) {
        Function wrapped(std::forward<F>(function));
        if (wrapped) _function = std::make_shared<const Function>(std::move(wrapped));
    }

    explicit operator bool() const { return _function != nullptr; }

    void operator()(Args... args) const {
        // Held here, not read through the field: the call may overwrite the field it came from.
        const std::shared_ptr<const Function> running = _function;
        if (running) (*running)(std::forward<Args>(args)...);
    }

    void Reset() { _function.reset(); }
    // Same stored callable (copies of one assignment), not same behaviour.
    friend bool operator==(const Callback& a, const Callback& b) { return a._function == b._function; }
    friend bool operator==(const Callback& a, std::nullptr_t) { return !a; }

  private:
    std::shared_ptr<const Function> _function;
};

}  // namespace engine
