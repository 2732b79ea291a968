// One mission-complete panel: the mode completed, the time taken, the coins and gems earned, and the
// ways on: keep working in the scene, or back to the menu.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/text.h"
#include "experiment_framework/quest/quest_data.h"

namespace lab::framework {

class QuestCompletePanel : public engine::Component {
  public:
    engine::Ref<engine::CanvasGroup> canvasGroup;
    engine::Ref<engine::Button> continueButton;
    engine::Ref<engine::Button> returnToMenuButton;
    engine::Ref<engine::Text> missionDoneModeText;
    engine::Ref<engine::Text> passedTimeText;
    engine::Ref<engine::Text> coinAmountText;
    engine::Ref<engine::Text> gemAmountText;
    engine::Ref<engine::Text> continueModesText;
    engine::Ref<engine::Text> allModesComletedText;
    // Shown when the caller passes -1: repeats and the study closet carry their own amounts.
    int coinAmountValue = 0;
    int gemAmountValue = 0;
    float showPanelDuration = 0.5f;
    bool showContinueOrCompeleteText = true;

    void Awake() override;

    void ShowPanel(QuestModeEnum mode, float passedTime, int coinAmount, int gemAmount);
    void HidePanel();
    void LoadMenu();

    // "59ثانیه", "1دقیقه": minutes when there are any, else seconds, the unit straight after.
    static std::string PassedTimeText(float passedTime);

    static void Describe(engine::Fields<QuestCompletePanel>& f);
};

}  // namespace lab::framework
