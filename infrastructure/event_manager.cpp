/*
 * Delivers each event over a copy of the entries and checks every entry against the current list
 * just before its call. Listeners are matched by token, not by address, so a new listener at a
 * reused address is not mistaken for an old one.
 */
#include "infrastructure/event_manager.h"

#include <algorithm>

#include "engine/core/dispatch_scope.h"

namespace lab {

void EventManager::Propagate(const IEvent& evt) {
    const engine::DispatchScope dispatch;
    const auto snapshot = _listeners;
    for (const auto& entry : snapshot) {
        // Locking keeps the token alive, not the listener, so Alive must still ask about a
        // component that was destroyed.
        auto token = entry.token.lock();
        if (!token || !entry.Alive() || !IsRegistered(token)) continue;
        (*token)->OnEvent(evt);
    }
}

void EventManager::Register(IEventListener& listener) {
    // Drop listeners that died without unregistering, so the list does not grow without bound.
    std::erase_if(_listeners, [](const Entry& entry) { return !entry.Alive(); });
    if (IsRegistered(listener._token)) return;
    _listeners.push_back(Entry{listener._token, engine::Ref<IEventListener>(&listener)});
}

void EventManager::Unregister(IEventListener& listener) {
    std::erase_if(_listeners, [&](const Entry& entry) {
        // Dead entries go too; a listener that was never registered is no error.
        return !entry.Alive() || entry.token.lock() == listener._token;
    });
}

std::size_t EventManager::ListenerCount() const {
    return static_cast<std::size_t>(std::count_if(_listeners.begin(), _listeners.end(),
                                                  [](const Entry& entry) { return entry.Alive(); }));
}

bool EventManager::IsRegistered(const std::shared_ptr<IEventListener*>& token) const {
    // An expired token locks to null and so matches no real one.
    return std::any_of(_listeners.begin(), _listeners.end(),
                       [&](const Entry& entry) { return entry.token.lock() == token; });
}

}  // namespace lab
