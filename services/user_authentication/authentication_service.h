// The school account client over the HTTP pipeline. It keeps no reuse window: every online
// GetUserInfo sends its own request.
#pragma once

#include <memory>
#include <string>

#include "infrastructure/data_manager.h"
#include "infrastructure/http/i_http_request_handler.h"
#include "services/user_authentication/i_authenticate_user_service.h"

namespace lab {

class AuthenticationService : public IAuthenticateUserService {
  public:
    AuthenticationService(std::shared_ptr<IHttpRequestHandler> httpRequestHandler,
                          std::shared_ptr<IDataManager> dataManager);

    engine::Task<> CreateUser(CreateUserDto dto) override;
    engine::Task<bool> CheckPhoneNumber(std::string phoneNumber) override;
    engine::Task<> RequestOtpCode(PhoneNumberDto dto) override;
    engine::Task<std::shared_ptr<VerifyOtpResponse>> VerifyOtpCode(VerifyOtpDto dto) override;
    engine::Task<std::shared_ptr<UserProfileData>> GetUserInfo(std::string phoneNumber) override;
    engine::Task<> UpdateUserInfo(UpdateUserInfoDto dto, std::string Id) override;

    // GET "/user-profile" as the server sends it; the body is read whatever the status.
    engine::Task<std::shared_ptr<StudentProfile>> GetUserProfile(std::string phoneNumber);

    // The screens' profile from the server's; throws when "gender" or "overallStats" is missing.
    static std::shared_ptr<UserProfileData> ToUserProfileData(const StudentProfile& profile);

  private:
    static engine::Task<std::shared_ptr<UserProfileData>> FetchUserInfo(
        std::shared_ptr<IHttpRequestHandler> handler, std::shared_ptr<IDataManager> dataManager);

    std::shared_ptr<IHttpRequestHandler> _httpRequestHandler;
    std::shared_ptr<IDataManager> _dataManager;
};

}  // namespace lab
