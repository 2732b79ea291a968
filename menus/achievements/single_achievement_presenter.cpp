/*
 * Shows one badge on a tile and opens its detail popup on a tap. Setup stores the badge and hands
 * over to ShowPicture of the base, which either calls ApplySprite at once with a cached picture or
 * runs DownloadAchievementImage, which ends in ApplySprite when the download succeeds. The stored
 * badge is the state all of these steps read, so a tile without one has no picture address, opens
 * nothing and is hidden by a filter.
 */
#include "menus/achievements/single_achievement_presenter.h"

#include <algorithm>

#include "engine/serial/type_registry.h"
#include "infrastructure/popups/i_popup_manager.h"
#include "menus/achievements/popup_show_achievement.h"

namespace lab {

// The badge is stored before ShowPicture, which reads its address through PictureUrl. Clearing the
// button's listeners first keeps a repeated Setup from opening two popups on one tap.
void SingleAchievementPresenter::Setup(UserAchievementModel userAchievementModel) {
    _userAchievement = std::move(userAchievementModel);
    if (auto* button = achievmentButton.Get()) {
        button->onClick.RemoveAllListeners();
        _click = button->onClick.AddListener(this, &SingleAchievementPresenter::OpenInfoPopup);
    }
    ShowPicture();
}

const std::string* SingleAchievementPresenter::PictureUrl() const {
    return _userAchievement ? &_userAchievement->imageUrl : nullptr;
}

void SingleAchievementPresenter::HideStateMarkers() {
    if (auto* marker = activate.Get()) marker->SetActive(false);
    if (auto* marker = deactivate.Get()) marker->SetActive(false);
}

engine::Routine SingleAchievementPresenter::DownloadAchievementImage(std::string url) {
    return LoadPicture(std::move(url));
}

// The colour is set in both cases, so a tile set up again loses its earlier tint. With isActivated
// false the pictures get unlockedColor, by default 0.4 grey, and the deactivate marker shows.
void SingleAchievementPresenter::ApplySprite(std::shared_ptr<engine::Sprite> sprite) {
    const bool earned = _userAchievement && _userAchievement->isActivated;
    for (const auto& handle : achievmentImages) {
        engine::Image* image = handle.Get();
        if (!image) continue;
        image->SetSprite(sprite);
        image->SetPreserveAspect(true);
        image->SetColor(earned ? engine::Color::white() : unlockedColor);
    }
    if (auto* marker = loadingImage.Get()) marker->SetActive(false);
    if (auto* marker = activate.Get()) marker->SetActive(earned);
    if (auto* marker = deactivate.Get()) marker->SetActive(!earned);
}

void SingleAchievementPresenter::OpenInfoPopup() {
    if (!_userAchievement) return;
    auto popups = ServiceLocator::FindService<IPopupManager>();
    if (!popups) return;
    // A copy, so the popup's arguments stay intact even if opening it changes this tile.
    const UserAchievementModel badge = *_userAchievement;
    auto* popup = popups->OpenPopup<Popup_ShowAchievement>(true);
    popup->Setup(false, badge.imageUrl, badge.name, badge.description, "", "", badge.id).Forget();
}

// Without a badge the list is empty and the tile hides. Hiding also stops a running download,
// which OnEnable starts again.
void SingleAchievementPresenter::FilterCourse(const std::string& filter) {
    const auto& filters = _userAchievement ? _userAchievement->filters : std::vector<std::string>{};
    gameObject().SetActive(std::find(filters.begin(), filters.end(), filter) != filters.end());
}

void SingleAchievementPresenter::OnDestroy() {
    if (auto* button = achievmentButton.Get()) button->onClick.RemoveListener(_click);
}

void SingleAchievementPresenter::Describe(engine::Fields<SingleAchievementPresenter>& f) {
    f.Field("achievmentImages", &SingleAchievementPresenter::achievmentImages);
    f.Field("activate", &SingleAchievementPresenter::activate);
    f.Field("deactivate", &SingleAchievementPresenter::deactivate);
    f.Field("achievmentButton", &SingleAchievementPresenter::achievmentButton);
    f.Field("unlockedColor", &SingleAchievementPresenter::unlockedColor);
    f.Field("loadingImage", &SingleAchievementPresenter::loadingImage);
    f.Operation("OpenInfoPopup", &SingleAchievementPresenter::OpenInfoPopup);
}

}  // namespace lab
