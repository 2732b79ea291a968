// Installs the referral-code client over the registered pipeline (both layers).
#pragma once

#include <memory>

#include "infrastructure/http/i_http_request_handler.h"
#include "infrastructure/service_installer.h"
#include "services/referral_code/referral_code_service.h"

namespace lab {

class ReferralCodeServiceInstaller : public ServiceInstaller {
  public:
    void InstallerService() override {
        RegisterService<IReferralCodeService>(
            std::make_shared<ReferralCodeServiceImp>(ServiceLocator::FindService<IHttpRequestHandler>()));
    }
};

}  // namespace lab
