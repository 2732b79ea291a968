/*
 * Opens popups that belong to other parts of the app on behalf of the menu screens. Each kind of
 * popup has one replaceable function kept in a static. An Open call first tries that function and
 * returns if it is set, and otherwise goes to the real popup. The Set calls write to the same
 * statics, so a replacement stays in force for the whole process until it is set again. Stored
 * awards take one extra step: they are read from the data store and reach the award popup only
 * when the list is not empty.
 */
#include "menus/menu_popups.h"

#include <utility>

#include "app_shell/content_delivery/popup_experiment_download_info.h"
#include "app_shell/content_delivery/popup_ganje_expriment.h"
#include "app_shell/content_delivery/popup_open_experiment_info.h"
#include "engine/core/log.h"
#include "infrastructure/data_fields.h"
#include "infrastructure/data_manager.h"
#include "infrastructure/popups/i_popup_manager.h"
#include "infrastructure/service_locator.h"
#include "menus/achievements/popup_achieve_achievement.h"
#include "menus/reviews/popup_review.h"

namespace lab::menu_popups {

namespace {

// The opener is built on first use, so a Set call works however early it comes. It starts as an
// empty function, which tests false and so selects the real popup.
DownloadOfferOpener& Offer() {
    static DownloadOfferOpener opener;
    return opener;
}

LaunchOpener& Launch() {
    static LaunchOpener opener;
    return opener;
}

AwardOpener& Awards() {
    static AwardOpener opener;
    return opener;
}

ReviewOpener& Review() {
    static ReviewOpener opener;
    return opener;
}

ClosetOfferOpener& ClosetOffer() {
    static ClosetOfferOpener opener;
    return opener;
}

ClosetItemOpener& ClosetItem() {
    static ClosetItemOpener opener;
    return opener;
}

}  // namespace

void OpenDownloadOffer(const RoadmapModel& model, std::int64_t size, std::function<void()> onComplete,
                       bool canDownload) {
    if (Offer()) {
        Offer()(model, size, std::move(onComplete), canDownload);
        return;
    }
    // Without a popup manager nothing opens, and onComplete is dropped without being called.
    if (auto popups = ServiceLocator::FindService<IPopupManager>())
        popups->OpenPopup<Popup_ExperimentDownloadInfo>(true)->Setup(model, size, std::move(onComplete),
                                                                     canDownload);
}

void OpenLaunch(int totalTime, int coin, int diamond, const std::string& scene) {
    if (Launch()) {
        Launch()(totalTime, coin, diamond, scene);
        return;
    }
    if (auto popups = ServiceLocator::FindService<IPopupManager>())
        popups->OpenPopup<Popup_OpenExperimentInfo>(true)->Setup(totalTime, coin, diamond, scene);
}

void OpenAwards(const std::vector<AwardedBadge>& awards) {
    if (Awards()) {
        Awards()(awards);
        return;
    }
    // No manager is looked up here, since the popup's own static Open takes the list.
    Popup_AchieveAchievement::Open(awards);
}

void ShowStoredAwards() {
    auto data = ServiceLocator::FindService<IDataManager>();
    if (!data) return;
    // A missing data manager ends the check before the log line, while a missing list still logs a
    // count of 0.
    const auto stored = data->GetValue<AwardedBadgeData>().Value;
    const std::vector<AwardedBadge> awards = stored ? *stored : std::vector<AwardedBadge>{};
    engine::Log::Info("this is count of award data " + std::to_string(awards.size()));
    // OpenAwards has no such test: an empty list passed to it directly would still reach the
    // opener or the popup.
    if (awards.empty()) return;
    OpenAwards(awards);
}

void OpenReview() {
    if (Review()) {
        Review()();
        return;
    }
    if (auto popups = ServiceLocator::FindService<IPopupManager>())
        popups->OpenPopup<Popup_Review>(true)->Setup();
}

void OpenClosetOffer(const StudyClosetItemModel& item, std::int64_t size, std::function<void()> onComplete) {
    if (ClosetOffer()) {
        ClosetOffer()(item, size, std::move(onComplete));
        return;
    }
    // This is the same popup class as in OpenDownloadOffer. The item's type selects the Setup
    // without a canDownload flag.
    if (auto popups = ServiceLocator::FindService<IPopupManager>())
        popups->OpenPopup<Popup_ExperimentDownloadInfo>(true)->Setup(item, size, std::move(onComplete));
}

void OpenClosetItem(const StudyClosetItemModel& item) {
    if (ClosetItem()) {
        ClosetItem()(item);
        return;
    }
    // The result of Setup is let go with Forget, so nothing here waits for it or sees how it ends.
    if (auto popups = ServiceLocator::FindService<IPopupManager>())
        popups->OpenPopup<Popup_GanjeExpriment>(true)->Setup(item).Forget();
}

// Whatever the opener captures must stay alive until another opener, or an empty one, is set. A
// fixture that captures itself has to reset it before it goes away.
void SetDownloadOfferOpener(DownloadOfferOpener opener) {
    Offer() = std::move(opener);
}

void SetLaunchOpener(LaunchOpener opener) {
    Launch() = std::move(opener);
}

void SetAwardOpener(AwardOpener opener) {
    Awards() = std::move(opener);
}

void SetReviewOpener(ReviewOpener opener) {
    Review() = std::move(opener);
}

void SetClosetOfferOpener(ClosetOfferOpener opener) {
    ClosetOffer() = std::move(opener);
}

void SetClosetItemOpener(ClosetItemOpener opener) {
    ClosetItem() = std::move(opener);
}

}  // namespace lab::menu_popups
