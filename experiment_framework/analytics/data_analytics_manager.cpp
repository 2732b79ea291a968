/*
 * Connects the analytics and quest hubs to the recorder it owns. While the component is enabled,
 * each hub event goes through a private handler to one call on `Analytics`, which holds all the
 * state. A mode change starts a stay; destroying the component or quitting the application ends it
 * and triggers the upload.
 */
#include "experiment_framework/analytics/data_analytics_manager.h"

#include "experiment_framework/hubs/quest_event_manager.h"

namespace lab::framework {

using Hub = DataAnalyticsEventManager;

void DataAnalyticsManager::Describe(engine::Fields<DataAnalyticsManager>& f) {
    // `Analytics` is left out on purpose of the fields: the running record is not part of the
    // component's described data.
    f.Field("exprimentName", &DataAnalyticsManager::exprimentName);
}

void DataAnalyticsManager::OnEnable() {
    // The hubs are reached through their classes and do not belong to this object. Every Add needs
    // a Remove in OnDisable with the same object and method, or the hub would go on calling a
    // destroyed component.
    Hub::ModeGameChanged.Add(this, &DataAnalyticsManager::OnModeGameChanged);
    Hub::ModePanelChanged.Add(this, &DataAnalyticsManager::OnModePanelChanged);
    Hub::TogglePanAndRotateChanged.Add(this, &DataAnalyticsManager::OnTogglePanAndRotate);
    Hub::ShowGoalPanel.Add(this, &DataAnalyticsManager::OnShowGoalPanel);
    Hub::ShowEndPanel.Add(this, &DataAnalyticsManager::OnShowEndPanel);
    Hub::ClickOnGoal.Add(this, &DataAnalyticsManager::OnClickOnGoal);
    Hub::ClickOnExit.Add(this, &DataAnalyticsManager::OnClickOnExit);
    Hub::ClickOnContinues.Add(this, &DataAnalyticsManager::OnClickOnContinues);
    Hub::CameraMovementActive.Add(this, &DataAnalyticsManager::OnCameraMovement);
    QuestEventManager::CurrentObjectiveChanged.Add(this, &DataAnalyticsManager::OnCurrentObjectiveChanged);
}

// Disabling does not end the stay. Events raised meanwhile are missed, and enabling again
// continues the same record.
void DataAnalyticsManager::OnDisable() {
    Hub::ModeGameChanged.Remove(this, &DataAnalyticsManager::OnModeGameChanged);
    Hub::ModePanelChanged.Remove(this, &DataAnalyticsManager::OnModePanelChanged);
    Hub::TogglePanAndRotateChanged.Remove(this, &DataAnalyticsManager::OnTogglePanAndRotate);
    Hub::ShowGoalPanel.Remove(this, &DataAnalyticsManager::OnShowGoalPanel);
    Hub::ShowEndPanel.Remove(this, &DataAnalyticsManager::OnShowEndPanel);
    Hub::ClickOnGoal.Remove(this, &DataAnalyticsManager::OnClickOnGoal);
    Hub::ClickOnExit.Remove(this, &DataAnalyticsManager::OnClickOnExit);
    Hub::ClickOnContinues.Remove(this, &DataAnalyticsManager::OnClickOnContinues);
    Hub::CameraMovementActive.Remove(this, &DataAnalyticsManager::OnCameraMovement);
    QuestEventManager::CurrentObjectiveChanged.Remove(this, &DataAnalyticsManager::OnCurrentObjectiveChanged);
}

// At quit both run: the first sends, the second finds no stay and says so.
void DataAnalyticsManager::OnDestroy() {
    Analytics.EndMode();
}
void DataAnalyticsManager::OnApplicationQuit() {
    Analytics.EndMode();
}

void DataAnalyticsManager::OnModeGameChanged(ModeGame mode) {
    // The name is read at each mode change, so it can be set after the component is added, as long
    // as that is before the first mode event.
    Analytics.StartMode(exprimentName, mode);
}
void DataAnalyticsManager::OnModePanelChanged(ActivePanelButtonMod mode) {
    Analytics.AddActiveButtonMode(mode);
}
void DataAnalyticsManager::OnTogglePanAndRotate(PanStatus panStatus) {
    Analytics.ToggleBetweenRotateAndPan(panStatus);
}
void DataAnalyticsManager::OnShowGoalPanel() {
    Analytics.ShowGoalPanel();
}
void DataAnalyticsManager::OnShowEndPanel() {
    Analytics.ShowEndPanel();
}
void DataAnalyticsManager::OnClickOnGoal() {
    Analytics.ClickOnGoal();
}
void DataAnalyticsManager::OnClickOnExit() {
    Analytics.ClickOnExit();
}
void DataAnalyticsManager::OnClickOnContinues() {
    Analytics.ClickOnContinues();
}
void DataAnalyticsManager::OnCameraMovement(DataAnalyticsNameSpace::CameraMovement movement) {
    Analytics.CameraMovementChange(movement);
}
void DataAnalyticsManager::OnCurrentObjectiveChanged(std::shared_ptr<QuestObjectiveSO> objective) {
    Analytics.QuestChange(objective);
}

}  // namespace lab::framework
