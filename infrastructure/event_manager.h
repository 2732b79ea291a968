// The application event bus the menu screens talk through: a screen raises a payload and every
// registered listener receives it, in registration order, synchronously, and tests the payload's
// class itself.
//
// Listeners are not owned by the bus. Each listener carries a liveness token, so one destroyed
// without unregistering is skipped rather than called through a dangling pointer; a listener that is
// a component is held by its Ref as well, so one destroyed at once during a walk (its memory kept
// until the frame ends) is skipped too. A walk runs over a snapshot of the list: a listener
// unregistered during the walk is not called afterwards, one registered during it waits for the
// next Propagate.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/ref.h"

#include "infrastructure/service_locator.h"

namespace lab {

class IEvent {
  public:
    virtual ~IEvent() = default;
};

class IEventListener {
  public:
    IEventListener() : _token(std::make_shared<IEventListener*>(this)) {}
    // A copy is a new listener: it is not registered where the original is.
    IEventListener(const IEventListener&) : IEventListener() {}
    IEventListener& operator=(const IEventListener&) { return *this; }
    virtual ~IEventListener() = default;

    virtual void OnEvent(const IEvent& e) = 0;

  private:
    friend class EventManager;
    std::shared_ptr<IEventListener*> _token;
};

class IEventManager : public Service {
  public:
    virtual void Propagate(const IEvent& evt) = 0;
    virtual void Register(IEventListener& listener) = 0;
    virtual void Unregister(IEventListener& listener) = 0;
};

// Raised when the coin balance changed; listeners fetch the balance again.
class CoinEvent : public IEvent {
  public:
    explicit CoinEvent(int amount) : amount(amount) {}
    int amount;
};

class EventManager : public IEventManager {
  public:
    // An exception from a listener ends the walk and reaches the raiser.
    void Propagate(const IEvent& evt) override;
    void Register(IEventListener& listener) override;
    void Unregister(IEventListener& listener) override;

    std::size_t ListenerCount() const;

  private:
    struct Entry {
        std::weak_ptr<IEventListener*> token;
        // Set when the listener is a layer object; its liveness is asked before each call.
        engine::Ref<IEventListener> component;
        bool Alive() const { return !token.expired() && (component.targetId() == 0 || component.IsAlive()); }
    };
    bool IsRegistered(const std::shared_ptr<IEventListener*>& token) const;
    std::vector<Entry> _listeners;
};

}  // namespace lab
