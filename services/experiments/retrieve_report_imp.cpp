/*
 * Reads and submits lab reports over the request pipeline. A call builds its request, awaits the
 * handler and turns a missing answer, or for a submit an unsuccessful one, into an exception
 * before it parses the body. HasReport is decided from GetReportContent's result. SendReports
 * hands the awarded badges to SetDataForSentReport, which writes them and the experiment id
 * through StoreForTheSameUser.
 */
#include "services/experiments/retrieve_report_imp.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "engine/core/log.h"
#include "infrastructure/data_fields.h"
#include "services/client_support/service_call_error.h"

namespace lab {
namespace {

// Used in the initializer list so that a null store is refused before _storeCleared is built from
// it.
std::shared_ptr<IDataManager> Required(std::shared_ptr<IDataManager> dataManager) {
    if (!dataManager) throw std::invalid_argument("RetrieveReportImp needs an IDataManager");
    return dataManager;
}

}  // namespace

// The watch takes the _dataManager member because the parameter has been moved from by then; this
// relies on _dataManager being declared before _storeCleared.
RetrieveReportImp::RetrieveReportImp(std::shared_ptr<IDataManager> dataManager,
                                     std::shared_ptr<IHttpRequestHandler> httpRequestHandler)
    : _httpRequestHandler(std::move(httpRequestHandler)),
      _dataManager(Required(std::move(dataManager))),
      _storeCleared(_dataManager) {}

engine::Task<std::shared_ptr<report::ReportModel>> RetrieveReportImp::GetReportContent(
    std::string experimentId) {
    if (!_httpRequestHandler) throw std::logic_error("RetrieveReportImp has no IHttpRequestHandler");
    auto request = std::make_shared<report::GetReportQuestionRequest>(experimentId);
    std::shared_ptr<report::GetReportQuestionResponse> response =
        co_await _httpRequestHandler->SendRequest<report::GetReportQuestionResponse>(request);
    RequireAnswer(response.get(), "GET " + report::ReportPath(experimentId));
    co_return response->ParseData<report::ReportModel>();
}

engine::Task<bool> RetrieveReportImp::HasReport(std::string experimentId) {
    std::shared_ptr<report::ReportModel> content = co_await GetReportContent(std::move(experimentId));
    // The emptiness test comes first because front() on an empty vector is undefined.
    co_return !content->Questions.empty() && !content->Questions.front().Answer.empty();
}

engine::Task<std::shared_ptr<report::SubmitResultModel>> RetrieveReportImp::SendReports(
    report::SubmitReportModel model, std::string experimentId) {
    if (!_httpRequestHandler) throw std::logic_error("RetrieveReportImp has no IHttpRequestHandler");
    auto self = engine::WeakSelf(this);
    // Taken before sending, so that a logout during the await counts as later than this moment.
    const StoreClearWatch::Since asked = _storeCleared.Now();
    auto request = std::make_shared<report::SubmitReportRequest>(model, experimentId);
    std::shared_ptr<HttpResponse> response = co_await _httpRequestHandler->SendRequest<HttpResponse>(request);
    RequireSuccess(response.get(), "POST " + report::SubmitReportPath(experimentId));
    // One body is read twice, as two shapes: the badges for the store, the report for the caller.
    auto badges = response->ParseData<report::SubmitReportResponse>();
    auto result = response->ParseData<report::SubmitResultModel>();

    // Held to the end, which keeps the service alive while the store is written.
    auto me = self.Lock();
    if (!me) throw ServiceCallError("the lab-report service is gone");
    co_await me->SetDataForSentReport(asked, experimentId, std::move(badges->awardedBadge));
    co_return result;
}

engine::Task<> RetrieveReportImp::SetDataForSentReport(StoreClearWatch::Since asked, std::string experimentId,
                                                       std::vector<AwardedBadge> badges) {
    auto awarded = std::make_shared<std::vector<AwardedBadge>>(std::move(badges));
    // Captures copies because this function is no coroutine: its locals are gone once it returns
    // the task.
    auto store = [experimentId, awarded](IDataManager& dataManager) {
        auto& sent = dataManager.GetValue<SentReportCache>();
        if (!sent.Value) sent.Value = std::make_shared<std::vector<std::string>>();
        // Sending "A" twice leaves {"A"} and skips the second write.
        if (std::find(sent.Value->begin(), sent.Value->end(), experimentId) == sent.Value->end()) {
            sent.Value->push_back(experimentId);
            dataManager.SetValue<SentReportCache>(sent.Value);
        }
        // An empty list leaves the earlier award in place.
        if (!awarded->empty()) dataManager.SetValue<AwardedBadgeData>(awarded);
        engine::Log::Info("new badge store");
    };
    return StoreForTheSameUser(_dataManager, asked, std::move(store));
}

}  // namespace lab
