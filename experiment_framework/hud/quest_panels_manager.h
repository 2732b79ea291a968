// The quest's checklist, the guide text of the current objective for the view mode, and at the end
// the choice and filling of the mission-complete panel. It only follows the quest hub.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/delegate.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/text.h"
#include "experiment_framework/hud/quest_complete_panel.h"
#include "experiment_framework/hud/quest_objective_ui.h"
#include "infrastructure/data_manager.h"

namespace lab::framework {

// Scene objects such as the rows, the text and the panels are held as engine::Ref, which owns
// nothing and turns empty once its object is destroyed, so each use has to go through a checked
// Get(). Quest data is held by shared_ptr and stays alive as long as it is listed here.
class QuestPanelsManager : public engine::Component {
  public:
    std::vector<engine::Ref<QuestObjectiveUI>> objectivesUI;
    engine::Ref<engine::Text> guideText;
    float guideTextShowDelay = 0.25f;
    engine::Ref<QuestCompletePanel> questCompletePanelLevel1;
    engine::Ref<QuestCompletePanel> questCompletePanelLevel2;
    engine::Ref<QuestCompletePanel> questCompletePanelLevel3;
    engine::Ref<QuestCompletePanel> questCompletePanelRepeat;
    engine::Ref<QuestCompletePanel> questCompletePanelGanjeh;
    bool canShowQuestCompletePanel = true;

    std::vector<std::shared_ptr<QuestObjectiveSO>> objectiveSOList;
    int objectiveCount = 0;
    bool isARMode = false;
    bool isCubeARMode = false;
    // Starts as ARMode while isARMode and isCubeARMode both start false: the three are separate
    // fields, and neither setter below touches this one.
    QuestModeEnum questMode = QuestModeEnum::ARMode;
    int questCompletedModesCount = 0;
    float questPassedTime = 0;

    void OnEnable() override;
    void OnDisable() override;

    void RenderObjectives();

    static void Describe(engine::Fields<QuestPanelsManager>& f);

  private:
    std::shared_ptr<IDataManager> _dataManager;
    engine::DelegateToken _sceneLoaded;
    bool _warnedRows = false;

    void OnQuestSOInitialize(std::shared_ptr<QuestSO> quest);
    void OnCurrentObjectiveChanged(std::shared_ptr<QuestObjectiveSO> objective);
    void OnObjectiveStepChanged(std::shared_ptr<QuestObjectiveSO> objective);
    // Takes the same four values as the other listeners of the hub's quest-complete event; that
    // event can be raised with a null clip, so goal may be empty.
    void OnQuestIsComplete(QuestModeEnum mode, int count, float time,
                           std::shared_ptr<engine::AudioClip> goal);
    void OnShowQuestCompletePanel();
    // Writes this one flag and leaves isCubeARMode alone, so both can be true at once.
    void SetARMode(bool state) { isARMode = state; }
    void SetCubeARMode(bool state) { isCubeARMode = state; }
    void ShowProperPanel();
};

}  // namespace lab::framework
