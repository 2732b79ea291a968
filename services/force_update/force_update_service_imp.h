// The forced-update check over the remote configuration and the built-in build number.
#pragma once

#include <memory>

#include "infrastructure/config/config_service.h"
#include "services/force_update/force_update_config.h"
#include "services/force_update/force_update_service.h"

namespace lab {

class ForceUpdateServiceImp : public ForceUpdateService {
  public:
    // Loads "ForceUpdateConfig"; throws std::runtime_error when the app has none.
    explicit ForceUpdateServiceImp(std::shared_ptr<ConfigService> configService);

    engine::Task<bool> CanForceUpdate() override;

  private:
    std::shared_ptr<ConfigService> _configService;
    std::shared_ptr<ForceUpdateConfig> _forceUpdateConfig;
};

}  // namespace lab
