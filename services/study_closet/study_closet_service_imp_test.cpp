#include "services/study_closet/study_closet_service_imp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "infrastructure/data_fields.h"
#include "services/client_support/signed_in_client_test.h"
#include "services/study_closet/study_closet_service_installer.h"
#include "standin/achievement_routes.h"
#include "standin/coin_wallet.h"

namespace lab {
namespace {

using namespace std::chrono_literals;
using standin::ScriptedReply;

// A catalogue entry in the server's JSON shape. The category becomes the item's filter group, so a
// test shapes the groups by choosing categories; the other values are filler that only has to be
// readable.
nlohmann::json ClosetItem(const std::string& id, const std::string& category, int cost = 10) {
    return {{"id", id},
            {"title", "item " + id},
            {"description", ""},
            {"coinCost", cost},
            {"courseId", "c"},
            {"videoUrl", ""},
            {"images", nlohmann::json::array()},
            {"displayName", id},
            {"thumbnailUrl", ""},
            {"rewardType", "video"},
            {"category", category},
            {"isRedeemed", false},
            {"brief", ""},
            {"experimentUniqeName", ""},
            {"createdAt", "2024-09-01T08:30:00.000Z"},
            {"updatedAt", "2024-09-01T08:30:00.000Z"}};
}

// Keeps the order of the items, so a comparison of ids checks the order as well as the content.
std::vector<std::string> Ids(const std::vector<StudyClosetItemModel>& items) {
    std::vector<std::string> ids;
    for (const auto& item : items) ids.push_back(item.Id);
    return ids;
}

// An item with just an id and a cost, which is enough for the balance check and the redeem. The id
// need not be in the catalogue, so this also builds items the server does not know.
StudyClosetItemModel ItemWith(std::string id, int cost) {
    StudyClosetItemModel item;
    item.Id = std::move(id);
    item.Cost = cost;
    return item;
}

class StudyClosetServiceTest : public testing::SignedInClientTest {
  protected:
    // The base set-up has to come first: the installer looks up the data store and the request
    // handler, and dataManager is used below. Storing the grade last gives calls that take no
    // grade argument one to ask with.
    void SetUp() override {
        SignedInClientTest::SetUp();
        StudyClosetServiceInstaller().InstallerService();
        service = ServiceLocator::FindService<StudyClosetService>();
        ASSERT_TRUE(service);
        dataManager->SetValue<Degree>("هفتم");
    }

    // Returns a copy of the list. The service refills the one list it hands out, so a test holding
    // the pointer would see its items change under a later refresh.
    std::vector<StudyClosetItemModel> Catalogue() { return *Await(service->GetAllItems("هفتم")); }
    // The refresh flag picks between the call that asks the server each time and the one that asks
    // only when nothing is kept.
    std::vector<StudyClosetItemModel> ItemsOf(const std::string& category, bool refresh) {
        StudyClosetFilterModel filter{category, category, {}, {}};
        return Await(refresh ? service->GetStudyClosetItems(filter, "هفتم")
                             : service->GetStudyClosetItemsWithoutRefresh(filter, "هفتم"));
    }
    // Sets both balances to the same number: the service checks the stored one before it sends a
    // redeem, and the server spends from its own. A test that wants them to differ sets them one
    // by one.
    void SetCoins(int coins) {
        dataManager->SetValue<CoinAmount>(coins);
        standin::SetCoinBalance(server().Store(), kUserId, coins);
    }
    // A copy too, so an earlier result stays as it was when a later redeem adds to the stored
    // list.
    std::vector<std::string> Bought() { return *dataManager->GetValue<BoughtGanjeItems>().Value; }
    std::shared_ptr<std::vector<AwardedBadge>> Awarded() {
        return dataManager->GetValue<AwardedBadgeData>().Value;
    }
    // Compared before and after a call, this count tells whether the call went to the server or
    // was served from the kept catalogue.
    std::size_t CatalogueFetches() { return Sent("/achievement"); }

    std::shared_ptr<StudyClosetService> service;
};

// Both tenth-grade names give 10, while the bare "دهم" without its field gives 0. A space before
// or after the name, a doubled space inside it, or the digit "7" is enough to miss the table.
TEST(StudyClosetGradeTest, GradeNamesMatchExactly) {
    const std::pair<const char*, int> grades[] = {
        {"اول", 1},        {"دوم", 2},     {"سوم", 3},      {"چهارم", 4},      {"پنجم", 5},
        {"ششم", 6},        {"هفتم", 7},    {"هشتم", 8},     {"نهم", 9},        {"دهم ریاضی", 10},
        {"دهم تجربی", 10}, {"یازدهم", 11}, {"دوازدهم", 12}, {"دهم", 0},        {" هفتم", 0},
        {"هفتم ", 0},      {"7", 0},       {"", 0},         {"دهم  ریاضی", 0},
    };
    for (const auto& [name, number] : grades) {
        SCOPED_TRACE(name);
        EXPECT_EQ(StudyClosetServiceImp::GetGradeNumber(name), number);
    }
}

// A name missing from the table is not refused: it is asked for as grade 0, and the call still
// ends without an error.
TEST_F(StudyClosetServiceTest, TheGradeNameChoosesTheCatalogueAsked) {
    const std::pair<const char*, const char*> asked[] = {
        {"دهم ریاضی", "/achievement?grade=10"},
        {"دهم تجربی", "/achievement?grade=10"},
        {"دوازدهم", "/achievement?grade=12"},
        {"کلاس نامعلوم", "/achievement?grade=0"},
    };
    for (const auto& [grade, target] : asked) {
        SCOPED_TRACE(grade);
        Await(service->GetAllItems(grade));
        EXPECT_EQ(server().LastRequest()->target, target);
        EXPECT_EQ(server().LastRequest()->method, "GET");
    }
}

// Reads the built-in catalogue, whose order is the server's. The picture paths come back as full
// addresses under the server's base, and the item's category arrives as its single filter.
TEST_F(StudyClosetServiceTest, TheCatalogueIsMappedForTheScreens) {
    const auto items = Catalogue();
    ASSERT_EQ(Ids(items), (std::vector<std::string>{"closet-newton-video", "closet-pendulum",
                                                    "closet-acid-video", "closet-lens", "closet-magnet"}));
    const StudyClosetItemModel& pendulum = items[1];
    EXPECT_EQ(pendulum.Name, "آزمایش آونگ ساده");
    EXPECT_EQ(pendulum.ImageUrl, server().BaseUrl() + "/pictures/closet.png");
    EXPECT_EQ(pendulum.Cost, 50);
    EXPECT_EQ(pendulum.Filter, std::vector<std::string>{"آزمایش‌های فیزیک"});
    EXPECT_EQ(pendulum.Images, std::vector<std::string>{server().BaseUrl() + "/pictures/closet.png"});
    EXPECT_TRUE(pendulum.IsLock);
    EXPECT_EQ(pendulum.type, "experiment");
    EXPECT_EQ(pendulum.brief, "آونگ و زمان");
    EXPECT_EQ(pendulum.sceneName, "SampleLab");
    EXPECT_EQ(items[0].video, "https://media.example.org/closet/closet-newton-video.mp4");
    EXPECT_FALSE(pendulum.isRedeemed) << "the catalogue does not fill it";
    EXPECT_TRUE(pendulum.PrimaryColor.empty());

    // The user has redeemed nothing yet, so a known item is not owned. An id that the catalogue
    // lacks gives the same false instead of an error.
    EXPECT_FALSE(service->HasItem(pendulum));
    EXPECT_FALSE(service->HasItem(ItemWith("not-in-the-catalogue", 0)));
}

// B has one item and comes first. A and C tie at three, and A stays ahead because a1 stands before
// c1 in the catalogue; an unstable sort by size could swap them.
TEST_F(StudyClosetServiceTest, FiltersComeSmallestGroupFirstInCatalogueOrderOtherwise) {
    server().Script(
        "GET", "/achievement",
        ScriptedReply::Json(
            200, nlohmann::json::array({ClosetItem("a1", "A"), ClosetItem("b1", "B"), ClosetItem("a2", "A"),
                                        ClosetItem("c1", "C"), ClosetItem("a3", "A"), ClosetItem("c2", "C"),
                                        ClosetItem("c3", "C")})));
    // Differs from the grade set in SetUp, so the request below proves that the grade is read from
    // the store at the time of the call.
    dataManager->SetValue<Degree>("نهم");

    const auto filters = Await(service->GetStudyClosetFilters());

    EXPECT_EQ(server().LastRequest()->target, "/achievement?grade=9") << "the stored grade";
    std::vector<std::string> order;
    for (const auto& filter : filters) {
        EXPECT_EQ(filter.Id, filter.Name);
        EXPECT_EQ(filter.StudyColor, engine::Color()) << "no colour text to parse";
        EXPECT_EQ(filter.BackGroundColor, engine::Color());
        order.push_back(filter.Id);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"B", "A", "C"}));

    // Opened only now, so that lines logged by the refresh above stay out. The list must match
    // whole: seven items kept, then the three of group C, and no other info line.
    engine::LogCapture lines;
    EXPECT_EQ(Ids(ItemsOf("C", false)), (std::vector<std::string>{"c1", "c2", "c3"}));
    EXPECT_EQ(lines.Texts(engine::LogLevel::Info),
              (std::vector<std::string>{"item in study closet = 7", "item in study closet Filter = 3"}));

    SetOnline(false);
    const auto kept = Await(service->GetStudyClosetFilters());
    EXPECT_EQ(kept.size(), 3u) << "offline: the filters built last";
    EXPECT_TRUE(ConnectionDialogs().empty());
}

// The edge is inclusive: 100 coins buy an item of 100, not one of 101. The refusal comes before
// any request, so the server's count stays at zero.
TEST_F(StudyClosetServiceTest, TheBalanceMustCoverTheCostAndNothingIsSentOtherwise) {
    SetCoins(100);
    EXPECT_TRUE(service->CanBuyStudyClosetItem(ItemWith("closet-newton-video", 100)));
    EXPECT_FALSE(service->CanBuyStudyClosetItem(ItemWith("closet-lens", 101)));

    EXPECT_FALSE(Await(service->BuyItem(ItemWith("closet-lens", 101))));
    EXPECT_EQ(Sent("/achievement/redeem"), 0u);
    EXPECT_TRUE(Bought().empty());
}

// The item costs 30, so the server goes from 300 to 270. The stored balance stays at 300, which is
// why the second redeem passes the balance check again and reaches the server.
TEST_F(StudyClosetServiceTest, ARedeemSpendsTheCoinsOnceAndRecordsTheItemOnce) {
    SetCoins(300);
    const auto items = Catalogue();
    const StudyClosetItemModel& video = items[0];

    ASSERT_TRUE(Await(service->BuyItem(video)));
    EXPECT_EQ(server().LastRequest()->Json(), (nlohmann::json{{"achievementId", "closet-newton-video"}}));
    EXPECT_EQ(standin::CoinBalance(server().Store(), kUserId), 270);
    EXPECT_EQ(Bought(), std::vector<std::string>{"closet-newton-video"});
    ASSERT_EQ(Awarded()->size(), 1u);
    EXPECT_EQ(Awarded()->front().Badge.Id, standin::ClosetOpenerBadgeId);
    EXPECT_EQ(dataManager->GetValue<CoinAmount>().Value, 300)
        << "the tile raises the coin event, not the service";

    // The refresh the redeem started shows the item as the student's.
    ASSERT_TRUE(RunUntil([&] { return service->HasItem(video); }, 20.0));

    // Redeemed before: the server answers 409, which counts as bought and spends nothing.
    ASSERT_TRUE(Await(service->BuyItem(video)));
    // Two requests for one item: owning it does not stop the service from asking, and the 409 is
    // what keeps the second from costing anything.
    EXPECT_EQ(server().RequestsTo("/achievement/redeem").size(), 2u);
    EXPECT_EQ(standin::CoinBalance(server().Store(), kUserId), 270);
    EXPECT_EQ(Bought(), std::vector<std::string>{"closet-newton-video"});
    EXPECT_TRUE(Awarded()->empty()) << "an answer without awards stores an empty list";
}

// The demo consumer owns one item before redeeming anything; what it redeems joins that item.
TEST_F(StudyClosetServiceTest, AnItemOwnedFromTheStartStaysOwnedAfterTheNextRedeem) {
    // Binds the token the client already sends to another user, so the same signed-in client now
    // acts as that user. SetCoins writes to kUserId, hence the two balances are set by hand here.
    server().AddToken(kToken, "u-consumer-1");
    standin::SetCoinBalance(server().Store(), "u-consumer-1", 250);
    dataManager->SetValue<CoinAmount>(250);
    // Fetches the catalogue anew on each call, so the check after the redeem does not depend on
    // when the refresh started by the redeem is answered.
    auto unlocked = [this] {
        std::vector<std::string> ids;
        for (const auto& item : Catalogue())
            if (!item.IsLock) ids.push_back(item.Id);
        return ids;
    };
    ASSERT_EQ(unlocked(), std::vector<std::string>{"closet-lens"});

    // The item comes from ItemWith with a cost of 10, which only has to pass the local check; the
    // server takes its own price, and 250 becomes 240.
    ASSERT_TRUE(Await(service->BuyItem(ItemWith("closet-magnet", 10))));
    EXPECT_EQ(standin::CoinBalance(server().Store(), "u-consumer-1"), 240);
    EXPECT_TRUE(Awarded()->empty()) << "not the first item it owns";
    EXPECT_EQ(unlocked(), (std::vector<std::string>{"closet-lens", "closet-magnet"}));
}

TEST_F(StudyClosetServiceTest, ARedeemTheServerRefusesStoresNothing) {
    // The stored balance is stale: the server holds fewer coins than the app shows.
    dataManager->SetValue<CoinAmount>(500);
    // 500 in the app lets the redeem through the local check, and 20 on the server makes it fail
    // there.
    standin::SetCoinBalance(server().Store(), kUserId, 20);
    const auto items = Catalogue();
    // Guards the test itself: if the first item cost 20 or less, the server would accept and the
    // refusal below would not be tested.
    ASSERT_GT(items[0].Cost, 20);

    EXPECT_FALSE(Await(service->BuyItem(items[0])));
    EXPECT_EQ(server().LastRequest()->target, "/achievement/redeem");
    EXPECT_EQ(standin::CoinBalance(server().Store(), kUserId), 20);
    EXPECT_TRUE(Bought().empty());

    // A cost of 0 passes the balance check, so the unknown id really gets as far as the server.
    EXPECT_FALSE(Await(service->BuyItem(ItemWith("no-such-item", 0)))) << "404";
    EXPECT_TRUE(Bought().empty());
}

// Each case replaces the server's answer to the redeem, so the status and body alone decide. The
// badge list tells three outcomes apart: 1 is the award stored, 0 is an empty list stored over the
// old one, and 7 is the old list left alone.
TEST_F(StudyClosetServiceTest, OnlyCreatedAndConflictCountAsBought) {
    // Covers the cost of 200 in each case, as the service does not lower the stored balance after
    // a redeem.
    SetCoins(1000);
    const nlohmann::json award = {{"id", "award-9"},
                                  {"userId", kUserId},
                                  {"badge", {{"id", "badge-x"}, {"displayName", "نشان"}}},
                                  {"earnedAt", ""},
                                  {"earnedThrough", "achievement_redeem"},
                                  {"isActive", true}};
    struct Case {
        const char* what;
        ScriptedReply reply;
        bool bought;
        std::size_t awards;
    };
    // The braces around award make a JSON array of one element. A null, absent or unreadable award
    // list still counts as bought, because the status has already decided that.
    const Case cases[] = {
        {"201 with awards", ScriptedReply::Json(201, {{"awardedBadges", {award}}}), true, 1},
        {"201 with null awards", ScriptedReply::Json(201, {{"awardedBadges", nullptr}}), true, 0},
        {"201 without awards", ScriptedReply::Json(201, nlohmann::json::object()), true, 0},
        {"201 with an empty body", ScriptedReply::Bytes(201, "", "application/json"), true, 0},
        {"409", ScriptedReply::Json(409, {{"message", "already redeemed"}}), true, 0},
        {"200 is not a redeem", ScriptedReply::Json(200, {{"awardedBadges", {award}}}), false, 7},
        {"400", ScriptedReply::Json(400, {{"message", "not enough coins"}}), false, 7},
        {"500 with a page", ScriptedReply::Bytes(500, "<html>down</html>", "text/html"), false, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the stored list in place; otherwise the item recorded by an earlier case would
        // still be counted in the next.
        dataManager->GetValue<BoughtGanjeItems>().Value->clear();
        // Seven earlier awards stand for "nothing stored".
        dataManager->SetValue<AwardedBadgeData>(std::make_shared<std::vector<AwardedBadge>>(7));
        // Limited to one answer, so no script is left over to answer the next case.
        server().Script("POST", "/achievement/redeem", ScriptedReply(c.reply).Times(1));

        EXPECT_EQ(Await(service->BuyItem(ItemWith("closet-lens", 200))), c.bought);

        EXPECT_EQ(Bought().size(), c.bought ? 1u : 0u);
        EXPECT_EQ(Awarded()->size(), c.awards);
    }

    // With no status to judge by, the call ends in an error rather than in false, so a caller can
    // tell a refusal from a lost connection.
    server().Script("POST", "/achievement/redeem", ScriptedReply::Close());
    EXPECT_TRUE(Fails(service->BuyItem(ItemWith("closet-lens", 200)))) << "no answer";
    server().ClearScripts();
}

TEST_F(StudyClosetServiceTest, AFailedRefreshKeepsTheCatalogue) {
    ASSERT_EQ(Catalogue().size(), 5u);

    // The last case is the subtle one: its body is a well-formed empty catalogue, and only the
    // status 500 marks it as a failure. Judged by the body alone, it would wipe the kept list.
    const std::pair<const char*, ScriptedReply> failures[] = {
        {"no answer", ScriptedReply::Close()},
        {"an error page", ScriptedReply::Bytes(500, "<html>down</html>", "text/html")},
        {"an error object", ScriptedReply::Json(503, {{"message", "maintenance"}})},
        {"an error list", ScriptedReply::Json(500, nlohmann::json::array())},
    };
    for (const auto& [what, reply] : failures) {
        SCOPED_TRACE(what);
        server().Script("GET", "/achievement", reply);
        EXPECT_TRUE(Fails(service->GetStudyClosetItems({"ویدیوهای شیمی", "", {}, {}}, "هفتم")));
        server().ClearScripts();

        // Counted after the failed refresh, which sent a request of its own, so only a fetch made
        // by the next call could change the number.
        const std::size_t fetches = CatalogueFetches();
        EXPECT_EQ(ItemsOf("آزمایش‌های فیزیک", false).size(), 3u);
        EXPECT_EQ(CatalogueFetches(), fetches) << "the kept catalogue is not empty, so no refresh";
    }
}

TEST_F(StudyClosetServiceTest, OverlappingRefreshesLeaveTheLatestCatalogueOnce) {
    // The first refresh is answered last, with an older catalogue.
    server().Script(
        "GET", "/achievement",
        ScriptedReply::Json(200, nlohmann::json::array({ClosetItem("new1", "N"), ClosetItem("new2", "N")}))
            .Times(1));
    // Added second but used first: the newest script answers before older ones. The first refresh
    // therefore gets "old" after 300 ms, and the second gets "new1" and "new2" at once.
    server().Script(
        "GET", "/achievement",
        ScriptedReply::Json(200, nlohmann::json::array({ClosetItem("old", "O")})).After(300ms).Times(1));

    auto first = service->GetAllItems("هفتم");
    // The second refresh may start only when the first request has reached the server; otherwise
    // the two could take each other's scripted answers.
    ASSERT_TRUE(RunUntil([&] { return CatalogueFetches() == 1; }, 5.0));
    auto second = service->GetAllItems("هفتم");
    ASSERT_TRUE(RunUntilDone(first) && RunUntilDone(second));

    // The second refresh is kept as number 2, so the late answer of number 1 is dropped. The first
    // task still succeeds and hands out the newer list.
    EXPECT_EQ(Ids(*first.Result()), (std::vector<std::string>{"new1", "new2"}));
    EXPECT_EQ(first.Result(), second.Result()) << "both hand out the one kept list";

    // Without scripts the built-in catalogue comes back twice, together: still five items.
    server().ClearScripts();
    // Were answers appended to the list instead of replacing it, two overlapping refreshes would
    // leave ten items here.
    auto a = service->GetAllItems("هفتم");
    auto b = service->GetAllItems("هفتم");
    ASSERT_TRUE(RunUntilDone(a) && RunUntilDone(b));
    EXPECT_EQ(a.Result()->size(), 5u);
}

// Walks through the states in order: nothing kept and offline, retry when back online, then
// offline with five items kept. Each step builds on what the one before left behind.
TEST_F(StudyClosetServiceTest, OfflineTheDialogOpensOnlyWhenARefreshIsNeeded) {
    SetOnline(false);
    EXPECT_TRUE(ItemsOf("آزمایش‌های فیزیک", false).empty());
    EXPECT_EQ(ConnectionDialogs().size(), 1u) << "nothing kept, so a refresh was needed";
    EXPECT_EQ(server().RequestCount(), 0u);

    // Back online, the dialog's retry asks again and fills the catalogue.
    SetOnline(true);
    ConnectionDialogs().front()->OnRetryButtonPressed();
    // The kept catalogue is the store's offline list itself.
    const auto kept = dataManager->GetValue<OfflineStudyClosetItems>().Value;
    ASSERT_TRUE(RunUntil([&] { return kept->size() == 5; }, 20.0));
    EXPECT_EQ(CatalogueFetches(), 1u);

    SetOnline(false);
    // Sixty frames give the first dialog time to go, so the counts below start from none. They
    // also show that losing the connection opens no dialog by itself.
    Step(60);
    EXPECT_TRUE(ConnectionDialogs().empty());
    EXPECT_EQ(ItemsOf("آزمایش‌های فیزیک", false).size(), 3u);
    EXPECT_TRUE(ConnectionDialogs().empty()) << "a kept catalogue is filtered at once";

    EXPECT_EQ(ItemsOf("آزمایش‌های فیزیک", true).size(), 3u)
        << "a refresh was asked: kept items, and the dialog";
    EXPECT_EQ(ConnectionDialogs().size(), 1u);
    EXPECT_EQ(CatalogueFetches(), 1u);
}

TEST_F(StudyClosetServiceTest, ClearingTheStoreDropsTheCatalogueAndARefreshUnderWay) {
    // Fills the catalogue and the filters first, so that finding both empty later proves they were
    // dropped.
    Catalogue();
    Await(service->GetStudyClosetFilters());
    // Holds the answer back for 300 ms, so the store is cleared while the refresh is still waiting
    // for it.
    server().Script("GET", "/achievement", ScriptedReply::Delay(300ms).Times(1));
    auto underWay = service->GetAllItems("هفتم");

    dataManager->RemoveAll();
    ASSERT_TRUE(RunUntilDone(underWay));

    EXPECT_TRUE(underWay.Result()->empty()) << "the answer belonged to the user who left";
    EXPECT_TRUE(dataManager->GetValue<OfflineStudyClosetItems>().Value->empty());
    // Offline, the service hands out the filters it built last, so any that survived the clearing
    // would show up here.
    SetOnline(false);
    EXPECT_TRUE(Await(service->GetStudyClosetFilters()).empty());
}

}  // namespace
}  // namespace lab
