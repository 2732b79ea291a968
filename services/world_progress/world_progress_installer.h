// Builds the progress client; registers it as IWorldProgressService.
#pragma once

#include "infrastructure/service_installer.h"

namespace lab {

class WorldProgressInstaller : public ServiceInstaller {
  public:
    void InstallerService() override;
};

}  // namespace lab
