/*
 * Signs consumer accounts up, in and out, and fetches the user's profile. Calls shared with the
 * other clients are handed on to sign_in; sign-up, logout and the profile are sent from here. A
 * profile request goes from GetUserInfo through FetchUserInfo and GetUserProfile to
 * ToUserProfileData, and the result is stored for offline use. The last fetch is kept as a task
 * that several callers can share, and sign-up, login and logout drop it before they send anything,
 * so a new user does not get the previous one's profile.
 */
#include "services/b2c_user_authentication/authentication_service.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <utility>

#include "engine/device/persian_calendar.h"
#include "infrastructure/data_fields.h"
#include "infrastructure/http/network_connection_utility.h"
#include "services/auth/sign_in_calls.h"
#include "services/auth/sign_in_requests.h"
#include "services/b2c_user_authentication/b2c_user_authentication_requests.h"
#include "services/user_authentication/user_profile_text.h"

namespace lab::b2c {

using UserInfoTask = engine::Task<std::shared_ptr<UserProfileData>>;

// Either pointer may be null. Without a data store nothing is saved or read offline; without a
// handler a call fails in Require when it is made.
AuthenticationService::AuthenticationService(std::shared_ptr<IHttpRequestHandler> httpRequestHandler,
                                             std::shared_ptr<IDataManager> dataManager)
    : _httpRequestHandler(std::move(httpRequestHandler)), _dataManager(std::move(dataManager)) {}

engine::Task<std::shared_ptr<RefreshTokenResponse>> AuthenticationService::RefreshToken(RefreshTokenDto dto) {
    return sign_in::SendRefreshToken(_httpRequestHandler, _dataManager, std::move(dto));
}

engine::Task<bool> AuthenticationService::CheckPhoneNumber(std::string phoneNumber) {
    return sign_in::SendCheckPhoneNumber(_httpRequestHandler, std::move(phoneNumber));
}

engine::Task<std::shared_ptr<RegisterResponse>> AuthenticationService::CreateUser(CreateUserDto dto) {
    InvalidateUserInfoCache();
    // The coroutine's own reference to the handler; no member is used after the wait, so the
    // service may be dropped meanwhile.
    auto handler = _httpRequestHandler;
    auto request = std::make_shared<CreateUserRequest>(dto);
    auto sending = sign_in::Require(handler).SendRequest<RegisterResponse>(request);
    auto response = sign_in::Answered(co_await sending, "POST /users");
    sign_in::ThrowIfRefused(*response);
    auto registered = response->ParseData<RegisterResponse>();
    // Comes after the status check, so this is an accepted sign-up whose reply lacks the tokens;
    // the handler's token is left unchanged.
    if (!registered->Tokens) throw std::runtime_error("the sign-up reply has no \"tokens\"");
    if (!registered->Tokens->AccessToken.empty()) handler->SetAccessToken(registered->Tokens->AccessToken);
    co_return registered;
}

engine::Task<> AuthenticationService::RequestOtpCode(PhoneNumberDto dto) {
    return sign_in::SendRequestOtpCode(_httpRequestHandler, std::move(dto));
}

engine::Task<std::shared_ptr<LoginResponse>> AuthenticationService::Login(std::string phoneNumber,
                                                                          std::string otp) {
    // Not a coroutine: the kept profile is dropped as soon as Login is called, and stays dropped
    // if the login is then refused.
    InvalidateUserInfoCache();
    return sign_in::SendLogin(_httpRequestHandler, std::move(phoneNumber), std::move(otp));
}

engine::Task<bool> AuthenticationService::Logout() {
    InvalidateUserInfoCache();
    auto handler = _httpRequestHandler;
    auto request = std::make_shared<LogOutRequest>();
    auto sending = sign_in::Require(handler).SendRequest<HttpResponse>(request);
    auto response = co_await sending;
    // Whatever came back: the stored tokens stay, so the screen can put the token back.
    handler->RemoveAccessToken();
    // The missing answer is raised only after the token has been removed, so the handler has no
    // token then either. An exception from the wait itself skips the removal.
    co_return sign_in::Answered(response, "DELETE /users/logout")->IsSuccess();
}

UserInfoTask AuthenticationService::GetUserInfo(std::string phoneNumber) {
    return GetUserInfo(std::move(phoneNumber), false);
}

UserInfoTask AuthenticationService::GetUserInfo(std::string phoneNumber, bool forceRefresh) {
    // Offline, the stored profile is returned, or null without a data store. The kept task is not
    // touched, and forceRefresh makes no difference.
    if (!NetworkConnectionUtility::IsConnectedToInternet()) {
        auto stored = _dataManager ? _dataManager->GetValue<OfflineUserInfo>().Value : nullptr;
        return UserInfoTask::FromResult(std::move(stored));
    }
    const float now = engine::Time::realtimeSinceStartup();
    // A fetch still running is shared however old it is; a finished one is reused until
    // UserInfoCacheSeconds have passed since it started. Started at 100 s and finished at 104 s,
    // it is 10 s old at 110 s, not 6. The phone number is not compared.
    const bool reusable = _userInfoTask && !_userInfoTask.IsFaulted() && !_userInfoTask.IsCanceled() &&
                          (!_userInfoTask.IsCompleted() || now - _userInfoFetchedAt < UserInfoCacheSeconds);
    if (!forceRefresh && reusable) return _userInfoTask;
    _userInfoFetchedAt = now;
    // A fetch that failed before returning would be assigned here after its own clean-up; the
    // IsFaulted test above keeps it from being reused.
    _userInfoTask = FetchUserInfo(std::move(phoneNumber));
    return _userInfoTask;
}

UserInfoTask AuthenticationService::FetchUserInfo(std::string phoneNumber) {
    auto self = engine::WeakSelf(this);
    auto dataManager = _dataManager;
    // Numbers the fetches so that only the newest may clear the kept task. If fetch 1 fails after
    // a forced refresh started fetch 2, the numbers differ and the task of fetch 2 stays.
    const int fetch = ++_userInfoFetches;
    try {
        auto fetching = GetUserProfile(std::move(phoneNumber));
        std::shared_ptr<UserProfileResponse> profile = co_await fetching;
        auto data = ToUserProfileData(*profile);
        // Stored only once the conversion has succeeded, so an incomplete reply does not replace
        // the last good offline profile.
        if (dataManager) dataManager->SetValue<OfflineUserInfo>(data);
        co_return data;
    } catch (...) {
        // The service may be gone after the wait, hence the lock before any member is read.
        if (auto me = self.Lock(); me && me->_userInfoFetches == fetch) me->InvalidateUserInfoCache();
        // Rethrown so that everyone waiting on the shared task sees the failure.
        throw;
    }
}

void AuthenticationService::InvalidateUserInfoCache() {
    _userInfoTask = UserInfoTask();
    // Minus infinity makes the age infinite, so no time limit can count it as fresh.
    _userInfoFetchedAt = -std::numeric_limits<float>::infinity();
}

// The phone number is ignored: the reply is about the signed-in user. The status is not tested
// here; ToUserProfileData rejects a reply that lacks the fields it requires.
engine::Task<std::shared_ptr<UserProfileResponse>> AuthenticationService::GetUserProfile(std::string) {
    auto handler = _httpRequestHandler;
    auto request = std::make_shared<GetUserProfileRequest>();
    auto sending = sign_in::Require(handler).SendRequest<UserProfileResponse>(request);
    auto response = sign_in::Answered(co_await sending, "GET /user-profile");
    co_return response->ParseData<UserProfileResponse>();
}

engine::Task<int> AuthenticationService::RemoveUUIDPhone(RemoveUUID removeUuid) {
    return sign_in::SendRemoveUUIDPhone(_httpRequestHandler, std::move(removeUuid));
}

engine::Task<int> AuthenticationService::RemoveUUIDOTP(RemoveUUIDWithOTP removeUuidWithOtp) {
    return sign_in::SendRemoveUUIDOTP(_httpRequestHandler, std::move(removeUuidWithOtp));
}

// Gives day, month and year in the Persian calendar, with day and month padded to two digits: 20
// March 2024 with "/" becomes "01/01/1403". A date the calendar cannot convert becomes day 1,
// month 1, year 1, so the caller always gets a text.
std::string AuthenticationService::ToShamsiString(engine::DateTime gregorianDate, std::string separator) {
    const std::chrono::year_month_day date{std::chrono::year(gregorianDate.Year()),
                                           std::chrono::month(static_cast<unsigned>(gregorianDate.Month())),
                                           std::chrono::day(static_cast<unsigned>(gregorianDate.Day()))};
    const auto persian = engine::PersianCalendar::FromGregorian(date);
    if (!persian) return "01" + separator + "01" + separator + "1";
    char day[16];
    char month[16];
    std::snprintf(day, sizeof day, "%02d", persian->day);
    std::snprintf(month, sizeof month, "%02d", persian->month);
    return day + separator + month + separator + std::to_string(persian->year);
}

std::shared_ptr<UserProfileData> AuthenticationService::ToUserProfileData(
    const UserProfileResponse& profile) {
    // The required parts are checked before anything is built, since they are dereferenced below
    // without another test.
    if (!profile.Gender) throw std::runtime_error("the profile reply has no \"gender\"");
    if (!profile.OverallStats) throw std::runtime_error("the profile reply has no \"overallStats\"");
    // A missing birth date and one that cannot be parsed both end up empty here and raise the same
    // error.
    const auto birthDate = profile.BirthDate ? ParseProfileDateTime(*profile.BirthDate) : std::nullopt;
    if (!birthDate) throw std::runtime_error("the profile reply has no readable \"birthDate\"");

    auto data = std::make_shared<UserProfileData>();
    data->Id = profile.Id;
    data->name = profile.FirstName;
    data->lastName = profile.LastName;
    data->schoolName = profile.SchoolName;
    data->degree = profile.Degrees;
    data->referralCode = profile.ReferralCode;
    data->city = profile.City;
    data->isMale = IsMale(*profile.Gender);
    data->totalCoin = profile.OverallStats->TotalCoins;
    data->totalPurchasedCoins = profile.OverallStats->TotalPurchasedCoins;
    data->totalSpentCoins = profile.OverallStats->TotalSpentCoins;
    data->totalDiamond = profile.OverallStats->TotalDiamonds;
    // The avatar is optional: without one, avatarId keeps its initial value and the profile is
    // still valid.
    if (profile.Avatar) data->avatarId = profile.Avatar->Id;
    data->birthDate = ToShamsiString(*birthDate, "/");
    data->WorldAccess = profile.WorldAccess;
    data->countReferralCode = profile.CountReferralCode;
    data->referralCoin = profile.ReferralCoin;
    data->Schools = profile.Schools;
    return data;
}

}  // namespace lab::b2c
