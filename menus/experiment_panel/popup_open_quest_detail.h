// The level detail popup: the level's question count, minutes and rewards, and a start button that
// closes the popup and then starts the level.
#pragma once

#include <functional>

#include "engine/core/callback.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "infrastructure/popups/base_popup.h"

namespace lab {

class Popup_OpenQuestDetail : public BasePopup {
  public:
    engine::Ref<engine::Text> levelQuestText;
    engine::Ref<engine::Text> questCountText;
    engine::Ref<engine::Text> timeText;
    engine::Ref<engine::Text> rewardCoinText;
    engine::Ref<engine::Text> rewardDiamondText;
    engine::Ref<engine::Button> startQuest;

    void SetupGame(int questLevel, int questCount, int time, int rewardCoin, int rewardDiamon,
                   std::function<void()> onStartButtonPressed);
    void StartQuest();

    void OnDestroy() override;

    static void Describe(engine::Fields<Popup_OpenQuestDetail>& f);

  private:
    engine::Callback<> _onStartButtonPressed;
    engine::DelegateToken _start{};
};

}  // namespace lab
