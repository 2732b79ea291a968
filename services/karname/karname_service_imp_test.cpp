#include "services/karname/karname_service_imp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/course/course_service_imp.h"
#include "services/testing/client_test.h"
#include "standin/karname_routes.h"

namespace lab {
namespace {

using standin::ScriptedReply;

// One testStats entry. The level ends up in the name of a detail line, and the numbers are pairs
// of earned and maximum: Test(1, 10, 20, 1, 2) is level 1 with 10 of 20 coins and 1 of 2 diamonds.
nlohmann::json Test(int level, int coin, int maxCoin, int diamond, int maxDiamond) {
    return {{"level", level},
            {"coin", coin},
            {"maxCoin", maxCoin},
            {"diamond", diamond},
            {"maxDiamond", maxDiamond}};
}

// Puts the finished item types inside the mission record as completedItems, the list that decides
// whether the experiment becomes a row.
nlohmann::json Experiment(const std::string& title, const std::string& courseId,
                          std::vector<std::string> finished, nlohmann::json tests, nlohmann::json mission,
                          nlohmann::json report) {
    // Starts as an explicit array so that an experiment with nothing finished carries an empty
    // list; a default json value would stay null when the loop adds nothing.
    nlohmann::json completed = nlohmann::json::array();
    for (const auto& type : finished)
        completed.push_back({{"itemType", type}, {"completedAt", "2024-10-01T09:30:00Z"}});
    // Has to come before the return statement, which moves the mission record away. The parameter
    // is a copy, so the caller's value is not changed.
    mission["completedItems"] = completed;
    return {{"experimentTitle", title},
            {"courseId", courseId},
            {"testStats", std::move(tests)},
            {"missionStats", std::move(mission)},
            {"reportStats", std::move(report)}};
}

// Mission records name the earned amounts totalCoin and totalDiamond, while report and test
// records use coin and diamond, so the builders are not interchangeable.
nlohmann::json Mission(int coin, int maxCoin, int diamond, int maxDiamond) {
    return {{"totalCoin", coin}, {"maxCoin", maxCoin}, {"totalDiamond", diamond}, {"maxDiamond", maxDiamond}};
}
nlohmann::json Report(int coin, int maxCoin, int diamond, int maxDiamond) {
    return {{"coin", coin}, {"maxCoin", maxCoin}, {"diamond", diamond}, {"maxDiamond", maxDiamond}};
}

// Three experiments: a finished one in physics, one without a finished mission, and a finished one
// whose course no course list knows.
nlohmann::json ReportCard() {
    const auto forceGauge =
        Experiment("نیروسنج", "course-physics", {"3d", "ar"}, {Test(1, 10, 20, 1, 2), Test(2, 5, 10, 0, 2)},
                   Mission(30, 40, 3, 4), Report(0, 15, 0, 1));
    // Earns 20 coins in its test and 15 for its report but has no completed item: having coins is
    // not enough for a row.
    const auto friction = Experiment("اصطکاک", "course-physics", {}, {Test(1, 20, 20, 2, 2)},
                                     Mission(0, 40, 0, 4), Report(15, 15, 1, 1));
    const auto orphan = Experiment("بی‌درس", "nowhere", {"cube"}, nlohmann::json::array(),
                                   Mission(10, 10, 1, 1), Report(0, 0, 0, 0));
    // The outer experiments list is empty on purpose of the shape: the expected rows come from the
    // experiments nested in courseStats, in that order, and course-empty adds none.
    return {{"experiments", nlohmann::json::array()},
            {"courseStats",
             {{{"courseId", "course-physics"}, {"experiments", {forceGauge, friction}}},
              {{"courseId", "course-empty"}, {"experiments", nlohmann::json::array()}},
              {{"courseId", "nowhere"}, {"experiments", {orphan}}}}}};
}

// Keeps the order of the rows, so comparing the result checks order, count and duplicates at once.
std::vector<std::string> Names(const std::vector<KarnameModel>& rows) {
    std::vector<std::string> names;
    for (const auto& row : rows) names.push_back(row.experimentName);
    return names;
}

// Holds the two clients under test. They share the base fixture's data store and request handler,
// so going offline or clearing the store affects both.
class KarnameServiceImpTest : public testing::ClientTest {
  protected:
    // The base is set up first because both clients are built from its members, and the course
    // client comes before the report-card client that receives it.
    void SetUp() override {
        ClientTest::SetUp();
        courses = std::make_shared<CourseServiceImp>(dataManager, handler);
        service = std::make_shared<KarnameServiceImp>(courses, handler, dataManager);
    }

    // A later call replaces the earlier document, which lets one test fetch rows from one document
    // and statistics from another.
    void Serve(const nlohmann::json& document) {
        server().Store().PutJson(standin::UserStatsTable, kUserId, document);
    }
    std::vector<KarnameModel> FetchAll(const std::string& id = "all", const std::string& name = "همه") {
        return Await(service->FetchAllKarname(id, name));
    }
    // Reads the rows left by an earlier fetch, selected by course name; FetchAll takes the course
    // id as well.
    std::vector<KarnameModel> Kept(const std::string& filter) { return Await(service->FetchKarname(filter)); }
    // Closes the connection without a reply, which the client treats differently from an error
    // reply that does arrive.
    void NoAnswer() { server().Script("GET", "/user-stats/experiments", ScriptedReply::Close()); }

    std::shared_ptr<CourseServiceImp> courses;
    std::shared_ptr<KarnameServiceImp> service;
};

TEST_F(KarnameServiceImpTest, RowsAreTheFinishedExperimentsWithTheirSumsAndDetailLines) {
    Serve(ReportCard());
    const auto rows = FetchAll();

    // ASSERT leaves the test on a mismatch, so the indexing of rows below never runs past the end.
    ASSERT_EQ(Names(rows), (std::vector<std::string>{"نیروسنج", "بی‌درس"}))
        << "no finished mission, no row";
    const KarnameModel& row = rows[0];
    EXPECT_EQ(row.courseName, "فیزیک");
    ASSERT_EQ(row.states.size(), 2u);
    EXPECT_EQ(row.states[0].stateName, "3d");
    EXPECT_EQ(row.states[1].stateName, "ar");
    EXPECT_TRUE(row.states[0].state && row.states[1].state);
    // Coins: tests 10 + 5 of 20 + 10, missions 30 of 40, report 0 of 15.
    EXPECT_EQ(row.coinCurrency.name, "سکه");
    EXPECT_EQ(row.coinCurrency.current, 45);
    EXPECT_EQ(row.coinCurrency.total, 85);
    // Diamonds add up like the coins: tests 1 + 0 of 2 + 2, missions 3 of 4, report 0 of 1, giving
    // 4 of 9.
    EXPECT_EQ(row.gemCurrency.name, "امتیاز");
    EXPECT_EQ(row.gemCurrency.current, 4);
    EXPECT_EQ(row.gemCurrency.total, 9);

    struct Line {
        const char* name;
        int coin, maxCoin, gem, maxGem;
    };
    // The order is part of the expectation: missions first, then the tests in the order of the
    // reply, then the report. The columns add up to the row's totals, for example 30 + 10 + 5 + 0
    // = 45 coins.
    const Line lines[] = {
        {"انجام ماموریت", 30, 40, 3, 4},
        {"آزمون سطح1", 10, 20, 1, 2},
        {"آزمون سطح2", 5, 10, 0, 2},
        {"گزارش کار", 0, 15, 0, 1},
    };
    ASSERT_EQ(row.moreInfos.size(), std::size(lines));
    for (std::size_t i = 0; i < std::size(lines); ++i) {
        SCOPED_TRACE(lines[i].name);
        const KarnameMoreInfoModel& info = row.moreInfos[i];
        EXPECT_EQ(info.name, lines[i].name);
        EXPECT_EQ(info.coinCurrency.name, "سکه");
        EXPECT_EQ(info.coinCurrency.current, lines[i].coin);
        EXPECT_EQ(info.coinCurrency.total, lines[i].maxCoin);
        EXPECT_EQ(info.gemCurrency.name, "امتیاز");
        EXPECT_EQ(info.gemCurrency.current, lines[i].gem);
        EXPECT_EQ(info.gemCurrency.total, lines[i].maxGem);
    }
    // An unknown course leaves the name empty but does not drop the row.
    EXPECT_EQ(rows[1].courseName, std::nullopt);
    EXPECT_EQ(rows[1].moreInfos.size(), 2u) << "no tests: the mission and report lines only";
}

TEST_F(KarnameServiceImpTest, KeptRowsAreFilteredByCourseName) {
    EXPECT_TRUE(Kept("همه").empty()) << "nothing kept yet";
    Serve(ReportCard());
    FetchAll();

    struct Case {
        const char* filter;
        std::vector<std::string> rows;
    };
    // The row without a course name appears under the entry for all and nowhere else: neither
    // "Unknown" nor an empty filter selects it.
    const Case cases[] = {
        {"همه", {"نیروسنج", "بی‌درس"}},
        {"فیزیک", {"نیروسنج"}},
        {"شیمی", {}},
        {"Unknown", {}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Names(Kept(c.filter)), c.rows) << c.filter;
    EXPECT_EQ(Names(FetchAll("course-physics", "فیزیک")), (std::vector<std::string>{"نیروسنج"}));
}

// A course missing from courseStats is an empty answer, not an error, and that empty answer must
// not overwrite the two rows kept from the fetch before.
TEST_F(KarnameServiceImpTest, ACourseTheReplyDoesNotKnowGivesNothingAndKeepsTheRows) {
    Serve(ReportCard());
    FetchAll();
    EXPECT_TRUE(FetchAll("course-chemistry", "شیمی").empty());
    EXPECT_EQ(Kept("همه").size(), 2u);
}

TEST_F(KarnameServiceImpTest, WithoutAnAnswerTheKeptRowsAnswer) {
    NoAnswer();
    EXPECT_TRUE(FetchAll().empty()) << "nothing kept yet";
    // Without this the scripted close would still stand in front of the document stored next.
    server().ClearScripts();
    Serve(ReportCard());
    FetchAll();
    NoAnswer();
    // The fallback applies the requested course too: two rows are kept, one is physics.
    EXPECT_EQ(Names(FetchAll("course-physics", "فیزیک")), (std::vector<std::string>{"نیروسنج"}));
}

// Counterpart of the closed connection: once a reply arrives but cannot be used, the task fails
// instead of falling back, and the kept rows stay as they were.
TEST_F(KarnameServiceImpTest, AReplyWithoutTheRecordsTheRowsNeedFailsAndKeepsTheRows) {
    Serve(ReportCard());
    FetchAll();
    nlohmann::json noMission = ReportCard();
    // Damages the first physics experiment alone. The other two are still complete, yet the whole
    // reply is refused rather than read in part.
    noMission["courseStats"][0]["experiments"][0].erase("missionStats");
    const std::pair<const char*, ScriptedReply> cases[] = {
        {"an error object", ScriptedReply::Json(500, {{"message", "down"}})},
        {"an experiment without missionStats", ScriptedReply::Json(200, noMission)},
        {"not JSON", ScriptedReply::Bytes(502, "<html>bad gateway</html>", "text/html")},
    };
    for (const auto& [why, reply] : cases) {
        SCOPED_TRACE(why);
        // Drops the previous case's reply so that each case is answered by its own.
        server().ClearScripts();
        server().Script("GET", "/user-stats/experiments", reply);
        EXPECT_TRUE(Fails(service->FetchAllKarname("all", "همه")));
        EXPECT_EQ(Kept("همه").size(), 2u);
    }
}

TEST_F(KarnameServiceImpTest, WithoutRefreshTheKeptRowsAnswerAndOtherwiseTheyAreFetched) {
    Serve(ReportCard());
    EXPECT_EQ(Await(service->FetchAllKarnameWithoutRefresh("all", "همه")).size(), 2u);
    EXPECT_EQ(Sent("/user-stats/experiments"), 1u);
    // Asks for a different course than the first call did, and the request count stays at 1: rows
    // kept from a fetch of all courses serve a single course as well.
    EXPECT_EQ(Names(Await(service->FetchAllKarnameWithoutRefresh("course-physics", "فیزیک"))),
              (std::vector<std::string>{"نیروسنج"}));
    EXPECT_EQ(Sent("/user-stats/experiments"), 1u);
}

TEST_F(KarnameServiceImpTest, FiltersAreTheCoursesWithTheEntryForAllFirst) {
    const auto filters = Await(service->FetchKarnameFilters());
    // The entry for all plus four courses; the check also guards the indexing below.
    ASSERT_EQ(filters.size(), 5u);
    EXPECT_EQ(filters[0].id, "all");
    EXPECT_EQ(filters[0].name, "همه");
    EXPECT_EQ(engine::ColorUtility::ToHtmlStringRGB(filters[0].color), "C25C82");
    EXPECT_EQ(filters[0].backGround, engine::Color::white());
    EXPECT_EQ(filters[1].id, "course-physics");
    EXPECT_EQ(filters[1].name, "فیزیک");
    EXPECT_EQ(engine::ColorUtility::ToHtmlStringRGB(filters[1].color), "2E86DE");
    EXPECT_EQ(engine::ColorUtility::ToHtmlStringRGB(filters[1].backGround), "E3F2FD");
}

// The stand-in's consumer who has done nothing yet starts with a report card of the demo courses
// without an experiment: no row, nothing earned.
TEST_F(KarnameServiceImpTest, TheSeededNewcomersReportCardHasNoRowAndNothingEarned) {
    const auto seeded = server().Store().GetJson(standin::UserStatsTable, "u-consumer-2");
    ASSERT_TRUE(seeded.has_value());
    EXPECT_EQ(*seeded, standin::EmptyUserStats());
    EXPECT_FALSE(server().Store().Has(standin::UserStatsTable, "u-consumer-1"));

    // Hands the newcomer's document to the fixture's own user, since the client asks for the
    // statistics of whoever is signed in.
    Serve(*seeded);
    EXPECT_TRUE(FetchAll().empty());
    const UserStatModel stats = Await(service->FetchUserStats("هشتم"));
    EXPECT_EQ(stats.OverallCoin, 0);
    EXPECT_EQ(stats.SpentCoin, 0);
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(stats.SubjectStats.empty());
    for (const auto& subject : stats.SubjectStats)
        EXPECT_EQ(subject.TotalCoin, 0) << subject.SubjectName.value_or("");
}

TEST_F(KarnameServiceImpTest, StatisticsMapTheOverallFiguresLevelsAndCourses) {
    nlohmann::json document = standin::DefaultUserStats();
    // Gives the second course an id the course list lacks, to show that statistics keep such a
    // course with no name and default colours.
    document["courseStats"][1]["courseId"] = "nowhere";
    Serve(document);
    const UserStatModel stats = Await(service->FetchUserStats("هفتم"));

    EXPECT_EQ(stats.OverallCoin, 60);
    EXPECT_EQ(stats.OverallDiamond, 5);
    EXPECT_EQ(stats.SpentCoin, 20);
    EXPECT_EQ(stats.Level, 2);
    EXPECT_EQ(stats.currentLevelName, "کاوشگر");
    EXPECT_EQ(stats.nextLevel, "دانشمند");
    // The three figures belong together: 140 gained and 60 remaining make the 200 of the next
    // level.
    EXPECT_EQ(stats.totalXp, 140);
    EXPECT_EQ(stats.remainingXp, 60);
    EXPECT_EQ(stats.maxXpForNextLevel, 200);
    ASSERT_EQ(stats.SubjectStats.size(), 2u);
    const SubjectStatModel& physics = stats.SubjectStats[0];
    EXPECT_EQ(physics.SubjectName, "فیزیک");
    EXPECT_EQ(engine::ColorUtility::ToHtmlStringRGB(physics.PrimaryColor), "2E86DE");
    EXPECT_EQ(engine::ColorUtility::ToHtmlStringRGB(physics.SecondaryColor), "E3F2FD");
    EXPECT_EQ(physics.TotalDiamond, 4);
    EXPECT_EQ(physics.TotalCoin, 50);
    EXPECT_EQ(physics.LessonsCompleted, 1);
    EXPECT_EQ(physics.TotalLessons, 2);
    // The two experiments' maxima: tests, report and missions, finished or not.
    EXPECT_EQ(physics.maxCoin, (20 + 10 + 15 + 30) + (20 + 15 + 30));
    EXPECT_EQ(physics.maxDiamond, (2 + 2 + 2 + 3) + (2 + 2 + 3));
    const SubjectStatModel& unknown = stats.SubjectStats[1];
    EXPECT_EQ(unknown.SubjectName, std::nullopt);
    EXPECT_EQ(unknown.PrimaryColor, engine::Color());
    EXPECT_EQ(unknown.SecondaryColor, engine::Color());
    EXPECT_EQ(unknown.maxCoin, 15 + 30);
}

// The current level may be missing and then reads as level 0 without a name; the next level is
// required. The changed totals, 120 and 7, tell this document apart from the default one.
TEST_F(KarnameServiceImpTest, StatisticsWithoutACurrentLevelOrWithoutAnAnswer) {
    nlohmann::json document = standin::DefaultUserStats();
    document["overallStats"]["level"].erase("currentLevel");
    document["overallStats"]["totalCoin"] = 120;
    document["overallStats"]["totalDiamond"] = 7;
    Serve(document);
    const UserStatModel stats = Await(service->FetchUserStats(""));
    EXPECT_EQ(stats.Level, 0);
    EXPECT_EQ(stats.currentLevelName, std::nullopt);
    EXPECT_EQ(stats.OverallCoin, 120);
    EXPECT_EQ(stats.OverallDiamond, 7);

    SetOnline(false);
    EXPECT_EQ(Await(service->FetchUserStats("")).OverallCoin, 120) << "offline the kept statistics answer";
    // Still the one request from before going offline, so the second answer came from the kept
    // statistics.
    EXPECT_EQ(Sent("/user-stats/experiments"), 1u);

    SetOnline(true);
    NoAnswer();
    // Statistics are stricter than rows here: while online, a closed connection is an error even
    // though a kept copy exists.
    EXPECT_TRUE(Fails(service->FetchUserStats("")));
    document["overallStats"]["level"].erase("nextLevel");
    server().ClearScripts();
    Serve(document);
    EXPECT_TRUE(Fails(service->FetchUserStats(""))) << "a reply without the next level";
}

TEST_F(KarnameServiceImpTest, ClearingTheStoreDropsThePreviousUsersRowsAndStatistics) {
    Serve(ReportCard());
    FetchAll();
    Serve(standin::DefaultUserStats());
    Await(service->FetchUserStats(""));

    dataManager->RemoveAll();
    EXPECT_TRUE(Kept("همه").empty());
    SetOnline(false);
    EXPECT_TRUE(Fails(service->FetchUserStats(""))) << "nothing kept to answer offline";
    SetOnline(true);

    // Answers to requests made before a clearing reach their caller but are not kept.
    auto rows = service->FetchAllKarname("all", "همه");
    auto stats = service->FetchUserStats("");
    // Must stand between sending the requests and awaiting them; awaiting first would test an
    // ordinary fetch followed by a clearing.
    dataManager->RemoveAll();
    EXPECT_FALSE(Await(rows).empty());
    EXPECT_EQ(Await(stats).OverallCoin, 60);
    EXPECT_TRUE(Kept("همه").empty());
    // With the connection closed a fetch falls back on kept rows, so an empty result confirms that
    // the late answer left none.
    NoAnswer();
    EXPECT_TRUE(FetchAll().empty());
}

}  // namespace
}  // namespace lab
