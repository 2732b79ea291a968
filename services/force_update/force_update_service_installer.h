// Builds the forced-update check over the remote configuration; registers it as
// ForceUpdateService.
#pragma once

#include "infrastructure/service_installer.h"

namespace lab {

class ForceUpdateServiceInstaller : public ServiceInstaller {
  public:
    void InstallerService() override;
};

}  // namespace lab
