// Step 1 of the infrastructure layer: the file cache over the process-wide data folder.
#pragma once

#include <memory>

#include "infrastructure/cache/cache_service.h"
#include "infrastructure/service_installer.h"

namespace lab {

class CacheServiceInstaller : public ServiceInstaller {
  public:
    void InstallerService() override { RegisterService<CacheService>(std::make_shared<CacheServiceImp>()); }
};

}  // namespace lab
