// The status bar built from its template against the stand-in: signed in as a consumer (the
// variant whose account client the profile steps need), and in the school menu scene, where those
// steps end early.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/serial/json_model.h"
#include "engine/serial/scene_document.h"
#include "engine/ui/ui_driver.h"
#include "infrastructure/data_fields.h"
#include "infrastructure/data_manager.h"
#include "infrastructure/event_manager.h"
#include "menus/feedback/feedback_popups.h"
#include "menus/level/popup_user_level.h"
#include "menus/menu_scene_fixture.h"
#include "menus/navigation/menu_events.h"
#include "menus/profile/profile_popups.h"
#include "menus/signed_in_consumer_fixture.h"
#include "menus/status_bar/meta_hud_presenter.h"
#include "standin/account_routes.h"
#include "standin/coin_wallet.h"
#include "standin/karname_routes.h"

namespace lab {
namespace {

// The smallest scene that can host the bar: a canvas with the status bar template as its child.
// The child's name is the one the tests use in `Find` and in click paths such as
// `StatusBar/LevelButton`.
constexpr const char* kCanvas = R"({"objects": [{"id": "canvas", "name": "Canvas", "layer": "UI",
  "components": [{"type": "RectTransform"}, {"type": "Canvas"}],
  "children": [{"template": "templates/menus/StatusBar", "id": "bar", "name": "StatusBar"}]}]})";

// The stand-in's statistics with other figures: the coin total, the experience and its goal.
nlohmann::json Stats(int overallCoin, int currentXp, int nextLevelTotalXp, int level = 2) {
    nlohmann::json stats = standin::DefaultUserStats();
    stats["overallStats"]["totalCoin"] = overallCoin;
    stats["overallStats"]["level"]["currentXp"] = currentXp;
    stats["overallStats"]["level"]["nextLevelTotalXp"] = nextLevelTotalXp;
    stats["overallStats"]["level"]["currentLevel"]["levelNumber"] = level;
    return stats;
}

class ConsumerStatusBarTest : public testing::SignedInConsumerTest {
  protected:
    // The bar, once it started (its requests under way).
    MetaHudPresenter& Build() {
        auto& canvas = engine::SceneDocument::Instantiate(engine::JsonModel::ParseText(kCanvas), "Menu");
        // One step lets `Start` run; tests that need the answers settle afterwards, and those that
        // compare before and after read the bar in between.
        Step();
        return *canvas.transform().Find("StatusBar")->gameObject().GetComponent<MetaHudPresenter>();
    }

    static std::string Coin(MetaHudPresenter& bar) { return bar.coinText->text(); }
    static std::string Level(MetaHudPresenter& bar) { return bar.levelText->text(); }
};

TEST_F(ConsumerStatusBarTest, WhatIsStoredShowsUntilTheStatisticsArriveAndAFailedFetchChangesNothing) {
    struct Case {
        std::optional<int> coins;
        std::optional<int> level;
        const char* coinShown;
        const char* levelShown;
        const char* why;
    };
    // The order matters: an unset value leaves the store as it is, so the case with nothing stored
    // has to come before those that write 40 coins.
    const std::vector<Case> cases{
        {std::nullopt, std::nullopt, "0", "1", "nothing stored: coin 0, level 1"},
        {40, 0, "40", "1", "a stored level 0 shows as 1"},
        {40, 3, "40", "3", "other levels as stored"},
    };
    SignIn();
    // Must be in place before the first bar is built, since `Start` already sends the statistics
    // request.
    server().Script("GET", "/user-stats/experiments", standin::ScriptedReply::Json(500, {}));
    for (const Case& c : cases) {
        if (c.coins) Data().SetValue<CoinAmount>(*c.coins);
        if (c.level) Data().SetValue<UserLevel>(*c.level);
        MetaHudPresenter& bar = Build();
        EXPECT_EQ(Coin(bar), c.coinShown) << c.why;
        EXPECT_EQ(Level(bar), c.levelShown) << c.why;
        Settle();
        EXPECT_EQ(Coin(bar), c.coinShown) << c.why << ", after a failed fetch";
        EXPECT_EQ(Level(bar), c.levelShown) << c.why << ", after a failed fetch";
        EXPECT_EQ(bar.progressBar->value(), 0.0f) << c.why;
        EXPECT_EQ(bar._statModel, nullptr);
        // The store is checked as well as the labels, because a refresh that failed must not write
        // `CoinAmount` either.
        EXPECT_EQ(Data().GetValue<CoinAmount>().Value, c.coins.value_or(0)) << c.why;
        // The bar's parent is the canvas, so this removes the whole scene and the next case finds
        // one bar, not two.
        engine::Object::Destroy(bar.transform().parent()->gameObject());
        Step();
    }
}

TEST_F(ConsumerStatusBarTest, TheLabelShowsTheProfilesCoinsWhileTheStoreKeepsTheStatistics) {
    SignIn();
    // The statistics say 60 coins while the profile has the starting balance. The two sources
    // differ, so the checks can tell which one fed the label and which the store.
    server().Store().PutJson(standin::UserStatsTable, userId, Stats(60, 120, 500));
    MetaHudPresenter& bar = Build();
    Settle();
    EXPECT_EQ(Level(bar), "2");
    EXPECT_EQ(Coin(bar), std::to_string(standin::StartingCoins)) << "the profile's totalCoin";
    EXPECT_EQ(Data().GetValue<CoinAmount>().Value, 60) << "the statistics' OverallCoin";
    // The goal becomes the slider's maximum and the current experience its value, with no scaling
    // to a fraction.
    EXPECT_EQ(bar.progressBar->maxValue(), 500.0f);
    EXPECT_EQ(bar.progressBar->value(), 120.0f);
}

TEST_F(ConsumerStatusBarTest, EveryCoinEventFetchesAnewWhateverItsAmount) {
    SignIn();
    MetaHudPresenter& bar = Build();
    Settle();
    // Counted after the bar's own first refresh has landed, so the difference below holds only
    // what the events caused.
    const std::size_t statsBefore = Sent("/user-stats/experiments");

    // The profile now has 310 coins, the statistics 75 and level 3: each number can come from one
    // source only.
    standin::SetCoinBalance(server().Store(), userId, 310);
    server().Store().PutJson(standin::UserStatsTable, userId, Stats(75, 10, 100, 3));
    // Past the account client's reuse window, so the profile is asked again.
    Advance(2.1);
    auto events = ServiceLocator::FindService<IEventManager>();
    // Neither amount equals 310 or 75, so an event's amount leaking into the label or the store
    // would show.
    events->Propagate(CoinEvent(-999));
    events->Propagate(CoinEvent(5));
    Settle();
    EXPECT_EQ(Sent("/user-stats/experiments") - statsBefore, 2u) << "two events, two refreshes";
    EXPECT_EQ(Coin(bar), "310") << "never the event's amount";
    EXPECT_EQ(Level(bar), "3");
    EXPECT_EQ(Data().GetValue<CoinAmount>().Value, 75);
}

TEST_F(ConsumerStatusBarTest, AFailedProfileChangesOnlyTheLevel) {
    SignIn();
    // A stored 40 that matches no server answer here, so both the label and the store prove they
    // were left alone.
    Data().SetValue<CoinAmount>(40);
    // Only the profile fails; the statistics still answer with level 2, which is why the level
    // alone changes.
    server().Script("GET", "/user-profile", standin::ScriptedReply::Json(500, {}));
    MetaHudPresenter& bar = Build();
    Settle();
    EXPECT_EQ(Level(bar), "2");
    EXPECT_EQ(Coin(bar), "40");
    EXPECT_EQ(Data().GetValue<CoinAmount>().Value, 40);
    EXPECT_EQ(bar.progressBar->value(), 0.0f);
    // The avatar id comes from the profile, so without one there is nothing to look up.
    EXPECT_EQ(Sent("/avatar"), 0u);
}

TEST_F(ConsumerStatusBarTest, TheProfilesAvatarShowsAndAnAvatarChangeOnlyDownloadsItsPicture) {
    SignIn();
    MetaHudPresenter& bar = Build();
    // Read before settling, while the template's own picture is still in place.
    const auto templatePicture = bar.avatarImage->sprite();
    Settle();
    ASSERT_EQ(server().RequestsTo("/avatar").size(), 1u);
    // This consumer's profile is not marked male, so the lookup asks for the female avatars.
    EXPECT_EQ(server().RequestsTo("/avatar")[0].target, "/avatar?gender=female");
    const auto current = bar.avatarImage->sprite();
    EXPECT_NE(current, templatePicture);

    // Counts all requests rather than one path, so a needless profile or avatar lookup would be
    // caught too.
    const std::size_t before = server().RequestCount();
    ServiceLocator::FindService<IEventManager>()->Propagate(
        AvatarChange({"avatar-f2", server().BaseUrl() + "/pictures/avatar.png?id=avatar-f2"}));
    // A download makes a new sprite object, so a changed pointer is the sign that the picture has
    // landed.
    ASSERT_TRUE(RunUntil([&] { return bar.avatarImage->sprite() != current; }));
    const auto requests = server().Requests();
    ASSERT_EQ(requests.size() - before, 1u);
    EXPECT_EQ(requests.back().path, "/pictures/avatar.png");
}

TEST_F(ConsumerStatusBarTest, AProfileWithoutAnAvatarAsksForNone) {
    // The second consumer's profile has an empty avatar id, which ends the avatar chain after its
    // profile request.
    SignIn("u-consumer-2", standin::SecondConsumerPhone);
    MetaHudPresenter& bar = Build();
    const auto templatePicture = bar.avatarImage->sprite();
    Settle();
    EXPECT_EQ(Sent("/user-profile"), 1u) << "the refresh and the avatar share one profile request";
    EXPECT_EQ(Sent("/avatar"), 0u);
    EXPECT_EQ(bar.avatarImage->sprite(), templatePicture);
}

TEST_F(ConsumerStatusBarTest, TheProfileButtonOpensTheProfileBehindALoadingPopup) {
    SignIn();
    Build();
    Settle();
    ASSERT_TRUE(engine::UiDriver::Click("StatusBar/ProfileButton"));
    // Checked with no step in between: the loading popup has to be there as soon as the click
    // returns, before the profile is answered.
    EXPECT_NE(engine::UiDriver::FindByPath("Popup_LoadingPopup"), nullptr);
    ASSERT_TRUE(RunUntil([] { return engine::UiDriver::FindByPath("Popup_UserProfile") != nullptr; }));
    // Gives the loading popup time to go away after `FinishLoading`.
    Advance(0.6);
    EXPECT_EQ(engine::UiDriver::FindByPath("Popup_LoadingPopup"), nullptr);
    EXPECT_EQ(engine::UiDriver::FindByPath("Popup_UserProfile")
                  ->GetComponent<Popup_UserProfile>()
                  ->UserNameText->text(),
              "سارا احمدی");
}

TEST_F(ConsumerStatusBarTest, TheLevelAndWalletButtonsHandTheirPopupsTheLastStatistics) {
    SignIn();
    Build();
    Settle();
    ASSERT_TRUE(engine::UiDriver::Click("StatusBar/LevelButton"));
    Advance(0.6);
    auto* level = engine::UiDriver::FindByPath("Popup_UserLevel")->GetComponent<Popup_UserLevel>();
    ASSERT_TRUE(level->_userStatModel.has_value());
    EXPECT_EQ(level->_userStatModel->Level, 2);
    // The level popup is cleared away first, so the wallet button is tried with no popup open.
    ServiceLocator::FindService<IPopupManager>()->RemoveAllPopups();
    Advance(0.6);
    ASSERT_TRUE(engine::UiDriver::Click("StatusBar/CoinButton"));
    ASSERT_TRUE(RunUntil([] { return engine::UiDriver::FindByPath("Popup_Shop") != nullptr; }));
}

TEST_F(ConsumerStatusBarTest, BeforeAnyStatisticsTheLevelPopupGetsNoneAndTheFeedbackListIsEmpty) {
    SignIn();
    // With the statistics failing from the start `_statModel` stays null, and the level popup must
    // get an empty optional rather than a model full of zeros.
    server().Script("GET", "/user-stats/experiments", standin::ScriptedReply::Json(500, {}));
    Build();
    Settle();
    ASSERT_TRUE(engine::UiDriver::Click("StatusBar/LevelButton"));
    Advance(0.6);
    EXPECT_FALSE(
        engine::UiDriver::FindByPath("Popup_UserLevel")->GetComponent<Popup_UserLevel>()->_userStatModel);
    ServiceLocator::FindService<IPopupManager>()->RemoveAllPopups();
    Advance(0.6);
    // The feedback clients are the school variant's.
    ASSERT_TRUE(engine::UiDriver::Click("StatusBar/FeedbackButton"));
    Settle(0.6);
    auto* feedbacks = engine::UiDriver::FindByPath("Popup_Feedbacks")->GetComponent<Popup_Feedbacks>();
    EXPECT_TRUE(feedbacks->feedBackCategoryPresenter->_buttons.empty());
    EXPECT_EQ(feedbacks->feedBackContainer->childCount(), 0);
}

// Without a profile (no answer here, no consumer client in the school menu) the loading popup is
// left to close itself.
void ExpectALoadingPopupThatClosesAtTenSeconds(const std::function<void(double)>& advance) {
    // The caller passes in `advance` because this is a free function shared by two fixtures and
    // has no access to their protected members.
    ASSERT_TRUE(engine::UiDriver::Click("StatusBar/ProfileButton"));
    // The two steps bracket the 10 s timeout: at 9.8 s the popup must still be there, at 10.2 s it
    // must be gone.
    advance(9.8);
    EXPECT_NE(engine::UiDriver::FindByPath("Popup_LoadingPopup"), nullptr);
    advance(0.4);
    EXPECT_EQ(engine::UiDriver::FindByPath("Popup_LoadingPopup"), nullptr);
    EXPECT_EQ(engine::UiDriver::FindByPath("Popup_UserProfile"), nullptr);
}

TEST_F(ConsumerStatusBarTest, WithoutAProfileTheLoadingPopupClosesItselfAtTenSeconds) {
    SignIn();
    Build();
    Settle();
    // Past the account client's reuse window, so the button asks again.
    Advance(2.1);
    // Scripted only after the bar's own requests have settled, so the failure hits the button's
    // fetch and not the start.
    server().Script("GET", "/user-profile", standin::ScriptedReply::Json(500, {}));
    ExpectALoadingPopupThatClosesAtTenSeconds([](double seconds) { Advance(seconds); });
}

class SchoolStatusBarTest : public testing::MenuSceneTest {
  protected:
    // Looks the bar up on each call, so it can be used from the waiting condition as soon as the
    // menu is loaded.
    static MetaHudPresenter& Bar() {
        return *engine::UiDriver::FindByPath("Canvas/StatusBar")->GetComponent<MetaHudPresenter>();
    }
};

TEST_F(SchoolStatusBarTest, TheSchoolMenuKeepsTheStoredCoinsAndShowsTheLevel) {
    // Stored before the menu loads, because `Start` reads the coins once for its label.
    Data().SetValue<CoinAmount>(40);
    LoadMenu();
    // A model that is no longer null marks the arrival of the statistics. The further steps give
    // the rest of the refresh time to run, so the unchanged coins below mean something.
    ASSERT_TRUE(RunUntil([] { return Bar()._statModel != nullptr; }));
    Step(5);
    EXPECT_EQ(Bar().levelText->text(), "2");
    EXPECT_EQ(Bar().coinText->text(), "40");
    EXPECT_EQ(Data().GetValue<CoinAmount>().Value, 40) << "no consumer client, no write";
    // Without the consumer client `FetchProfile` returns null before asking, so no request may
    // reach the server.
    EXPECT_EQ(server().RequestsTo("/user-profile").size(), 0u);
    EXPECT_EQ(server().RequestsTo("/avatar").size(), 0u);
}

TEST_F(SchoolStatusBarTest, TheProfileButtonLeavesALoadingPopupThatClosesAtTenSeconds) {
    LoadMenu();
    ExpectALoadingPopupThatClosesAtTenSeconds([](double seconds) { Advance(seconds); });
    // The popup times out as in the consumer case, but here because no request was sent, not
    // because one failed.
    EXPECT_EQ(server().RequestsTo("/user-profile").size(), 0u);
}

}  // namespace
}  // namespace lab
