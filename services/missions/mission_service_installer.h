// Registers MissionServiceImp as MissionService over the pipeline, the data store and the
// offline queue (absent in the consumer variant, so it must run after the queue's installer).
#pragma once

#include "infrastructure/service_installer.h"

namespace lab {

class MissionServiceInstaller : public ServiceInstaller {
  public:
    void InstallerService() override;
};

}  // namespace lab
