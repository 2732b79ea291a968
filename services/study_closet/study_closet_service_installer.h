// Builds the study-closet client over the data store and the pipeline; registers it as
// StudyClosetService.
#pragma once

#include "infrastructure/service_installer.h"

namespace lab {

class StudyClosetServiceInstaller : public ServiceInstaller {
  public:
    void InstallerService() override;
};

}  // namespace lab
