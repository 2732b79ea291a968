// The last step before an experiment: the minutes it takes, the coins and diamonds it can earn,
// and a start button that replaces the menu scene with the experiment's, loaded from its content.
// The start closes this popup, waits 0.25 s, opens the loading dialog and, once that has slid in,
// loads the scene; when the load ends, every popup closes. A failed load leaves the student in the
// menu and is logged with its reason.
#pragma once

#include <string>

#include "engine/core/delegate.h"
#include "engine/core/routine.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "infrastructure/popups/base_popup.h"

namespace lab {

class Popup_OpenExperimentInfo : public BasePopup {
  public:
    static constexpr float kCloseWait = 0.25f;
    static constexpr float kLoadingAutoClose = 10.0f;

    engine::Ref<engine::Text> timer;
    engine::Ref<engine::Text> coin;
    engine::Ref<engine::Text> diamond;
    engine::Ref<engine::Button> startButton;

    // `timer` in seconds (the mission's TotalTime); the key of the experiment's scene.
    void Setup(int timer, int coin, int diamon, std::string expriemtnSceneName);
    // The start button: runs the launch routine (once).
    void StartExperiment();

    // Whole minutes of `seconds`, or "5" when that takes more than two characters.
    static std::string MinutesText(int seconds);
    // Loads the scene of `key` as every launch does (replacing every scene, active once loaded), then
    // closes every popup whether it loaded or not.
    static void LoadExperimentScene(const std::string& key);

    void OnDestroy() override;

    static void Describe(engine::Fields<Popup_OpenExperimentInfo>& f);

  private:
    engine::Routine LoadScene();

    std::string _sceneName;
    engine::DelegateToken _onStart{};
    bool _launching = false;
};

}  // namespace lab
