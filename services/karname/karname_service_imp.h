// The report-card client over the pipeline and the course client.
//
// Rules it keeps:
// - Rows and statistics live in memory only. Each successful fetch replaces them whole; a
//   clearing of the store (logout) drops them, and an answer to a request made before the
//   clearing is not kept, so one user's report card never shows for the next.
// - The status is never examined: an error reply is read like any other, and a reply that lacks
//   a record the mapping needs ends the call with an error, leaving what is kept as it was.
// - Build it with std::make_shared: a call resumes through a weak handle, and a call whose
//   service was dropped meanwhile ends canceled.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "infrastructure/data_manager.h"
#include "infrastructure/http/i_http_request_handler.h"
#include "services/course/course_service.h"
#include "services/karname/fetch_all_karname_request.h"
#include "services/karname/karname_service.h"

namespace lab {

class KarnameServiceImp : public KarnameService, public std::enable_shared_from_this<KarnameServiceImp> {
  public:
    static constexpr std::string_view kAllFilter = "همه";
    static constexpr std::string_view kAllCourseId = "all";
    static constexpr std::string_view kGemName = "امتیاز";
    static constexpr std::string_view kCoinName = "سکه";
    static constexpr std::string_view kMissionLine = "انجام ماموریت";
    // Followed at once by the level number: "آزمون سطح1".
    static constexpr std::string_view kTestLinePrefix = "آزمون سطح";
    static constexpr std::string_view kReportLine = "گزارش کار";

    // Without a data store the kept rows and statistics are simply never dropped.
    KarnameServiceImp(std::shared_ptr<CourseService> courseService,
                      std::shared_ptr<IHttpRequestHandler> httpRequestHandler,
                      std::shared_ptr<IDataManager> dataManager = nullptr);
    ~KarnameServiceImp() override;
    KarnameServiceImp(const KarnameServiceImp&) = delete;
    KarnameServiceImp& operator=(const KarnameServiceImp&) = delete;

    engine::Task<std::vector<KarnameFilterModel>> FetchKarnameFilters() override;
    engine::Task<std::vector<KarnameModel>> FetchKarname(std::string filter) override;
    engine::Task<std::vector<KarnameModel>> FetchAllKarname(std::string courseId,
                                                            std::string courseName) override;
    engine::Task<std::vector<KarnameModel>> FetchAllKarnameWithoutRefresh(std::string courseId,
                                                                          std::string courseName) override;
    engine::Task<UserStatModel> FetchUserStats(std::string degree) override;

  private:
    std::vector<KarnameModel> Filter(std::string_view filter) const;
    // Null when no answer came; throws when the answer cannot be read.
    engine::Task<std::shared_ptr<ExperimentsResponse>> Fetch();
    engine::Task<std::vector<KarnameModel>> RowsOfAllCourses(std::shared_ptr<ExperimentsResponse> reply);
    void OnStoreCleared();

    std::shared_ptr<CourseService> _courseService;
    std::shared_ptr<IHttpRequestHandler> _httpRequestHandler;
    std::shared_ptr<IDataManager> _dataManager;
    std::optional<std::vector<KarnameModel>> _karnameData;
    std::optional<UserStatModel> _userStat;
    // Counts the store's clearings, so an answer to an earlier user's request is not kept.
    std::uint64_t _clearings = 0;
    int _clearedSubscription = 0;
};

}  // namespace lab
