// The study-closet page from its template on a canvas of its own, against items the stand-in
// serves for the signed-in student's grade, with the item popup and the download offer recorded
// instead of opened.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/serial/json_model.h"
#include "engine/serial/scene_document.h"
#include "engine/ui/ui_driver.h"
#include "infrastructure/event_manager.h"
#include "infrastructure/popups/i_popup_manager.h"
#include "infrastructure/popups/popup_loading_popup.h"
#include "menus/achievements/achievement_test_fixture.h"
#include "menus/coin_wallet/popup_shop.h"
#include "menus/menu_popups.h"
#include "menus/navigation/menu_events.h"
#include "menus/study_closet/study_closet_page.h"
#include "menus/study_closet/study_closet_popups.h"
#include "services/client_support/signed_in_client_test.h"
#include "services/course/course_service_installer.h"
#include "services/karname/karname_service_installer.h"
#include "services/study_closet/study_closet_service_installer.h"
#include "standin/coin_wallet.h"
#include "standin/content_shelf.h"
#include "standin/study_closet_routes.h"

namespace lab {
namespace {

using standin::ScriptedReply;

// The page template needs a canvas as its parent; this is the smallest scene that provides one.
constexpr const char* kCanvas = R"({"objects": [{"id": "canvas", "name": "Canvas", "layer": "UI",
  "components": [{"type": "RectTransform"}, {"type": "Canvas"}]}]})";
// The category names, "videos" and "experiments" in Persian. The tests compare them with button
// texts as well as button ids, so a category's name and id are the same string here.
constexpr const char* kVideos = "ویدیوها";
constexpr const char* kExperiments = "آزمایش‌ها";

// Keeps what the bus carried, in order ("coins -50", "award").
class Bus : public IEventListener {
  public:
    // Order matters: a buy is expected to give "coins -40" first and "award" second. Other kinds
    // of events leave no entry.
    std::vector<std::string> heard;
    void OnEvent(const IEvent& e) override {
        if (const auto* coins = dynamic_cast<const CoinEvent*>(&e))
            heard.push_back("coins " + std::to_string(coins->amount));
        if (dynamic_cast<const CheckAward*>(&e)) heard.emplace_back("award");
    }
};

// A video never carries a scene name: whatever is passed as scene, its experimentUniqeName is
// empty. Category and type are independent, so a video can be listed under the experiments.
nlohmann::json Item(const std::string& id, const std::string& category, int cost,
                    const std::string& type = "experiment", const std::string& scene = "Five") {
    return {{"id", id},           {"title", "گنجه " + id},
            {"coinCost", cost},   {"category", category},
            {"rewardType", type}, {"experimentUniqeName", type == "video" ? "" : scene},
            {"thumbnailUrl", ""}, {"brief", "درباره " + id}};
}

class StudyClosetPageTest : public testing::SignedInClientTest {
  protected:
    void SetUp() override {
        SignedInClientTest::SetUp();
        // The services are installed before the page is created, since the page and its bar look
        // them up through the ServiceLocator.
        StudyClosetServiceInstaller().InstallerService();
        CourseServiceInstaller().InstallerService();
        KarnameServiceInstaller().InstallerService();
        // The page reads this grade, "seventh", for each item request.
        dataManager->SetValue<Degree>("هفتم");
        // Content sizes as the catalogue lists them: "Five" is missing from the device, "Nothing" is
        // there; "Missing" cannot be sized at all.
        standin::ContentShelf(server().Store())
            .PutCatalog(
                {{"version", 1},
                 {"keys",
                  {{"Five", {{"bundle", "five.bundle"}}}, {"Nothing", {{"bundle", "nothing.bundle"}}}}},
                 {"bundles",
                  {{"five.bundle", {{"size", 5767168}, {"sha256", std::string(64, 'a')}}},
                   {"nothing.bundle", {{"size", 0}, {"sha256", std::string(64, 'a')}}}}}});
        menu_popups::SetClosetItemOpener(
            [this](const StudyClosetItemModel& item) { opened.push_back(item.Id); });
        // The callback is stored instead of run, so a test decides when the download ends by
        // calling finishDownload.
        menu_popups::SetClosetOfferOpener(
            [this](const StudyClosetItemModel& item, std::int64_t size, std::function<void()> done) {
                // The size is recorded in bytes: the 5767168 of "five.bundle", which is 5.5 MiB,
                // turns up as "x 5767168".
                offers.push_back(item.Id + " " + std::to_string(size));
                finishDownload = std::move(done);
            });
        ServiceLocator::FindService<IEventManager>()->Register(bus);
        canvas = &engine::SceneDocument::Instantiate(engine::JsonModel::ParseText(kCanvas), "Closet");
        page = engine::Templates::Instantiate("templates/menus/StudyClosetPage", &canvas->transform())
                   .GetComponent<StudyClosetPage>();
        // The page starts hidden, as one that has not been visited; PreLoadPage is what activates
        // it.
        page->gameObject().SetActive(false);
        Step();
    }
    void TearDown() override {
        // The bus is a member of the fixture and both openers capture this, so all three are
        // detached before the fixture goes away.
        ServiceLocator::FindService<IEventManager>()->Unregister(bus);
        menu_popups::SetClosetItemOpener(nullptr);
        menu_popups::SetClosetOfferOpener(nullptr);
        // The condition is never true, so this simply runs frames for half a second and lets work
        // still under way finish before the base class tears the client down.
        RunUntil([] { return false; }, 0.5);
        SignedInClientTest::TearDown();
    }

    // Replaces the whole table, so items of an earlier call are gone from the server. What the
    // client already keeps is not touched.
    void Serve(const std::vector<nlohmann::json>& items) {
        server().Store().Clear(standin::ClosetItemsTable);
        for (const auto& item : items)
            server().Store().PutJson(standin::ClosetItemsTable, item["id"].get<std::string>(), item);
    }
    // Overwrites the student's list of redeemed ids; an empty list takes back earlier purchases.
    void Own(const std::vector<std::string>& ids) {
        server().Store().PutJson(standin::ClosetRedemptionsTable, kUserId, nlohmann::json(ids));
    }
    // The balance is set on the client and on the server, so that both agree on whether an item
    // can be paid for.
    void Coins(int coins) {
        dataManager->SetValue<CoinAmount>(coins);
        standin::SetCoinBalance(server().Store(), kUserId, coins);
    }

    // As the pager does; waits for the grid's fill and its overlay, or, for a grade without
    // categories, for the categories' answer.
    void Show(bool fills = true) {
        // Log entries and requests pile up over several showings, so both counts are taken before
        // the page is started and the waits look for growth, not for a fixed number.
        const std::size_t before = Fills();
        const std::size_t asked = server().RequestsTo("/achievement").size();
        page->PreLoadPage();
        page->LoadPage();
        if (fills) {
            ASSERT_TRUE(RunUntil([&] { return Fills() > before; }));
        } else {
            ASSERT_TRUE(RunUntil([&] { return server().RequestsTo("/achievement").size() > asked; }));
            // Without categories no fill is ever logged, so there is nothing further to wait for;
            // settling gives an unwanted item request time to appear.
            Settle(20);
        }
        // Two seconds is well below the overlay's own limit of ten, so an overlay that only its
        // time limit would close fails the wait.
        ASSERT_TRUE(RunUntil([] { return !LoadingOpen(); }, 2.0));
    }
    // Calls what the pull listener calls. _currentFilter is dereferenced unchecked, so a Show that
    // chose a category must come first.
    void Pull() {
        const std::size_t before = Fills();
        page->RefreshItem(*page->_currentFilter).Forget();
        ASSERT_TRUE(RunUntil([&] { return Fills() > before; }));
        ASSERT_TRUE(RunUntil([] { return !LoadingOpen(); }, 2.0));
    }
    // The client logs each list it hands the page.
    std::size_t Fills() const {
        // This is tied to the wording of the log message: if that changes, the waits in Show and
        // Pull run out.
        return log().Count(engine::LogLevel::Info, "item in study closet Filter = ");
    }
    // The extra steps let the popups disappear, so that a following lookup by path does not find
    // one that is on its way out.
    void CloseAll() {
        ServiceLocator::FindService<IPopupManager>()->RemoveAllPopups();
        Step(60);
    }
    static bool LoadingOpen() { return engine::UiDriver::FindByPath("Popup_LoadingPopup") != nullptr; }

    // Hidden tiles of the pool are skipped. Only the tile's own active flag counts, so the result
    // does not depend on whether the grid around it is shown.
    std::vector<StudyClosetItemPresenter*> Tiles() {
        std::vector<StudyClosetItemPresenter*> tiles;
        for (const auto& tile : page->studyClosetPresenter->_studyClosetItems)
            if (tile->gameObject().activeSelf()) tiles.push_back(tile.Get());
        return tiles;
    }
    // "name cost locked|open" per visible tile.
    std::vector<std::string> Shown() {
        std::vector<std::string> shown;
        // The cost is read from the text even when its badge is hidden, which is why an owned item
        // still reads "b 100 open".
        for (auto* tile : Tiles())
            shown.push_back(tile->_model.Id + " " + tile->costText->text() +
                            (tile->lockParent->activeSelf() ? " locked" : " open"));
        return shown;
    }
    // Looks among visible tiles only, so an item whose pooled tile is hidden gives null.
    StudyClosetItemPresenter* Tile(const std::string& id) {
        for (auto* tile : Tiles())
            if (tile->_model.Id == id) return tile;
        return nullptr;
    }
    ::testing::AssertionResult TapTile(const std::string& id) {
        // The tap goes through the tile's path in the UI instead of calling its handler, so it
        // needs a visible tile. A missing one is reported by id.
        StudyClosetItemPresenter* tile = Tile(id);
        if (!tile) return ::testing::AssertionFailure() << "no tile " << id;
        return testing::Tap(engine::UiDriver::PathOf(tile->gameObject()));
    }
    std::vector<std::string> Buttons() {
        std::vector<std::string> names;
        // References to buttons that have been destroyed are passed over.
        for (const auto& button : page->categoryPresenter->_buttons)
            if (button.IsAlive()) names.push_back(button->buttonText->text());
        return names;
    }
    // Returns the first button whose marker is on, or an empty string when none is marked.
    std::string Selected() {
        for (const auto& button : page->categoryPresenter->_buttons)
            if (button.IsAlive() && button->Selectedparent->activeSelf()) return button->ButtonId;
        return "";
    }

    // Both point to objects the scene owns, so the fixture does not delete them.
    engine::GameObject* canvas = nullptr;
    StudyClosetPage* page = nullptr;
    Bus bus;
    std::vector<std::string> opened;
    std::vector<std::string> offers;
    // Empty until an offer has been recorded; calling it earlier would throw.
    std::function<void()> finishDownload;
};

TEST_F(StudyClosetPageTest, AGradeWithoutItemsLeavesTheBarEmptyAndAsksNoItems) {
    Serve({});
    // Categories and items are asked for on the same route. One request in total therefore means
    // the categories were fetched and no item query followed.
    server().Script("GET", "/achievement", ScriptedReply::Json(200, nlohmann::json::array()));
    Show(false);
    EXPECT_TRUE(Buttons().empty());
    EXPECT_EQ(server().RequestsTo("/achievement").size(), 1u) << "only the categories' own fetch";
    // Setup ended before choosing, so the page's callback never ran and a pull would have nothing
    // to repeat.
    EXPECT_FALSE(page->_currentFilter.has_value());
}

TEST_F(StudyClosetPageTest, TheRememberedCategoryIsChosenWhileItExistsElseTheLast) {
    // Two experiments against one video: the bar lists the smaller category first.
    Serve({Item("v1", kVideos, 10, "video"), Item("e1", kExperiments, 20), Item("e2", kExperiments, 30)});
    Show();
    // The order decides the default: with one video and two experiments the experiments stand
    // last, so they are chosen when nothing is remembered. That automatic choice is itself
    // remembered, like a press.
    EXPECT_EQ(Buttons(), (std::vector<std::string>{kVideos, kExperiments}));
    EXPECT_EQ(Selected(), kExperiments) << "nothing remembered: the last";
    EXPECT_EQ(dataManager->GetValue<SelectedFilterGanjeh>().Text(), kExperiments);

    const std::size_t fills = Fills();
    // Pressing the first button stores the videos as the remembered category. The next Show then
    // picks them although they are not last.
    page->categoryPresenter->_buttons[0]->button->onClick.Invoke();
    ASSERT_TRUE(RunUntil([&] { return Fills() > fills; }));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"v1 10 locked"}));
    Show();
    EXPECT_EQ(Selected(), kVideos) << "remembered, and still there";

    // No category has this id, so the lookup finds nothing and the choice falls back to the last
    // button.
    dataManager->SetValue<SelectedFilterGanjeh>("گذشته");
    Show();
    EXPECT_EQ(Selected(), kExperiments) << "remembered, but gone";
}

TEST_F(StudyClosetPageTest, UnlockedItemsComeFirstThenTheCheaper) {
    // Item "b" is the dearest at 100 but owned, so it leads; the locked ones follow by cost, 10
    // before 50. Sorting by cost alone would give c, a, b.
    Serve({Item("a", kExperiments, 50), Item("b", kExperiments, 100), Item("c", kExperiments, 10)});
    Own({"b"});
    Show();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"b 100 open", "c 10 locked", "a 50 locked"}));
    EXPECT_FALSE(Tile("b")->costParent->activeSelf()) << "an owned item shows no cost";
    EXPECT_EQ(Tile("c")->nameText->text(), "گنجه c");
    EXPECT_EQ(Tile("c")->subjectText->text(), kExperiments);
}

TEST_F(StudyClosetPageTest, TilesArePooledByPosition) {
    std::vector<nlohmann::json> twelve;
    // Each item costs as much as its index, so the order by cost is the order of creation and the
    // first tile belongs to "i0" in both fills.
    for (int i = 0; i < 12; ++i) twelve.push_back(Item("i" + std::to_string(i), kExperiments, i));
    Serve(twelve);
    Show();
    ASSERT_EQ(Tiles().size(), 12u);
    // The address is kept to show that the second fill reuses this object rather than building an
    // equal one.
    const engine::GameObject* first = &Tiles().front()->gameObject();

    // Only the five cheapest remain on the server. The pull asks it again, so five of the twelve
    // tiles stay visible and seven are hidden.
    Serve({twelve.begin(), twelve.begin() + 5});
    Pull();
    ASSERT_EQ(Tiles().size(), 5u);
    EXPECT_EQ(page->studyClosetPresenter->_studyClosetItems.size(), 12u) << "seven hidden, none destroyed";
    EXPECT_EQ(page->studyClosetPresenter->itemParent->childCount(), 12);
    EXPECT_EQ(&Tiles().front()->gameObject(), first);
}

TEST_F(StudyClosetPageTest, AnEmptyCategoryShowsTheMessageAndTheOverlayGoesAfterATenthOfASecond) {
    // Two videos against one experiment put the videos last in the bar, which makes them the
    // default choice.
    Serve({Item("e1", kExperiments, 20), Item("v1", kVideos, 10, "video"), Item("v2", kVideos, 10, "video")});
    Show();
    ASSERT_EQ(Selected(), kVideos);
    // The videos vanish from the server while _currentFilter still names them, so the refresh gets
    // an empty list for a category the bar goes on showing.
    Serve({Item("e1", kExperiments, 20)});
    page->RefreshItem(*page->_currentFilter).Forget();
    ASSERT_TRUE(RunUntil([&] { return page->errorPresenter->gameObject().activeSelf(); }));
    EXPECT_FALSE(page->studyClosetPresenter->gameObject().activeSelf());
    EXPECT_EQ(page->errorPresenter->errorMessage->text(), page->errorPresenter->emptyData);
    // Held as a reference so the test can follow this one overlay instead of looking it up by path
    // again.
    engine::Ref<Popup_LoadingPopup> overlay(
        engine::UiDriver::FindByPath("Popup_LoadingPopup")->GetComponent<Popup_LoadingPopup>());
    // After 0.05 s the delay of 0.1 s is still running. The wait below allows 0.1 s more, so
    // closing has to begin by about 0.15 s, far from the ten-second limit.
    Advance(0.05);
    EXPECT_FALSE(overlay->isClosing());
    ASSERT_TRUE(RunUntil([&] { return overlay->isClosing(); }, 0.1))
        << "it goes a tenth of a second after the list";
}

TEST_F(StudyClosetPageTest, AFailedPullKeepsTheGridAndLeavesTheOverlayToItsTimeLimit) {
    Serve({Item("e1", kExperiments, 20)});
    Show();
    // The dropped connection makes the awaited fetch throw, so Fill returns before it touches
    // grid, message panel or overlay.
    server().Script("GET", "/achievement", ScriptedReply::Close());
    page->RefreshItem(*page->_currentFilter).Forget();
    // At five seconds the overlay is halfway to its limit of ten. The 5.5 s that follow bring the
    // total to 10.5, just past it.
    Advance(5.0);
    EXPECT_TRUE(LoadingOpen());
    EXPECT_EQ(Shown(), (std::vector<std::string>{"e1 20 locked"}));
    Advance(5.5);
    EXPECT_FALSE(LoadingOpen());
}

TEST_F(StudyClosetPageTest, ABalanceEqualToTheCostBuysOneCoinLessLeadsToTheWallet) {
    Serve({Item("e1", kExperiments, 50)});
    // 49 coins against a cost of 50 is the nearest balance that must be refused; 50 below is the
    // first that must be accepted.
    Coins(49);
    Show();
    ASSERT_TRUE(TapTile("e1"));
    Step(60);
    ASSERT_NE(engine::UiDriver::FindByPath("Popup_CanNotBuyStudyClosetItem"), nullptr);
    EXPECT_EQ(engine::UiDriver::FindByPath("Popup_BuyStudyClosetItem"), nullptr);
    ASSERT_TRUE(testing::Tap("Popup_CanNotBuyStudyClosetItem/Content/Buttons/AddCoinButton"));
    ASSERT_TRUE(
        RunUntil([] { return engine::UiDriver::FindByPath("Popup_CanNotBuyStudyClosetItem") == nullptr; }));
    EXPECT_NE(engine::UiDriver::FindByPath("Popup_Shop"), nullptr);
    EXPECT_EQ(server().RequestsTo("/user-stats/experiments").size(), 1u) << "the wallet gets the statistics";
    CloseAll();

    // There is no new Show in between, so the tile has to look at the balance when it is tapped
    // and not when it was filled.
    Coins(50);
    ASSERT_TRUE(TapTile("e1"));
    Step(60);
    auto* confirm = engine::UiDriver::FindByPath("Popup_BuyStudyClosetItem");
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->GetComponent<Popup_BuyStudyClosetItem>()->studyClosetNameText->text(), "گنجه e1");
    EXPECT_EQ(confirm->GetComponent<Popup_BuyStudyClosetItem>()->studyClosetDescriptionText->text(),
              "درباره e1");
}

TEST_F(StudyClosetPageTest, ABuyUnlocksTheTileSpendsOnceOpensTheItemAndLooksForAwards) {
    // The two cases differ in what follows the purchase: a video opens directly, while an
    // experiment whose content is not on the device leads to a download offer.
    struct Case {
        const char* type;
        const char* scene;
        std::vector<std::string> opened;
        std::vector<std::string> offers;
    };
    for (const Case& c : {Case{"video", "", {"x"}, {}}, Case{"experiment", "Five", {}, {"x 5767168"}}}) {
        SCOPED_TRACE(c.type);
        Serve({Item("x", kExperiments, 40, c.type, c.scene)});
        // The first round leaves "x" redeemed on the server. Without this the second round would
        // start with an owned tile and no buy dialog.
        Own({});
        Coins(100);
        bus.heard.clear();
        opened.clear();
        offers.clear();
        Show();
        ASSERT_TRUE(TapTile("x"));
        Step(60);
        // Two quick taps: the coins go once.
        ASSERT_TRUE(testing::Tap("Popup_BuyStudyClosetItem/Content/Buttons/BuyButton"));
        // The result is ignored on purpose, because the popup may no longer take a tap. What
        // counts is that the events and requests checked below occur once.
        testing::Tap("Popup_BuyStudyClosetItem/Content/Buttons/BuyButton");
        ASSERT_TRUE(RunUntil([&] { return !bus.heard.empty(); }));
        ASSERT_TRUE(RunUntil([&] { return opened.size() + offers.size() == 1; }));
        // The waits above end at the first sign of success; these further steps give a second
        // purchase or a second opening time to show up.
        Settle(10);
        EXPECT_EQ(bus.heard, (std::vector<std::string>{"coins -40", "award"}));
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(offers, c.offers);
        EXPECT_FALSE(Tile("x")->lockParent->activeSelf());
        EXPECT_TRUE(Tile("x")->costParent->activeSelf()) << "the cost badge stays until the next fill";
        EXPECT_EQ(server().RequestsTo("/achievement/redeem").size(), 1u);
        EXPECT_EQ(dataManager->GetValue<CoinAmount>().Value, 100) << "the status bar sets the balance";
        CloseAll();
        // The redeem count is compared with exactly one, so the requests of this round must not
        // carry over into the next.
        server().ClearRequests();
    }
}

TEST_F(StudyClosetPageTest, ARedeemAnsweredAlreadyOwnedCountsAsBought) {
    Serve({Item("x", kExperiments, 40, "video")});
    Coins(100);
    Show();
    // Only the purchase is answered with the conflict. The list still shows "x" as locked, so the
    // tap leads to the buy dialog as usual.
    server().Script("POST", "/achievement/redeem",
                    ScriptedReply::Json(409, {{"message", "already redeemed"}}));
    ASSERT_TRUE(TapTile("x"));
    Step(60);
    ASSERT_TRUE(testing::Tap("Popup_BuyStudyClosetItem/Content/Buttons/BuyButton"));
    // Two events are what an ordinary purchase sends, the coins and the award check. The item is a
    // video, so it opens without a download offer.
    ASSERT_TRUE(RunUntil([&] { return bus.heard.size() == 2; }));
    EXPECT_EQ(opened, (std::vector<std::string>{"x"}));
}

TEST_F(StudyClosetPageTest, AnOwnedItemOpensAfterItsContentIsSized) {
    struct Case {
        const char* type;
        const char* scene;
        std::vector<std::string> opened;
        std::vector<std::string> offers;
        // Set for the one case in which neither an opening nor an offer is expected, but a
        // connection dialog.
        bool retry;
        const char* why;
    };
    const std::vector<Case> cases = {
        {"video", "", {"x"}, {}, false, "a video is opened without a size query"},
        {"experiment", "Nothing", {"x"}, {}, false, "content on the device opens at once"},
        {"experiment", "Five", {}, {"x 5767168"}, false, "missing content is offered first"},
        {"experiment", "Missing", {}, {}, true, "an unsized item offers the connection dialog"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Serve({Item("x", kExperiments, 40, c.type, c.scene)});
        Own({"x"});
        opened.clear();
        offers.clear();
        Show();
        ASSERT_TRUE(TapTile("x"));
        // Checked before any further step, because a video must not wait for a size answer. The
        // experiments are only checked after settling.
        if (std::string(c.type) == "video") {
            EXPECT_EQ(opened, c.opened) << "in the tap itself";
        }
        Settle(30);
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(offers, c.offers);
        EXPECT_EQ(ConnectionDialogs().size(), c.retry ? 1u : 0u);
        if (!c.offers.empty()) {
            // Stands for the end of the download and opens the item within the call, so no step is
            // needed before the check.
            finishDownload();
            EXPECT_EQ(opened, (std::vector<std::string>{"x"})) << "the download's end opens the item";
        }
        if (c.retry) {
            // "Missing" still cannot be sized at the second try, so one dialog is expected again.
            // Two would mean that the first had stayed open.
            ConnectionDialogs().front()->OnRetryButtonPressed();
            Settle(80);
            EXPECT_EQ(ConnectionDialogs().size(), 1u) << "the retry taps again";
        }
        CloseAll();
    }
}

TEST_F(StudyClosetPageTest, TheRememberedItemReopensWhenItIsListed) {
    Serve({Item("x", kExperiments, 40, "experiment", "Five"),
           Item("y", kExperiments, 60, "experiment", "Nothing")});
    Own({"x", "y"});
    // What is remembered is the scene name, not the item's id: "Nothing" belongs to item "y", so
    // "y" must open even though "x" is listed and owned too.
    dataManager->SetValue<SelectedGanjehID>("Nothing");
    Show();
    EXPECT_EQ(opened, (std::vector<std::string>{"y"}));
    EXPECT_EQ(dataManager->GetValue<SelectedGanjehID>().Text(), "Nothing") << "the item popup forgets it";

    opened.clear();
    // No listed item has this scene name, so the fill opens nothing. The record is cleared first
    // so that the earlier "y" does not count.
    dataManager->SetValue<SelectedGanjehID>("Elsewhere");
    Show();
    EXPECT_TRUE(opened.empty());
}

}  // namespace
}  // namespace lab
