// Registers RetrieveReportImp as RetrieveReportService over the data store and the pipeline.
#pragma once

#include "infrastructure/service_installer.h"

namespace lab {

class RetrieveReportServiceInstaller : public ServiceInstaller {
  public:
    void InstallerService() override;
};

}  // namespace lab
