// A menu component's place on the app's event bus: taken when the bus is there, given back once, so
// a component made without the bus (a test scene) neither registers nor unregisters.
#pragma once

#include "infrastructure/event_manager.h"
#include "infrastructure/service_locator.h"

namespace lab {

class EventSubscription {
  public:
    void Take(IEventListener& listener) {
        if (_taken) return;
        if (auto events = ServiceLocator::FindService<IEventManager>()) {
            events->Register(listener);
            _taken = true;
        }
    }

    void Release(IEventListener& listener) {
        if (!_taken) return;
        _taken = false;
        if (auto events = ServiceLocator::FindService<IEventManager>()) events->Unregister(listener);
    }

  private:
    bool _taken = false;
};

}  // namespace lab
