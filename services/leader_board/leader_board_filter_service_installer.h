// Builds the leader-board filters over the data store and the course client; registers them as
// LeaderBoardFilterService. The course client must be installed first.
#pragma once

#include "infrastructure/service_installer.h"

namespace lab {

class LeaderBoardFilterServiceInstaller : public ServiceInstaller {
  public:
    void InstallerService() override;
};

}  // namespace lab
