/*
 * Turns account calls into HTTP requests, and the server's profile into the form the screens use.
 * The code check and the profile fetch pass their reply through sign_in::Answered before parsing
 * it, while sign-up and the profile update only wait for the exchange to end. GetUserInfo chooses
 * between the stored copy and FetchUserInfo, which sends, maps and then stores. VerifyOtpCode also
 * changes shared state: a returned access token is installed on the request handler.
 */
#include "services/user_authentication/authentication_service.h"

#include <stdexcept>
#include <utility>

#include "infrastructure/data_fields.h"
#include "infrastructure/http/network_connection_utility.h"
#include "services/auth/sign_in_calls.h"
#include "services/auth/sign_in_requests.h"
#include "services/user_authentication/user_authentication_requests.h"
#include "services/user_authentication/user_profile_text.h"

namespace lab {
namespace {

// The handler is taken by value, so the coroutine keeps it alive while the request is pending.
engine::Task<std::shared_ptr<StudentProfile>> SendGetUserProfile(
    std::shared_ptr<IHttpRequestHandler> handler) {
    auto sending =
        sign_in::Require(handler).SendRequest<StudentProfile>(std::make_shared<GetUserProfileRequest>());
    auto response = sign_in::Answered(co_await sending, "GET /user-profile");
    co_return response->ParseData<StudentProfile>();
}

}  // namespace

AuthenticationService::AuthenticationService(std::shared_ptr<IHttpRequestHandler> httpRequestHandler,
                                             std::shared_ptr<IDataManager> dataManager)
    : _httpRequestHandler(std::move(httpRequestHandler)), _dataManager(std::move(dataManager)) {}

engine::Task<> AuthenticationService::CreateUser(CreateUserDto dto) {
    // A local copy of the pointer: once suspended, the coroutine no longer depends on this
    // object's members.
    auto handler = _httpRequestHandler;
    auto request = std::make_shared<CreateUserRequest>(dto);
    auto sending = sign_in::Require(handler).SendRequest<CreateUserResponse>(request);
    // The reply is dropped without passing through sign_in::Answered, so a refusal or a closed
    // connection still completes the task.
    co_await sending;
}

engine::Task<bool> AuthenticationService::CheckPhoneNumber(std::string phoneNumber) {
    return sign_in::SendCheckPhoneNumber(_httpRequestHandler, std::move(phoneNumber));
}

engine::Task<> AuthenticationService::RequestOtpCode(PhoneNumberDto dto) {
    return sign_in::SendRequestOtpCode(_httpRequestHandler, std::move(dto));
}

engine::Task<std::shared_ptr<VerifyOtpResponse>> AuthenticationService::VerifyOtpCode(VerifyOtpDto dto) {
    auto handler = _httpRequestHandler;
    auto request = std::make_shared<VerifyOtpRequest>(dto);
    auto sending = sign_in::Require(handler).SendRequest<VerifyOtpResponse>(request);
    auto response = sign_in::Answered(co_await sending, "POST /users/verify-otp");
    auto verified = response->ParseData<VerifyOtpResponse>();
    // An empty token leaves the handler's current one in place, so a refused code does not
    // overwrite it.
    if (!verified->AccessToken.empty()) handler->SetAccessToken(verified->AccessToken);
    co_return verified;
}

// Not a coroutine: connectivity is checked during the call itself, and the offline branch returns
// a task that is already finished.
engine::Task<std::shared_ptr<UserProfileData>> AuthenticationService::GetUserInfo(std::string) {
    if (!NetworkConnectionUtility::IsConnectedToInternet()) {
        auto stored = _dataManager ? _dataManager->GetValue<OfflineUserInfo>().Value : nullptr;
        return engine::Task<std::shared_ptr<UserProfileData>>::FromResult(std::move(stored));
    }
    return FetchUserInfo(_httpRequestHandler, _dataManager);
}

// Static, with both services passed by value, so the fetch can outlive the AuthenticationService
// that began it.
engine::Task<std::shared_ptr<UserProfileData>> AuthenticationService::FetchUserInfo(
    std::shared_ptr<IHttpRequestHandler> handler, std::shared_ptr<IDataManager> dataManager) {
    auto fetching = SendGetUserProfile(handler);
    std::shared_ptr<StudentProfile> profile = co_await fetching;
    auto data = ToUserProfileData(*profile);
    // Stored only after parsing and mapping have succeeded; a failure earlier leaves the previous
    // offline copy as it was.
    if (dataManager) dataManager->SetValue<OfflineUserInfo>(data);
    co_return data;
}

engine::Task<> AuthenticationService::UpdateUserInfo(UpdateUserInfoDto dto, std::string Id) {
    auto handler = _httpRequestHandler;
    auto request = std::make_shared<UpdateUserInfoRequest>(dto, Id);
    auto sending = sign_in::Require(handler).SendRequest<UpdateUserInfoResponse>(request);
    co_await sending;
}

engine::Task<std::shared_ptr<StudentProfile>> AuthenticationService::GetUserProfile(std::string) {
    // Neither mapped nor stored, unlike GetUserInfo, and sent without a connectivity check.
    return SendGetUserProfile(_httpRequestHandler);
}

std::shared_ptr<UserProfileData> AuthenticationService::ToUserProfileData(const StudentProfile& profile) {
    // Both checks come before the dereferences below, which need a gender and stats to be present.
    if (!profile.Gender) throw std::runtime_error("the profile reply has no \"gender\"");
    if (!profile.OverallStats) throw std::runtime_error("the profile reply has no \"overallStats\"");
    auto data = std::make_shared<UserProfileData>();
    data->Id = profile.Id;
    data->name = profile.FirstName;
    data->lastName = profile.LastName;
    data->degree = profile.Degree;
    data->degrees = profile.Degrees;
    data->referralCode = profile.ReferralCode;
    data->isMale = IsMale(*profile.Gender);
    data->city = profile.City;
    data->totalCoin = profile.OverallStats->TotalCoins;
    data->totalDiamond = profile.OverallStats->TotalDiamonds;
    // Without a school, the name, id and teacher list stay as a new UserProfileData has them.
    if (profile.School) {
        data->schoolName = profile.School->Name;
        data->SchoolId = profile.School->Id;
        for (const profile::Teacher& teacher : profile.School->Teachers)
            data->teachers.push_back(Teachers{teacher.Subject, teacher.FirstName, teacher.LastName});
    }
    if (profile.Avatar) data->avatarId = profile.Avatar->Id;
    data->Schools = profile.Schools;
    return data;
}

}  // namespace lab
