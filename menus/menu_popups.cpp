#include "menus/menu_popups.h"

#include <utility>

#include "engine/core/log.h"
#include "menus/achievements/popup_achieve_achievement.h"

namespace lab::menu_popups {

namespace {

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

}  // namespace

void OpenDownloadOffer(const RoadmapModel& model, std::int64_t size, std::function<void()> onComplete,
                       bool canDownload) {
    if (Offer()) {
        Offer()(model, size, std::move(onComplete), canDownload);
        return;
    }
    engine::Log::Warning("no download popup in this build for " + model.scene);
}

void OpenLaunch(int totalTime, int coin, int diamond, const std::string& scene) {
    if (Launch()) {
        Launch()(totalTime, coin, diamond, scene);
        return;
    }
    engine::Log::Warning("no launch popup in this build for " + scene);
}

void OpenAwards(const std::vector<AwardedBadge>& awards) {
    if (Awards()) {
        Awards()(awards);
        return;
    }
    Popup_AchieveAchievement::Open(awards);
}

void SetDownloadOfferOpener(DownloadOfferOpener opener) {
    Offer() = std::move(opener);
}

void SetLaunchOpener(LaunchOpener opener) {
    Launch() = std::move(opener);
}

void SetAwardOpener(AwardOpener opener) {
    Awards() = std::move(opener);
}

}  // namespace lab::menu_popups
