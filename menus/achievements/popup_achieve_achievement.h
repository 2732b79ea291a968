// Popup_AchieveAchievement: announces a badge the server has just awarded (after a mission, a test,
// a lab report or a study-closet purchase). The home pages' award check opens it while
// AwardedBadgeData holds awards; it shows the first award of the list, and destroying it empties
// the list, so the same awards are not announced again.
#pragma once

#include <optional>
#include <vector>

#include "engine/core/task.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "infrastructure/models/mission_models.h"
#include "infrastructure/popups/base_popup.h"

namespace lab {

class Popup_AchieveAchievement : public BasePopup {
  public:
    engine::Ref<engine::Text> descriptionText;
    engine::Ref<engine::Image> badgeImage;
    // The award shown; none before Setup or when Setup was given no award.
    std::optional<AwardedBadge> _badge;

    // The award check of the home pages: with at least one award in AwardedBadgeData, opens the
    // popup with the slide and sets it up with the whole list; otherwise opens nothing (null).
    static Popup_AchieveAchievement* CheckAward();
    // Opens the popup with the slide and sets it up with `awards`; null without a popup layer.
    static Popup_AchieveAchievement* Open(std::vector<AwardedBadge> awards);

    // Shows the first award of the list: its badge's description, and its picture once loaded.
    void Setup(std::vector<AwardedBadge> badge);
    // Loads the shown badge's picture into badgeImage; without a picture the template's stays.
    engine::Task<> DownloadExperiment();

    // Empties AwardedBadgeData.
    void OnDestroy() override;

    static void Describe(engine::Fields<Popup_AchieveAchievement>& f);
};

}  // namespace lab
