// The scene's interaction recorder: follows the analytics hub and the quest hub for one stay in a
// view mode and uploads the record when the scene ends or the application quits.
#pragma once

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/serial/type_registry.h"
#include "experiment_framework/analytics/data_analytics.h"

namespace lab::framework {

class DataAnalyticsManager : public engine::Component {
  public:
    std::string exprimentName;
    DataAnalyticsNameSpace::DataAnalytics Analytics;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnApplicationQuit() override;

    static void Describe(engine::Fields<DataAnalyticsManager>& f);

  private:
    void OnModeGameChanged(ModeGame mode);
    void OnModePanelChanged(ActivePanelButtonMod mode);
    void OnTogglePanAndRotate(PanStatus panStatus);
    void OnShowGoalPanel();
    void OnShowEndPanel();
    void OnClickOnGoal();
    void OnClickOnExit();
    void OnClickOnContinues();
    void OnCameraMovement(DataAnalyticsNameSpace::CameraMovement movement);
    void OnCurrentObjectiveChanged(std::shared_ptr<QuestObjectiveSO> objective);
};

}  // namespace lab::framework
