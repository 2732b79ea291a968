// Builds the world lists client; registers it as IWorldService.
#pragma once

#include "infrastructure/service_installer.h"

namespace lab {

class WorldServiceInstaller : public ServiceInstaller {
  public:
    void InstallerService() override;
};

}  // namespace lab
