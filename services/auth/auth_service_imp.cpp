/*
 * Passes login, renewal and the two device-release steps on to the shared sign_in calls. Only
 * logout is built here: it sends the request, checks the answer, then queues the local clean-up on
 * the main dispatcher and completes after that has run.
 */
#include "services/auth/auth_service_imp.h"

#include <functional>
#include <utility>

#include "engine/core/dispatcher.h"
#include "services/auth/sign_in_calls.h"
#include "services/auth/sign_in_requests.h"

namespace lab {

AuthServiceImp::AuthServiceImp(std::shared_ptr<IDataManager> dataManager)
    : _dataManager(std::move(dataManager)),
      _httpRequestHandler(ServiceLocator::FindService<IHttpRequestHandler>()) {}

engine::Task<std::shared_ptr<LoginResponse>> AuthServiceImp::Login(std::string phoneNumber, std::string otp) {
    return sign_in::SendLogin(_httpRequestHandler, std::move(phoneNumber), std::move(otp));
}

engine::Task<std::shared_ptr<RefreshTokenResponse>> AuthServiceImp::RefreshToken(RefreshTokenDto dto) {
    return sign_in::SendRefreshToken(_httpRequestHandler, _dataManager, std::move(dto));
}

engine::Task<bool> AuthServiceImp::LogOut() {
    return SendLogOut(_httpRequestHandler, _dataManager);
}

// Static, with both pointers taken by value: the coroutine holds its own references and does not
// depend on the service object outliving the call.
engine::Task<bool> AuthServiceImp::SendLogOut(std::shared_ptr<IHttpRequestHandler> handler,
                                              std::shared_ptr<IDataManager> dataManager) {
    auto sending = sign_in::Require(handler).SendRequest<HttpResponse>(std::make_shared<LogOutRequest>());
    // Without an answer this throws, so the token and the store stay as they were.
    auto response = sign_in::Answered(co_await sending, "DELETE /users/logout");
    if (!response->IsSuccess()) co_return false;
    // Looks the pipeline up when it runs, so the token is dropped from whichever one is registered
    // at that moment.
    std::function<void()> signOut = [dataManager] {
        if (auto registered = ServiceLocator::FindService<IHttpRequestHandler>())
            registered->RemoveAccessToken();
        if (dataManager) dataManager->RemoveAll();
    };
    auto signingOut = engine::Dispatcher::Main().Enqueue(std::move(signOut));
    co_await signingOut;
    co_return true;
}

engine::Task<int> AuthServiceImp::RemoveUUIDPhone(RemoveUUID removeUuid) {
    return sign_in::SendRemoveUUIDPhone(_httpRequestHandler, std::move(removeUuid));
}

engine::Task<int> AuthServiceImp::RemoveUUIDOTP(RemoveUUIDWithOTP removeUuidWithOtp) {
    return sign_in::SendRemoveUUIDOTP(_httpRequestHandler, std::move(removeUuidWithOtp));
}

}  // namespace lab
