// Builds the leader-board client over the pipeline (and the data store, whose clearing drops the
// kept ranking); registers it as LeaderBoardService.
#pragma once

#include "infrastructure/service_installer.h"

namespace lab {

class LeaderBoardServiceInstaller : public ServiceInstaller {
  public:
    void InstallerService() override;
};

}  // namespace lab
