// The category bar, the badge row and the badge and record tiles, built from their templates on a
// canvas, against the stand-in's badge catalogue, records and pictures.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/serial/json_model.h"
#include "engine/serial/scene_document.h"
#include "engine/ui/ui_driver.h"
#include "menus/achievements/achievement_category_presenter.h"
#include "menus/achievements/achievement_row_presenter.h"
#include "menus/achievements/achievement_test_fixture.h"
#include "menus/achievements/popup_show_achievement.h"
#include "menus/achievements/single_achievement_presenter.h"
#include "menus/achievements/single_record_presenter.h"
#include "standin/achievement_routes.h"

namespace lab {
namespace {

// "<prefix><i>", built by appending: GCC 12's release optimiser misreads a literal + std::to_string
// as an overlapping copy and warns.
std::string Numbered(const char* prefix, int i) {
    std::string text = prefix;
    text += std::to_string(i);
    return text;
}

using testing::Tap;

using namespace std::chrono_literals;

// The bar is its own buttonParent, so its children are the filter buttons. Its picture starts
// black, which lets a test see that Setup turns it white. List is the parent of the rows and tiles
// the tests create.
constexpr const char* kCanvas = R"({"objects": [{"id": "canvas", "name": "Canvas", "layer": "UI",
  "components": [{"type": "RectTransform"}, {"type": "Canvas"}],
  "children": [
    {"id": "bar", "name": "Bar", "layer": "UI",
     "components": [{"type": "RectTransform", "fields": {"sizeDelta": [1000, 100], "anchoredPosition": [0, 500]}},
       {"type": "Image", "fields": {"color": "#000000"}},
       {"type": "HorizontalLayoutGroup", "fields": {"spacing": 10, "childControlWidth": false}},
       {"type": "AchievementCategoryPresenter", "fields": {"buttonTemplate": "templates/menus/FilterButton",
         "buttonParent": "bar", "backGroundImage": {"object": "bar", "type": "Image"}}}]},
    {"id": "list", "name": "List", "layer": "UI", "components": [{"type": "RectTransform", "fields": {"sizeDelta": [1000, 800]}}]}]}]})";

// Each badge carries its course and "all" as filters, so the filter "all" matches every one of
// them. For example, i = 3 gives the id "b3".
UserAchievementModel BadgeModel(int i, const std::string& url, bool earned = false,
                                const std::string& course = "فیزیک") {
    return {Numbered("b", i), Numbered("نشان ", i), "شرح", url, {course, "all"}, earned};
}

class AchievementTilesTest : public testing::AchievementTest {
  protected:
    // The base set-up comes first because it signs in and installs the achievement service that
    // the tests look up. List is found once here and then used as the parent by the three New
    // helpers.
    void SetUp() override {
        AchievementTest::SetUp();
        canvas = &engine::SceneDocument::Instantiate(engine::JsonModel::ParseText(kCanvas), "Achievements");
        Step();
        list = canvas->transform().Find("List");
    }

    AchievementRowPresenter& NewRow() {
        auto& row = engine::Templates::Instantiate("templates/menus/AchievementRow", list);
        return *row.GetComponent<AchievementRowPresenter>();
    }
    SingleAchievementPresenter& NewBadgeTile() {
        return *engine::Templates::Instantiate("templates/menus/BadgeTile", list)
                    .GetComponent<SingleAchievementPresenter>();
    }
    SingleRecordPresenter& NewRecordTile() {
        return *engine::Templates::Instantiate("templates/menus/RecordTile", list)
                    .GetComponent<SingleRecordPresenter>();
    }
    AchievementCategoryPresenter& Bar() {
        return *canvas->transform().Find("Bar")->gameObject().GetComponent<AchievementCategoryPresenter>();
    }
    static int ActiveTiles(const AchievementRowPresenter& row) { return row.GetNumberAchievementsActivate(); }
    std::size_t PictureRequests(const std::string& name = "badge.png") {
        return server().RequestsTo("/pictures/" + name).size();
    }

    engine::GameObject* canvas = nullptr;
    engine::Transform* list = nullptr;
};

// Checks the build rhythm frame by frame with 12 badges, then sets up the same row with 2 badges
// to see which tiles are kept, hidden and filled anew.
TEST_F(AchievementTilesTest, ARowBuildsOneTileAFrameWithAFrameMoreAfterEveryFifthAndReusesThem) {
    AchievementRowPresenter& row = NewRow();
    std::vector<UserAchievementModel> badges;
    for (int i = 0; i < 12; ++i) badges.push_back(BadgeModel(i, Picture()));

    row.Setup({"آزمایش‌ها", badges});
    // The title is already there before any frame has passed, because Setup writes it before it
    // starts the routine.
    EXPECT_EQ(TextOf(row.header.Get()), "آزمایش‌ها");
    // Tiles shown after each frame: the 5th and the 10th are each followed by a frame without one.
    const std::vector<int> perFrame = {1, 2, 3, 4, 5, 5, 6, 7, 8, 9, 10, 10, 11, 12, 12};
    // The first entry is taken before any Step and is already 1: the routine runs up to its first
    // wait inside Setup.
    std::vector<int> seen = {ActiveTiles(row)};
    for (std::size_t frame = 1; frame < perFrame.size(); ++frame) {
        Step();
        seen.push_back(ActiveTiles(row));
    }
    EXPECT_EQ(seen, perFrame);
    // The last expected entry repeats 12 because the routine still waits one frame after its last
    // tile; by then it has ended and cleared its handle.
    EXPECT_FALSE(row._setupRoutine.IsRunning());

    // A shorter category hides the surplus and reuses the first tiles in place.
    const engine::Ref<SingleAchievementPresenter> first = row._achievementPresenters[0];
    row.Setup({"گنجه", {BadgeModel(20, Picture()), BadgeModel(21, Picture())}});
    // Two badges need two waits, so four frames are more than enough for the build to finish.
    Step(4);
    // The list keeps all 12 tiles while only 2 are active. The first handle still names the same
    // tile, which now holds badge "b20".
    EXPECT_EQ(row._achievementPresenters.size(), 12u);
    EXPECT_EQ(ActiveTiles(row), 2);
    EXPECT_EQ(row._achievementPresenters[0], first);
    EXPECT_EQ(first->_userAchievement->id, "b20");
}

// Two physics badges and one chemistry badge are filtered by course, by a course none of them has,
// and by "all".
TEST_F(AchievementTilesTest, ARowFilterLeavesTheTilesOfThatCourse) {
    AchievementRowPresenter& row = NewRow();
    row.Setup({"آزمایش‌ها",
               {BadgeModel(0, Picture(), false, "فیزیک"), BadgeModel(1, Picture(), false, "شیمی"),
                BadgeModel(2, Picture(), false, "فیزیک")}});
    // A filter reaches only tiles that exist, so all three must be built first; the build waits
    // one frame after each.
    Step(5);
    struct Case {
        const char* filter;
        int shown;
    };
    // The order matters: the second filter hides every tile, so the 3 expected for "all" shows
    // that hidden tiles come back.
    for (const Case& c :
         {Case{"شیمی", 1}, Case{"زیست‌شناسی", 0}, Case{"all", 3}, Case{"فیزیک", 2}}) {
        SCOPED_TRACE(c.filter);
        row.FilterAchievements(c.filter);
        EXPECT_EQ(ActiveTiles(row), c.shown);
    }
}

// Follows one picture address through two tiles: the first has to download it, the second finds it
// in the cache shared by the badge tiles.
TEST_F(AchievementTilesTest, ABadgePictureIsDownloadedOnceThenShownAtOnceFromTheCache) {
    SingleAchievementPresenter& earned = NewBadgeTile();
    earned.Setup(BadgeModel(0, Picture(), true));
    // While the picture loads only the loading marker shows; the earned and not-earned markers
    // both wait for the picture.
    EXPECT_TRUE(Shown(earned.loadingImage.Get()));
    EXPECT_FALSE(Shown(earned.activate.Get()));
    EXPECT_FALSE(Shown(earned.deactivate.Get()));
    ASSERT_TRUE(RunUntil([&] { return HasPicture(earned.achievmentImages[0].Get()); }));
    EXPECT_FALSE(Shown(earned.loadingImage.Get()));
    EXPECT_TRUE(Shown(earned.activate.Get()));
    EXPECT_FALSE(Shown(earned.deactivate.Get()));
    // An earned badge shows its picture untinted, in white; the badge below that is not earned
    // gets unlockedColor instead.
    EXPECT_EQ(earned.achievmentImages[0]->color(), engine::Color::white());
    EXPECT_EQ(PictureRequests(), 1u);

    // Same address, another tile, not earned: in the same frame, with its marker and the tint.
    SingleAchievementPresenter& locked = NewBadgeTile();
    // No Step follows this Setup before the checks, so they pass only if the cached picture is
    // applied within the call itself.
    locked.Setup(BadgeModel(1, Picture(), false));
    // Compares the sprite pointers, so the second tile must share the very same sprite and not an
    // equal one made again.
    EXPECT_EQ(locked.achievmentImages[0]->sprite(), earned.achievmentImages[0]->sprite());
    EXPECT_FALSE(Shown(locked.loadingImage.Get()));
    EXPECT_TRUE(Shown(locked.deactivate.Get()));
    EXPECT_EQ(locked.achievmentImages[0]->color(), locked.unlockedColor);
    EXPECT_FALSE(locked._downloadRoutine.IsRunning());
    // Ten more frames give a late download the chance to reach the server before the requests are
    // counted again.
    Step(10);
    EXPECT_EQ(PictureRequests(), 1u);
}

// Sets up one tile twice, with the first picture held back so that its answer arrives after the
// second picture is in place.
TEST_F(AchievementTilesTest, ATileSetUpAgainWhileLoadingDropsTheOldPicture) {
    // The delay applies to one request for badge.png only, so avatar.png is answered without it
    // and overtakes the first picture.
    server().Script("GET", "/pictures/badge.png", standin::ScriptedReply::Delay(300ms).Times(1));
    SingleAchievementPresenter& tile = NewBadgeTile();
    tile.Setup(BadgeModel(0, Picture("badge.png")));
    Step(2);  // its download has started and is held up at the stand-in
    tile.Setup(BadgeModel(1, Picture("avatar.png")));

    ASSERT_TRUE(RunUntil([&] { return HasPicture(tile.achievmentImages[0].Get()); }));
    // Frames that wait for the network, until the held-up answer has come and gone.
    RunUntil([&] { return false; }, 1.0);
    EXPECT_EQ(PictureRequests("badge.png"), 1u);
    // The tile must show the sprite cached under the second address. A late first answer that
    // still reached the tile would have replaced it.
    EXPECT_EQ(tile.achievmentImages[0]->sprite(),
              SingleAchievementPresenter::SpriteCache().Find(Picture("avatar.png")));
    EXPECT_EQ(SingleAchievementPresenter::SpriteCache().Find(Picture("badge.png")), nullptr)
        << "the dropped download is not kept";
}

// A failed download must leave neither a picture nor a cache entry, so that the next Setup with
// the same address asks the server again.
TEST_F(AchievementTilesTest, AFailedPictureHidesOnlyTheLoadingMarkerAndIsTriedAgain) {
    // Announces the error log that the failing download is going to write, before it can happen.
    ExpectError("Image download failed");
    SingleAchievementPresenter& tile = NewBadgeTile();
    tile.Setup(BadgeModel(0, Picture("missing.png"), true));
    ASSERT_TRUE(RunUntil([&] { return !Shown(tile.loadingImage.Get()); }));
    // The badge is earned, yet its marker stays hidden as well, since the markers come only with a
    // loaded picture.
    EXPECT_FALSE(Shown(tile.activate.Get()));
    EXPECT_FALSE(Shown(tile.deactivate.Get()));
    EXPECT_FALSE(HasPicture(tile.achievmentImages[0].Get()));
    EXPECT_EQ(SingleAchievementPresenter::SpriteCache().size(), 0u);

    tile.Setup(BadgeModel(0, Picture("missing.png"), true));
    // The first attempt made one request, so a count of 2 proves that the second Setup went back
    // to the server.
    ASSERT_TRUE(RunUntil([&] { return PictureRequests("missing.png") == 2; }));
}

// Hides a tile through the filter before its picture has arrived, then shows it again without
// another Setup.
TEST_F(AchievementTilesTest, ATileHiddenWhileItsPictureLoadsGetsItWhenShownAgain) {
    SingleAchievementPresenter& tile = NewBadgeTile();
    tile.Setup(BadgeModel(0, Picture(), false, "فیزیک"));
    // The badge has only the physics course and "all", so the chemistry filter hides the tile
    // right after its download was asked for.
    tile.FilterCourse("شیمی");
    Advance(0.3);
    // Time has passed while the tile was hidden, and it still has no picture; showing it again has
    // to bring the picture in.
    EXPECT_FALSE(HasPicture(tile.achievmentImages[0].Get()));

    tile.FilterCourse("all");
    ASSERT_TRUE(RunUntil([&] { return HasPicture(tile.achievmentImages[0].Get()); }));
    EXPECT_TRUE(Shown(tile.deactivate.Get()));
}

TEST_F(AchievementTilesTest, RecordTilesKeepTheirOwnCacheAndMarkTheHeldRecord) {
    auto records = Await(ServiceLocator::FindService<AchievementService>()->GetUserRecords(kUserId));
    // Both records are indexed below, so the test stops here when there are fewer than two.
    ASSERT_GE(records.size(), 2u);
    SingleRecordPresenter& held = NewRecordTile();
    SingleRecordPresenter& other = NewRecordTile();
    held.Setup(records[0]);
    other.Setup(records[1]);
    ASSERT_TRUE(RunUntil([&] { return !Shown(held.loading.Get()) && !Shown(other.loading.Get()); }));
    EXPECT_TRUE(Shown(held.activate.Get()));
    EXPECT_FALSE(Shown(held.deactivate.Get()));
    EXPECT_TRUE(Shown(other.deactivate.Get()));
    EXPECT_TRUE(HasPicture(held.images[0].Get()));
    // The record pictures have loaded by now, so an empty badge cache shows that the two kinds of
    // tile do not share one.
    EXPECT_EQ(SingleAchievementPresenter::SpriteCache().size(), 0u) << "the badge tiles' cache is another";

    held.FilterCourse("شیمی");
    EXPECT_FALSE(Shown(&held));
    // The record's own first filter must match it, which brings back the tile that the chemistry
    // filter has just hidden.
    held.FilterCourse(records[0].filters[0]);
    EXPECT_TRUE(Shown(&held));
}

// Opens the same popup from a badge and then from a record, because the two fill different parts
// of it: a badge shows its reward, a record its holder and value.
TEST_F(AchievementTilesTest, TappingATileOpensItsDetailPopup) {
    // Fetching the badges first stores the catalogue, so the popup finds the reward there and does
    // not have to wait for a fetch of its own.
    ASSERT_TRUE(
        RunUntilDone(ServiceLocator::FindService<AchievementService>()->GetUserAchievements(kUserId)));
    SingleAchievementPresenter& badge = NewBadgeTile();
    badge.Setup({standin::YoungChemistBadgeId,
                 "شیمی‌دان جوان",
                 "سه آزمایش",
                 Picture(),
                 {"شیمی", "all"},
                 false});
    badge.Setup(*badge._userAchievement);  // set up twice: one listener, one popup per tap
    ASSERT_TRUE(Tap(engine::UiDriver::PathOf(badge.gameObject())));
    Step(3);
    auto* popup = engine::UiDriver::FindByPath("Popup_ShowAchievement");
    ASSERT_NE(popup, nullptr);
    auto& shown = *popup->GetComponent<Popup_ShowAchievement>();
    EXPECT_EQ(TextOf(shown.achievementNameText.Get()), "شیمی‌دان جوان");
    // The amount comes from the catalogue entry with this badge's id, since the model given to the
    // tile carries no reward.
    EXPECT_EQ(TextOf(shown.valueReward.Get()), "+ 30");
    // A badge has no holder, so the popup gets an empty user name and hides the panel.
    EXPECT_FALSE(Shown(shown.panelData.Get()));
    // Both popups are looked up under the same path, so the first has to be gone before the record
    // is tapped; the second that passes lets it leave.
    ServiceLocator::FindService<IPopupManager>()->RemoveAllPopups();
    Advance(1.0);

    SingleRecordPresenter& record = NewRecordTile();
    record.Setup(Await(ServiceLocator::FindService<AchievementService>()->GetUserRecords(kUserId))[0]);
    ASSERT_TRUE(Tap(engine::UiDriver::PathOf(record.gameObject())));
    Step(3);
    popup = engine::UiDriver::FindByPath("Popup_ShowAchievement");
    ASSERT_NE(popup, nullptr);
    auto& recordPopup = *popup->GetComponent<Popup_ShowAchievement>();
    // For a record the whole reward line is switched off, and that is the parent of the amount
    // text.
    EXPECT_FALSE(recordPopup.valueReward->transform().parent()->gameObject().activeSelf());
    EXPECT_EQ(TextOf(recordPopup.userdata.Get()), "رکورد دار : سارا رضایی");
    EXPECT_EQ(TextOf(recordPopup.valueData.Get()), "96");
}

// Sets the bar up twice and then taps a button, watching both the buttons' looks and the filters
// handed to the callback.
TEST_F(AchievementTilesTest, TheBarMakesOneButtonPerFilterAndChoosesTheFirst) {
    ASSERT_TRUE(
        RunUntilDone(ServiceLocator::FindService<AchievementService>()->GetUserAchievements(kUserId)));
    AchievementCategoryPresenter& bar = Bar();
    std::vector<std::string> refreshed;
    const auto record = [&](AchievementFilterModel filter) { refreshed.push_back(filter.id); };
    // Lists the ids in child order and marks a selected button with a star, so one comparison
    // covers number, order and selection.
    const auto buttons = [&] {
        std::vector<std::string> shown;
        for (int i = 0; i < bar.buttonParent->childCount(); ++i) {
            auto* button = bar.buttonParent->GetChild(i)->gameObject().GetComponent<ButtonPresenter>();
            shown.push_back(button->ButtonId + (button->Selectedparent->activeSelf() ? "*" : ""));
        }
        return shown;
    };

    // The second Setup shows that the buttons are replaced: adding to them would leave six and not
    // three.
    ASSERT_TRUE(RunUntilDone(bar.Setup(record)));
    ASSERT_TRUE(RunUntilDone(bar.Setup(record)));
    Step(2);  // the first buttons go at the end of the frame, and the bar's layout closes up
    EXPECT_EQ(buttons(), (std::vector<std::string>{"all*", "فیزیک", "شیمی"})) << "rebuilt, not added to";
    // Each Setup reports its first filter once, so two set-ups give "all" twice even though nobody
    // has tapped yet.
    EXPECT_EQ(refreshed, (std::vector<std::string>{"all", "all"}));
    EXPECT_EQ(bar.backGroundImage->color(), engine::Color::white());

    ASSERT_TRUE(Tap("شیمی"));
    // The star moves from "all" to the tapped button, so choosing one filter also clears the one
    // before.
    EXPECT_EQ(buttons(), (std::vector<std::string>{"all", "فیزیک", "شیمی*"}));
    EXPECT_EQ(refreshed.back(), "شیمی");
}

}  // namespace
}  // namespace lab
