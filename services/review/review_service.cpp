/*
 * Sends a review and fetches the student's own reviews through the HTTP pipeline. Both calls take
 * the same path: send, log the status, then parse inside a try block, where an exception becomes a
 * warning and a null result. Only the sending call checks the status; the listing relies on an
 * error object not parsing as a list.
 */
#include "services/review/review_service.h"

#include <stdexcept>
#include <utility>

#include "engine/core/log.h"
#include "engine/net/http_status.h"

namespace lab {
namespace {

// Called before the null checks, so it has to accept a null response, which it logs as "none".
void LogAnswer(const char* call, const HttpResponse* response) {
    engine::Log::Info(std::string(call) + " answer : " +
                      (response ? engine::HttpStatusName(response->StatusCode) : std::string("none")));
}

}  // namespace

ReviewService::ReviewService(std::shared_ptr<IHttpRequestHandler> httpRequestHandler,
                             std::shared_ptr<IDataManager> dataManager)
    : _httpRequestHandler(std::move(httpRequestHandler)), _dataManager(std::move(dataManager)) {}

engine::Task<std::shared_ptr<SendReviewResponse>> ReviewService::SendReview(
    std::string experimentId, SendReviewRequestModel sendReviewRequestModel) {
    // The copy in the coroutine frame keeps the handler alive across the wait. No member is used
    // after the co_await.
    auto httpRequestHandler = _httpRequestHandler;
    if (!httpRequestHandler) throw std::logic_error("ReviewService has no IHttpRequestHandler");
    auto request = std::make_shared<SendReviewRequest>(experimentId, sendReviewRequestModel);
    auto response = co_await httpRequestHandler->SendRequest<HttpResponse>(request);
    LogAnswer("SendReview", response.get());
    // An error object would read as a review granting 0 coins; the server refused it.
    if (!response || !response->IsSuccess()) co_return nullptr;
    // A success status doesn't prove that the body is a review: an HTML page sent with status 200
    // gets this far.
    try {
        co_return response->ParseData<SendReviewResponse>();
    } catch (const std::exception& error) {
        engine::Log::Warning(std::string("review answer not read: ") + error.what());
        co_return nullptr;
    }
}

engine::Task<std::shared_ptr<std::vector<GetMyReviewResponse>>> ReviewService::GetMyReviews() {
    auto httpRequestHandler = _httpRequestHandler;
    if (!httpRequestHandler) throw std::logic_error("ReviewService has no IHttpRequestHandler");
    auto response =
        co_await httpRequestHandler->SendRequest<HttpResponse>(std::make_shared<GetMyReviewRequest>());
    LogAnswer("GetMyReviews", response.get());
    if (!response) co_return nullptr;
    try {
        co_return response->ParseData<std::vector<GetMyReviewResponse>>();
    } catch (const std::exception& error) {
        engine::Log::Warning(std::string("own reviews not read: ") + error.what());
        co_return nullptr;
    }
}

}  // namespace lab
