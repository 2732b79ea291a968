/*
 * Fills three popups and ties their buttons to actions handed in by whoever opens them. Each Setup
 * writes the labels, stores the caller's action and connects the buttons, replacing earlier
 * listeners so that it can be called again. The popups differ in when the action runs: the result
 * popup runs it on closing by whatever way, the exit question when its exit button is used, and
 * the mission popup when its next button is pressed. Labels, buttons and objects that are not
 * wired are skipped.
 */
#include "menus/quest/quest_popups.h"

#include <cmath>

#include "engine/core/scene.h"
#include "engine/math/number_format.h"
#include "engine/serial/type_registry.h"
#include "experiment_framework/hud/menu_scene.h"
#include "infrastructure/popups/popup_static_text.h"

namespace lab {

namespace {

void SetLabel(const engine::Ref<engine::Text>& label, std::string text) {
    if (auto* l = label.Get()) l->SetText(std::move(text));
}

// The token is held by the popup and passed by reference, so the listener added by one Setup is
// the one removed by the next. Without the removal a second Setup would make one tap run the
// method twice.
template <class Owner>
void Rebind(const engine::Ref<engine::Button>& button, engine::DelegateToken& token, Owner* owner,
            void (Owner::*method)()) {
    auto* b = button.Get();
    if (b == nullptr) return;
    b->onClick.RemoveListener(token);
    token = b->onClick.AddListener(owner, method);
}

}  // namespace

int Popup_QuestResult::ShownMinutes(float seconds) {
    // nearbyint follows the current rounding mode, by default halves to even: 89 s gives 1 + 1 = 2
    // and 90 s gives 2 + 1 = 3.
    return static_cast<int>(std::nearbyint(seconds / 60.0f)) + 1;
}

void Popup_QuestResult::Setup(int coinReward, int diamonReward, int allQuestion, int correctAnswer,
                              bool isFailExam, float elapsedSeconds, std::function<void()> onClose) {
    SetLabel(successAnswer, engine::Format("{0} از {1}", correctAnswer, allQuestion));
    ShowRewards(coinReward, diamonReward);
    // Both groups are set each time, in opposite ways, so a repeated Setup with the other outcome
    // leaves nothing of the first one showing.
    for (const auto& shown : PassExam)
        if (auto* o = shown.Get()) o->SetActive(!isFailExam);
    for (const auto& shown : FailExam)
        if (auto* o = shown.Get()) o->SetActive(isFailExam);
    SetLabel(duration, std::to_string(ShownMinutes(elapsedSeconds)));
    _onClose = std::move(onClose);
    // The cast makes both arguments name BasePopup; with a plain this, Owner would be deduced as
    // two different types and the call would not compile.
    Rebind(acceptButton, _accept, static_cast<BasePopup*>(this), &BasePopup::ClosePopup);
}

// Kept apart from Setup so that rewards arriving later can be written without touching the
// outcome, the minutes or the action.
void Popup_QuestResult::ShowRewards(int coinReward, int diamonReward) {
    SetLabel(coinRewardText, engine::Format("+ {0}", coinReward));
    SetLabel(diamondRewardText, engine::Format("+ {0}", diamonReward));
}

void Popup_QuestResult::OnClose() {
    // Copied to the stack first, because the base call destroys the popup and its members with it.
    const engine::Callback<> action = _onClose;
    BasePopup::OnClose();
    action();
}

// Lists the references that are wired from outside. The action and the listener token are left
// out, since Setup supplies them at run time.
void Popup_QuestResult::Describe(engine::Fields<Popup_QuestResult>& f) {
    f.Base<BasePopup>();
    f.Field("PassExam", &Popup_QuestResult::PassExam);
    f.Field("FailExam", &Popup_QuestResult::FailExam);
    f.Field("successAnswer", &Popup_QuestResult::successAnswer);
    f.Field("duration", &Popup_QuestResult::duration);
    f.Field("coinRewardText", &Popup_QuestResult::coinRewardText);
    f.Field("diamondRewardText", &Popup_QuestResult::diamondRewardText);
    f.Field("acceptButton", &Popup_QuestResult::acceptButton);
}

void Popup_ExitExam::Setup(std::function<void()> OnExitExam) {
    _onExitExam = std::move(OnExitExam);
    Rebind(exitExamButton, _exit, this, &Popup_ExitExam::ExitExam);
    Rebind(closePopupButton, _close, static_cast<BasePopup*>(this), &BasePopup::ClosePopup);
}

void Popup_ExitExam::ExitExam() {
    ClosePopup();
    _onExitExam();
}

void Popup_ExitExam::Describe(engine::Fields<Popup_ExitExam>& f) {
    f.Base<BasePopup>();
    f.Field("exitExamButton", &Popup_ExitExam::exitExamButton);
    f.Field("closePopupButton", &Popup_ExitExam::closePopupButton);
    f.Operation("ExitExam", &Popup_ExitExam::ExitExam);
}

void Popup_FinishMission::Setup(const std::string& state, bool isComplete, float durationSeconds,
                                std::function<void()> startNextMission) {
    const std::string text = engine::Format(PopupStaticText::missionFinish, state);
    SetLabel(stateText, text);
    SetLabel(achievementText, text);
    if (auto* all = allState.Get()) all->SetActive(isComplete);
    SetLabel(timeText, engine::ToString(durationSeconds));
    _nextMission = std::move(startNextMission);
    if (auto* next = nextMissionButton.Get()) {
        // Rebind takes a method of the popup, but this button runs a stored action, so the same
        // remove-then-add is written out here. The lambda holds its own copy of the action given
        // to this Setup.
        next->onClick.RemoveListener(_next);
        _next = next->onClick.AddListener([action = _nextMission] { action(); });
    }
    Rebind(exitMissionButton, _exit, this, &Popup_FinishMission::ExitMission);
}

void Popup_FinishMission::ExitMission() {
    engine::SceneManager::LoadScene(framework::ExperimentMenu::sceneName);
}

void Popup_FinishMission::Describe(engine::Fields<Popup_FinishMission>& f) {
    f.Base<BasePopup>();
    f.Field("stateText", &Popup_FinishMission::stateText);
    f.Field("allState", &Popup_FinishMission::allState);
    f.Field("timeText", &Popup_FinishMission::timeText);
    f.Field("achievementParent", &Popup_FinishMission::achievementParent);
    f.Field("achievementImage", &Popup_FinishMission::achievementImage);
    f.Field("achievementText", &Popup_FinishMission::achievementText);
    f.Field("exitMissionButton", &Popup_FinishMission::exitMissionButton);
    f.Field("nextMissionButton", &Popup_FinishMission::nextMissionButton);
    f.Operation("ExitMission", &Popup_FinishMission::ExitMission);
}

}  // namespace lab
