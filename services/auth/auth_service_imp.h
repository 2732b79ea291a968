// AuthService over the HTTP pipeline, for the school variant.
#pragma once

#include <memory>
#include <string>

#include "infrastructure/data_manager.h"
#include "infrastructure/http/i_http_request_handler.h"
#include "services/auth/auth_service.h"

namespace lab {

class AuthServiceImp : public AuthService {
  public:
    // The pipeline is looked up in the registry here, once.
    explicit AuthServiceImp(std::shared_ptr<IDataManager> dataManager);

    engine::Task<std::shared_ptr<LoginResponse>> Login(std::string phoneNumber, std::string otp) override;
    engine::Task<std::shared_ptr<RefreshTokenResponse>> RefreshToken(RefreshTokenDto dto) override;
    engine::Task<bool> LogOut() override;
    engine::Task<int> RemoveUUIDPhone(RemoveUUID removeUuid) override;
    engine::Task<int> RemoveUUIDOTP(RemoveUUIDWithOTP removeUuidWithOtp) override;

  private:
    static engine::Task<bool> SendLogOut(std::shared_ptr<IHttpRequestHandler> handler,
                                         std::shared_ptr<IDataManager> dataManager);

    std::shared_ptr<IDataManager> _dataManager;
    std::shared_ptr<IHttpRequestHandler> _httpRequestHandler;
};

}  // namespace lab
