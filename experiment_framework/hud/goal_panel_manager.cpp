/*
 * Runs the closing scene of a quest: when completion is announced, it waits, shows the goal panel
 * while the narration plays, hides it and asks for the completion panel. One routine leads and
 * starts two more, one for the panel's time on screen and one for the slider and clock. Without a
 * goal clip the panel is skipped and the request follows shortly after. The close button stops
 * those two routines and finishes the job itself, so the completion panel is requested on every
 * path.
 */
#include "experiment_framework/hud/goal_panel_manager.h"

#include <cmath>
#include <cstdio>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/tween/property_tweens.h"
#include "engine/tween/transform_tweens.h"
#include "experiment_framework/hubs/audio_event_manager.h"
#include "experiment_framework/hubs/data_analytics_event_manager.h"
#include "experiment_framework/hubs/quest_event_manager.h"

namespace lab::framework {
namespace {

// Pads to two digits, 7 to 07; larger numbers keep all their digits.
std::string TwoDigits(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

}  // namespace

void GoalPanelManager::Describe(engine::Fields<GoalPanelManager>& f) {
    f.Field("closeButton", &GoalPanelManager::closeButton);
    f.Field("canvasGroup", &GoalPanelManager::canvasGroup);
    f.Field("showHideDuraion", &GoalPanelManager::showHideDuraion);
    f.Field("objectsToDisableOnShow", &GoalPanelManager::objectsToDisableOnShow);
    f.Field("delay", &GoalPanelManager::delay);
    f.Field("AciveWithAnimation", &GoalPanelManager::AciveWithAnimation);
    f.Field("slider", &GoalPanelManager::slider);
    f.Field("minuteText", &GoalPanelManager::minuteText);
    f.Field("secondsText", &GoalPanelManager::secondsText);
    f.Field("DelayAnimation", &GoalPanelManager::DelayAnimation);
    f.Operation("CloseGoalPanel", &GoalPanelManager::CloseGoalPanel);
}

void GoalPanelManager::Awake() {
    if (auto* b = closeButton.Get()) b->onClick.AddListener(this, &GoalPanelManager::CloseGoalPanel);
}

void GoalPanelManager::OnEnable() {
    QuestEventManager::QuestIsComplete.Add(this, &GoalPanelManager::OnQuestIsComplete);
}

void GoalPanelManager::OnDisable() {
    QuestEventManager::QuestIsComplete.Remove(this, &GoalPanelManager::OnQuestIsComplete);
}

void GoalPanelManager::OnQuestIsComplete(QuestModeEnum, int, float, std::shared_ptr<engine::AudioClip> goal) {
    engine::Log::Info("Compeleted show goal panel");
    StartRoutine(GoalSequence(std::move(goal)));
}

engine::Routine GoalPanelManager::GoalSequence(std::shared_ptr<engine::AudioClip> goalAudio) {
    co_await engine::WaitForSeconds{delay};
    QuestEventManager::InvokeGoalPanelStart();
    DataAnalyticsEventManager::InvokeShowGoalPanel();
    if (!goalAudio) {
        StartRoutine(RequestCompletePanelLater());
        co_return;
    }
    const float length = goalAudio->length();
    // The panel stays up for the clip plus its late start: with a 10 second clip and a
    // DelayAnimation of 2, it shows for 12 seconds and the narration fills seconds 2 to 12.
    _showRoutine = StartRoutine(ShowForDuration(length + DelayAnimation));
    _timerRoutine = StartRoutine(Timer(length));
    co_await engine::WaitForSeconds{DelayAnimation};
    // A close during this wait still lets the narration start: the sequence is not stopped by it.
    AudioEventManager::InvokeStartNarrationAudio(goalAudio);
}

engine::Routine GoalPanelManager::RequestCompletePanelLater() {
    co_await engine::WaitForSeconds{0.3f};
    QuestEventManager::InvokeShowQuestCompeltePanel();
}

engine::Routine GoalPanelManager::ShowForDuration(float duration) {
    ShowGoalPanel();
    co_await engine::WaitForSeconds{duration};
    HideGoalPanel();
    // Waits out the fade and half a second more, so the completion panel does not appear over a
    // fading goal panel.
    co_await engine::WaitForSeconds{showHideDuraion + 0.5f};
    QuestEventManager::InvokeShowQuestCompeltePanel();
}

engine::Routine GoalPanelManager::Timer(float length) {
    float elapsed = 0;
    // Advances by frame time until the clip's length is reached; a zero length leaves slider and
    // texts untouched.
    while (elapsed < length) {
        elapsed += engine::Time::deltaTime();
        if (length > 0)
            if (auto* s = slider.Get()) s->SetValue(elapsed / length);
        // At 75.4 seconds the minutes are floor(1.26), shown as 01, and the seconds are the
        // remainder 15.4, shown as 15.
        if (auto* t = minuteText.Get()) t->SetText(TwoDigits(static_cast<int>(std::floor(elapsed / 60))));
        if (auto* t = secondsText.Get())
            t->SetText(TwoDigits(static_cast<int>(std::floor(std::fmod(elapsed, 60.0f)))));
        co_await engine::WaitForSeconds{0};
    }
}

void GoalPanelManager::ShowGoalPanel() {
    if (!AciveWithAnimation.empty()) {
        if (auto* first = AciveWithAnimation.front().Get()) first->SetActive(true);
        for (auto& object : AciveWithAnimation)
            if (auto* o = object.Get()) o->SetActive(true);
        if (auto* first = AciveWithAnimation.front().Get()) {
            // The first object starts at zero size and grows to full size in one second after a
            // two second delay, so it is active but invisible until then.
            first->transform().SetLocalScale({0, 0, 0});
            engine::TweenScale(first->transform(), 1.0f, 1.0f).SetDelay(2.0f);
        }
    }
    if (auto* group = canvasGroup.Get()) {
        group->SetAlpha(1);
        group->SetInteractable(true);
        group->SetBlocksRaycasts(true);
    }
    for (auto& object : objectsToDisableOnShow)
        if (auto* o = object.Get()) o->SetActive(false);
}

void GoalPanelManager::HideGoalPanel() {
    if (auto* group = canvasGroup.Get()) {
        engine::TweenFade(*group, 0.0f, showHideDuraion);
        // Input is cut off at once while the alpha still fades, so a second press on the close
        // button cannot land during the fade.
        group->SetInteractable(false);
        group->SetBlocksRaycasts(false);
    }
    // Earlier states are not remembered: every listed object is activated, even one that was
    // inactive before the panel opened.
    for (auto& object : objectsToDisableOnShow)
        if (auto* o = object.Get()) o->SetActive(true);
}

void GoalPanelManager::CloseGoalPanel() {
    DataAnalyticsEventManager::InvokeClickOnGoal();
    // Must be stopped before going on, or the routine would later hide the panel again and request
    // the completion panel a second time.
    StopRoutine(_showRoutine);
    StopRoutine(_timerRoutine);
    HideGoalPanel();
    AudioEventManager::InvokeStopNarrationAudio();
    // Requested at once, without the wait for the fade that the timed path has.
    QuestEventManager::InvokeShowQuestCompeltePanel();
}

}  // namespace lab::framework
