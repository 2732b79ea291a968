/*
 * Fills the detail popup for a badge or a record. Setup needs the badge catalogue for the reward,
 * so it takes the stored one or fetches it once, and only then writes the texts, starts the
 * picture download and decides which parts are visible. Both coroutines can outlive the popup, so
 * they hold a weak handle to it and stop when it is gone.
 */
#include "menus/achievements/popup_show_achievement.h"

#include <algorithm>
#include <exception>
#include <memory>

#include "app_shell/image_utility.h"
#include "engine/core/log.h"
#include "engine/serial/type_registry.h"
#include "infrastructure/cache/download_image_service.h"
#include "infrastructure/data_fields.h"
#include "infrastructure/data_manager.h"
#include "services/achievement/achievement_service.h"

namespace lab {
namespace {

// Gives null both without a data manager and when no catalogue has been stored yet, so the caller
// has one case to check.
std::shared_ptr<FetchAchievementResponse> StoredCatalogue() {
    auto dataManager = ServiceLocator::FindService<IDataManager>();
    if (!dataManager) return nullptr;
    return dataManager->GetValue<OfflineAllAchievement>().Value;
}

// Fetching the student's badges stores the catalogue when online; offline it opens the connection
// dialog and stores nothing. A failed fetch leaves the popup without a reward amount.
engine::Task<> FetchCatalogue() {
    auto dataManager = ServiceLocator::FindService<IDataManager>();
    std::shared_ptr<AchievementService> service = ServiceLocator::FindService<AchievementService>();
    if (!dataManager || !service) co_return;
    const std::string userId = dataManager->GetValue<UserId>().Value.value_or("");
    // The failure ends here, so Setup goes on after the wait and still shows the name, description
    // and picture.
    try {
        auto fetch = service->GetUserAchievements(userId);
        co_await fetch;
    } catch (const std::exception& error) {
        engine::Log::Warning(std::string("the badge catalogue could not be fetched: ") + error.what());
    }
}

}  // namespace

// Prefers the parent of the amount text, so that whatever stands beside the amount is hidden with
// it; a text without a parent is switched by itself.
engine::GameObject* Popup_ShowAchievement::RewardLine() const {
    engine::Text* reward = valueReward.Get();
    if (!reward) return nullptr;
    engine::Transform* parent = reward->transform().parent();
    return parent ? &parent->gameObject() : &reward->gameObject();
}

// The strings are taken by value because the coroutine uses them after its wait, when the caller's
// own may be gone.
engine::Task<> Popup_ShowAchievement::Setup(bool isRecord, std::string imageUrl, std::string name,
                                            std::string description, std::string userName, std::string value,
                                            std::string achievementId) {
    auto self = engine::WeakSelf(this);
    std::shared_ptr<FetchAchievementResponse> catalogue = StoredCatalogue();
    if (!catalogue) {
        co_await FetchCatalogue();
        // Read again because the fetch hands back nothing itself; this is still null when it
        // failed or stored nothing.
        catalogue = StoredCatalogue();
    }
    Popup_ShowAchievement* me = self.Lock();
    if (!me) co_return;

    // A badge shows its own reward; a badge the catalogue does not hold shows no line at all rather
    // than another badge's amount.
    const fetch_achievement::Badge* badge = nullptr;
    if (!isRecord && catalogue) {
        auto found = std::find_if(catalogue->Badges.begin(), catalogue->Badges.end(),
                                  [&](const fetch_achievement::Badge& b) { return b.Id == achievementId; });
        if (found != catalogue->Badges.end()) badge = &*found;
    }
    // The line shows only for a badge found in the catalogue. It is hidden for a record, an
    // unknown id or a missing catalogue.
    if (engine::GameObject* line = me->RewardLine()) line->SetActive(badge != nullptr);
    if (auto* reward = me->valueReward.Get(); reward && badge)
        reward->SetText(kRewardPrefix + std::to_string(badge->RewardCoins));

    if (auto* text = me->achievementNameText.Get()) text->SetText(name);
    if (auto* text = me->achievementDescriptionText.Get()) text->SetText(description);
    me->DownloadImage(imageUrl).Forget();

    // The user name decides whether there is a holder to show. An empty one hides the panel and
    // leaves its two texts untouched.
    if (auto* panel = me->panelData.Get()) panel->SetActive(!userName.empty());
    if (userName.empty()) co_return;
    if (auto* text = me->userdata.Get()) text->SetText(kHolderPrefix + userName);
    if (auto* text = me->valueData.Get()) text->SetText(value);
}

engine::Task<> Popup_ShowAchievement::DownloadImage(std::string imageUrl) {
    auto self = engine::WeakSelf(this);
    auto images = ServiceLocator::FindService<DownloadImageService>();
    if (!images) co_return;
    auto download = images->DownloadImage(imageUrl);
    std::shared_ptr<engine::Texture2D> texture = co_await download;
    Popup_ShowAchievement* me = self.Lock();
    // Without a texture the image keeps the sprite it already has.
    if (!me || !texture) co_return;
    if (auto* image = me->achievementImage.Get())
        image->SetSprite(ImageUtility::CreateSpriteFromTexture(texture));
}

void Popup_ShowAchievement::Describe(engine::Fields<Popup_ShowAchievement>& f) {
    f.Base<BasePopup>();
    f.Field("achievementImage", &Popup_ShowAchievement::achievementImage);
    f.Field("achievementNameText", &Popup_ShowAchievement::achievementNameText);
    f.Field("achievementDescriptionText", &Popup_ShowAchievement::achievementDescriptionText);
    f.Field("panelData", &Popup_ShowAchievement::panelData);
    f.Field("userdata", &Popup_ShowAchievement::userdata);
    f.Field("valueData", &Popup_ShowAchievement::valueData);
    f.Field("valueReward", &Popup_ShowAchievement::valueReward);
}

}  // namespace lab
