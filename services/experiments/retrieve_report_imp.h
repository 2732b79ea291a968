// The lab-report client. It keeps nothing between calls; a sent report's experiment id goes to
// the list field `SentReportCache` (each id once) and awarded badges to `AwardedBadgeData`.
//
// Rules it keeps:
// - A submit counts only with a successful answer (a status below 301): anything else fails and
//   marks nothing, so the form never shows success for a report the server refused.
// - Nothing is marked or stored when the store was cleared (logout) while the submit was on its
//   way.
// - Build it with std::make_shared: calls in flight hold it weakly.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "infrastructure/data_manager.h"
#include "infrastructure/http/i_http_request_handler.h"
#include "services/client_support/store_clear_watch.h"
#include "services/experiments/retrieve_report_service.h"

namespace lab {

class RetrieveReportImp : public RetrieveReportService,
                          public std::enable_shared_from_this<RetrieveReportImp> {
  public:
    RetrieveReportImp(std::shared_ptr<IDataManager> dataManager,
                      std::shared_ptr<IHttpRequestHandler> httpRequestHandler);

    engine::Task<std::shared_ptr<report::ReportModel>> GetReportContent(std::string experimentId) override;
    engine::Task<std::shared_ptr<report::SubmitResultModel>> SendReports(report::SubmitReportModel model,
                                                                         std::string experimentId) override;
    engine::Task<bool> HasReport(std::string experimentId) override;

  private:
    // Marks the experiment's report as sent and stores the badges, unless the store was cleared
    // since `asked`.
    engine::Task<> SetDataForSentReport(StoreClearWatch::Since asked, std::string experimentId,
                                        std::vector<AwardedBadge> badges);

    std::shared_ptr<IHttpRequestHandler> _httpRequestHandler;
    std::shared_ptr<IDataManager> _dataManager;
    StoreClearWatch _storeCleared;
};

}  // namespace lab
