// Installs AuthService (school variant) over the registered data store; the service finds the
// pipeline itself.
#pragma once

#include <memory>

#include "infrastructure/data_manager.h"
#include "infrastructure/service_installer.h"
#include "services/auth/auth_service_imp.h"

namespace lab {

class AuthServiceInstaller : public ServiceInstaller {
  public:
    void InstallerService() override {
        RegisterService<AuthService>(
            std::make_shared<AuthServiceImp>(ServiceLocator::FindService<IDataManager>()));
    }
};

}  // namespace lab
