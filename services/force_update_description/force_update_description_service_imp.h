// The forced-update notice over the remote configuration.
#pragma once

#include <memory>

#include "infrastructure/config/config_service.h"
#include "infrastructure/service_installer.h"
#include "services/force_update_description/force_update_description_service.h"

namespace lab {

// Keeps no notice of its own, so each call goes back to the configuration service.
class ForceUpdateDescriptionServiceImp : public ForceUpdateDescriptionService {
  public:
    explicit ForceUpdateDescriptionServiceImp(std::shared_ptr<ConfigService> configService);

    engine::Task<ForceUpdateDescriptionConfigModel> GetForceUpdateDescription() override;

  private:
    // Shared ownership keeps the configuration service alive as long as this object.
    std::shared_ptr<ConfigService> _configService;
};

// The lookup happens in InstallerService, so ConfigService has to be registered before it runs.
class ForceUpdateDescriptionServiceInstaller : public ServiceInstaller {
  public:
    void InstallerService() override;
};

}  // namespace lab
