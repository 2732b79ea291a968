#include "infrastructure/event_manager.h"

#include <algorithm>

namespace lab {

void EventManager::Propagate(const IEvent& evt) {
    const auto snapshot = _listeners;
    for (const auto& weak : snapshot) {
        auto token = weak.lock();
        if (!token || !IsRegistered(token)) continue;
        (*token)->OnEvent(evt);
    }
}

void EventManager::Register(IEventListener& listener) {
    // Drop listeners that died without unregistering, so the list does not grow without bound.
    std::erase_if(_listeners, [](const auto& weak) { return weak.expired(); });
    if (IsRegistered(listener._token)) return;
    _listeners.push_back(listener._token);
}

void EventManager::Unregister(IEventListener& listener) {
    std::erase_if(_listeners,
                  [&](const auto& weak) { return weak.expired() || weak.lock() == listener._token; });
}

std::size_t EventManager::ListenerCount() const {
    return static_cast<std::size_t>(std::count_if(_listeners.begin(), _listeners.end(),
                                                  [](const auto& weak) { return !weak.expired(); }));
}

bool EventManager::IsRegistered(const std::shared_ptr<IEventListener*>& token) const {
    return std::any_of(_listeners.begin(), _listeners.end(),
                       [&](const auto& weak) { return weak.lock() == token; });
}

}  // namespace lab
