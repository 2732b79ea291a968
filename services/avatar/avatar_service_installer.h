// Builds the avatar client over the pipeline and the data store; registers it as AvatarService.
#pragma once

#include "infrastructure/service_installer.h"

namespace lab {

class AvatarServiceInstaller : public ServiceInstaller {
  public:
    void InstallerService() override;
};

}  // namespace lab
