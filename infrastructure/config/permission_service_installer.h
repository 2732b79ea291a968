// Step 7 of the infrastructure layer: the permission report over the registered data store and
// pipeline. The consumer client layer runs it once more (its second service is dropped).
#pragma once

#include "infrastructure/service_installer.h"

namespace lab {

class PermissionServiceInstaller : public ServiceInstaller {
  public:
    void InstallerService() override;
};

}  // namespace lab
