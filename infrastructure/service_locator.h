// The process-wide registry through which code finds every service, keyed by the exact interface
// type named in the call: a service registered as IDataManager is not found as DataManager, nor
// the other way round. The first registration of a type wins; later ones are dropped.
//
// The registry shares ownership of every service (std::shared_ptr). A scene component that
// registers itself hands in a non-owning pointer and must unregister before it is destroyed.
#pragma once

#include <concepts>
#include <memory>
#include <typeindex>
#include <unordered_map>

namespace lab {

// Marker base of every service interface; registry operations accept only such types.
class Service {
  public:
    virtual ~Service() = default;
};

template <class T>
concept ServiceType = std::derived_from<T, Service>;

class ServiceLocator {
  public:
    template <ServiceType TService>
    static void RegisterService(std::shared_ptr<TService> service) {
        Services().try_emplace(std::type_index(typeid(TService)),
                               std::static_pointer_cast<void>(std::move(service)));
    }

    template <ServiceType TService>
    static std::shared_ptr<TService> FindService() {
        auto& services = Services();
        auto found = services.find(std::type_index(typeid(TService)));
        if (found == services.end()) return nullptr;
        // Stored as exactly TService*, so the cast back is exact.
        return std::static_pointer_cast<TService>(found->second);
    }

    template <ServiceType TService>
    static bool UnRegister() {
        return Services().erase(std::type_index(typeid(TService))) > 0;
    }

    template <ServiceType TService>
    static bool IsServiceExist() {
        return Services().contains(std::type_index(typeid(TService)));
    }

    // Empties the registry; tests only (the app never clears it).
    static void Clear();

  private:
    static std::unordered_map<std::type_index, std::shared_ptr<void>>& Services();
};

}  // namespace lab
