// Each model against a realistic body written from its member table: every member is read from its
// wire name (nested records included) and the model writes the same body back, member for member and
// in the same order, so an offline copy keeps the server's names.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/serial/json_model.h"
#include "infrastructure/models/achievement_models.h"
#include "infrastructure/models/course_models.h"
#include "infrastructure/models/experiment_model.h"
#include "infrastructure/models/mission_models.h"
#include "infrastructure/models/quest_result_model.h"
#include "infrastructure/models/request_cache_model.h"
#include "infrastructure/models/study_closet_models.h"
#include "infrastructure/models/user_profile_models.h"
#include "infrastructure/models/world_models.h"

namespace lab {
namespace {

using engine::JsonModel;

// Parses `body`, checks that writing the model gives the body back (same names, nesting and order),
// and hands the model over for checks of what landed where.
template <class T>
T RoundTrip(std::string_view body) {
    // The type is named by the caller because it cannot be deduced from the text. A top-level
    // array needs a vector type, as in RoundTrip<std::vector<AwardedBadge>>.
    T model = JsonModel::Parse<T>(body);
    // The body goes through parse and dump as well, so its line breaks and spacing do not count
    // and only content and order are compared. Members at their default value are written too, so
    // a test body has to list every described member, even an empty "video" or "courseName";
    // leaving one out makes the two texts differ. A mismatch is reported without ending the test,
    // and the model is still returned.
    EXPECT_EQ(JsonModel::Write(model), JsonModel::Dump(JsonModel::ParseText(body)));
    return model;
}

// Members stand in the order in which ExperimentModel::Describe lists them, at each level of
// nesting. The "versions" array deliberately mixes an object holding a null with a plain string,
// since that member takes raw JSON rather than a typed record. "preview_image" is spelled with an
// underscore, unlike the camel-case names around it.
constexpr std::string_view kExperiment = R"json({
  "_id": "6650a1f2c3b4d5e6f7a8b9c0",
  "slug": "density-of-liquids",
  "courseId": "664f00aa11bb22cc33dd44ee",
  "currentVersion": 3,
  "isPublished": true,
  "isActive": true,
  "preview_image": "https://cdn.example.test/experiments/density/preview.png",
  "course": {"_id": "664f00aa11bb22cc33dd44ee", "name": "فیزیک", "icon": "https://cdn.example.test/icons/physics.png",
             "description": "علوم تجربی پایه هفتم", "order": 2, "isActive": true},
  "currentVersionData": {
    "_id": "6650a1f2c3b4d5e6f7a8b9c1",
    "experimentId": "6650a1f2c3b4d5e6f7a8b9c0",
    "version": 3,
    "title": "چگالی مایعات",
    "description": "مقایسه چگالی آب، روغن و عسل",
    "longDescription": "در این آزمایش سه مایع را در یک ظرف می‌ریزیم و لایه‌ها را می‌بینیم.",
    "video": "",
    "missionDiamond": 5,
    "images": ["https://cdn.example.test/experiments/density/1.png", "https://cdn.example.test/experiments/density/2.png"],
    "changeLog": "labels fixed",
    "isActive": true,
    "createdAt": "2024-05-24T10:15:30.000Z",
    "updatedAt": "2024-06-01T08:00:00.000Z"
  },
  "versions": [{"version": 2, "notes": null}, "6650a1f2c3b4d5e6f7a8b9b9"],
  "rewards": {
    "missions": [{"type": "3d", "coin": 20, "time": 300}, {"type": "ar", "coin": 30, "time": 420}],
    "tests": [{"level": 1, "coin": 10, "diamond": 1, "time": 240}, {"level": 2, "coin": 15, "diamond": 2, "time": 300}],
    "report": {"coin": 15, "teacherCoin": 25, "teacherDiamond": 2, "description": "گزارش کار را کامل بنویسید"}
  },
  "createdAt": "2024-05-24T10:15:30.000Z",
  "updatedAt": "2024-06-01T08:00:00.000Z"
})json";

TEST(Models, ExperimentModelKeepsItsCourseVersionAndRewards) {
    auto experiment = RoundTrip<ExperimentModel>(kExperiment);
    EXPECT_EQ(experiment.Id, "6650a1f2c3b4d5e6f7a8b9c0");
    EXPECT_EQ(experiment.PreviewImage, "https://cdn.example.test/experiments/density/preview.png");
    EXPECT_EQ(experiment.Course.Id, "664f00aa11bb22cc33dd44ee");
    // The strings are compared byte for byte, so the Persian text has to come through parsing as
    // unchanged UTF-8.
    EXPECT_EQ(experiment.Course.Name, "فیزیک");
    EXPECT_EQ(experiment.Course.Order, 2);
    EXPECT_EQ(experiment.CurrentVersionData.Title, "چگالی مایعات");
    EXPECT_EQ(experiment.CurrentVersionData.MissionDiamond, 5);
    // A wrong size ends the test here, before an index below could reach past the end of a vector.
    // The other size assertions in these tests guard their indexing the same way.
    ASSERT_EQ(experiment.CurrentVersionData.Images.size(), 2u);
    ASSERT_EQ(experiment.Versions.size(), 2u);
    EXPECT_TRUE(experiment.Versions[0].is_object()) << "any JSON value is kept as it came";
    ASSERT_EQ(experiment.Rewards.Missions.size(), 2u);
    EXPECT_EQ(experiment.Rewards.Missions[1].Type, "ar");
    // The second mission is checked because its values differ from the first one's (30 against 20
    // coins), so a list read in the wrong order would show.
    EXPECT_EQ(experiment.Rewards.Missions[1].Coin, 30);
    ASSERT_EQ(experiment.Rewards.Tests.size(), 2u);
    EXPECT_EQ(experiment.Rewards.Tests[1].Diamond, 2);
    // The report's own coin is 15 and the teacher's is 25, so a mix-up between the two members
    // cannot pass.
    EXPECT_EQ(experiment.Rewards.Report.TeacherCoin, 25);
    EXPECT_EQ(experiment.Rewards.Report.TeacherDiamond, 2);
    EXPECT_EQ(experiment.UpdatedAt, "2024-06-01T08:00:00.000Z") << "date-times stay the server's text";
}

// The totals agree with the items: 20 + 30 + 25 = 75 coins, 1 + 2 + 2 = 5 diamonds and 300 + 420 +
// 360 = 1080 for the time. The comment coin is a separate amount and is not part of the 75.
constexpr std::string_view kMissions = R"json({
  "id": "6651b0c0d1e2f3a4b5c6d7e8",
  "experimentId": "6650a1f2c3b4d5e6f7a8b9c0",
  "version": 1,
  "items": [
    {"type": "3d", "coin": 20, "diamond": 1, "time": 300, "completed": true},
    {"type": "ar", "coin": 30, "diamond": 2, "time": 420, "completed": false},
    {"type": "cube", "coin": 25, "diamond": 2, "time": 360, "completed": false}
  ],
  "totalCoin": 75,
  "totalDiamond": 5,
  "totalTime": 1080,
  "commentCoin": 20,
  "createdAt": "2024-05-24T10:20:00.000Z",
  "updatedAt": "2024-06-02T09:30:00.000Z"
})json";

TEST(Models, RetrieveMissionModelKeepsItsItems) {
    auto missions = RoundTrip<RetrieveMissionModel>(kMissions);
    EXPECT_EQ(missions.ExperimentId, "6650a1f2c3b4d5e6f7a8b9c0");
    ASSERT_EQ(missions.Items.size(), 3u);
    EXPECT_EQ(missions.Items[0].Type, "3d");
    EXPECT_TRUE(missions.Items[0].Completed);
    EXPECT_EQ(missions.Items[2].Type, "cube");
    EXPECT_EQ(missions.Items[2].Diamond, 2);
    // RetrieveMissionModel does not add up its items; the total is a plain member that holds
    // whatever the body said.
    EXPECT_EQ(missions.TotalTime, 1080);
    EXPECT_EQ(missions.CommentCoin, 20);
}

// The reply is a bare array without a wrapping object. The award and the badge inside it each have
// an "id", and the two values differ so that the nesting can be checked.
constexpr std::string_view kAwards = R"json([{
  "id": "6652c1d2e3f4a5b6c7d8e9f0",
  "userId": "664e99aa88bb77cc66dd55ee",
  "badge": {"id": "664d11aa22bb33cc44dd55ee", "name": "first_mission", "displayName": "اولین ماموریت",
            "description": "اولین ماموریت خود را کامل کردی", "imageUrl": "https://cdn.example.test/badges/first.png",
            "rarity": "common", "category": "ماموریت"},
  "earnedAt": "2024-06-02T09:31:12.000Z",
  "earnedThrough": "mission",
  "isActive": true
}])json";

TEST(Models, AwardedBadgeKeepsItsBadge) {
    auto awards = RoundTrip<std::vector<AwardedBadge>>(kAwards);
    ASSERT_EQ(awards.size(), 1u);
    EXPECT_EQ(awards[0].UserId, "664e99aa88bb77cc66dd55ee");
    // This is the inner record's id; the award's own id starts with 6652 and belongs to
    // awards[0].Id.
    EXPECT_EQ(awards[0].Badge.Id, "664d11aa22bb33cc44dd55ee");
    EXPECT_EQ(awards[0].Badge.DisplayName, "اولین ماموریت");
    EXPECT_EQ(awards[0].Badge.Rarity, "common");
    EXPECT_EQ(awards[0].EarnedThrough, "mission");
    EXPECT_TRUE(awards[0].IsActive);
}

// Covers the written form of a queued request, the other forms of the method that are accepted
// when reading, and the ones that are rejected.
TEST(Models, RequestCacheModelStoresTheMethodAsAnObjectAndKeepsTheBodyAsJson) {
    // The two entries share url and method and differ only in "data", so the checks on queue[1]
    // also prove that the queue keeps its order.
    constexpr std::string_view stored = R"json([
      {"url": "/experiments-v2/6650a1f2c3b4d5e6f7a8b9c0/1/mission/complete", "data": {"itemType": "3d"},
       "method": {"Method": "POST"}},
      {"url": "/experiments-v2/6650a1f2c3b4d5e6f7a8b9c0/1/mission/complete", "data": {"itemType": "ar"},
       "method": {"Method": "POST"}}
    ])json";
    auto queue = RoundTrip<std::vector<RequestCacheModel>>(stored);
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_EQ(queue[1].url, "/experiments-v2/6650a1f2c3b4d5e6f7a8b9c0/1/mission/complete");
    // Compared as JSON values, so the spacing of the expected text is irrelevant.
    EXPECT_EQ(queue[1].data, engine::Json::parse(R"({"itemType": "ar"})"));
    EXPECT_EQ(queue[1].method.Method, engine::HttpMethod::Post);

    struct Case {
        std::string_view method;
        engine::HttpMethod expected;
        const char* why;
    };
    // Reading is more tolerant than writing: a string, an object with the member in either case,
    // and null are all accepted. {"method": "put"}, for instance, has both the member and the
    // value in lower case and still gives Put.
    const Case cases[] = {
        {R"("POST")", engine::HttpMethod::Post, "a bare method name"},
        {R"({"method": "put"})", engine::HttpMethod::Put, "names and member match in any case"},
        {R"({"Method": "DELETE"})", engine::HttpMethod::Delete, "the stored form"},
        {R"(null)", engine::HttpMethod::Get, "null keeps the default"},
    };
    for (const auto& c : cases) {
        // The fragment is spliced into a full entry, so the first case parses {"url": "/x",
        // "method": "POST"}. The entry has no "data", which also shows that a missing member is
        // not an error.
        auto entry =
            JsonModel::Parse<RequestCacheModel>(R"({"url": "/x", "method": )" + std::string(c.method) + "}");
        EXPECT_EQ(entry.method.Method, c.expected) << c.why;
    }
    // An unknown method name is an error and does not fall back to the default, so a damaged entry
    // cannot turn into a GET request.
    EXPECT_THROW(JsonModel::Parse<RequestCacheModel>(R"({"method": {"Method": "FETCH"}})"),
                 engine::JsonParseError);
    // A number is neither a name, an object nor null, so it is rejected as well.
    EXPECT_THROW(JsonModel::Parse<RequestCacheModel>(R"({"method": 1})"), engine::JsonParseError);

    // Aggregate initialization follows the declaration order url, data, method. The inner braces
    // build the small record that wraps the HTTP method.
    RequestCacheModel queued{"/experiments-v2/e1/1/mission/complete",
                             engine::Json::parse(R"({"itemType": "cube"})"),
                             {engine::HttpMethod::Post}};
    // Here the expected text is spelled out instead of being derived from a body, which pins the
    // compact form, the capital "Method" and the upper-case value.
    EXPECT_EQ(
        JsonModel::Write(queued),
        R"({"url":"/experiments-v2/e1/1/mission/complete","data":{"itemType":"cube"},"method":{"Method":"POST"}})");
}

// The colours carry no "#", unlike those of the study closet items further down, and "__v" is the
// wire name of Version.
constexpr std::string_view kCourses = R"json([{
  "_id": "664f00aa11bb22cc33dd44ee",
  "name": "فیزیک",
  "__v": 0,
  "createdAt": "2024-04-01T07:00:00.000Z",
  "description": "علوم تجربی",
  "displayOrder": 2,
  "isActive": true,
  "supportedDegrees": ["هفتم", "هشتم", "نهم"],
  "updatedAt": "2024-05-01T07:00:00.000Z",
  "backgroundColor": "E8F4FF",
  "backgroundOpacity": 40,
  "primaryColor": "1E88E5"
}])json";

TEST(Models, ServerCourseKeepsTheServerNames) {
    auto courses = RoundTrip<std::vector<ServerCourse>>(kCourses);
    ASSERT_EQ(courses.size(), 1u);
    EXPECT_EQ(courses[0].Id, "664f00aa11bb22cc33dd44ee");
    EXPECT_EQ(courses[0].Version, 0);
    EXPECT_EQ(courses[0].SupportedDegrees.size(), 3u);
    // The colour stays text exactly as sent: no "#" is added and nothing is converted to a number.
    EXPECT_EQ(courses[0].BackgroundColor, "E8F4FF");
    EXPECT_EQ(courses[0].BackgroundOpacity, 40);
    EXPECT_EQ(courses[0].PrimaryColor, "1E88E5");
}

TEST(Models, RoadmapModelIsWrittenUnderItsMemberNamesAndBuiltByItsConstructors) {
    // Some names start with a capital (LongDescription, CanDownloadRoadMap, ExperimentId) and the
    // rest do not, because they repeat the C++ member names. Renaming a member together with its
    // Describe entry would therefore change the stored format. "courseName" is present though
    // empty, since it is always written.
    constexpr std::string_view stored = R"json([{
      "id": "6653aa00bb11cc22dd33ee44",
      "title": "چگالی مایعات",
      "shortDescription": "مقایسه چگالی سه مایع",
      "LongDescription": "سه مایع را در یک ظرف می‌ریزیم.",
      "scene": "DensityOfLiquids",
      "imagePreview": "https://cdn.example.test/experiments/density/preview.png",
      "lesson": ["فیزیک"],
      "time": 15,
      "coin": 120,
      "CanDownloadRoadMap": true,
      "ExperimentId": "6650a1f2c3b4d5e6f7a8b9c0",
      "progress": 40,
      "courseName": ""
    }])json";
    auto roadmap = RoundTrip<std::vector<RoadmapModel>>(stored);
    ASSERT_EQ(roadmap.size(), 1u);
    EXPECT_EQ(roadmap[0].LongDescription, "سه مایع را در یک ظرف می‌ریزیم.");
    EXPECT_EQ(roadmap[0].scene, "DensityOfLiquids");
    EXPECT_TRUE(roadmap[0].CanDownloadRoadMap);
    EXPECT_EQ(roadmap[0].progress, 40);

    // The constructor takes the title first and the id seventh, while the struct declares the id
    // first. Each string argument has a different value, so one that landed in the wrong member
    // would show up in the written text.
    const RoadmapModel built("title", "short", "long", "Scene", "preview", {"lesson"}, "id-1", 15, 120, true,
                             "exp-1", 40);
    // The thirteenth argument selects the second constructor, which delegates to the first and
    // then sets courseName.
    const RoadmapModel named("title", "short", "long", "Scene", "preview", {"lesson"}, "id-1", 15, 120, true,
                             "exp-1", 40, "فیزیک");
    EXPECT_EQ(
        JsonModel::Write(built),
        R"({"id":"id-1","title":"title","shortDescription":"short","LongDescription":"long","scene":"Scene",)"
        R"("imagePreview":"preview","lesson":["lesson"],"time":15,"coin":120,"CanDownloadRoadMap":true,)"
        R"("ExperimentId":"exp-1","progress":40,"courseName":""})")
        << "arguments land in their members, not in declaration order";
    EXPECT_EQ(named.courseName, "فیزیک");
    // Checks a member that is filled through the delegated constructor, so the longer form must
    // not lose the other arguments.
    EXPECT_EQ(named.ExperimentId, "exp-1");
}

// The scene name exists only in memory: it is neither written nor read.
TEST(Models, StudyClosetItemModelNeverCarriesItsSceneName) {
    // The wire names do not all follow the members: "image" lands in ImageUrl, and the two colour
    // names begin with a capital. There is no "sceneName" here, and the round trip would fail if
    // the model wrote one.
    constexpr std::string_view stored = R"json([{
      "id": "6654bb00cc11dd22ee33ff44",
      "name": "آتشفشان",
      "image": "https://cdn.example.test/closet/volcano.png",
      "description": "فوران یک آتشفشان را از نزدیک ببین",
      "cost": 150,
      "filter": ["زمین‌شناسی"],
      "images": ["https://cdn.example.test/closet/volcano-1.png"],
      "isLock": true,
      "PrimaryColor": "#FF7043",
      "SecondaryColor": "#FBE9E7",
      "type": "experiment",
      "video": "https://cdn.example.test/closet/volcano.mp4",
      "brief": "آتشفشان",
      "isRedeemed": false
    }])json";
    auto items = RoundTrip<std::vector<StudyClosetItemModel>>(stored);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].ImageUrl, "https://cdn.example.test/closet/volcano.png");
    EXPECT_EQ(items[0].Cost, 150);
    EXPECT_EQ(items[0].Filter, std::vector<std::string>{"زمین‌شناسی"});
    EXPECT_TRUE(items[0].IsLock);
    EXPECT_EQ(items[0].PrimaryColor, "#FF7043");
    EXPECT_EQ(items[0].type, "experiment");

    // Given a value first, because an empty scene name could be written without the search below
    // noticing.
    items[0].sceneName = "Volcano";
    // The search is case-sensitive and includes the closing quote, so it matches a string value
    // ending in Volcano but not the lower-case "volcano.png" in the image addresses.
    EXPECT_EQ(JsonModel::Write(items[0]).find("Volcano\""), std::string::npos);
    // An undescribed member in the input is skipped without an error, and sceneName keeps its
    // empty default.
    EXPECT_EQ(JsonModel::Parse<StudyClosetItemModel>(R"({"sceneName": "Volcano"})").sceneName, "");
}

// Body for the catalogue's own badge type, which has the earned flag, sort order and course name
// that the other badge records lack. Its "id" comes last, after "__v", as in Describe.
constexpr std::string_view kCatalogue = R"json({
  "badges": [{
    "name": "density_master",
    "displayName": "استاد چگالی",
    "description": "همه ماموریت‌های چگالی را کامل کن",
    "imageUrl": "https://cdn.example.test/badges/density.png",
    "rarity": "rare",
    "category": "ماموریت",
    "isActive": true,
    "sortOrder": 4,
    "courseName": "فیزیک",
    "rewardCoins": 50,
    "createdAt": "2024-03-01T00:00:00.000Z",
    "updatedAt": "2024-03-02T00:00:00.000Z",
    "received": true,
    "__v": 0,
    "id": "664d11aa22bb33cc44dd55ff"
  }],
  "total": 1
})json";

// The inner badge has no "id" here, unlike the one inside an award, but it does have
// "rewardCoins". The id and the earned date belong to the outer UserBadge.
constexpr std::string_view kMyBadges = R"json({
  "badges": [{
    "id": "6652c1d2e3f4a5b6c7d8e9f1",
    "userId": "664e99aa88bb77cc66dd55ee",
    "badge": {"name": "density_master", "displayName": "استاد چگالی", "description": "همه ماموریت‌های چگالی را کامل کن",
              "imageUrl": "https://cdn.example.test/badges/density.png", "rarity": "rare", "category": "ماموریت",
              "rewardCoins": 50},
    "earnedAt": "2024-06-02T09:31:12.000Z",
    "earnedThrough": "mission",
    "isActive": true
  }]
})json";

TEST(Models, AchievementRepliesKeepTheirBadges) {
    auto catalogue = RoundTrip<FetchAchievementResponse>(kCatalogue);
    ASSERT_EQ(catalogue.Badges.size(), 1u);
    EXPECT_EQ(catalogue.Total, 1);
    EXPECT_TRUE(catalogue.Badges[0].isRecieved) << "read from \"received\"";
    EXPECT_EQ(catalogue.Badges[0].CourseName, "فیزیک");
    EXPECT_EQ(catalogue.Badges[0].SortOrder, 4);
    EXPECT_EQ(catalogue.Badges[0].Id, "664d11aa22bb33cc44dd55ff");

    auto mine = RoundTrip<GetMyAchievementResponse>(kMyBadges);
    ASSERT_EQ(mine.Badges.size(), 1u);
    EXPECT_EQ(mine.Badges[0].Badge.DisplayName, "استاد چگالی");
    // Read two levels down: Badges is the list, and Badge is the record nested in one of its
    // entries.
    EXPECT_EQ(mine.Badges[0].Badge.RewardCoins, 50);
    EXPECT_EQ(mine.Badges[0].EarnedAt, "2024-06-02T09:31:12.000Z");

    EXPECT_TRUE(GetMyAchievementResponse{}.Badges.empty());
    // An empty list is written as [] and is neither left out nor turned into null.
    EXPECT_EQ(JsonModel::Write(GetMyAchievementResponse{}), R"({"badges":[]})");
}

// Capitals are mixed on purpose ("Id", "SchoolId", "WorldAccess", "Schools" beside "name" and
// "degree"), because the names have to match the members exactly when written. The colour parts
// are sums of powers of two, so they are held exactly and come back with the same digits; a value
// such as 0.1 has no exact binary form. The comparison is textual, so the keys of "WorldAccess"
// must also stand in the order in which the model writes them.
constexpr std::string_view kProfile = R"json({
  "Id": "664e99aa88bb77cc66dd55ee",
  "name": "سارا",
  "lastName": "محمدی",
  "schoolName": "دبیرستان نمونه",
  "degree": "هفتم",
  "degrees": ["هفتم"],
  "referralCode": "SARA42",
  "city": "اصفهان",
  "isMale": false,
  "teachers": [{"subjectName": "علوم", "name": "مریم", "lastName": "کریمی"}],
  "courses": [{"name": "فیزیک", "color": {"r": 0.5, "g": 0.25, "b": 0.75, "a": 0.875}, "experimentCompleted": 3,
               "totalExperiment": 8, "score": 72}],
  "totalCoin": 340,
  "totalPurchasedCoins": 0,
  "totalSpentCoins": 150,
  "totalDiamond": 12,
  "SchoolId": "6640aa00bb11cc22dd33ee44",
  "avatarId": "avatar-7",
  "birthDate": "1390/05/12",
  "WorldAccess": {"world-chemistry": false, "world-physics": true},
  "countReferralCode": 2,
  "referralCoin": 40,
  "Schools": [{"_id": "6641aa00bb11cc22dd33ee45", "expiresAt": "2025-06-30T00:00:00.000Z", "name": "دبیرستان نمونه",
               "isActive": true, "createdAt": "2024-01-10T00:00:00.000Z", "updatedAt": "2024-02-10T00:00:00.000Z",
               "__v": 0, "id": "6640aa00bb11cc22dd33ee44"}]
})json";

TEST(Models, UserProfileDataIsWrittenUnderItsMemberNames) {
    auto profile = RoundTrip<UserProfileData>(kProfile);
    EXPECT_EQ(profile.Id, "664e99aa88bb77cc66dd55ee");
    EXPECT_EQ(profile.degrees, std::vector<std::string>{"هفتم"});
    ASSERT_EQ(profile.teachers.size(), 1u);
    EXPECT_EQ(profile.teachers[0].subjectName, "علوم");
    ASSERT_EQ(profile.courses.size(), 1u);
    EXPECT_FLOAT_EQ(profile.courses[0].color.g, 0.25f);
    EXPECT_FLOAT_EQ(profile.courses[0].color.a, 0.875f);
    EXPECT_EQ(profile.courses[0].score, 72);
    EXPECT_EQ(profile.SchoolId, "6640aa00bb11cc22dd33ee44");
    EXPECT_EQ(profile.WorldAccess.at("world-physics"), true);
    // at() throws when the key is missing, so a lost entry fails the test. Here that matters,
    // because a missing key must not be taken for a stored false.
    EXPECT_EQ(profile.WorldAccess.at("world-chemistry"), false);
    ASSERT_EQ(profile.Schools.size(), 1u);
    // A school has both "_id" and "id", which end in 45 and 44 here, so the two members cannot be
    // confused unnoticed.
    EXPECT_EQ(profile.Schools[0]._id, "6641aa00bb11cc22dd33ee45");
    EXPECT_EQ(profile.Schools[0].Id, "6640aa00bb11cc22dd33ee44");
    EXPECT_TRUE(profile.Schools[0].IsActive);

    // The default object shows that each member is written even when nothing has been set: lists
    // as [], the access map as {}, numbers as 0 and flags as false.
    EXPECT_EQ(
        JsonModel::Write(UserProfileData{}),
        R"({"Id":"","name":"","lastName":"","schoolName":"","degree":"","degrees":[],"referralCode":"",)"
        R"("city":"","isMale":false,"teachers":[],"courses":[],"totalCoin":0,"totalPurchasedCoins":0,)"
        R"("totalSpentCoins":0,"totalDiamond":0,"SchoolId":"","avatarId":"","birthDate":"","WorldAccess":{},)"
        R"("countReferralCode":0,"referralCoin":0,"Schools":[]})")
        << "a new profile starts with empty lists";
}

TEST(Models, QuestResultModelIsWrittenUnderItsMemberNames) {
    // Both amounts have a fraction, which an integer member would lose, and 30.5 and 2.5 are exact
    // in binary, so the written digits match the body.
    auto result =
        RoundTrip<QuestResultModel>(R"({"IsCompleted": true, "CoinAmount": 30.5, "DiamondAmount": 2.5})");
    EXPECT_TRUE(result.IsCompleted);
    EXPECT_FLOAT_EQ(result.CoinAmount, 30.5f);
    EXPECT_FLOAT_EQ(result.DiamondAmount, 2.5f);
}

// The report lists "teacherDiamond" before "teacherCoin", the reverse of the report in
// kExperiment, so the order here must follow this model's own Describe. The maxima agree with the
// other figures: 20 + 10 + 15 + 25 = 70 coins, and 5 + 1 + 2 = 8 diamonds when the experiment's
// "missionDiamond" is counted.
constexpr std::string_view kWorlds = R"json([{
  "id": "6655cc00dd11ee22ff33aa44",
  "slug": "دنیای فیزیک",
  "image": "https://cdn.example.test/worlds/physics.png",
  "description": "آزمایش‌های فیزیک پایه",
  "coin": 500,
  "diamond": 20,
  "lock": false,
  "isSchool": true,
  "experimentsData": [{
    "id": "6650a1f2c3b4d5e6f7a8b9c0",
    "slug": "density-of-liquids",
    "unique_name": "DensityOfLiquids",
    "courseId": "664f00aa11bb22cc33dd44ee",
    "courseName": "فیزیک",
    "grade": "هفتم",
    "version": 3,
    "title": "چگالی مایعات",
    "description": "مقایسه چگالی سه مایع",
    "longDescription": "سه مایع را در یک ظرف می‌ریزیم.",
    "preview_image": "https://cdn.example.test/experiments/density/preview.png",
    "video": "https://cdn.example.test/experiments/density/intro.mp4",
    "images": ["https://cdn.example.test/experiments/density/1.png"],
    "isPublished": true,
    "missionDiamond": 5,
    "createdAt": "2024-05-24T10:15:30.000Z",
    "updatedAt": "2024-06-01T08:00:00.000Z",
    "rewards": {
      "missions": [{"type": "3d", "coin": 20, "time": 300}],
      "tests": [{"level": 1, "coin": 10, "diamond": 1, "time": 240}],
      "report": {"coin": 15, "teacherDiamond": 2, "teacherCoin": 25, "description": "گزارش کار"},
      "totalMaxCoins": 70,
      "totalMaxDiamonds": 8
    },
    "studentsCompletedCount": 128,
    "reportsCount": 17,
    "progress": 60
  }]
}])json";

TEST(Models, ExperienceItemKeepsItsExperimentsAndTheirRewards) {
    auto worlds = RoundTrip<std::vector<ExperienceItem>>(kWorlds);
    ASSERT_EQ(worlds.size(), 1u);
    EXPECT_EQ(worlds[0].Slug, "دنیای فیزیک");
    // The body sets it to true, the opposite of the value it has when absent, so this proves that
    // an offline copy carries the flag.
    EXPECT_TRUE(worlds[0].isSchool);
    ASSERT_EQ(worlds[0].ExperimentsData.size(), 1u);
    // A reference into worlds, valid as long as that vector is neither changed nor destroyed.
    const ExperimentItem& experiment = worlds[0].ExperimentsData[0];
    EXPECT_EQ(experiment.UniqueName, "DensityOfLiquids");
    EXPECT_EQ(experiment.PreviewImage, "https://cdn.example.test/experiments/density/preview.png");
    ASSERT_EQ(experiment.Rewards.Missions.size(), 1u);
    EXPECT_EQ(experiment.Rewards.Missions[0].Time, 300);
    EXPECT_EQ(experiment.Rewards.Tests[0].Level, 1);
    EXPECT_EQ(experiment.Rewards.Report.TeacherDiamond, 2);
    EXPECT_EQ(experiment.Rewards.TotalMaxDiamonds, 8);
    EXPECT_EQ(experiment.StudentsCompletedCount, 128);
    EXPECT_EQ(experiment.Progress, 60);

    // Only two members are given; the others keep their defaults, so a short reply parses without
    // an error.
    auto fromServer = JsonModel::Parse<ExperienceItem>(R"({"id": "w1", "lock": true})");
    EXPECT_FALSE(fromServer.isSchool) << "the server never sends it";
}

}  // namespace
}  // namespace lab
