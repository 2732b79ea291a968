/*
 * Fills the popup shown before a test level starts and reports the player's decision to start.
 * SetupGame writes the labels, keeps the caller's callback and connects the start button; a click
 * then closes the popup and runs that callback.
 */
#include "menus/experiment_panel/popup_open_quest_detail.h"

#include <string>

#include "engine/math/number_format.h"
#include "engine/serial/type_registry.h"

namespace lab {

namespace {

// Leaves out a label that is not set, so the others are still filled.
void SetLabel(const engine::Ref<engine::Text>& label, std::string text) {
    if (auto* l = label.Get()) l->SetText(std::move(text));
}

}  // namespace

void Popup_OpenQuestDetail::SetupGame(int questLevel, int questCount, int time, int rewardCoin,
                                      int rewardDiamon, std::function<void()> onStartButtonPressed) {
    SetLabel(levelQuestText, engine::Format("شروع آزمون سطح {0}", questLevel));
    SetLabel(questCountText, std::to_string(questCount));
    // Takes seconds and shows whole minutes, cut down: 599 gives 9, and less than 60 gives 0.
    SetLabel(timeText, std::to_string(time / 60));
    SetLabel(rewardCoinText, std::to_string(rewardCoin));
    SetLabel(rewardDiamondText, std::to_string(rewardDiamon));
    _onStartButtonPressed = std::move(onStartButtonPressed);
    if (auto* button = startQuest.Get()) {
        // Dropping the earlier listener first keeps one click to one start when SetupGame runs
        // again.
        button->onClick.RemoveListener(_start);
        _start = button->onClick.AddListener(this, &Popup_OpenQuestDetail::StartQuest);
    }
}

void Popup_OpenQuestDetail::StartQuest() {
    ClosePopup();
    // Needs SetupGame to have stored a callback, since calling an empty std::function throws.
    _onStartButtonPressed();
}

void Popup_OpenQuestDetail::OnDestroy() {
    if (auto* button = startQuest.Get()) button->onClick.RemoveListener(_start);
}

void Popup_OpenQuestDetail::Describe(engine::Fields<Popup_OpenQuestDetail>& f) {
    f.Base<BasePopup>();
    f.Field("levelQuestText", &Popup_OpenQuestDetail::levelQuestText);
    f.Field("questCountText", &Popup_OpenQuestDetail::questCountText);
    f.Field("timeText", &Popup_OpenQuestDetail::timeText);
    f.Field("rewardCoinText", &Popup_OpenQuestDetail::rewardCoinText);
    f.Field("rewardDiamondText", &Popup_OpenQuestDetail::rewardDiamondText);
    f.Field("startQuest", &Popup_OpenQuestDetail::startQuest);
    f.Operation("StartQuest", &Popup_OpenQuestDetail::StartQuest);
}

}  // namespace lab
