// Popup_ShowAchievement: the detail popup of a badge or a record, opened by a tap on its tile. A
// badge shows its reward in coins from the stored badge catalogue; a record with a holder shows the
// holder and the record's value.
#pragma once

#include <string>

#include "engine/core/object.h"
#include "engine/core/task.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "infrastructure/popups/base_popup.h"

namespace lab {

class Popup_ShowAchievement : public BasePopup {
  public:
    static constexpr const char* kHolderPrefix = "رکورد دار : ";
    static constexpr const char* kRewardPrefix = "+ ";

    engine::Ref<engine::Image> achievementImage;
    engine::Ref<engine::Text> achievementNameText;
    engine::Ref<engine::Text> achievementDescriptionText;
    // The holder panel, with the holder line and the record's value.
    engine::Ref<engine::GameObject> panelData;
    engine::Ref<engine::Text> userdata;
    engine::Ref<engine::Text> valueData;
    // The reward line; its parent object is shown or hidden as a whole.
    engine::Ref<engine::Text> valueReward;

    // `achievementId` names the badge whose reward the line shows (a record passes none). Without a
    // stored catalogue it is fetched first. A badge the catalogue lacks shows no reward line; an
    // empty `userName` hides the holder panel.
    engine::Task<> Setup(bool isRecord, std::string imageUrl, std::string name, std::string description,
                         std::string userName, std::string value, std::string achievementId = "");
    // The picture at `imageUrl` into achievementImage; without one the template's picture stays.
    engine::Task<> DownloadImage(std::string imageUrl);

    static void Describe(engine::Fields<Popup_ShowAchievement>& f);

  private:
    engine::GameObject* RewardLine() const;
};

}  // namespace lab
