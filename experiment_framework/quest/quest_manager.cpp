/*
 * Runs the objectives of one quest: it takes reports from the event hub, marks objectives done in
 * the shared asset and moves the current mark to the first open one. Ordered and unordered
 * reports, immediate or delayed, meet in one marking step, and a completion check follows. When
 * nothing is open, that check raises the completion kind and, if a mission record is stored,
 * starts the mission report. The current mark moves in a routine after a short wait, so an ordered
 * report for the next objective is refused until then.
 */
#include "experiment_framework/quest/quest_manager.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "experiment_framework/hubs/event_manager.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "experiment_framework/quest/mission_report.h"
#include "experiment_framework/view_mode/change_view_mode.h"
#include "infrastructure/data_fields.h"
#include "infrastructure/data_manager.h"

namespace lab::framework {
namespace {

// Seconds waited before the current objective is set and before the quest is announced. Neither
// event is therefore raised from inside Awake, when other components may not have subscribed yet.
constexpr float kStepDelay = 0.05f;

std::string AssetName(const ObjectiveID& id) {
    return id.name();
}

}  // namespace

// View modes 1 and 2 share one mission type. A number outside 0 to 3 gives an empty string, which
// MissionComplete takes as "do not report".
std::string MissionTypeOf(int viewMode) {
    switch (viewMode) {
        case 0:
            return "3d";
        case 1:
        case 2:
            return "ar";
        case 3:
            return "cube";
        default:
            return "";
    }
}

// A repeat maps to the same item as the first completion, so ARMode and ARModeRepeat both give
// "ar". FullyCompleteRepeat and Ganjeh belong to no single item and give an empty view. The views
// point at string literals, so they stay valid after the call.
std::string_view MissionItemOf(QuestModeEnum mode) {
    switch (mode) {
        case QuestModeEnum::ARMode:
        case QuestModeEnum::ARModeRepeat:
            return "ar";
        case QuestModeEnum::Mode3D:
        case QuestModeEnum::Mode3DRepeat:
            return "3d";
        case QuestModeEnum::CubeMode:
        case QuestModeEnum::CubeModeRepeat:
            return "cube";
        default:
            return {};
    }
}

void QuestManager::Awake() {
    if (!quest) {
        engine::Log::Warning("The QuestSO is not assigned");
        return;
    }
    // A quest without objectives has nothing to make current; it is still announced.
    if (!quest->Objectives.empty()) StartRoutine(SetCurrentObjective(0));
    StartRoutine(AnnounceQuest());
    // Kept for DoneTheObjective, which compares against it when deciding whether the current mark
    // may move.
    lastObjective = quest->Objectives.empty() ? nullptr : quest->Objectives.back();
}

// Each handler added here has its matching Remove in OnDisable; keep the two lists in step, or a
// disabled runner goes on receiving reports.
void QuestManager::OnEnable() {
    QuestEventManager::DoneTheQuestObjective.Add(this, &QuestManager::OnDoneTheQuestObjective);
    QuestEventManager::DoneObjectiveWithoutOrder.Add(this, &QuestManager::OnDoneObjectiveWithoutOrder);
    QuestEventManager::DoneTheObjectiveWithDelay.Add(this, &QuestManager::OnDoneTheObjectiveWithDelay);
    QuestEventManager::DoneTheObjectiveWithDelayWithoutOrder.Add(
        this, &QuestManager::OnDoneTheObjectiveWithDelayWithoutOrder);
    EventManager::isARMode.Add(this, &QuestManager::SetARMode);
    EventManager::isCubeARMode.Add(this, &QuestManager::SetCubeARMode);
    EventManager::is3DMode.Add(this, &QuestManager::Set3DMode);
}

void QuestManager::Update() {
    // Handed to listeners with the completion event as the time the quest took.
    elapsedTime += engine::Time::deltaTime();
}

void QuestManager::OnDisable() {
    QuestEventManager::DoneTheQuestObjective.Remove(this, &QuestManager::OnDoneTheQuestObjective);
    QuestEventManager::DoneObjectiveWithoutOrder.Remove(this, &QuestManager::OnDoneObjectiveWithoutOrder);
    QuestEventManager::DoneTheObjectiveWithDelay.Remove(this, &QuestManager::OnDoneTheObjectiveWithDelay);
    QuestEventManager::DoneTheObjectiveWithDelayWithoutOrder.Remove(
        this, &QuestManager::OnDoneTheObjectiveWithDelayWithoutOrder);
    EventManager::isARMode.Remove(this, &QuestManager::SetARMode);
    EventManager::isCubeARMode.Remove(this, &QuestManager::SetCubeARMode);
    EventManager::is3DMode.Remove(this, &QuestManager::Set3DMode);
    ResetObjectives();
}

// Besides the run state of the objectives, quitting clears the completion fields of the quest
// itself, which OnDisable leaves as they are.
void QuestManager::OnApplicationQuit() {
    ResetObjectives();
    if (!quest) return;
    quest->IsComplete3D = false;
    quest->IsCompleteAR = false;
    quest->IsCompleteCube = false;
    quest->CompletedModesCount = 0;
}

void QuestManager::ResetObjectives() {
    if (!quest) return;
    for (const auto& objective : quest->Objectives)
        if (objective) objective->ResetRunState();
}

void QuestManager::OnDoneTheQuestObjective(std::shared_ptr<ObjectiveID> id) {
    OrderedReport(id);
}
void QuestManager::OnDoneObjectiveWithoutOrder(std::shared_ptr<ObjectiveID> id) {
    UnorderedReport(id);
}
void QuestManager::OnDoneTheObjectiveWithDelay(std::shared_ptr<ObjectiveID> id, float delay) {
    // The routine takes the id by value, since it is used only after the wait, when this call has
    // long returned.
    StartRoutine(DelayedReport(std::move(id), delay, true));
}
void QuestManager::OnDoneTheObjectiveWithDelayWithoutOrder(std::shared_ptr<ObjectiveID> id, float delay) {
    StartRoutine(DelayedReport(std::move(id), delay, false));
}

// The checks run after the wait, against the state of the quest at that time. An objective that
// was not yet current when reported can be accepted if it has become current meanwhile.
engine::Routine QuestManager::DelayedReport(std::shared_ptr<ObjectiveID> id, float delay, bool ordered) {
    co_await engine::WaitForSeconds{delay};
    if (ordered)
        OrderedReport(id);
    else
        UnorderedReport(id);
}

// Accepts a report only if the id is in the list, all objectives before its first match are done,
// and an objective with that id is current. With objective 1 done and 2 open, a report of 3 is
// refused because of 2.
void QuestManager::OrderedReport(const std::shared_ptr<ObjectiveID>& id) {
    if (!id) {
        engine::Log::Info("ObjectiveID is null");
        return;
    }
    // Reports in a scene whose runner has no quest are ignored.
    if (!quest) return;
    const auto& objectives = quest->Objectives;
    const auto found = std::find_if(objectives.begin(), objectives.end(),
                                    [&](const auto& o) { return o && o->ObjectiveId == id; });
    bool passes = true;
    // The test against end() skips this loop for an id that is not in the list; otherwise any open
    // objective would be blamed instead of the unknown id.
    for (auto it = objectives.begin(); it != found && found != objectives.end(); ++it) {
        if (*it && !(*it)->IsDone) {
            engine::Log::Info("previous objectives are not done, ObjectiveID : " +
                              ((*it)->ObjectiveId ? AssetName(*(*it)->ObjectiveId) : std::string()));
            passes = false;
            break;
        }
    }
    if (passes && found == objectives.end()) {
        engine::Log::Info("ObjectiveID not found");
        passes = false;
    }
    if (passes) {
        // Looks at all objectives with this id, not just the first. If objectives 1 and 3 share an
        // id and 1 is done, the report still passes while 3 is current, and DoneTheObjective then
        // skips 1 and marks 3.
        const bool current = std::any_of(objectives.begin(), objectives.end(), [&](const auto& o) {
            return o && o->ObjectiveId == id && o->IsCurrentObjective;
        });
        if (!current) {
            engine::Log::Info(AssetName(*id) + "is not current objective");
            passes = false;
        }
    }
    if (passes) DoneTheObjective(id);
    // Runs after a refused report too; isCompleted keeps the completion from being raised twice.
    CheckQuestIsComplete();
}

// Needs only that the id is in the list: neither the earlier objectives nor the current mark
// matter.
void QuestManager::UnorderedReport(const std::shared_ptr<ObjectiveID>& id) {
    if (!id) {
        engine::Log::Info("ObjectiveID is null");
        return;
    }
    if (!quest) return;
    const auto& objectives = quest->Objectives;
    const bool exists = std::any_of(objectives.begin(), objectives.end(),
                                    [&](const auto& o) { return o && o->ObjectiveId == id; });
    if (exists)
        DoneTheObjective(id);
    else
        engine::Log::Info("ObjectiveID not found");
    CheckQuestIsComplete();
}

// Expects a quest, which both callers have checked. It works on the first objective with this id
// that is still open, so a repeated report of a finished one changes nothing.
void QuestManager::DoneTheObjective(const std::shared_ptr<ObjectiveID>& id) {
    const auto& objectives = quest->Objectives;
    const auto found = std::find_if(objectives.begin(), objectives.end(),
                                    [&](const auto& o) { return o && o->ObjectiveId == id && !o->IsDone; });
    if (found == objectives.end()) {
        engine::Log::Info("Objective is null");
        return;
    }
    std::shared_ptr<QuestObjectiveSO> objective = *found;
    // With TotalSteps 3, reports take CurrentStep from 0 to 1, 2 and 3, and the third marks the
    // objective done. If the steps are already full but the objective is open, it is treated as a
    // plain one and done by this report.
    if (objective->TotalSteps >= 1 && objective->CurrentStep != objective->TotalSteps) {
        ++objective->CurrentStep;
        if (objective->CurrentStep == objective->TotalSteps) {
            objective->IsDone = true;
            MakeFirstOpenObjectiveCurrent();
        }
        // Raised for every step, including the last. The current mark has not moved yet at that
        // point, because the routine started above is still waiting.
        QuestEventManager::InvokeObjectiveStepChanged(objective);
        return;
    }
    objective->IsDone = true;
    // Once the last objective is done (only unordered reports can do that), the current one stays.
    if (objective != lastObjective && lastObjective && !lastObjective->IsDone)
        MakeFirstOpenObjectiveCurrent();
    QuestEventManager::InvokeUpdateUiElements();
}

// Picks by list order, not by what was just finished. If objective 3 of 4 is done out of order
// while 1 is open, index 0 is chosen again and objective 1 is announced once more.
void QuestManager::MakeFirstOpenObjectiveCurrent() {
    const auto& objectives = quest->Objectives;
    for (std::size_t i = 0; i < objectives.size(); ++i) {
        if (objectives[i] && !objectives[i]->IsDone) {
            StartRoutine(SetCurrentObjective(i));
            return;
        }
    }
}

engine::Routine QuestManager::SetCurrentObjective(std::size_t index) {
    co_await engine::WaitForSeconds{kStepDelay};
    // Checked again after the wait, since the quest or its list may have changed since the index
    // was chosen.
    if (!quest || index >= quest->Objectives.size()) co_return;
    // All marks are cleared before one is set, so at most one objective is current.
    for (const auto& objective : quest->Objectives)
        if (objective) objective->IsCurrentObjective = false;
    std::shared_ptr<QuestObjectiveSO> current = quest->Objectives[index];
    if (!current) co_return;
    current->IsCurrentObjective = true;
    QuestEventManager::InvokeCurrentObjectiveChanged(current);
    engine::Log::Info("Current objective is " +
                      (current->ObjectiveId ? current->ObjectiveId->ID : std::string()));
}

engine::Routine QuestManager::AnnounceQuest() {
    co_await engine::WaitForSeconds{kStepDelay};
    if (quest) QuestEventManager::InvokeQuestSOInitialize(quest);
}

// Raises the completion at most once per runner. Empty list entries count as done, and so does an
// empty list: its first report with an id completes the quest.
void QuestManager::CheckQuestIsComplete() {
    if (isCompleted || !quest) return;
    for (const auto& objective : quest->Objectives) {
        if (objective && !objective->IsDone) {
            engine::Log::Info("Quest is not completed yet");
            return;
        }
    }
    // Set before any event is raised, so a report sent by a listener of the completion cannot
    // start a second one.
    isCompleted = true;
    // Read before the listeners run, so a view change made by one of them does not alter which
    // mission is reported.
    const std::string missionType = MissionTypeOf(ChangeViewMode::viewMode);

    auto dataManager = ServiceLocator::FindService<IDataManager>();
    std::shared_ptr<RetrieveMissionModel> record;
    if (dataManager && dataManager->HasValue<CurrentMission>())
        record = dataManager->GetValue<CurrentMission>().Value;
    const auto goal = quest->GoalAudioClip;
    // Without a stored mission record there is nothing to count or compare: listeners get Ganjeh
    // with a count of 0, and no mission report is started.
    if (!record) {
        QuestEventManager::InvokeQuestIsComplete(QuestModeEnum::Ganjeh, 0, elapsedTime, goal);
        return;
    }
    // Counts the completed items as stored before this run is reported, so a first completion is
    // not included in its own count.
    const int count = static_cast<int>(std::count_if(record->Items.begin(), record->Items.end(),
                                                     [](const auto& item) { return item.Completed; }));
    // A record without an item of the view's type counts that item as not completed yet.
    auto completed = [&](std::string_view type) {
        const auto item = std::find_if(record->Items.begin(), record->Items.end(),
                                       [&](const auto& i) { return i.Type == type; });
        return item != record->Items.end() && item->Completed;
    };
    // Three completed items win over the view mode. Below that, the item of the active view
    // decides: in 3D with only "3d" completed the result is Mode3DRepeat with count 1, with only
    // "ar" completed it is Mode3D with count 1.
    if (count == 3) {
        QuestEventManager::InvokeQuestIsComplete(QuestModeEnum::FullyCompleteRepeat, 3, elapsedTime, goal);
    } else if (is3DMode) {
        QuestEventManager::InvokeQuestIsComplete(
            completed("3d") ? QuestModeEnum::Mode3DRepeat : QuestModeEnum::Mode3D, count, elapsedTime, goal);
    } else if (isARMode) {
        QuestEventManager::InvokeQuestIsComplete(
            completed("ar") ? QuestModeEnum::ARModeRepeat : QuestModeEnum::ARMode, count, elapsedTime, goal);
    } else if (isCubeARMode) {
        QuestEventManager::InvokeQuestIsComplete(
            completed("cube") ? QuestModeEnum::CubeModeRepeat : QuestModeEnum::CubeMode, count, elapsedTime,
            goal);
    }
    // Started after the completion event and for repeats as well; it runs detached, so nothing
    // here waits for it.
    MissionComplete(missionType);
}

void QuestManager::MissionComplete(const std::string& missionType) {
    if (missionType.empty()) {
        engine::Log::Warning("The mission is not reported: the view mode has no mission type");
        return;
    }
    StartMissionReport(missionType);
}

// The bridge turns method calls into hub events for its own objective. The enabled check in each
// method matters because a direct call reaches a disabled component too.
void QuestEventBridge::DoneQuestObjective() {
    if (enabled()) QuestEventManager::InvokeDoneTheQuestObjective(objectiveID);
}
void QuestEventBridge::DoneObjectiveWithDelay() {
    // Only passes the delay on. The wait itself runs in the quest runner's routine, so it does not
    // depend on this component staying enabled.
    if (enabled()) QuestEventManager::InvokeDoneTheObjectiveWithDelay(objectiveID, delay);
}
void QuestEventBridge::DoneObjectiveWithoutOrder() {
    if (enabled()) QuestEventManager::InvokeDoneObjectiveWithoutOrder(objectiveID);
}
void QuestEventBridge::DoneTheObjectiveWithDelayWithoutOrder() {
    if (enabled()) QuestEventManager::InvokeDoneTheObjectiveWithDelayWithoutOrder(objectiveID, delay);
}

}  // namespace lab::framework
