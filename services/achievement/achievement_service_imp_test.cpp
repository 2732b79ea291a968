/*
 * Checks the achievement service against a scripted server and a real data store, from the fetch
 * through grouping and filters to the offline copies. Badge and Catalogue build replies, and Shape
 * flattens the containers into one string, so that order and grouping are compared at once.
 * Scripts limited with Times(1) replace a single reply, after which the server's own data answers
 * again; the lasting ones that close the connection are followed by ClearScripts. Tests that go
 * offline depend on what an earlier online call left in the service or the store.
 */
#include "services/achievement/achievement_service_imp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "infrastructure/data_fields.h"
#include "infrastructure/data_manager.h"
#include "infrastructure/register_data_fields.h"
#include "services/achievement/achievement_service_installer.h"
#include "services/client_support/signed_in_client_test.h"
#include "standin/achievement_routes.h"

namespace lab {
namespace {

using standin::ScriptedReply;

// The defaults describe a badge that has no course and has not been earned.
nlohmann::json Badge(const std::string& id, const std::string& category, const std::string& course = "",
                     bool received = false) {
    return {{"id", id},
            {"displayName", "badge " + id},
            {"category", category},
            {"courseName", course},
            {"received", received}};
}

ScriptedReply Catalogue(const std::vector<nlohmann::json>& badges) {
    return ScriptedReply::Json(200, {{"badges", badges}, {"total", badges.size()}});
}

// "name: id id, name: id" for a compact comparison of containers.
std::string Shape(const std::optional<std::vector<UserAchievmentContainerModel>>& containers) {
    // Keeps a missing list apart from an empty one, which would give an empty string.
    if (!containers) return "no list";
    std::string shape;
    for (const auto& container : *containers) {
        if (!shape.empty()) shape += ", ";
        shape += container.name + ":";
        for (const auto& badge : container.achievements) shape += " " + badge.id;
    }
    return shape;
}

class AchievementServiceTest : public testing::SignedInClientTest {
  protected:
    void SetUp() override {
        SignedInClientTest::SetUp();
        AchievementServiceInstaller().InstallerService();
        // Looked up by its interface, so the installer's registration is tested as well.
        service = ServiceLocator::FindService<AchievementService>();
        ASSERT_TRUE(service);
    }

    std::optional<std::vector<UserAchievmentContainerModel>> Achievements() {
        return Await(service->GetUserAchievements(kUserId));
    }
    std::vector<std::string> FilterIds() {
        std::vector<std::string> ids;
        // The service keeps its own pointer to the list, so the list outlives the temporary
        // pointer this loop goes through.
        for (const auto& filter : *Await(service->GetFilters("هفتم"))) ids.push_back(filter.id);
        return ids;
    }

    std::shared_ptr<AchievementService> service;
};

TEST_F(AchievementServiceTest, BadgesComeByCategoryWithoutTheRecordsAndAreKeptOffline) {
    // Awarded before the first fetch, so both the catalogue's flag and the student's own badges
    // carry it.
    standin::AwardBadge(server(), kUserId, standin::ClosetOpenerBadgeId, "achievement_redeem");

    const auto containers = Achievements();

    EXPECT_EQ(
        Shape(containers),
        "آزمایش‌ها: badge-first-experiment badge-young-chemist, گنجه: badge-closet-opener, "
        "آزمون‌ها: badge-test-ace");
    const UserAchievementModel& first = (*containers)[0].achievements[0];
    EXPECT_EQ(first.name, "نخستین آزمایش");
    EXPECT_EQ(first.description, "اولین آزمایش خود را به پایان رساندی");
    EXPECT_EQ(first.imageUrl, server().BaseUrl() + "/pictures/badge.png");
    EXPECT_EQ(first.filters, (std::vector<std::string>{"فیزیک", "all"}));
    EXPECT_FALSE(first.isActivated);
    const UserAchievementModel& closet = (*containers)[1].achievements[0];
    EXPECT_TRUE(closet.isActivated) << "the catalogue's received flag";
    // This badge has no course, so its first filter is empty and only "all" selects it on the
    // page.
    EXPECT_EQ(closet.filters, (std::vector<std::string>{"", "all"}));

    EXPECT_EQ(Sent("/badges"), 1u);
    EXPECT_EQ(Sent("/badges/my-badges"), 1u);
    auto offline = dataManager->GetValue<OfflineAllAchievement>().Value;
    ASSERT_TRUE(offline);
    // Five are stored against four shown: the record badge stays in the offline copy and is left
    // out only when the containers are built.
    EXPECT_EQ(offline->Badges.size(), 5u);
    auto mine = dataManager->GetValue<OfflineUserAchievement>().Value;
    ASSERT_TRUE(mine);
    ASSERT_EQ(mine->Badges.size(), 1u);
    EXPECT_EQ(mine->Badges[0].Badge.DisplayName, "گنجه‌گشا");
    EXPECT_EQ(mine->Badges[0].EarnedThrough, "achievement_redeem");
}

TEST_F(AchievementServiceTest, ContainersFollowTheCatalogue) {
    const std::string records = AchievementServiceImp::kRecordsCategory;
    struct Case {
        const char* what;
        std::vector<nlohmann::json> badges;
        const char* shape;
    };
    // In the last case the categories follow their first badges, A then B, and a2 joins the A
    // container although it comes after b1. In the first, removing the records category leaves no
    // type, hence no list.
    const Case cases[] = {
        {"records only", {Badge("r1", records), Badge("r2", records)}, "no list"},
        {"no badges", {}, "no list"},
        {"records and one more", {Badge("r1", records), Badge("a1", "A")}, "A: a1"},
        {"A, B, A", {Badge("a1", "A"), Badge("b1", "B"), Badge("a2", "A")}, "A: a1 a2, B: b1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Used up by this case's single catalogue fetch, so it cannot leak into the next one.
        server().Script("GET", "/badges", Catalogue(c.badges).Times(1));
        // One service runs through all the cases, so each expected shape also shows that the new
        // catalogue replaced the one before.
        EXPECT_EQ(Shape(Achievements()), c.shape);
    }

    // "received" decides alone; the student's own badges do not change it.
    standin::AwardBadge(server(), kUserId, standin::FirstExperimentBadgeId, "mission");
    // The scripted catalogue says false while the server's own-badges reply, which is not
    // scripted, does list the badge.
    server().Script("GET", "/badges",
                    Catalogue({Badge(standin::FirstExperimentBadgeId, "A", "", false)}).Times(1));
    EXPECT_FALSE((*Achievements())[0].achievements[0].isActivated);
}

TEST_F(AchievementServiceTest, AnErrorStatusKeepsTheHeldCatalogueAndItsOfflineCopy) {
    ASSERT_EQ(
        Shape(Achievements()),
        "آزمایش‌ها: badge-first-experiment badge-young-chemist, گنجه: badge-closet-opener, "
        "آزمون‌ها: badge-test-ace");
    // The pointer itself is kept, to be compared after the failed refresh.
    const auto held = dataManager->GetValue<OfflineAllAchievement>().Value;
    ASSERT_TRUE(held);

    // Both requests get an error status; since that is still an answer, the call completes instead
    // of failing.
    server().Script("GET", "/badges", ScriptedReply::Json(500, {{"message", "maintenance"}}).Times(1));
    server().Script("GET", "/badges/my-badges",
                    ScriptedReply::Json(500, {{"message", "maintenance"}}).Times(1));
    EXPECT_EQ(
        Shape(Achievements()),
        "آزمایش‌ها: badge-first-experiment badge-young-chemist, گنجه: badge-closet-opener, "
        "آزمون‌ها: badge-test-ace");
    ASSERT_TRUE(dataManager->GetValue<OfflineAllAchievement>().Value);
    EXPECT_EQ(dataManager->GetValue<OfflineAllAchievement>().Value->Badges.size(), 5u);
    // Compares identity: a newly parsed catalogue with the same five badges would pass the size
    // check but not this one.
    EXPECT_EQ(dataManager->GetValue<OfflineAllAchievement>().Value, held) << "not replaced";

    // A closed connection gives no response at all, so the call fails even though a catalogue is
    // held.
    server().Script("GET", "/badges", ScriptedReply::Close());
    EXPECT_TRUE(Fails(service->GetUserAchievements(kUserId))) << "no answer while online";
    server().ClearScripts();
}

TEST_F(AchievementServiceTest, OfflineTheDialogOpensAndTheHeldCatalogueAnswers) {
    SetOnline(false);
    // The service was built on a store without a catalogue and has fetched nothing, so there are
    // no types to group.
    EXPECT_EQ(Shape(Achievements()), "no list") << "nothing held yet";
    EXPECT_EQ(ConnectionDialogs().size(), 1u);
    // Offline the service does not even try to send.
    EXPECT_EQ(server().RequestCount(), 0u);

    SetOnline(true);
    // The retry repeats the request for the same student, now online, and fills the held
    // catalogue.
    ConnectionDialogs().front()->OnRetryButtonPressed();
    // Own badges are requested only after the catalogue fetch has finished, so this request shows
    // that the catalogue is already in.
    ASSERT_TRUE(RunUntil([&] { return Sent("/badges/my-badges") == 1; }, 20.0));
    // The wait above ends when the request is seen; these steps let its answer arrive before the
    // network goes off.
    Step(60);

    SetOnline(false);
    EXPECT_EQ(
        Shape(Achievements()),
        "آزمایش‌ها: badge-first-experiment badge-young-chemist, گنجه: badge-closet-opener, "
        "آزمون‌ها: badge-test-ace");
    // Still the one request made by the retry; the second offline call was answered from memory.
    EXPECT_EQ(Sent("/badges"), 1u);
}

TEST_F(AchievementServiceTest, AfterARestartTheOfflineCopyAnswers) {
    standin::AwardBadge(server(), kUserId, standin::YoungChemistBadgeId, "test");
    // This online call is what writes the offline copies that the restarted service reads.
    ASSERT_NE(Shape(Achievements()), "no list");

    // The next run of the app: a store restored from the same folder, a new service, no network.
    ServiceLocator::UnRegister<IDataManager>();
    ServiceLocator::UnRegister<AchievementService>();
    // Must be registered before the installer runs, because the service reads its offline copies
    // in its constructor.
    ServiceLocator::RegisterService<IDataManager>(
        std::make_shared<DataManager>(RegisterDataFields().GetData()));
    AchievementServiceInstaller().InstallerService();
    auto restarted = ServiceLocator::FindService<AchievementService>();
    SetOnline(false);

    const auto containers = Await(restarted->GetUserAchievements(kUserId));
    EXPECT_EQ(
        Shape(containers),
        "آزمایش‌ها: badge-first-experiment badge-young-chemist, گنجه: badge-closet-opener, "
        "آزمون‌ها: badge-test-ace");
    // The earned flag survives the restart because it is part of the stored catalogue.
    EXPECT_TRUE((*containers)[0].achievements[1].isActivated);
    // "all" and the two courses named in the stored catalogue.
    EXPECT_EQ(Await(restarted->GetFilters(""))->size(), 3u);
}

TEST_F(AchievementServiceTest, FiltersAreAllThenEachCourseOnce) {
    // GetFilters does not fetch, so before the first catalogue only the fixed entry is there.
    EXPECT_EQ(FilterIds(), std::vector<std::string>{"all"}) << "no catalogue held";

    // The four badges cover a repeated course (X) and a missing one, so only X and Y may add
    // filters.
    server().Script(
        "GET", "/badges",
        Catalogue({Badge("1", "A", "X"), Badge("2", "A", ""), Badge("3", "B", "X"), Badge("4", "B", "Y")}));
    EXPECT_FALSE(Fails(service->GetAllAchievements()));
    // Starts after the fetch, so the captured lines come from building the filters.
    engine::LogCapture lines;
    auto filters = Await(service->GetFilters("هفتم"));

    ASSERT_EQ(filters->size(), 3u);
    const std::pair<const char*, const char*> expected[] = {{"all", "همه"}, {"X", "X"}, {"Y", "Y"}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ((*filters)[i].id, expected[i].first);
        EXPECT_EQ((*filters)[i].name, expected[i].second);
        EXPECT_EQ((*filters)[i].FilterColor, engine::Color(0.5f, 0.5f, 0.5f, 1.0f));
        EXPECT_EQ((*filters)[i].BackGRoundColor, engine::Color(1.0f, 1.0f, 1.0f, 1.0f));
    }
    // One line per course added; the second X and the empty course log nothing.
    EXPECT_EQ(lines.Texts(engine::LogLevel::Info),
              (std::vector<std::string>{"badge.DisplayName X", "badge.DisplayName Y"}));
    EXPECT_EQ(Await(service->GetFilters("")), filters) << "one list object, rebuilt";
    // Still three: if the list were not cleared first, the second call would add another "all" and
    // make four.
    EXPECT_EQ(filters->size(), 3u);
}

TEST_F(AchievementServiceTest, RecordsShowTheirHolders) {
    const auto records = Await(service->GetUserRecords(kUserId));

    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].name, "رکورددار فیزیک");
    EXPECT_EQ(records[0].filters, (std::vector<std::string>{"فیزیک", "all"}));
    EXPECT_TRUE(records[0].isActive) << "held by the asking student";
    EXPECT_EQ(records[0].userName, "سارا رضایی");
    EXPECT_EQ(records[0].value, "96");
    EXPECT_FALSE(records[1].isActive);
    EXPECT_EQ(records[1].userName, "علی کریمی");
    // The reply has no user for this record, so both the name and the value stay null.
    EXPECT_EQ(records[2].userName, std::nullopt) << "nobody holds it";
    EXPECT_EQ(records[2].value, std::nullopt);

    // The first record has a holder whose value is null; the second has a holder without a last
    // name.
    server().Script("GET", "/user-records",
                    ScriptedReply::Json(200, {{"records",
                                               {{{"id", "r"},
                                                 {"userId", "u"},
                                                 {"value", nullptr},
                                                 {"user", {{"firstName", "A"}, {"lastName", "B"}}}},
                                                {{"id", "s"}, {"user", {{"firstName", "A"}}}}}}})
                        .Times(1));
    const auto scripted = Await(service->GetUserRecords(kUserId));
    ASSERT_EQ(scripted.size(), 2u);
    EXPECT_EQ(scripted[0].userName, "A B");
    EXPECT_EQ(scripted[0].value, "") << "a holder without a value";
    // The names are joined with a space even when the last name is empty, hence the trailing one.
    EXPECT_EQ(scripted[1].userName, "A ");

    // An error status with only a message still parses, into an empty list, whereas the closed
    // connection below makes the call fail.
    server().Script("GET", "/user-records", ScriptedReply::Json(500, {{"message", "down"}}).Times(1));
    EXPECT_TRUE(Await(service->GetUserRecords(kUserId)).empty()) << "no record list";
    server().Script("GET", "/user-records", ScriptedReply::Close());
    EXPECT_TRUE(Fails(service->GetUserRecords(kUserId)));
    server().ClearScripts();
}

TEST_F(AchievementServiceTest, ClearingTheStoreDropsTheHeldBadges) {
    ASSERT_NE(Shape(Achievements()), "no list");
    // Read before the clearing, so the single filter expected afterwards is a real change from
    // three.
    ASSERT_EQ(FilterIds().size(), 3u);

    // The store calls the service back before this returns, so the next lines need no wait.
    dataManager->RemoveAll();

    EXPECT_EQ(FilterIds(), std::vector<std::string>{"all"});
    // Taken offline because an online call would simply fetch the catalogue again and hide whether
    // it had been dropped.
    SetOnline(false);
    EXPECT_EQ(Shape(Achievements()), "no list");
}

}  // namespace
}  // namespace lab
