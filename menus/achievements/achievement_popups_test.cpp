// The award popup and the badge or record detail popup, opened through the popup layer from their
// templates, against the stand-in's badge catalogue and pictures.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app_shell/image_utility.h"
#include "engine/render/texture.h"
#include "engine/ui/ui_driver.h"
#include "menus/achievements/achievement_test_fixture.h"
#include "menus/achievements/popup_achieve_achievement.h"
#include "menus/achievements/popup_show_achievement.h"
#include "menus/menu_popups.h"
#include "services/achievement/achievement_service.h"
#include "standin/achievement_routes.h"

namespace lab {
namespace {

using testing::Tap;

// The award and its badge get different ids, "1" and "badge-1", so a test can tell which of the
// two the popup holds.
AwardedBadge Award(const std::string& id, const std::string& description, const std::string& imageUrl) {
    AwardedBadge award;
    award.Id = id;
    award.Badge.Id = "badge-" + id;
    award.Badge.Description = description;
    award.Badge.ImageUrl = imageUrl;
    return award;
}

// A new 1×1 sprite on each call. Comparing the pointer later shows whether anything replaced the
// picture in between.
std::shared_ptr<engine::Sprite> Sentinel() {
    return ImageUtility::CreateSpriteFromTexture(std::make_shared<engine::Texture2D>(1, 1));
}

class AwardPopupTest : public testing::AchievementTest {
  protected:
    // Puts the awards where CheckAward looks for them, in place of any list stored before.
    void StoreAwards(std::vector<AwardedBadge> awards) {
        dataManager->SetValue<AwardedBadgeData>(std::make_shared<AwardedBadgeData::List>(std::move(awards)));
    }
    std::size_t StoredAwards() { return dataManager->GetValue<AwardedBadgeData>().Value->size(); }
};

// Three awards are stored but only the first is announced. The list must survive while the popup
// shows and be empty once it has gone, so awards 2 and 3 are dropped without a popup of their own.
TEST_F(AwardPopupTest, ShowsTheFirstOfThreeAwardsAndEmptiesTheListWhenItGoes) {
    StoreAwards(
        {Award("1", "نخستین", Picture()), Award("2", "دومین", Picture()), Award("3", "سومین", Picture())});

    engine::Ref<Popup_AchieveAchievement> popup = Popup_AchieveAchievement::CheckAward();
    ASSERT_TRUE(popup.Get());
    EXPECT_EQ(popup->_badge->Id, "1");
    EXPECT_EQ(TextOf(popup->descriptionText.Get()), "نخستین");
    ASSERT_TRUE(RunUntil([&] { return HasPicture(popup->badgeImage.Get()); }));
    EXPECT_EQ(StoredAwards(), 3u) << "announced, not yet emptied, while it shows";
    Advance(0.6);  // the opening slide

    // The popup's end is awaited before the list is read, since the list is emptied as it goes and
    // not at its opening.
    ASSERT_TRUE(Tap("Popup_AchieveAchievement/Content/OkButton"));
    ASSERT_TRUE(RunUntil([&] { return !popup.IsAlive(); }));
    EXPECT_EQ(StoredAwards(), 0u) << "the two awards not shown go with the first";

    // With the list empty there is nothing to announce. The frame after the call would reveal a
    // popup that was opened without being returned.
    EXPECT_EQ(Popup_AchieveAchievement::CheckAward(), nullptr);
    Step();
    EXPECT_EQ(engine::UiDriver::FindByPath("Popup_AchieveAchievement"), nullptr);
}

TEST_F(AwardPopupTest, TheMenusAwardOpenerShowsThisPopup) {
    // The awards are handed to the opener directly; the test stores none beforehand.
    menu_popups::OpenAwards({Award("1", "نخستین", Picture())});
    auto* opened = engine::UiDriver::FindByPath("Popup_AchieveAchievement");
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(TextOf(opened->GetComponent<Popup_AchieveAchievement>()->descriptionText.Get()), "نخستین");
}

TEST_F(AwardPopupTest, APictureThatCannotBeLoadedLeavesTheTemplatesPicture) {
    ExpectError("Image download failed");
    StoreAwards({Award("1", "نخستین", Picture("missing.png"))});
    engine::Ref<Popup_AchieveAchievement> popup = Popup_AchieveAchievement::CheckAward();
    ASSERT_TRUE(popup.Get());
    const auto templatePicture = Sentinel();
    // Swapped in before any frame runs after the opening, so a picture set by the download would
    // replace this one and fail the comparison below.
    popup->badgeImage->SetSprite(templatePicture);

    // The request must have reached the server first, otherwise an unchanged picture would prove
    // nothing. The five frames after it leave time for the failed reply to be handled.
    ASSERT_TRUE(RunUntil([&] { return server().RequestsTo("/pictures/missing.png").size() == 1; }));
    Step(5);
    EXPECT_EQ(popup->badgeImage->sprite(), templatePicture);
}

class DetailPopupTest : public testing::AchievementTest {
  protected:
    Popup_ShowAchievement* Open() {
        return ServiceLocator::FindService<IPopupManager>()->OpenPopup<Popup_ShowAchievement>(true);
    }
    // Looks at the parent of the value text, because the reward is shown or hidden as a whole
    // block and not by its number alone.
    static bool RewardShown(const Popup_ShowAchievement& popup) {
        return popup.valueReward->transform().parent()->gameObject().activeSelf();
    }
};

// Covers both kinds of popup with and without their extra block: a badge shows a reward only if
// the catalogue has it, and a record shows its holder only if someone holds it.
TEST_F(DetailPopupTest, ABadgeShowsItsOwnRewardAndARecordItsHolder) {
    auto achievements = ServiceLocator::FindService<AchievementService>();
    // Fills the stored catalogue before the first popup opens, which is why a single "/badges"
    // request is expected after all four cases.
    ASSERT_TRUE(RunUntilDone(achievements->GetUserAchievements(kUserId)));

    struct Case {
        const char* what;
        bool isRecord;
        const char* id;
        const char* userName;
        const char* value;
        bool rewardShown;
        const char* reward;
        bool holderShown;
    };
    const Case cases[] = {
        // 30 coins is the young chemist's own reward; the catalogue's first badge gives 10.
        {"a badge", false, standin::YoungChemistBadgeId, "", "", true, "+ 30", false},
        {"a badge the catalogue lacks", false, "badge-retired", "", "", false, "", false},
        {"a held record", true, "", "سارا رضایی", "96", false, "", true},
        {"a record nobody holds", true, "", "", "", false, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Ref<Popup_ShowAchievement> popup = Open();
        // The arguments are, in order, the record flag, picture, name, description, holder, value
        // and badge id. Badge cases leave holder and value empty, and record cases leave the id
        // empty.
        auto setup = popup->Setup(c.isRecord, Picture(), "نام", "شرح", c.userName, c.value, c.id);
        ASSERT_TRUE(RunUntilDone(setup));
        EXPECT_EQ(TextOf(popup->achievementNameText.Get()), "نام");
        EXPECT_EQ(TextOf(popup->achievementDescriptionText.Get()), "شرح");
        EXPECT_EQ(RewardShown(*popup), c.rewardShown);
        // The text is checked only when the block is visible; the cases without a reward make no
        // claim about what a hidden text holds.
        if (c.rewardShown) {
            EXPECT_EQ(TextOf(popup->valueReward.Get()), c.reward);
        }
        EXPECT_EQ(Shown(popup->panelData.Get()), c.holderShown);
        if (c.holderShown) {
            EXPECT_EQ(TextOf(popup->userdata.Get()), std::string("رکورد دار : ") + c.userName);
            EXPECT_EQ(TextOf(popup->valueData.Get()), c.value);
        }
        ASSERT_TRUE(RunUntil([&] { return HasPicture(popup->achievementImage.Get()); }));
        // Each case opens its own popup, so the one before must be gone first and cannot lend its
        // texts or panels to the next.
        ServiceLocator::FindService<IPopupManager>()->RemoveAllPopups();
        ASSERT_TRUE(RunUntil([&] { return !popup.IsAlive(); }));
    }
    EXPECT_EQ(Sent("/badges"), 1u) << "the stored catalogue answers every popup";
}

// Nothing has loaded the catalogue here, so Setup must fetch it itself before it can show the
// reward of 10.
TEST_F(DetailPopupTest, WithoutAStoredCatalogueItIsFetchedFirstAndOfflineNoRewardShows) {
    engine::Ref<Popup_ShowAchievement> popup = Open();
    auto setup = popup->Setup(false, Picture(), "نام", "شرح", "", "", standin::FirstExperimentBadgeId);
    ASSERT_TRUE(RunUntilDone(setup));
    EXPECT_EQ(Sent("/badges"), 1u);
    EXPECT_TRUE(RewardShown(*popup));
    EXPECT_EQ(TextOf(popup->valueReward.Get()), "+ 10");
    ServiceLocator::FindService<IPopupManager>()->RemoveAllPopups();
    // Removing the stored catalogue forces the second popup to fetch again; otherwise the stored
    // copy would supply the reward even offline.
    dataManager->RemoveValue<OfflineAllAchievement>();

    ExpectError("Image download failed");
    SetOnline(false);
    popup = Open();
    auto offline = popup->Setup(false, Picture(), "نام", "شرح", "", "", standin::FirstExperimentBadgeId);
    ASSERT_TRUE(RunUntilDone(offline));
    // A catalogue that cannot be fetched costs only the reward: the name passed to Setup still
    // shows, and the user gets one connection dialog.
    EXPECT_FALSE(RewardShown(*popup));
    EXPECT_EQ(TextOf(popup->achievementNameText.Get()), "نام");
    EXPECT_EQ(ConnectionDialogs().size(), 1u);
    Step(5);
}

}  // namespace
}  // namespace lab
