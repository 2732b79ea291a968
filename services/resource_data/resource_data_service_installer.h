// Builds the course colour lookup; registers it as IResourceData.
#pragma once

#include "infrastructure/service_installer.h"

namespace lab {

class ResourceDataServiceInstaller : public ServiceInstaller {
  public:
    void InstallerService() override;
};

}  // namespace lab
