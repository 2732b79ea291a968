// Builds the badges-and-records client over the pipeline and the data store; registers it as
// AchievementService.
#pragma once

#include "infrastructure/service_installer.h"

namespace lab {

class AchievementServiceInstaller : public ServiceInstaller {
  public:
    void InstallerService() override;
};

}  // namespace lab
