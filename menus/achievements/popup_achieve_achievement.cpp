/*
 * Takes the stored awards through to a popup on screen. CheckAward reads them, Open creates the
 * popup and Setup fills in the first award, then starts the picture download without waiting for
 * it. Closing matters as much as opening: OnDestroy clears the stored list, and until then
 * CheckAward would open another popup for the same awards.
 */
#include "menus/achievements/popup_achieve_achievement.h"

#include <memory>
#include <string>

#include "app_shell/image_utility.h"
#include "engine/serial/type_registry.h"
#include "infrastructure/cache/download_image_service.h"
#include "infrastructure/data_fields.h"
#include "infrastructure/data_manager.h"
#include "infrastructure/popups/i_popup_manager.h"

namespace lab {

Popup_AchieveAchievement* Popup_AchieveAchievement::CheckAward() {
    auto dataManager = ServiceLocator::FindService<IDataManager>();
    if (!dataManager) return nullptr;
    const auto& awards = dataManager->GetValue<AwardedBadgeData>().Value;
    // The stored list can be missing as well as empty, and both mean there is nothing to announce.
    if (!awards || awards->empty()) return nullptr;
    // A copy: the popup empties the stored list when it goes.
    return Open(*awards);
}

Popup_AchieveAchievement* Popup_AchieveAchievement::Open(std::vector<AwardedBadge> awards) {
    auto popups = ServiceLocator::FindService<IPopupManager>();
    if (!popups) return nullptr;
    auto* popup = popups->OpenPopup<Popup_AchieveAchievement>(true);
    popup->Setup(std::move(awards));
    return popup;
}

void Popup_AchieveAchievement::Setup(std::vector<AwardedBadge> badge) {
    // Checked before front(), which must not be called on an empty vector; _badge then stays
    // unset.
    if (badge.empty()) return;
    _badge = std::move(badge.front());
    if (auto* text = descriptionText.Get()) text->SetText(_badge->Badge.Description);
    DownloadExperiment().Forget();
}

engine::Task<> Popup_AchieveAchievement::DownloadExperiment() {
    // The popup can be destroyed while the picture loads, so after the wait members are reached
    // only through this weak handle.
    auto self = engine::WeakSelf(this);
    auto images = ServiceLocator::FindService<DownloadImageService>();
    if (!images || !_badge) co_return;
    auto download = images->DownloadImage(_badge->Badge.ImageUrl);
    std::shared_ptr<engine::Texture2D> texture = co_await download;
    Popup_AchieveAchievement* me = self.Lock();
    if (!me || !texture) co_return;
    if (auto* image = me->badgeImage.Get()) image->SetSprite(ImageUtility::CreateSpriteFromTexture(texture));
}

void Popup_AchieveAchievement::OnDestroy() {
    auto dataManager = ServiceLocator::FindService<IDataManager>();
    if (!dataManager) return;
    // Stores a new empty list, which CheckAward treats like no list at all.
    dataManager->SetValue<AwardedBadgeData>(std::make_shared<AwardedBadgeData::List>());
}

void Popup_AchieveAchievement::Describe(engine::Fields<Popup_AchieveAchievement>& f) {
    f.Base<BasePopup>();
    f.Field("descriptionText", &Popup_AchieveAchievement::descriptionText);
    f.Field("badgeImage", &Popup_AchieveAchievement::badgeImage);
}

}  // namespace lab
