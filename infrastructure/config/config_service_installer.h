// Step 6 of the infrastructure layer: remote configuration over the registered pipeline.
#pragma once

#include "infrastructure/service_installer.h"

namespace lab {

class ConfigServiceInstaller : public ServiceInstaller {
  public:
    void InstallerService() override;
};

}  // namespace lab
