/*
 * Runs the client through the HTTP pipeline against a scripted test server and checks the query it
 * sends, the rows it returns and the ranking it keeps. The fixture builds a fresh service for each
 * test. Answer sets the server's reply, Ask runs one request to its end, and GetPlayerNearMe then
 * shows what that request left behind. Tests that script no reply rely on the test server's own
 * ranking data.
 */
#include "services/leader_board/leader_board_service_imp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "services/testing/client_test.h"

namespace lab {
namespace {

using standin::ScriptedReply;

// Diamonds are 100 - rank and experiments rank * 2, so rank 1 gives 99 and 2. The three numbers
// differ there, and a mix-up of fields in the mapping would show.
nlohmann::json UserJson(int rank, const std::string& id, const std::string& first, const std::string& last) {
    return {{"rank", rank},
            {"userId", id},
            {"firstName", first},
            {"lastName", last},
            {"diamonds", 100 - rank},
            {"city", "تهران"},
            {"accessedExperiments", rank * 2},
            {"school", {{"id", "s"}, {"name", "n"}}}};
}

// Keeps the order of the rows, so one comparison checks both who is listed and in which sequence.
std::vector<std::string> Ids(const std::vector<LeaderBoardModel>& rows) {
    std::vector<std::string> ids;
    for (const auto& row : rows) ids.push_back(row.UserId);
    return ids;
}

class LeaderBoardServiceImpTest : public testing::ClientTest {
  protected:
    // The base set-up has to run first, because the service is built from the handler and data
    // store of the base fixture.
    void SetUp() override {
        ClientTest::SetUp();
        service = std::make_shared<LeaderBoardServiceImp>(handler, dataManager);
    }

    // The defaults ask for the overall ranking: "all" and the two empty strings add nothing to the
    // query.
    std::optional<std::vector<LeaderBoardModel>> Ask(const std::string& course = "all",
                                                     const std::string& school = "",
                                                     const std::string& city = "") {
        return Await(service->GetLeaderBoard(course, school, city));
    }
    void Answer(const nlohmann::json& body) {
        // Earlier scripts are dropped first, so a test can change the reply between two requests.
        server().ClearScripts();
        server().Script("GET", "/users/leaderboard", ScriptedReply::Json(200, body));
    }

    std::shared_ptr<LeaderBoardServiceImp> service;
};

TEST_F(LeaderBoardServiceImpTest, TheQueryKeepsItsShapeAndEncodesEachValue) {
    struct Case {
        const char* why;
        const char* course;
        const char* school;
        const char* city;
        const char* target;
    };
    // The question mark is sent even when no part follows, and school and city each bring their
    // own ampersand, which explains "?&schoolId=S". Values travel as percent-encoded UTF-8: a
    // Persian letter takes two bytes, so the first letter of the city becomes %D8%AA, and a blank
    // becomes %20. An ampersand inside a course id becomes %26 and so stays part of the value.
    const Case cases[] = {
        {"overall, all courses", "all", "", "", "/users/leaderboard?"},
        {"no course at all", "", "", "", "/users/leaderboard?"},
        {"one course in a city", "C", "", "T", "/users/leaderboard?courseId=C&city=T"},
        {"a school, all courses: the part follows the ? at once", "all", "S", "",
         "/users/leaderboard?&schoolId=S"},
        {"one course in a school", "C", "S", "", "/users/leaderboard?courseId=C&schoolId=S"},
        {"every part", "C", "S", "T", "/users/leaderboard?courseId=C&schoolId=S&city=T"},
        {"only \"all\" exactly means all courses", "All", "", "", "/users/leaderboard?courseId=All"},
        {"a Persian city", "all", "", "تهران", "/users/leaderboard?&city=%D8%AA%D9%87%D8%B1%D8%A7%D9%86"},
        {"a city with a blank", "all", "", "بندر عباس",
         "/users/leaderboard?&city=%D8%A8%D9%86%D8%AF%D8%B1%20%D8%B9%D8%A8%D8%A7%D8%B3"},
        {"characters that would add parameters", "a&city=x", "s#1", "",
         "/users/leaderboard?courseId=a%26city%3Dx&schoolId=s%231"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Forgets the previous case's request, so the count of 1 below belongs to this case alone.
        server().ClearRequests();
        EXPECT_TRUE(Ask(c.course, c.school, c.city).has_value());
        ASSERT_EQ(server().RequestCount(), 1u);
        EXPECT_EQ(server().LastRequest()->method, "GET");
        EXPECT_EQ(server().LastRequest()->target, c.target);
    }
}

TEST_F(LeaderBoardServiceImpTest, RowsFollowTheServerOrderWithFirstNameBlankLastName) {
    // The third user carries only a rank and an id, which covers names absent from the JSON: both
    // read as empty, and only the joining blank is left of the name.
    Answer({{"topUsers",
             {UserJson(1, "u1", "علی", "رضایی"),
              UserJson(2, "u2", "مریم", ""),
              {{"rank", 3}, {"userId", "u3"}}}}});

    const auto rows = Ask();
    ASSERT_TRUE(rows);
    ASSERT_EQ(Ids(*rows), (std::vector<std::string>{"u1", "u2", "u3"}));
    EXPECT_EQ((*rows)[0].Name, "علی رضایی");
    EXPECT_EQ((*rows)[0].Rank, 1);
    EXPECT_EQ((*rows)[0].Score, 99);
    EXPECT_EQ((*rows)[0].PassExperiment, 2);
    EXPECT_EQ((*rows)[0].Id, 0);
    EXPECT_EQ((*rows)[0].ClassId, 0);
    EXPECT_EQ((*rows)[0].LeaderBoardTypeId, 0);
    EXPECT_EQ((*rows)[1].Name, "مریم ") << "a missing last name leaves the blank";
    EXPECT_EQ((*rows)[2].Name, " ");
}

TEST_F(LeaderBoardServiceImpTest, NearMeIsAboveMeBelowOfTheLastRanking) {
    const nlohmann::json above = UserJson(4, "above", "a", "b");
    const nlohmann::json me = UserJson(5, "me", "c", "d");
    const nlohmann::json below = UserJson(6, "below", "e", "f");
    struct Case {
        const char* why;
        nlohmann::json reply;
        std::vector<std::string> nearMe;
    };
    // Every reply has an empty but present topUsers, since the request would fail without it. The
    // strip is thus shown to come from userRank, userAbove and userBelow alone, with userRank
    // deciding whether there is a strip at all.
    const Case cases[] = {
        {"all three",
         {{"topUsers", nlohmann::json::array()},
          {"userRank", me},
          {"userAbove", above},
          {"userBelow", below}},
         {"above", "me", "below"}},
        {"first place has nobody above",
         {{"topUsers", nlohmann::json::array()}, {"userRank", me}, {"userBelow", below}},
         {"me", "below"}},
        {"last place has nobody below",
         {{"topUsers", nlohmann::json::array()}, {"userRank", me}, {"userAbove", above}},
         {"above", "me"}},
        {"not ranked, neighbours or not",
         {{"topUsers", nlohmann::json::array()}, {"userAbove", above}, {"userBelow", below}},
         {}},
        {"a null rank", {{"topUsers", nlohmann::json::array()}, {"userRank", nullptr}}, {}},
    };
    EXPECT_TRUE(service->GetPlayerNearMe().empty()) << "before any ranking";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Answer(c.reply);
        ASSERT_TRUE(Ask());
        // Starts after the request and just before the read, so the counts below cover the lines
        // logged by this one read.
        engine::LogCapture log;
        const auto nearMe = service->GetPlayerNearMe();
        EXPECT_EQ(Ids(nearMe), c.nearMe);
        for (const auto& id : c.nearMe)
            EXPECT_EQ(log.Count(engine::LogLevel::Info, "Userid: " + id + " Newmodel: " + id), 1u);
    }
}

TEST_F(LeaderBoardServiceImpTest, NoAnswerGivesNothingAndForgetsTheLastRanking) {
    Answer({{"topUsers", nlohmann::json::array()}, {"userRank", UserJson(1, "me", "a", "b")}});
    ASSERT_TRUE(Ask());
    // Makes sure a ranking is kept before the failing request; otherwise the empty strip at the
    // end would prove nothing.
    ASSERT_EQ(service->GetPlayerNearMe().size(), 1u);

    server().ClearScripts();
    // The connection closes without a reply, which reaches the caller as nullopt and not as an
    // exception.
    server().Script("GET", "/users/leaderboard", ScriptedReply::Close());
    EXPECT_EQ(Ask(), std::nullopt);
    EXPECT_TRUE(service->GetPlayerNearMe().empty());
}

TEST_F(LeaderBoardServiceImpTest, AnUnreadableAnswerOrOneWithoutTopUsersFails) {
    Answer({{"topUsers", nlohmann::json::array()}, {"userRank", UserJson(1, "me", "a", "b")}});
    ASSERT_TRUE(Ask());

    server().ClearScripts();
    // HTML does not parse, so the exception leaves GetLeaderBoard before the line that stores the
    // reply, and "me" survives.
    server().Script("GET", "/users/leaderboard",
                    ScriptedReply::Bytes(502, "<html>bad gateway</html>", "text/html"));
    EXPECT_TRUE(Fails(service->GetLeaderBoard("all", "", "")));
    EXPECT_EQ(Ids(service->GetPlayerNearMe()), std::vector<std::string>{"me"})
        << "a body that does not parse keeps the last ranking";

    // This body parses, so it is stored before the missing topUsers raises the error. The caller
    // gets no rows, yet the strip now shows "other".
    Answer({{"message", "down"}, {"userRank", UserJson(2, "other", "a", "b")}});
    EXPECT_TRUE(Fails(service->GetLeaderBoard("all", "", "")));
    EXPECT_EQ(Ids(service->GetPlayerNearMe()), std::vector<std::string>{"other"}) << "a parsed one is kept";
}

TEST_F(LeaderBoardServiceImpTest, ClearingTheStoreDropsThePreviousUsersRanking) {
    ASSERT_TRUE(Ask("all", "", "تهران"));
    ASSERT_FALSE(service->GetPlayerNearMe().empty());
    dataManager->RemoveAll();
    EXPECT_TRUE(service->GetPlayerNearMe().empty());

    // A ranking asked for before the clearing is not kept when it arrives after it.
    auto late = service->GetLeaderBoard("all", "", "تهران");
    // Falls between the start of the request and its answer: the clearing count noted at the start
    // no longer matches when the answer arrives, so the rows are returned but not kept.
    dataManager->RemoveAll();
    ASSERT_TRUE(RunUntilDone(late));
    EXPECT_TRUE(late.Result().has_value()) << "the caller still gets its answer";
    EXPECT_TRUE(service->GetPlayerNearMe().empty());
}

TEST_F(LeaderBoardServiceImpTest, TheStandInRanksTheCityByDiamonds) {
    const auto rows = Ask("all", "", "تهران");
    ASSERT_TRUE(rows);
    // The signed-in student comes second here, so the strip checked below equals the first three
    // rows: one neighbour above, the student, one below.
    EXPECT_EQ(Ids(*rows), (std::vector<std::string>{"user-2", "user-1", "user-4", "user-6"}));
    EXPECT_EQ((*rows)[1].Name, "نگار صادقی");
    EXPECT_EQ((*rows)[1].Score, 165);
    EXPECT_EQ(Ids(service->GetPlayerNearMe()), (std::vector<std::string>{"user-2", kUserId, "user-4"}));

    // In the city list user-2 stands above a score of 165, while the same user leads here with 60:
    // a course ranking counts the diamonds of that course, not the total.
    const auto school = Ask("course-chemistry", "school-1", "");
    ASSERT_TRUE(school);
    EXPECT_EQ(Ids(*school), (std::vector<std::string>{"user-2", "user-1", "user-6"}));
    EXPECT_EQ((*school)[0].Score, 60);
}

// The demo consumer's ranks, which the page shows as the whole list (8th in physics, 3rd in the
// city) or as six rows and the near-me strip (9th in chemistry and overall).
TEST_F(LeaderBoardServiceImpTest, TheDemoConsumerRanksEighthInPhysicsAndNinthInChemistry) {
    // Makes the server take the test's token for this student, so userRank and the neighbours in
    // its replies are theirs.
    server().AddToken(kToken, "u-consumer-1");
    const struct {
        const char* course;
        const char* city;
        int rank;
    } cases[] = {
        {"course-physics", "", 8}, {"course-chemistry", "", 9}, {"all", "", 9}, {"all", "اصفهان", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.course) + " " + c.city);
        const auto rows = Ask(c.course, "", c.city);
        ASSERT_TRUE(rows);
        // Searches by id and not by position, so the check rests on the rank the server sent.
        const auto mine = std::find_if(rows->begin(), rows->end(), [](const LeaderBoardModel& row) {
            return row.UserId == "u-consumer-1";
        });
        ASSERT_NE(mine, rows->end());
        EXPECT_EQ(mine->Rank, c.rank);
        EXPECT_EQ(mine->Name, "سارا احمدی");
        // Three rows mean a neighbour on both sides in each case, so even third in the city is not
        // the last place.
        EXPECT_EQ(service->GetPlayerNearMe().size(), 3u);
    }
}

TEST_F(LeaderBoardServiceImpTest, APlayersStatisticComesEmptyWithoutARequest) {
    // The number is arbitrary: the service ignores it, and the card's Id stays 0.
    const UserStatisticModel statistic = service->GetPlayerStatistic(42);
    EXPECT_EQ(statistic.Id, 0);
    for (const auto* text : {&statistic.Name, &statistic.SchoolName, &statistic.EducationLevel,
                             &statistic.city, &statistic.AvatarUrl, &statistic.Score, &statistic.Level})
        EXPECT_EQ(*text, std::nullopt);
    EXPECT_EQ(statistic.LessonStatistics, std::nullopt);
    EXPECT_EQ(statistic.UserAchievementImages, std::nullopt);
    EXPECT_EQ(server().RequestCount(), 0u);
}

}  // namespace
}  // namespace lab
