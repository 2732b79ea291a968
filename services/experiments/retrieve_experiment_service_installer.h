// Registers RetrieveExperimentImp as RetrieveExperimentService, over the main-thread dispatcher.
// The pipeline and the data store must be installed before.
#pragma once

#include "infrastructure/service_installer.h"

namespace lab {

class RetrieveExperimentServiceInstaller : public ServiceInstaller {
  public:
    void InstallerService() override;
};

}  // namespace lab
