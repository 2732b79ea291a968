// Installs the consumer account client over the registered pipeline and data store; the consumer
// layer runs it first, the school layer never.
#pragma once

#include <memory>

#include "infrastructure/data_manager.h"
#include "infrastructure/http/i_http_request_handler.h"
#include "infrastructure/service_installer.h"
#include "services/b2c_user_authentication/authentication_service.h"

namespace lab::b2c {

class AuthenticationServiceInstaller : public ServiceInstaller {
  public:
    void InstallerService() override {
        RegisterService<IAuthenticateUserService>(std::make_shared<AuthenticationService>(
            ServiceLocator::FindService<IHttpRequestHandler>(), ServiceLocator::FindService<IDataManager>()));
    }
};

}  // namespace lab::b2c
