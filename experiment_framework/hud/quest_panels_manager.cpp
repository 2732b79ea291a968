/*
 * Keeps the checklist, the guide text and the mission-complete panels in step with the quest
 * events. While enabled it listens to the hubs: quest and objective events redraw the rows, and
 * view-mode events set the flags that choose the guide text. Completion comes in two parts:
 * OnQuestIsComplete only stores the mode, count and time, and a later show request picks a panel
 * from them. The completion event must therefore come before the show request.
 */
#include "experiment_framework/hud/quest_panels_manager.h"

#include <algorithm>
#include <string_view>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/tween/transform_tweens.h"
#include "engine/ui/layout_rebuilder.h"
#include "engine/ui/rect_transform.h"
#include "experiment_framework/hubs/data_analytics_event_manager.h"
#include "experiment_framework/hubs/event_manager.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "experiment_framework/quest/quest_manager.h"
#include "infrastructure/data_fields.h"

namespace lab::framework {

void QuestPanelsManager::Describe(engine::Fields<QuestPanelsManager>& f) {
    f.Field("objectivesUI", &QuestPanelsManager::objectivesUI);
    f.Field("guideText", &QuestPanelsManager::guideText);
    f.Field("guideTextShowDelay", &QuestPanelsManager::guideTextShowDelay);
    f.Field("questCompletePanelLevel1", &QuestPanelsManager::questCompletePanelLevel1);
    f.Field("questCompletePanelLevel2", &QuestPanelsManager::questCompletePanelLevel2);
    f.Field("questCompletePanelLevel3", &QuestPanelsManager::questCompletePanelLevel3);
    f.Field("questCompletePanelRepeat", &QuestPanelsManager::questCompletePanelRepeat);
    f.Field("questCompletePanelGanjeh", &QuestPanelsManager::questCompletePanelGanjeh);
    f.Field("canShowQuestCompletePanel", &QuestPanelsManager::canShowQuestCompletePanel);
}

// The data manager is looked up on each enable and may be missing, so its users test it first.
// Every subscription made here needs its counterpart in OnDisable.
void QuestPanelsManager::OnEnable() {
    _dataManager = ServiceLocator::FindService<IDataManager>();
    QuestEventManager::QuestSOInitialize.Add(this, &QuestPanelsManager::OnQuestSOInitialize);
    QuestEventManager::CurrentObjectiveChanged.Add(this, &QuestPanelsManager::OnCurrentObjectiveChanged);
    QuestEventManager::QuestIsComplete.Add(this, &QuestPanelsManager::OnQuestIsComplete);
    QuestEventManager::ObjectiveStepChanged.Add(this, &QuestPanelsManager::OnObjectiveStepChanged);
    QuestEventManager::UpdateUiElements.Add(this, &QuestPanelsManager::RenderObjectives);
    QuestEventManager::ShowQuestCompeltePanel.Add(this, &QuestPanelsManager::OnShowQuestCompletePanel);
    EventManager::isARMode.Add(this, &QuestPanelsManager::SetARMode);
    EventManager::isCubeARMode.Add(this, &QuestPanelsManager::SetCubeARMode);
    // A lambda cannot be removed by object and method like the others, so its token is kept for
    // OnDisable. The weak-style reference is checked on each call in case the manager is gone.
    _sceneLoaded = engine::SceneManager::sceneLoaded().Add(
        [self = engine::Ref<QuestPanelsManager>(this)](engine::Scene&) {
            if (auto* manager = self.Get()) manager->RenderObjectives();
        });
}

// Mirrors OnEnable pair by pair; a subscription left behind would be doubled by the next enable.
void QuestPanelsManager::OnDisable() {
    QuestEventManager::QuestSOInitialize.Remove(this, &QuestPanelsManager::OnQuestSOInitialize);
    QuestEventManager::CurrentObjectiveChanged.Remove(this, &QuestPanelsManager::OnCurrentObjectiveChanged);
    QuestEventManager::QuestIsComplete.Remove(this, &QuestPanelsManager::OnQuestIsComplete);
    QuestEventManager::ObjectiveStepChanged.Remove(this, &QuestPanelsManager::OnObjectiveStepChanged);
    QuestEventManager::UpdateUiElements.Remove(this, &QuestPanelsManager::RenderObjectives);
    QuestEventManager::ShowQuestCompeltePanel.Remove(this, &QuestPanelsManager::OnShowQuestCompletePanel);
    EventManager::isARMode.Remove(this, &QuestPanelsManager::SetARMode);
    EventManager::isCubeARMode.Remove(this, &QuestPanelsManager::SetCubeARMode);
    engine::SceneManager::sceneLoaded().Remove(_sceneLoaded);
    _sceneLoaded = {};
}

// A null quest counts as an empty one. The objectives are shared, not copied, so later changes to
// them show up at the next render.
void QuestPanelsManager::OnQuestSOInitialize(std::shared_ptr<QuestSO> quest) {
    objectiveSOList = quest ? quest->Objectives : std::vector<std::shared_ptr<QuestObjectiveSO>>{};
    objectiveCount = static_cast<int>(objectiveSOList.size());
    RenderObjectives();
}

void QuestPanelsManager::RenderObjectives() {
    const int rows = static_cast<int>(objectivesUI.size());
    // The flag limits this to one warning per manager, since rendering runs on nearly every quest
    // event.
    if (objectiveCount > rows && !_warnedRows) {
        _warnedRows = true;
        engine::Log::Warning("The checklist has " + std::to_string(rows) + " rows for " +
                             std::to_string(objectiveCount) + " objectives; the rest are not shown");
    }
    // Limits the loop to what both lists really hold: 3 objectives with 2 rows give 2.
    const int shown = std::min({objectiveCount, rows, static_cast<int>(objectiveSOList.size())});
    for (int index = 0; index < shown; ++index) {
        auto* row = objectivesUI[index].Get();
        const auto& objective = objectiveSOList[index];
        // A gap in either list skips that index only, so the remaining objectives stay on their
        // own rows.
        if (row == nullptr || !objective) continue;
        row->gameObject().SetActive(true);
        row->Config(*objective);
    }
}

// Swaps the guide text while it is scaled to nothing, so the change itself is not seen. A null
// objective or a missing description, even for the view not in use, only logs and keeps the old
// text; the rows are redrawn in every case.
void QuestPanelsManager::OnCurrentObjectiveChanged(std::shared_ptr<QuestObjectiveSO> objective) {
    auto* text = guideText.Get();
    if (!objective) {
        engine::Log::Info("current objective is not set");
    } else if (objective->DescriptionForAR.empty() || objective->DescriptionFor3D.empty()) {
        engine::Log::Info("There are no description text");
    } else if (text != nullptr) {
        if (auto* rect = text->gameObject().GetComponent<engine::RectTransform>())
            engine::LayoutRebuilder::ForceRebuildLayoutImmediate(*rect);
        auto& transform = text->gameObject().transform();
        // Each half takes the full delay, so 0.25 swaps the text at 0.25 s and ends at 0.5 s.
        const float half = guideTextShowDelay;
        engine::TweenScale(transform, 0.0f, half)
            .OnComplete([self = engine::Ref<QuestPanelsManager>(this), objective, half] {
                auto* manager = self.Get();
                auto* label = manager ? manager->guideText.Get() : nullptr;
                if (label == nullptr) return;
                // Read at the moment of the swap, so a view change during the shrink still selects
                // the right text.
                const bool ar = manager->isARMode || manager->isCubeARMode;
                label->SetText(ar ? objective->DescriptionForAR : objective->DescriptionFor3D);
                engine::TweenScale(label->gameObject().transform(), 1.0f, half);
            });
    }
    RenderObjectives();
}

// The changed objective is not needed, because all rows are redrawn from the shared list.
void QuestPanelsManager::OnObjectiveStepChanged(std::shared_ptr<QuestObjectiveSO>) {
    RenderObjectives();
}

void QuestPanelsManager::OnQuestIsComplete(QuestModeEnum mode, int count, float time,
                                           std::shared_ptr<engine::AudioClip>) {
    questMode = mode;
    questCompletedModesCount = count;
    questPassedTime = time;
}

// Redraws the rows first, so the checklist is current behind the panel. The feedback flag and the
// analytics event do not depend on whether ShowProperPanel found a panel to show.
void QuestPanelsManager::OnShowQuestCompletePanel() {
    if (!canShowQuestCompletePanel) return;
    RenderObjectives();
    if (_dataManager) _dataManager->SetValue<CanShowFeedBackPopup>(1);
    ShowProperPanel();
    DataAnalyticsEventManager::InvokeShowEndPanel();
}

void QuestPanelsManager::ShowProperPanel() {
    // Handled before the mission lookup, because this mode always shows its panel's own amounts.
    if (questMode == QuestModeEnum::Ganjeh) {
        if (auto* panel = questCompletePanelGanjeh.Get())
            panel->ShowPanel(questMode, questPassedTime, -1, -1);
        return;
    }
    // -1 shows the panel's own amounts: also what a record without the mode's item gets.
    int coins = -1;
    int gems = -1;
    const std::string_view type = MissionItemOf(questMode);
    std::shared_ptr<RetrieveMissionModel> record;
    // A stored value can still be a null pointer, hence the second test of the record below.
    if (_dataManager && _dataManager->HasValue<CurrentMission>())
        record = _dataManager->GetValue<CurrentMission>().Value;
    if (!type.empty() && record) {
        auto item = std::find_if(record->Items.begin(), record->Items.end(),
                                 [type](const MissionItemModel& i) { return i.Type == type; });
        // With items "ar" 10 and "3d" 20 and a total of 5, a Mode3D run gets 20 coins and 5 gems;
        // a mode without an item keeps -1 for coins but still gets the 5 gems.
        if (item != record->Items.end()) coins = item->Coin;
        // The gems are the whole mission's figure, not the item's.
        gems = record->TotalDiamond;
    }
    const int mode = static_cast<int>(questMode);
    // Relies on the numeric order of QuestModeEnum: 3 to 6 go to the repeat panel and 0 to 2 are
    // first completions, so reordering the enum changes which panel shows.
    if (mode >= 3 && mode <= 6) {
        if (auto* panel = questCompletePanelRepeat.Get())
            panel->ShowPanel(questMode, questPassedTime, -1, -1);
        return;
    }
    if (mode < 0 || mode > 2) return;
    engine::Ref<QuestCompletePanel>* level = nullptr;
    // The count picks the panel, not the mode: 0, 1 and 2 lead to levels 1, 2 and 3, and any other
    // count shows nothing.
    switch (questCompletedModesCount) {
        case 0:
            level = &questCompletePanelLevel1;
            break;
        case 1:
            level = &questCompletePanelLevel2;
            break;
        case 2:
            level = &questCompletePanelLevel3;
            break;
        default:
            return;
    }
    if (auto* panel = level->Get()) panel->ShowPanel(questMode, questPassedTime, coins, gems);
}

}  // namespace lab::framework
