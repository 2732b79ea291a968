/*
 * Shows one record on a tile, with a marker for held or not held, and opens its detail popup from
 * several buttons. Setup stores the record, wires the buttons and calls ShowPicture of the base,
 * which reaches ApplySprite directly from the cache or later through DownloadImageAndSetImage. The
 * record must be stored first, since the address, the markers, the popup and the filter are all
 * read from it.
 */
#include "menus/achievements/single_record_presenter.h"

#include <algorithm>

#include "engine/serial/type_registry.h"
#include "infrastructure/popups/i_popup_manager.h"
#include "menus/achievements/popup_show_achievement.h"

namespace lab {

// Old tokens are dropped together with the listeners they stand for. A button listed twice ends up
// with one listener, because its second pass clears the first.
void SingleRecordPresenter::Setup(UserRecordModel userRecord) {
    _userRecord = std::move(userRecord);
    _clicks.clear();
    for (const auto& handle : selectRecord) {
        engine::Button* button = handle.Get();
        if (!button) continue;
        button->onClick.RemoveAllListeners();
        _clicks.emplace_back(handle,
                             button->onClick.AddListener(this, &SingleRecordPresenter::OpenInfoPopup));
    }
    ShowPicture();
}

const std::string* SingleRecordPresenter::PictureUrl() const {
    return _userRecord ? &_userRecord->imageUrl : nullptr;
}

// Both markers stay off if the download fails, as LoadPicture then hides only the loading marker.
void SingleRecordPresenter::HideStateMarkers() {
    if (auto* marker = activate.Get()) marker->SetActive(false);
    if (auto* marker = deactivate.Get()) marker->SetActive(false);
}

engine::Routine SingleRecordPresenter::DownloadImageAndSetImage(std::string url) {
    return LoadPicture(std::move(url));
}

void SingleRecordPresenter::ApplySprite(std::shared_ptr<engine::Sprite> sprite) {
    const bool held = _userRecord && _userRecord->isActive;
    for (const auto& handle : images)
        if (engine::Image* image = handle.Get()) image->SetSprite(sprite);
    if (auto* marker = loading.Get()) marker->SetActive(false);
    if (auto* marker = activate.Get()) marker->SetActive(held);
    if (auto* marker = deactivate.Get()) marker->SetActive(!held);
}

// A record without a holder passes an empty name, which hides the popup's holder panel. No badge
// id is passed, so no reward is looked up.
void SingleRecordPresenter::OpenInfoPopup() {
    if (!_userRecord) return;
    auto popups = ServiceLocator::FindService<IPopupManager>();
    if (!popups) return;
    const UserRecordModel record = *_userRecord;
    auto* popup = popups->OpenPopup<Popup_ShowAchievement>(true);
    popup
        ->Setup(true, record.imageUrl, record.name, record.description, record.userName.value_or(""),
                record.value.value_or(""))
        .Forget();
}

void SingleRecordPresenter::FilterCourse(const std::string& filter) {
    const auto& filters = _userRecord ? _userRecord->filters : std::vector<std::string>{};
    gameObject().SetActive(std::find(filters.begin(), filters.end(), filter) != filters.end());
}

// Each token belongs to one button, hence the stored pairs; buttons already gone are skipped.
void SingleRecordPresenter::OnDestroy() {
    for (auto& [handle, token] : _clicks)
        if (engine::Button* button = handle.Get()) button->onClick.RemoveListener(token);
}

void SingleRecordPresenter::Describe(engine::Fields<SingleRecordPresenter>& f) {
    f.Base<BasePresenter>();
    f.Field("selectRecord", &SingleRecordPresenter::selectRecord);
    f.Field("activate", &SingleRecordPresenter::activate);
    f.Field("deactivate", &SingleRecordPresenter::deactivate);
    f.Field("loading", &SingleRecordPresenter::loading);
    f.Field("images", &SingleRecordPresenter::images);
    f.Operation("OpenInfoPopup", &SingleRecordPresenter::OpenInfoPopup);
}

}  // namespace lab
