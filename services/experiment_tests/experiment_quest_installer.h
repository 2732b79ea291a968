// Registers ExperimentQuestSystem as IExperimentQuestsSystem. The data store and the pipeline
// must be installed before.
#pragma once

#include "infrastructure/service_installer.h"

namespace lab {

class ExperimentQuestInstaller : public ServiceInstaller {
  public:
    void InstallerService() override;
};

}  // namespace lab
