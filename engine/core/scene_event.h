// Events a scene document binds: a button's click, a toggle's or slider's value, an event channel.
//
// Rules it keeps:
// - Two lists kept apart: persistent operations, bound when a document is loaded (a callable taking
//   the event's arguments or none, or a callable with a constant argument fixed by the document), and
//   runtime listeners added by code.
// - Invoke runs the persistent operations, then the runtime listeners, each in the order added, over
//   both lists as they stood when Invoke began.
// - RemoveAllListeners removes the runtime listeners only: what the document bound stays.
// - A persistent entry the document left unset (no callable) counts in GetPersistentEventCount and is
//   passed over by Invoke; an event with nothing bound does nothing.
// - An exception from one operation is logged at error level and the rest still run.
// - A copy carries the persistent operations only: listeners added by code belong to the original
//   object (typically capturing it), never to a copy made from it.
// - Main thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>

#include "engine/core/delegate.h"

namespace engine {

namespace detail {

template <class F>
bool IsUnsetCallable(const F&) {
    return false;
}
template <class Signature>
bool IsUnsetCallable(const std::function<Signature>& f) {
    return !f;
}
template <class R, class... P>
bool IsUnsetCallable(R (*f)(P...)) {
    return f == nullptr;
}

}  // namespace detail

template <class... Args>
class SceneEvent {
  public:
    SceneEvent() = default;
    SceneEvent(const SceneEvent& other) : _persistent(other._persistent) {}
    // Takes the other's bindings; keeps the listeners code added to this event.
    SceneEvent& operator=(const SceneEvent& other) {
        _persistent = other._persistent;
        return *this;
    }
    SceneEvent(SceneEvent&&) noexcept = default;
    SceneEvent& operator=(SceneEvent&&) noexcept = default;

    // A document binding: `op` takes the event's arguments, or none (the document bound an operation
    // that ignores them). An empty std::function or a null function pointer is an unset entry.
    template <class F>
    void AddPersistent(F op) {
        if (detail::IsUnsetCallable(op)) {
            _persistent.Add(nullptr);
        } else if constexpr (std::is_invocable_v<F&, Args...>) {
            _persistent.Add(std::function<void(Args...)>(std::move(op)));
        } else {
            static_assert(std::is_invocable_v<F&>,
                          "a persistent operation takes the event's arguments or none");
            _persistent.Add([op = std::move(op)](Args...) mutable { std::invoke(op); });
        }
    }
    // A document binding with a constant argument: every Invoke calls op(argument), whatever the event
    // carries.
    template <class F, class V>
    requires std::is_invocable_v<F&, const V&>
    void AddPersistent(F op, V argument) {
        if (detail::IsUnsetCallable(op)) {
            _persistent.Add(nullptr);
            return;
        }
        _persistent.Add([op = std::move(op), argument = std::move(argument)](Args...) mutable {
            std::invoke(op, std::as_const(argument));
        });
    }
    std::size_t GetPersistentEventCount() const { return _persistent.Count(); }
    // Each persistent operation, mutable, in order; unset entries are passed as empty callables.
    template <class Visit>
    void ForEachPersistent(Visit&& visit) {
        _persistent.ForEachFunction(visit);
    }

    // An empty callable adds nothing and returns an empty token.
    DelegateToken AddListener(std::function<void(Args...)> listener) {
        if (!listener) return {};
        return _runtime.Add(std::move(listener));
    }
    template <class Owner, class Method>
    requires detail::BindableMember<Owner, Method, Args...> DelegateToken AddListener(Owner* owner,
                                                                                      Method method) {
        return _runtime.AddMember(owner, method);
    }
    bool RemoveListener(DelegateToken token) { return _runtime.Remove(token); }
    template <class Owner, class Method>
    requires std::is_member_function_pointer_v<Method>
    bool RemoveListener(Owner* owner, Method method) {
        return _runtime.Remove(detail::MakeMemberKey(owner, method));
    }
    void RemoveAllListeners() { _runtime.Clear(); }

    void Invoke(Args... args) const {
        const auto persistent = _persistent.Take();
        const auto runtime = _runtime.Take();
        detail::CallList<Args...>::Run(persistent, "SceneEvent operation", args...);
        detail::CallList<Args...>::Run(runtime, "SceneEvent listener", args...);
    }

  private:
    detail::CallList<Args...> _persistent;
    detail::CallList<Args...> _runtime;
};

}  // namespace engine
