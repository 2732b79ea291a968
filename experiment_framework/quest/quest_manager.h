// The quest runner of an experiment scene: applies the progress reports of the quest hub, keeps
// exactly one objective current (announced 0.05 s after the one before it completed), finds the
// quest complete once, raises the completion kind chosen from the student's stored mission record,
// and reports the mission to the backend without waiting for it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/serial/type_registry.h"
#include "experiment_framework/quest/quest_data.h"

namespace lab::framework {

class QuestManager : public engine::Component {
  public:
    std::shared_ptr<QuestSO> quest;

    // Run state, readable by tests and the display.
    std::shared_ptr<QuestObjectiveSO> lastObjective;
    bool isARMode = false;
    bool isCubeARMode = false;
    bool is3DMode = false;
    float elapsedTime = 0.0f;
    bool isCompleted = false;

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;
    void OnApplicationQuit() override;

    void CheckQuestIsComplete();
    // Starts the detached report of the finished mission and the refresh of the stored experiment
    // and missions. It holds nothing of this component, so it runs on after the scene is gone.
    void MissionComplete(const std::string& missionType);

    static void Describe(engine::Fields<QuestManager>& f) { f.Field("quest", &QuestManager::quest); }

  private:
    void OnDoneTheQuestObjective(std::shared_ptr<ObjectiveID> id);
    void OnDoneObjectiveWithoutOrder(std::shared_ptr<ObjectiveID> id);
    void OnDoneTheObjectiveWithDelay(std::shared_ptr<ObjectiveID> id, float delay);
    void OnDoneTheObjectiveWithDelayWithoutOrder(std::shared_ptr<ObjectiveID> id, float delay);
    void SetARMode(bool value) { isARMode = value; }
    void SetCubeARMode(bool value) { isCubeARMode = value; }
    void Set3DMode(bool value) { is3DMode = value; }

    void OrderedReport(const std::shared_ptr<ObjectiveID>& id);
    void UnorderedReport(const std::shared_ptr<ObjectiveID>& id);
    void DoneTheObjective(const std::shared_ptr<ObjectiveID>& id);
    void MakeFirstOpenObjectiveCurrent();
    void ResetObjectives();

    engine::Routine SetCurrentObjective(std::size_t index);
    engine::Routine AnnounceQuest();
    engine::Routine DelayedReport(std::shared_ptr<ObjectiveID> id, float delay, bool ordered);
};

// Reports objectives from scene callbacks (buttons, animation markers) without code.
class QuestEventBridge : public engine::Component {
  public:
    std::shared_ptr<ObjectiveID> objectiveID;
    float delay = 0.0f;

    void DoneQuestObjective();
    void DoneObjectiveWithDelay();
    void DoneObjectiveWithoutOrder();
    void DoneTheObjectiveWithDelayWithoutOrder();

    static void Describe(engine::Fields<QuestEventBridge>& f) {
        f.Field("objectiveID", &QuestEventBridge::objectiveID);
        f.Field("delay", &QuestEventBridge::delay);
        f.Operation("DoneQuestObjective", &QuestEventBridge::DoneQuestObjective);
        f.Operation("DoneObjectiveWithDelay", &QuestEventBridge::DoneObjectiveWithDelay);
        f.Operation("DoneObjectiveWithoutOrder", &QuestEventBridge::DoneObjectiveWithoutOrder);
        f.Operation("DoneTheObjectiveWithDelayWithoutOrder",
                    &QuestEventBridge::DoneTheObjectiveWithDelayWithoutOrder);
    }
};

// "3d" for the 3D view, "ar" for both AR views, "cube" for the cube view, "" otherwise.
std::string MissionTypeOf(int viewMode);
// The mission item a completion mode pays for: "ar", "3d" or "cube" with or without repeat; empty
// for the modes without one.
std::string_view MissionItemOf(QuestModeEnum mode);

}  // namespace lab::framework
