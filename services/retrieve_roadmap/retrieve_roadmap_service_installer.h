// Builds the road-map client over the course client and the data store; registers it as
// IRetrieveRoadmap. The course client must be installed first.
#pragma once

#include "infrastructure/service_installer.h"

namespace lab {

class RetrieveRoadmapServiceInstaller : public ServiceInstaller {
  public:
    void InstallerService() override;
};

}  // namespace lab
