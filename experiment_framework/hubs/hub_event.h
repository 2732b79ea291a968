// One event of the experiment scene's static hubs: a multicast list that lives for the process.
//
// Rules it keeps (every hub event, on every hub):
// - Subscribers run synchronously in subscription order; a callback subscribed twice runs twice and
//   one Remove removes one registration; a raise with no subscriber does nothing.
// - Components subscribe in OnEnable and remove the same expression in OnDisable, so a destroyed
//   component leaves nothing behind. Raising from inside a subscriber runs nested.
// - The lists outlive scenes; ResetProcessState empties every one of them (tests), so no hub carries
//   a subscriber from one test into the next.
#pragma once

#include <cstddef>
#include <functional>
#include <utility>

#include "engine/core/delegate.h"

namespace lab::framework {

namespace detail {
// Registers the process-state reset of the hubs the first time any hub event is subscribed to.
void EnsureHubReset();
void TrackHubEvent(std::function<void()> clear);
}  // namespace detail

template <class... Args>
class HubEvent {
  public:
    HubEvent() {
        detail::TrackHubEvent([this] { _delegate.Clear(); });
    }
    HubEvent(const HubEvent&) = delete;
    HubEvent& operator=(const HubEvent&) = delete;

    engine::DelegateToken Add(std::function<void(Args...)> function) {
        detail::EnsureHubReset();
        return _delegate.Add(std::move(function));
    }
    template <class Owner, class Method>
    requires engine::detail::BindableMember<Owner, Method, Args...> engine::DelegateToken Add(Owner* owner,
                                                                                              Method method) {
        detail::EnsureHubReset();
        return _delegate.Add(owner, method);
    }
    bool Remove(engine::DelegateToken token) { return _delegate.Remove(token); }
    template <class Owner, class Method>
    requires std::is_member_function_pointer_v<Method>
    bool Remove(Owner* owner, Method method) { return _delegate.Remove(owner, method); }

    void Invoke(Args... args) const { _delegate.Invoke(std::forward<Args>(args)...); }
    std::size_t Count() const { return _delegate.Count(); }

  private:
    engine::MulticastDelegate<Args...> _delegate;
};

}  // namespace lab::framework
