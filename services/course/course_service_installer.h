// Builds the course client over the data store and the pipeline; registers it as CourseService.
#pragma once

#include "infrastructure/service_installer.h"

namespace lab {

class CourseServiceInstaller : public ServiceInstaller {
  public:
    void InstallerService() override;
};

}  // namespace lab
