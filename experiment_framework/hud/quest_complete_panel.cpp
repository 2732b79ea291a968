/*
 * Shows the result of a finished mission and gives the player two ways on. ShowPanel writes the
 * labels, then activates the object and fades it in through the canvas group, while Awake connects
 * the buttons to HidePanel and LoadMenu. Each reference is tested before use, so a scene may leave
 * any of them unset and the rest still works. Both exits raise an analytics event before they act.
 */
#include "experiment_framework/hud/quest_complete_panel.h"

#include <cmath>

#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/tween/property_tweens.h"
#include "experiment_framework/hubs/data_analytics_event_manager.h"
#include "experiment_framework/hud/menu_scene.h"

namespace lab::framework {
namespace {

// Repeats share the sentence of their first-time mode, because the panel names the view, not the
// attempt.
const char* ModeText(QuestModeEnum mode) {
    switch (mode) {
        case QuestModeEnum::ARMode:
        case QuestModeEnum::ARModeRepeat:
            return "مأموریت در حالت واقعیت افزوده انجام شد";
        case QuestModeEnum::Mode3D:
        case QuestModeEnum::Mode3DRepeat:
            return "مأموریت در حالت سه بعدی انجام شد";
        case QuestModeEnum::CubeMode:
        case QuestModeEnum::CubeModeRepeat:
            return "مأموریت در حالت واقعیت افزوده مکعبی انجام شد";
        case QuestModeEnum::FullyCompleteRepeat:
            return "تمام حالت ها با موفقیت انجام شده است";
        // This mode has no sentence of its own; the null result makes ShowPanel keep the text
        // already in the label.
        case QuestModeEnum::Ganjeh:
            break;
    }
    return nullptr;
}

// Only -1 selects the panel's own amount, so a real zero stays zero: passed 20 gives "+20", passed
// 0 gives "+0", and passed -1 with own 7 gives "+7".
void SetAmount(const engine::Ref<engine::Text>& text, int passed, int own) {
    if (auto* t = text.Get()) {
        std::string amount = std::to_string(passed == -1 ? own : passed);
        amount.insert(amount.begin(), '+');
        t->SetText(amount);
    }
}

void Show(const engine::Ref<engine::Text>& text, bool shown) {
    if (auto* t = text.Get()) t->gameObject().SetActive(shown);
}

}  // namespace

void QuestCompletePanel::Describe(engine::Fields<QuestCompletePanel>& f) {
    f.Field("canvasGroup", &QuestCompletePanel::canvasGroup);
    f.Field("continueButton", &QuestCompletePanel::continueButton);
    f.Field("returnToMenuButton", &QuestCompletePanel::returnToMenuButton);
    f.Field("missionDoneModeText", &QuestCompletePanel::missionDoneModeText);
    f.Field("passedTimeText", &QuestCompletePanel::passedTimeText);
    f.Field("coinAmountText", &QuestCompletePanel::coinAmountText);
    f.Field("gemAmountText", &QuestCompletePanel::gemAmountText);
    f.Field("continueModesText", &QuestCompletePanel::continueModesText);
    f.Field("allModesComletedText", &QuestCompletePanel::allModesComletedText);
    f.Field("coinAmountValue", &QuestCompletePanel::coinAmountValue);
    f.Field("gemAmountValue", &QuestCompletePanel::gemAmountValue);
    f.Field("showPanelDuration", &QuestCompletePanel::showPanelDuration);
    f.Field("showContinueOrCompeleteText", &QuestCompletePanel::showContinueOrCompeleteText);
    // Registered by name as well, besides the click listeners that Awake adds.
    f.Operation("HidePanel", &QuestCompletePanel::HidePanel);
    f.Operation("LoadMenu", &QuestCompletePanel::LoadMenu);
}

// Clearing before adding leaves exactly one listener per button even if Awake runs again, so one
// click raises one analytics event.
void QuestCompletePanel::Awake() {
    if (auto* b = continueButton.Get()) {
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener(this, &QuestCompletePanel::HidePanel);
    }
    if (auto* b = returnToMenuButton.Get()) {
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener(this, &QuestCompletePanel::LoadMenu);
    }
}

// Whole minutes win and the leftover seconds are dropped: 75 gives 1 minute, while 59.9 floors to
// 0 minutes and falls through to 59 seconds. Hours are not split off, so 3600 gives 60 minutes.
std::string QuestCompletePanel::PassedTimeText(float passedTime) {
    const int minutes = static_cast<int>(std::floor(passedTime / 60.0f));
    if (minutes != 0) return std::to_string(minutes) + "دقیقه";
    return std::to_string(static_cast<int>(std::floor(std::fmod(passedTime, 60.0f)))) + "ثانیه";
}

void QuestCompletePanel::ShowPanel(QuestModeEnum mode, float passedTime, int coinAmount, int gemAmount) {
    if (const char* text = ModeText(mode))
        if (auto* t = missionDoneModeText.Get()) t->SetText(text);
    if (auto* t = passedTimeText.Get()) t->SetText(PassedTimeText(passedTime));
    SetAmount(coinAmountText, coinAmount, coinAmountValue);
    SetAmount(gemAmountText, gemAmount, gemAmountValue);
    // With the flag off, both labels keep whatever state the scene gave them; with it on, exactly
    // one of the two is shown.
    if (showContinueOrCompeleteText) {
        const bool all = mode == QuestModeEnum::FullyCompleteRepeat;
        Show(allModesComletedText, all);
        Show(continueModesText, !all);
    }
    auto* group = canvasGroup.Get();
    // Alpha drops to zero before activation, so the panel does not appear at an old opacity before
    // the fade starts.
    if (group != nullptr) group->SetAlpha(0);
    gameObject().SetActive(true);
    if (group != nullptr) engine::TweenFade(*group, 1.0f, showPanelDuration);
}

void QuestCompletePanel::HidePanel() {
    DataAnalyticsEventManager::InvokeContinue();
    if (auto* group = canvasGroup.Get()) engine::TweenFade(*group, 0.0f, showPanelDuration);
    gameObject().SetActive(false);
}

// The exit event goes out before the scene load is requested.
void QuestCompletePanel::LoadMenu() {
    DataAnalyticsEventManager::InvokeExit();
    // The view mode is kept: the next experiment opens in the view of this run.
    engine::SceneManager::LoadScene(ExperimentMenu::sceneName);
}

}  // namespace lab::framework
