// The popups of the experiment test screen: the result of a level, the exit confirmation, and the
// mission-finished popup that no screen opens.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/callback.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "infrastructure/popups/base_popup.h"

namespace lab {

class Popup_QuestResult : public BasePopup {
  public:
    std::vector<engine::Ref<engine::GameObject>> PassExam;
    std::vector<engine::Ref<engine::GameObject>> FailExam;
    engine::Ref<engine::Text> successAnswer;
    engine::Ref<engine::Text> duration;
    engine::Ref<engine::Text> coinRewardText;
    engine::Ref<engine::Text> diamondRewardText;
    engine::Ref<engine::Button> acceptButton;

    void Setup(int coinReward, int diamonReward, int allQuestion, int correctAnswer, bool isFailExam,
               float elapsedSeconds, std::function<void()> onClose);
    void ShowRewards(int coinReward, int diamonReward);
    // However the popup closes, it is destroyed and then the action runs.
    void OnClose() override;

    // The minutes shown for `seconds`: the nearest whole minute (halves to even), plus one.
    static int ShownMinutes(float seconds);

    static void Describe(engine::Fields<Popup_QuestResult>& f);

  private:
    engine::Callback<> _onClose;
    engine::DelegateToken _accept{};
};

class Popup_ExitExam : public BasePopup {
  public:
    engine::Ref<engine::Button> exitExamButton;
    engine::Ref<engine::Button> closePopupButton;

    void Setup(std::function<void()> OnExitExam);
    // Closes the popup, then leaves the test.
    void ExitExam();

    static void Describe(engine::Fields<Popup_ExitExam>& f);

  private:
    engine::Callback<> _onExitExam;
    engine::DelegateToken _exit{};
    engine::DelegateToken _close{};
};

class Popup_FinishMission : public BasePopup {
  public:
    engine::Ref<engine::Text> stateText;
    engine::Ref<engine::GameObject> allState;
    engine::Ref<engine::Text> timeText;
    engine::Ref<engine::Transform> achievementParent;
    engine::Ref<engine::Image> achievementImage;
    engine::Ref<engine::Text> achievementText;
    engine::Ref<engine::Button> exitMissionButton;
    engine::Ref<engine::Button> nextMissionButton;

    void Setup(const std::string& state, bool isComplete, float duration,
               std::function<void()> startNextMission);
    // Back to the running variant's menu scene.
    void ExitMission();

    static void Describe(engine::Fields<Popup_FinishMission>& f);

  private:
    engine::Callback<> _nextMission;
    engine::DelegateToken _next{};
    engine::DelegateToken _exit{};
};

}  // namespace lab
