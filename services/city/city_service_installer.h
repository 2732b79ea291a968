// Builds the city list client; registers it as ICityService.
#pragma once

#include "infrastructure/service_installer.h"

namespace lab {

class CityServiceInstaller : public ServiceInstaller {
  public:
    void InstallerService() override;
};

}  // namespace lab
