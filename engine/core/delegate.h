// Multicast delegates: the app's process-wide hubs and a few instance events.
//
// Rules it keeps:
// - Subscribers run in subscription order. Subscribing twice runs twice; one Remove removes one
//   registration (the latest matching one).
// - A registration is identified by the token Add returns, or, when added as Add(owner, &C::Method),
//   by that (owner, method) pair too, so a component subscribes in OnEnable and unsubscribes in
//   OnDisable with the same expression.
// - Invoke runs over the list as it stood when the raise began: a subscriber added during a raise
//   first runs at the next raise, and one removed during a raise still receives the current one.
//   Raising again from inside a subscriber is allowed. A raise with no subscriber does nothing.
// - An exception from one subscriber is logged at error level and the others still run: a hub's raiser
//   is never the place that could handle a listener's fault, and one faulty listener must not silence
//   the rest.
// - A member registration, Add(owner, &C::Method), holds its owner by a weak handle when the owner is
//   a layer object (a component, or an interface a component implements): an owner destroyed during
//   a raise, even at once by an earlier subscriber, is skipped, never called. Other owners are
//   borrowed and must unsubscribe before they die. A raise is a dispatch (DispatchScope), so nothing
//   destroyed under it is freed before it returns.
// - Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/contain.h"
#include "engine/core/dispatch_scope.h"
#include "engine/core/ref.h"

namespace engine {

namespace detail {
template <class... Args>
class CallList;
}  // namespace detail

// Names one registration. Tokens are unique across every delegate and event of the process.
class DelegateToken {
  public:
    DelegateToken() = default;
    explicit operator bool() const noexcept { return _id != 0; }
    friend bool operator==(const DelegateToken&, const DelegateToken&) = default;

  private:
    template <class... Args>
    friend class detail::CallList;
    explicit DelegateToken(std::uint64_t id) : _id(id) {}
    std::uint64_t _id = 0;
};

namespace detail {

// (owner, member function) identity of a registration; a plain callable has no owner.
struct MemberKey {
    const void* owner = nullptr;
    const std::type_info* methodType = nullptr;
    std::array<unsigned char, 2 * sizeof(void*)> method{};

    bool Matches(const MemberKey& other) const {
        return owner != nullptr && owner == other.owner && *methodType == *other.methodType &&
               method == other.method;
    }
};

template <class Owner, class Method>
MemberKey MakeMemberKey(Owner* owner, Method method) {
    static_assert(sizeof(Method) <= sizeof(MemberKey::method), "unexpected member function pointer size");
    MemberKey key;
    key.owner = static_cast<const void*>(owner);
    key.methodType = &typeid(Method);
    std::memcpy(key.method.data(), &method, sizeof(Method));
    return key;
}

template <class Owner, class Method, class... Args>
concept BindableMember =
    std::is_member_function_pointer_v<Method> && std::is_invocable_v<Method, Owner*, Args...>;

inline std::uint64_t NextDelegateId() {
    static std::uint64_t last = 0;
    return ++last;
}

// An ordered list of callables, copied on write so a raise walks a list nobody changes under it.
// Entries with an empty callable are kept (a scene event counts them) and passed over.
template <class... Args>
class CallList {
  public:
    using Function = std::function<void(Args...)>;
    struct Entry {
        std::uint64_t id;
        MemberKey key;
        Function function;
    };
    using Snapshot = std::shared_ptr<const std::vector<Entry>>;

    DelegateToken Add(Function function, MemberKey key = {}) {
        auto& entries = Writable();
        entries.push_back(Entry{NextDelegateId(), key, std::move(function)});
        return DelegateToken(entries.back().id);
    }

    template <class Owner, class Method>
    DelegateToken AddMember(Owner* owner, Method method) {
        if (owner == nullptr || method == nullptr)
            throw std::invalid_argument("a member subscription needs an owner and a method");
        if constexpr (std::is_base_of_v<Object, Owner> || std::is_polymorphic_v<Owner>) {
            const Ref<Owner> weak(owner);
            if (weak.targetId() != 0) {
                return Add(
                    [weak, method](Args... args) {
                        if (Owner* alive = weak.Get())
                            std::invoke(method, alive, std::forward<Args>(args)...);
                    },
                    MakeMemberKey(owner, method));
            }
        }
        return Add([owner, method](Args... args) { std::invoke(method, owner, std::forward<Args>(args)...); },
                   MakeMemberKey(owner, method));
    }

    bool Remove(DelegateToken token) {
        if (!token) return false;
        return RemoveLast([&](const Entry& e) { return e.id == token._id; });
    }
    bool Remove(const MemberKey& key) {
        return RemoveLast([&](const Entry& e) { return e.key.Matches(key); });
    }

    void Clear() { _entries.reset(); }
    std::size_t Count() const { return _entries ? _entries->size() : 0; }
    Snapshot Take() const { return _entries; }

    // Mutable access to each stored callable, in order (copies are re-pointed after Instantiate).
    template <class Visit>
    void ForEachFunction(Visit&& visit) {
        if (!_entries) return;
        for (Entry& entry : Writable()) visit(entry.function);
    }

    template <class... A>
    static void Run(const Snapshot& snapshot, std::string_view where, A&... args) {
        if (!snapshot) return;
        const DispatchScope scope;
        for (const auto& entry : *snapshot) {
            if (!entry.function) continue;
            Contain(where, [&] { entry.function(args...); });
        }
    }

  private:
    // Changes in place unless a raise holds the current list.
    std::vector<Entry>& Writable() {
        if (!_entries)
            _entries = std::make_shared<std::vector<Entry>>();
        else if (_entries.use_count() > 1)
            _entries = std::make_shared<std::vector<Entry>>(*_entries);
        return *_entries;
    }

    template <class Pred>
    bool RemoveLast(Pred matches) {
        if (!_entries) return false;
        for (std::size_t i = _entries->size(); i-- > 0;) {
            if (!matches((*_entries)[i])) continue;
            auto& entries = Writable();
            entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
        return false;
    }

    std::shared_ptr<std::vector<Entry>> _entries;
};

}  // namespace detail

template <class... Args>
class MulticastDelegate {
  public:
    // An empty callable subscribes nothing and returns an empty token.
    DelegateToken Add(std::function<void(Args...)> function) {
        if (!function) return {};
        return _calls.Add(std::move(function));
    }
    template <class Owner, class Method>
    requires detail::BindableMember<Owner, Method, Args...> DelegateToken Add(Owner* owner, Method method) {
        return _calls.AddMember(owner, method);
    }

    // Each returns whether a registration was removed.
    bool Remove(DelegateToken token) { return _calls.Remove(token); }
    template <class Owner, class Method>
    requires std::is_member_function_pointer_v<Method>
    bool Remove(Owner* owner, Method method) { return _calls.Remove(detail::MakeMemberKey(owner, method)); }

    void Invoke(Args... args) const {
        const auto snapshot = _calls.Take();
        detail::CallList<Args...>::Run(snapshot, "MulticastDelegate subscriber", args...);
    }

    std::size_t Count() const { return _calls.Count(); }
    // For the hubs' process-state resets.
    void Clear() { _calls.Clear(); }

  private:
    detail::CallList<Args...> _calls;
};

}  // namespace engine
