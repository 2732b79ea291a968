// Builds the report-card client over the course client and the pipeline (and the data store,
// whose clearing drops the previous user's rows and statistics); registers it as KarnameService.
#pragma once

#include "infrastructure/service_installer.h"

namespace lab {

class KarnameServiceInstaller : public ServiceInstaller {
  public:
    void InstallerService() override;
};

}  // namespace lab
