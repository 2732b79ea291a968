// Base of every installer: InstallerService looks up what its service depends on, builds the
// service and registers it under its interface. A missing dependency is passed on as null.
#pragma once

#include <memory>
#include <string>

#include "engine/core/log.h"
#include "infrastructure/service_locator.h"
#include "infrastructure/type_name.h"

namespace lab {

class ServiceInstaller {
  public:
    virtual ~ServiceInstaller() = default;
    virtual void InstallerService() = 0;

  protected:
    template <ServiceType TService>
    void RegisterService(std::shared_ptr<TService> service) {
        const std::string& name = SimpleTypeName<TService>();
        if (ServiceLocator::IsServiceExist<TService>())
            engine::Log::Warning("[serviceInstaller] service with " + name + " is exist");
        ServiceLocator::RegisterService<TService>(std::move(service));
        engine::Log::Info("[serviceInstaller] service with " + name + " installed successfully");
    }
};

}  // namespace lab
