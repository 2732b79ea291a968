// The quest hub: the four progress reports any reporter raises, and the quest runner's
// notifications to the display, highlighters, analytics and tutorial (rules in hub_event.h).
#pragma once

#include <cstdint>
#include <memory>

#include "engine/audio/audio_clip.h"
#include "experiment_framework/hubs/hub_event.h"
#include "experiment_framework/quest/quest_data.h"

namespace lab::framework {

class QuestEventManager {
  public:
    QuestEventManager() = delete;

    using ObjectiveRef = std::shared_ptr<ObjectiveID>;
    using ClipRef = std::shared_ptr<engine::AudioClip>;

    static inline HubEvent<ObjectiveRef> DoneTheQuestObjective;
    static inline HubEvent<ObjectiveRef> DoneObjectiveWithoutOrder;
    static inline HubEvent<ObjectiveRef, float> DoneTheObjectiveWithDelay;
    static inline HubEvent<ObjectiveRef, float> DoneTheObjectiveWithDelayWithoutOrder;
    static inline HubEvent<std::shared_ptr<QuestSO>> QuestSOInitialize;
    static inline HubEvent<std::shared_ptr<QuestObjectiveSO>> CurrentObjectiveChanged;
    static inline HubEvent<std::shared_ptr<QuestObjectiveSO>> ObjectiveStepChanged;
    static inline HubEvent<> UpdateUiElements;
    static inline HubEvent<QuestModeEnum, int, float, ClipRef> QuestIsComplete;
    static inline HubEvent<> GoalPanelStart;
    static inline HubEvent<> ShowQuestCompeltePanel;

    // Ordered: counts only when the objective is current and every one before it is done.
    static void InvokeDoneTheQuestObjective(ObjectiveRef ID) { DoneTheQuestObjective.Invoke(std::move(ID)); }
    // Unordered: counts when the objective is in the quest and not done yet.
    static void InvokeDoneObjectiveWithoutOrder(ObjectiveRef id) {
        DoneObjectiveWithoutOrder.Invoke(std::move(id));
    }
    // The ordered and unordered reports applied `delay` seconds later; the rules apply then.
    static void InvokeDoneTheObjectiveWithDelay(ObjectiveRef id, float delay) {
        DoneTheObjectiveWithDelay.Invoke(std::move(id), delay);
    }
    static void InvokeDoneTheObjectiveWithDelayWithoutOrder(ObjectiveRef id, float delay) {
        DoneTheObjectiveWithDelayWithoutOrder.Invoke(std::move(id), delay);
    }
    static void InvokeQuestSOInitialize(std::shared_ptr<QuestSO> questSO) {
        QuestSOInitialize.Invoke(std::move(questSO));
    }
    static void InvokeCurrentObjectiveChanged(std::shared_ptr<QuestObjectiveSO> currentObjective) {
        CurrentObjectiveChanged.Invoke(std::move(currentObjective));
    }
    static void InvokeObjectiveStepChanged(std::shared_ptr<QuestObjectiveSO> objective) {
        ObjectiveStepChanged.Invoke(std::move(objective));
    }
    static void InvokeUpdateUiElements() { UpdateUiElements.Invoke(); }
    // Writes the "MODE = " diagnostic line first.
    static void InvokeQuestIsComplete(QuestModeEnum mode, int completedModesCount, float time,
                                      ClipRef goalAudio);
    static void InvokeGoalPanelStart() { GoalPanelStart.Invoke(); }
    static void InvokeShowQuestCompeltePanel() { ShowQuestCompeltePanel.Invoke(); }
};

}  // namespace lab::framework
