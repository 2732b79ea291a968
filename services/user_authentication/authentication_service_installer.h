// Installs the school account client over the registered pipeline and data store.
#pragma once

#include <memory>

#include "infrastructure/data_manager.h"
#include "infrastructure/http/i_http_request_handler.h"
#include "infrastructure/service_installer.h"
#include "services/user_authentication/authentication_service.h"

namespace lab {

class AuthenticationServiceInstaller : public ServiceInstaller {
  public:
    void InstallerService() override {
        RegisterService<IAuthenticateUserService>(std::make_shared<AuthenticationService>(
            ServiceLocator::FindService<IHttpRequestHandler>(), ServiceLocator::FindService<IDataManager>()));
    }
};

}  // namespace lab
