// The process-wide registry through which code finds every service, keyed by the exact interface
// type named in the call: a service registered as IDataManager is not found as DataManager, nor
// the other way round. The first registration of a type wins; later ones are dropped.
//
// Two kinds of entry:
// - A service the registry owns with others (std::shared_ptr): alive as long as anyone holds it.
// - A service backed by a scene component (the popup layer, the image downloader, the connectivity
//   watch), registered with a pointer to the component from its Awake, so that every Awake and Start
//   of the first frame finds it. The registry and every handle it gave out ask the component's Ref
//   before each use: once the component is destroyed the service reads as absent, never as a
//   dangling pointer, and its entry goes.
//
// FindService hands out a ServiceHandle. It converts to a std::shared_ptr for an owned service (a
// field that keeps its dependency); a component-backed service has no owner to share, so that
// conversion is refused (std::logic_error): keep the handle and ask it each time.
#pragma once

#include <concepts>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <typeindex>
#include <unordered_map>

#include "engine/core/ref.h"

namespace lab {

// Marker base of every service interface; registry operations accept only such types.
class Service {
  public:
    virtual ~Service() = default;
};

template <class T>
concept ServiceType = std::derived_from<T, Service>;

class ServiceLocator;

// What FindService hands out: null when the service is absent or its component is gone.
template <ServiceType TService>
class ServiceHandle {
  public:
    ServiceHandle() = default;
    ServiceHandle(std::nullptr_t) {}

    TService* get() const {
        if (_component.targetId() != 0) return _component.IsAlive() ? _pointer : nullptr;
        return _owned.get();
    }
    explicit operator bool() const { return get() != nullptr; }
    TService* operator->() const { return &Checked(); }
    TService& operator*() const { return Checked(); }

    // Shared ownership of an owned service (null when absent); refused for a component-backed one.
    operator std::shared_ptr<TService>() const {
        if (_component.targetId() != 0)
            throw std::logic_error(
                "a service backed by a component cannot be kept as a shared_ptr: keep its ServiceHandle");
        return _owned;
    }

    friend bool operator==(const ServiceHandle& a, const ServiceHandle& b) { return a.get() == b.get(); }
    friend bool operator==(const ServiceHandle& a, std::nullptr_t) { return a.get() == nullptr; }
    friend bool operator==(const ServiceHandle& a, const TService* b) { return a.get() == b; }
    friend bool operator==(const ServiceHandle& a, const std::shared_ptr<TService>& b) {
        return a.get() == b.get();
    }

  private:
    friend class ServiceLocator;
    TService& Checked() const {
        TService* service = get();
        if (!service)
            throw engine::MissingReferenceError("the service is not registered or its component is gone");
        return *service;
    }

    std::shared_ptr<TService> _owned;
    engine::Ref<engine::Object> _component;
    TService* _pointer = nullptr;
};

class ServiceLocator {
  public:
    template <ServiceType TService>
    static void RegisterService(std::shared_ptr<TService> service) {
        if (!service || Live<TService>()) return;
        Entry entry;
        // Stored as exactly TService*, so the cast back is exact.
        entry.owned = std::static_pointer_cast<void>(service);
        entry.pointer = service.get();
        Services()[std::type_index(typeid(TService))] = std::move(entry);
    }
    // A component that is the service: not owned, asked through its Ref before each use.
    template <ServiceType TService>
    static void RegisterService(TService* component) {
        if (!component || Live<TService>()) return;
        Entry entry;
        entry.component = engine::Ref<engine::Object>(dynamic_cast<engine::Object*>(component));
        if (entry.component.targetId() == 0)
            throw std::invalid_argument(
                "RegisterService with a pointer needs a component; own others by shared_ptr");
        entry.pointer = component;
        Services()[std::type_index(typeid(TService))] = std::move(entry);
    }

    template <ServiceType TService>
    static ServiceHandle<TService> FindService() {
        const Entry* entry = Live<TService>();
        ServiceHandle<TService> handle;
        if (!entry) return handle;
        handle._pointer = static_cast<TService*>(entry->pointer);
        handle._owned = std::static_pointer_cast<TService>(entry->owned);
        handle._component = entry->component;
        return handle;
    }

    template <ServiceType TService>
    static bool UnRegister() {
        return Services().erase(std::type_index(typeid(TService))) > 0;
    }

    template <ServiceType TService>
    static bool IsServiceExist() {
        return Live<TService>() != nullptr;
    }

    // Empties the registry; tests only (the app never clears it).
    static void Clear();

  private:
    struct Entry {
        std::shared_ptr<void> owned;
        engine::Ref<engine::Object> component;
        void* pointer = nullptr;
        bool Alive() const { return component.targetId() == 0 || component.IsAlive(); }
    };

    // The entry of TService, dropping it first when its component is gone.
    template <ServiceType TService>
    static const Entry* Live() {
        auto& services = Services();
        auto found = services.find(std::type_index(typeid(TService)));
        if (found == services.end()) return nullptr;
        if (found->second.Alive()) return &found->second;
        services.erase(found);
        return nullptr;
    }

    static std::unordered_map<std::type_index, Entry>& Services();
};

}  // namespace lab
