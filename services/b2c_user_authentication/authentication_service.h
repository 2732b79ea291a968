// The consumer account client over the HTTP pipeline.
//
// Rules it keeps:
// - Screens asking for the profile at the same moment share one GET "/user-profile" and one
//   UserProfileData: a fetch is reused while it runs, and for 2.0 s after it started once it has
//   finished. A failed or canceled fetch is never reused. Offline bypasses the window. A login,
//   a sign-up or a logout ends the window, so the next account never gets the last one's profile.
// - Each fetched profile is stored as the offline copy OfflineUserInfo.
// - Build it with std::make_shared: a fetch holds the service weakly, and a fetch that ends after
//   the service is gone still delivers its profile to whoever awaits it.
#pragma once

#include <limits>
#include <memory>
#include <string>

#include "engine/core/time.h"
#include "infrastructure/data_manager.h"
#include "infrastructure/http/i_http_request_handler.h"
#include "services/b2c_user_authentication/i_authenticate_user_service.h"

namespace lab::b2c {

class AuthenticationService : public IAuthenticateUserService,
                              public std::enable_shared_from_this<AuthenticationService> {
  public:
    static constexpr float UserInfoCacheSeconds = 2.0f;

    AuthenticationService(std::shared_ptr<IHttpRequestHandler> httpRequestHandler,
                          std::shared_ptr<IDataManager> dataManager);

    engine::Task<std::shared_ptr<RefreshTokenResponse>> RefreshToken(RefreshTokenDto dto) override;
    engine::Task<bool> CheckPhoneNumber(std::string phoneNumber) override;
    engine::Task<std::shared_ptr<RegisterResponse>> CreateUser(CreateUserDto dto) override;
    engine::Task<> RequestOtpCode(PhoneNumberDto dto) override;
    engine::Task<std::shared_ptr<LoginResponse>> Login(std::string phoneNumber, std::string otp) override;
    engine::Task<bool> Logout() override;
    engine::Task<std::shared_ptr<UserProfileData>> GetUserInfo(std::string phoneNumber) override;
    engine::Task<std::shared_ptr<UserProfileResponse>> GetUserProfile(std::string phoneNumber) override;
    engine::Task<int> RemoveUUIDPhone(RemoveUUID removeUuid) override;
    engine::Task<int> RemoveUUIDOTP(RemoveUUIDWithOTP removeUuidWithOtp) override;

    // `forceRefresh` starts a new fetch even inside the window.
    engine::Task<std::shared_ptr<UserProfileData>> GetUserInfo(std::string phoneNumber, bool forceRefresh);
    engine::Task<std::shared_ptr<UserProfileData>> FetchUserInfo(std::string phoneNumber);
    void InvalidateUserInfoCache();

    // Day, month and year of the Persian calendar: "05/11/1385" for the separator "/"; "01/01/1"
    // when the date cannot be converted.
    static std::string ToShamsiString(engine::DateTime gregorianDate, std::string separator);

    // The screens' profile from the server's; throws when "gender", "overallStats" or a readable
    // "birthDate" is missing.
    static std::shared_ptr<UserProfileData> ToUserProfileData(const UserProfileResponse& profile);

  private:
    std::shared_ptr<IHttpRequestHandler> _httpRequestHandler;
    std::shared_ptr<IDataManager> _dataManager;
    engine::Task<std::shared_ptr<UserProfileData>> _userInfoTask;
    float _userInfoFetchedAt = -std::numeric_limits<float>::infinity();
    // Counts fetches, so a failing fetch clears the reuse only while it is still the latest one.
    int _userInfoFetches = 0;
};

}  // namespace lab::b2c
