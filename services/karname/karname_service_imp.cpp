/*
 * Turns one server reply into two results, report-card rows and overall statistics, and keeps the
 * latest of each in memory. Both fetches send the same request, check the records they need, ask
 * the course client for names and colours, and map the reply with the free functions at the top.
 * Since a call may be suspended while the service is destroyed or the store is cleared, each takes
 * a weak handle and the clearing count before its first wait and looks at both again before
 * keeping anything. Filtering works on finished rows, so switching courses needs no new request.
 */
#include "services/karname/karname_service_imp.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "infrastructure/http/network_connection_utility.h"
#include "services/resume_self.h"

namespace lab {
namespace {

struct Sums {
    int maxDiamond = 0;
    int diamond = 0;
    int maxCoin = 0;
    int coin = 0;
};

// Works for shared pointers and optionals alike, as both test as bool and dereference. The result
// refers into the record, so the reply has to outlive it.
template <class P>
const auto& Required(const P& record, const char* what) {
    if (!record) throw std::runtime_error(std::string("the report card answer has no ") + what);
    return *record;
}

// Adds up report, mission and all tests of one experiment. With maxCoin 10 for the report, 20 for
// the mission and 5 and 5 for two tests, the sum is 40. Throws when any of the three parts is
// missing.
Sums SumsOf(const Experiment& experiment) {
    const MissionStats& mission = Required(experiment.MissionStats, "missionStats");
    const ReportStats& report = Required(experiment.ReportStats, "reportStats");
    // Positional, so the order must match Sums: maxDiamond, diamond, maxCoin, coin.
    Sums sums{report.maxDiamond + mission.MaxDiamond, report.Diamond + mission.TotalDiamond,
              report.MaxCoin + mission.MaxCoin, report.Coin + mission.TotalCoin};
    for (const TestStat& test : Required(experiment.TestStats, "testStats")) {
        sums.maxDiamond += test.MaxDiamond;
        sums.diamond += test.Diamond;
        sums.maxCoin += test.MaxCoin;
        sums.coin += test.Coin;
    }
    return sums;
}

// Takes earned before maximum and coins before diamonds, whereas CurrencyModel lists the maximum
// first. All four are ints, so a swapped pair would compile and show wrong figures.
KarnameMoreInfoModel Line(std::string name, int coin, int maxCoin, int diamond, int maxDiamond) {
    return KarnameMoreInfoModel{
        std::move(name),
        CurrencyModel{std::string(KarnameServiceImp::kGemName), maxDiamond, diamond},
        CurrencyModel{std::string(KarnameServiceImp::kCoinName), maxCoin, coin},
    };
}

// Mission first, then the tests in the reply's order, then the report: two tests give four lines.
// The lines split up the same numbers that SumsOf adds, so they sum to the row's totals.
std::vector<KarnameMoreInfoModel> DetailLines(const Experiment& experiment) {
    const MissionStats& mission = Required(experiment.MissionStats, "missionStats");
    const ReportStats& report = Required(experiment.ReportStats, "reportStats");
    std::vector<KarnameMoreInfoModel> lines;
    lines.push_back(Line(std::string(KarnameServiceImp::kMissionLine), mission.TotalCoin, mission.MaxCoin,
                         mission.TotalDiamond, mission.MaxDiamond));
    for (const TestStat& test : Required(experiment.TestStats, "testStats")) {
        lines.push_back(Line(std::string(KarnameServiceImp::kTestLinePrefix) + std::to_string(test.Level),
                             test.Coin, test.MaxCoin, test.Diamond, test.MaxDiamond));
    }
    lines.push_back(Line(std::string(KarnameServiceImp::kReportLine), report.Coin, report.MaxCoin,
                         report.Diamond, report.maxDiamond));
    return lines;
}

// Returns the first match, or null. The pointer refers into `courses` and is valid only while that
// vector lives unchanged.
const CourseModel* FindCourse(const std::vector<CourseModel>& courses, const std::string& id) {
    auto found =
        std::find_if(courses.begin(), courses.end(), [&](const CourseModel& c) { return c.Id == id; });
    return found != courses.end() ? &*found : nullptr;
}

KarnameModel Row(const Experiment& experiment, const std::vector<CourseModel>& courses) {
    KarnameModel row;
    row.experimentName = experiment.ExperimentTitle;
    if (const CourseModel* course = FindCourse(courses, experiment.CourseId)) row.courseName = course->Name;
    // Dereferenced without a check because BuildRows has already required missionStats for this
    // experiment; another caller would have to do the same.
    for (const CompletedMissionItem& item : experiment.MissionStats->CompletedItems)
        row.states.push_back(KarnameDoneStateModel{item.ItemType, true});
    const Sums sums = SumsOf(experiment);
    row.gemCurrency = CurrencyModel{std::string(KarnameServiceImp::kGemName), sums.maxDiamond, sums.diamond};
    row.coinCurrency = CurrencyModel{std::string(KarnameServiceImp::kCoinName), sums.maxCoin, sums.coin};
    row.moreInfos = DetailLines(experiment);
    return row;
}

// Compares names exactly. A row without a course name matches no course and shows only under
// kAllFilter.
std::vector<KarnameModel> FilterRows(const std::vector<KarnameModel>& rows, std::string_view filter) {
    if (filter == KarnameServiceImp::kAllFilter) return rows;
    std::vector<KarnameModel> kept;
    for (const KarnameModel& row : rows)
        if (row.courseName && *row.courseName == filter) kept.push_back(row);
    return kept;
}

// One row per experiment with a finished mission, in the reply's order; the course list is asked
// for again for every row.
engine::Task<std::vector<KarnameModel>> BuildRows(std::shared_ptr<CourseService> courseService,
                                                  std::shared_ptr<ExperimentsResponse> reply) {
    // The parameters are taken by value, so the coroutine holds the course client and the reply
    // across its waits; the loops below refer into that reply.
    std::vector<KarnameModel> rows;
    for (const CourseStat& courseStat : *reply->CourseStats) {
        for (const Experiment& experiment : courseStat.Experiments) {
            // A missing missionStats is an error even for an experiment that would be skipped, but
            // reportStats and testStats are needed only for those that get a row.
            if (Required(experiment.MissionStats, "missionStats").CompletedItems.empty()) continue;
            std::vector<CourseModel> courses = co_await courseService->GetCourses();
            rows.push_back(Row(experiment, courses));
        }
    }
    co_return rows;
}

// Relies on the caller having checked CourseStats, which is dereferenced here directly. Any other
// missing record throws, so the result is complete or there is none.
UserStatModel Statistics(const ExperimentsResponse& reply, const std::vector<CourseModel>& courses) {
    const OverallStats& overall = Required(reply.OverallStats, "overallStats");
    const Level& level = Required(overall.Level, "level");
    UserStatModel model;
    for (const CourseStat& courseStat : *reply.CourseStats) {
        const CourseDetailedStats& stats = Required(courseStat.CourseStats, "courseStats of a course");
        SubjectStatModel subject;
        subject.TotalDiamond = stats.TotalDiamond;
        subject.TotalCoin = stats.TotalCoin;
        subject.LessonsCompleted = stats.CompletedExperiments;
        subject.TotalLessons = stats.TotalExperiments;
        if (const CourseModel* course = FindCourse(courses, courseStat.CourseId)) {
            subject.SubjectName = course->Name;
            subject.PrimaryColor = course->primaryColor;
            subject.SecondaryColor = course->secondaryColor;
        }
        // Counts each experiment of the course, also those without a finished mission that get no
        // row. Maxima of 20 and 30 coins give maxCoin 50 even if only the first was done.
        for (const Experiment& experiment : courseStat.Experiments) {
            const Sums sums = SumsOf(experiment);
            subject.maxCoin += sums.maxCoin;
            subject.maxDiamond += sums.maxDiamond;
        }
        model.SubjectStats.push_back(std::move(subject));
    }
    model.OverallCoin = overall.TotalCoin;
    model.OverallDiamond = overall.TotalDiamond;
    model.SpentCoin = overall.SpentCoin;
    // Without a current level, Level stays 0 and the name stays empty; the next level, in
    // contrast, is required.
    if (level.CurrentLevel) {
        model.Level = level.CurrentLevel->LevelNumber;
        model.currentLevelName = level.CurrentLevel->Name;
    }
    model.nextLevel = Required(level.NextLevel, "nextLevel").Name;
    model.maxXpForNextLevel = level.NextLevelTotalXp;
    model.totalXp = level.CurrentXp;
    model.remainingXp = level.NextLevelXP;
    return model;
}

}  // namespace

KarnameServiceImp::KarnameServiceImp(std::shared_ptr<CourseService> courseService,
                                     std::shared_ptr<IHttpRequestHandler> httpRequestHandler,
                                     std::shared_ptr<IDataManager> dataManager)
    : _courseService(std::move(courseService)),
      _httpRequestHandler(std::move(httpRequestHandler)),
      _dataManager(std::move(dataManager)) {
    // Unsubscribed in the destructor, so the store never calls a service that is gone.
    if (_dataManager)
        _clearedSubscription = _dataManager->SubscribeStoreCleared([this] { OnStoreCleared(); });
}

KarnameServiceImp::~KarnameServiceImp() {
    if (_dataManager) _dataManager->UnsubscribeStoreCleared(_clearedSubscription);
}

void KarnameServiceImp::OnStoreCleared() {
    // Counted even when nothing is kept, since a request may be under way and has to notice the
    // clearing when it resumes.
    ++_clearings;
    _karnameData.reset();
    _userStat.reset();
}

std::vector<KarnameModel> KarnameServiceImp::Filter(std::string_view filter) const {
    if (!_karnameData) return {};
    return FilterRows(*_karnameData, filter);
}

engine::Task<std::shared_ptr<ExperimentsResponse>> KarnameServiceImp::Fetch() {
    if (!_httpRequestHandler) throw std::logic_error("KarnameService has no IHttpRequestHandler");
    // A local copy keeps the handler alive through the wait and avoids touching members after it,
    // when the service may be gone.
    std::shared_ptr<IHttpRequestHandler> handler = _httpRequestHandler;
    auto request = std::make_shared<fetchAllKarnameRequest>();
    std::shared_ptr<HttpResponse> response = co_await handler->SendRequest<HttpResponse>(request);
    if (!response) co_return nullptr;
    co_return response->ParseData<ExperimentsResponse>();
}

engine::Task<std::vector<KarnameFilterModel>> KarnameServiceImp::FetchKarnameFilters() {
    if (!_courseService) throw std::logic_error("KarnameService has no CourseService");
    std::shared_ptr<CourseService> courseService = _courseService;
    std::vector<CourseModel> courses = co_await courseService->GetCourses();
    std::vector<KarnameFilterModel> filters;
    filters.reserve(courses.size());
    // The list is a local copy, so ids and names can be moved out. Filters keep the order of
    // GetCourses, and the secondary colour becomes the background.
    for (CourseModel& course : courses)
        filters.push_back(KarnameFilterModel{std::move(course.Id), std::move(course.Name),
                                             course.primaryColor, course.secondaryColor});
    co_return filters;
}

engine::Task<std::vector<KarnameModel>> KarnameServiceImp::FetchKarname(std::string filter) {
    co_return Filter(filter);
}

// courseId only decides whether the reply knows the course, while courseName selects the rows
// returned. Rows of all courses are built and kept either way, so a later FetchKarname can show
// another course.
engine::Task<std::vector<KarnameModel>> KarnameServiceImp::FetchAllKarname(std::string courseId,
                                                                           std::string courseName) {
    // Taken before the first wait, while `this` is certainly alive.
    auto self = engine::WeakSelf(this);
    if (!_courseService) throw std::logic_error("KarnameService has no CourseService");
    std::shared_ptr<CourseService> courseService = _courseService;
    const std::uint64_t clearingsBefore = _clearings;

    std::shared_ptr<ExperimentsResponse> reply = co_await Fetch();
    if (!reply) co_return ResumeSelf(self)->Filter(courseName);
    const std::vector<CourseStat>& courseStats = Required(reply->CourseStats, "courseStats");
    const bool courseKnown = std::any_of(courseStats.begin(), courseStats.end(),
                                         [&](const CourseStat& stat) { return stat.CourseId == courseId; });
    // Leaves before any rows are built, so an unknown course leaves the kept rows as they were.
    // The id "all" skips the check, as no CourseStat needs to carry it.
    if (courseId != kAllCourseId && !courseKnown) co_return std::vector<KarnameModel>{};

    std::vector<KarnameModel> rows = co_await BuildRows(courseService, reply);
    auto me = ResumeSelf(self);
    // Compared after the last wait, because a clearing can come during the course requests too. If
    // the count went from 3 to 4, the caller still gets its rows but they are not kept.
    if (me->_clearings == clearingsBefore) me->_karnameData = rows;
    co_return FilterRows(rows, courseName);
}

engine::Task<std::vector<KarnameModel>> KarnameServiceImp::FetchAllKarnameWithoutRefresh(
    std::string courseId, std::string courseName) {
    // An empty kept list counts as nothing kept and leads to a new fetch. When rows are there,
    // courseId is not looked at, so an unknown course is simply filtered by name.
    if (_karnameData && !_karnameData->empty()) co_return Filter(courseName);
    co_return co_await FetchAllKarname(std::move(courseId), std::move(courseName));
}

engine::Task<UserStatModel> KarnameServiceImp::FetchUserStats(std::string degree) {
    (void)degree;
    // Both conditions are needed: online, kept statistics are passed over for fresh ones, and
    // offline with nothing kept the request is still tried.
    if (!NetworkConnectionUtility::IsConnectedToInternet() && _userStat) co_return *_userStat;
    auto self = engine::WeakSelf(this);
    if (!_courseService) throw std::logic_error("KarnameService has no CourseService");
    std::shared_ptr<CourseService> courseService = _courseService;
    const std::uint64_t clearingsBefore = _clearings;

    std::shared_ptr<ExperimentsResponse> reply = co_await Fetch();
    // Unlike FetchAllKarname, no answer is an error here; there is no falling back to kept
    // statistics.
    if (!reply) throw std::runtime_error("no answer to GET /user-stats/experiments");
    // Called for its check alone: Statistics dereferences the list unchecked, and failing here
    // saves the course request.
    Required(reply->CourseStats, "courseStats");
    std::vector<CourseModel> courses = co_await courseService->GetCourses();
    UserStatModel statistics = Statistics(*reply, courses);
    auto me = ResumeSelf(self);
    // Reached only when the mapping succeeded, so a failed call leaves the earlier statistics in
    // place.
    if (me->_clearings == clearingsBefore) me->_userStat = statistics;
    co_return statistics;
}

}  // namespace lab
