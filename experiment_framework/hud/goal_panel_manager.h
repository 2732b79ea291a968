// The goal panel of a completed quest: it opens after a delay, plays the quest's goal narration with
// a running timer, closes, and then asks for the mission-complete panel.
#pragma once

#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "experiment_framework/quest/quest_data.h"

namespace lab::framework {

class GoalPanelManager : public engine::Component {
  public:
    engine::Ref<engine::Button> closeButton;
    engine::Ref<engine::CanvasGroup> canvasGroup;
    float showHideDuraion = 0.5f;
    std::vector<engine::Ref<engine::GameObject>> objectsToDisableOnShow;
    float delay = 1.0f;
    std::vector<engine::Ref<engine::GameObject>> AciveWithAnimation;
    engine::Ref<engine::Slider> slider;
    engine::Ref<engine::Text> minuteText;
    engine::Ref<engine::Text> secondsText;
    float DelayAnimation = 2.0f;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    void ShowGoalPanel();
    void HideGoalPanel();
    void CloseGoalPanel();

    static void Describe(engine::Fields<GoalPanelManager>& f);

  private:
    // The timer has a handle of its own, apart from the show routine's, so that either can be
    // addressed without touching the other.
    engine::RoutineHandle _showRoutine;
    engine::RoutineHandle _timerRoutine;

    // The parameters match those of the QuestIsComplete event that GuidePanel also listens to, so
    // the two must change together. The goal clip can be null: the portrait template test
    // completes a quest with no clip at all.
    void OnQuestIsComplete(QuestModeEnum mode, int count, float time,
                           std::shared_ptr<engine::AudioClip> goal);
    // The clip is taken by value, so that a suspended routine keeps its own share of it. A
    // reference could dangle once the caller that started the sequence has returned.
    engine::Routine GoalSequence(std::shared_ptr<engine::AudioClip> goalAudio);
    engine::Routine RequestCompletePanelLater();
    engine::Routine ShowForDuration(float duration);
    engine::Routine Timer(float length);
};

}  // namespace lab::framework
