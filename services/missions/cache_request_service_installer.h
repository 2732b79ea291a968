// Registers CacheRequestImp as CacheRequestService. It must run after the connectivity watch has
// registered itself (without one it throws engine::MissingReferenceError and registers nothing)
// and before the mission installer. Only the queue the registry keeps listens
// for connectivity: a duplicate from a second installation is dropped without ever replaying.
#pragma once

#include "infrastructure/service_installer.h"

namespace lab {

class CacheRequestServiceInstaller : public ServiceInstaller {
  public:
    void InstallerService() override;
};

}  // namespace lab
