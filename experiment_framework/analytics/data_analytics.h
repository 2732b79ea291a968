// The interaction record of one stay in a view mode: what the student opened, chose and looked at
// while the scene was up, built as the analytics hub reports it and uploaded once when the stay ends.
//
// Wire form: members in declared order, every member written (absent objects and lists as null),
// enumerations as integers, date-times as local ISO 8601 text with the UTC offset; a date-time never
// set is the zero date without offset ("0001-01-01T00:00:00").
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/time.h"
#include "engine/serial/json_model.h"
#include "experiment_framework/hubs/data_analytics_event_manager.h"
#include "experiment_framework/quest/quest_data.h"

namespace engine {

template <>
struct JsonCodec<DateTime> {
    static void Read(const Json& j, DateTime& v, JsonReadContext&);
    static void Write(const DateTime& v, Json& out) { out = v.ToIsoString(); }
};

template <>
struct JsonCodec<lab::framework::DataAnalyticsNameSpace::CameraMovement> {
    using CameraMovement = lab::framework::DataAnalyticsNameSpace::CameraMovement;
    static void Read(const Json& j, CameraMovement& v, JsonReadContext& context);
    static void Write(const CameraMovement& v, Json& out);
};

}  // namespace engine

namespace lab::framework::DataAnalyticsNameSpace {

struct TimeInMode {
    std::string experimentName;
    ModeGame modeGame = ModeGame::Mode3D;
    engine::DateTime startTime;
    engine::DateTime endTime;

    static void Describe(engine::Fields<TimeInMode>& f);
};

struct ActiveButtonPanel {
    ActivePanelButtonMod mod = ActivePanelButtonMod::Controller;
    engine::DateTime startTime;
    engine::DateTime endTime;

    static void Describe(engine::Fields<ActiveButtonPanel>& f);
};

struct CountToggleArAndRotate {
    bool isPan = false;
    engine::DateTime startTime;
    engine::DateTime endTime;
    // The backend keeps the member; nothing here measures it.
    float timeConsume = 0;

    static void Describe(engine::Fields<CountToggleArAndRotate>& f);
};

struct GoalPanelData {
    engine::DateTime timeShowGoal;
    engine::DateTime timeShowPanelEnding;
    engine::DateTime timeClickGoal;
    bool clickGoal = false;
    bool clickExit = false;
    bool clickContinue = false;

    static void Describe(engine::Fields<GoalPanelData>& f);
};

struct QuestStatus {
    std::string nameQuest;
    engine::DateTime startTime;
    engine::DateTime endTime;

    static void Describe(engine::Fields<QuestStatus>& f);
};

struct DataAnalyticsData {
    std::shared_ptr<TimeInMode> timeInMode;
    std::vector<ActiveButtonPanel> activeButtonPanel;
    std::vector<CountToggleArAndRotate> countToggleArAndRotate;
    std::shared_ptr<GoalPanelData> goalPanelData;
    std::optional<std::vector<CameraMovement>> cameraMovement;
    std::optional<std::vector<QuestStatus>> questStatusList;

    static void Describe(engine::Fields<DataAnalyticsData>& f);
};

class DataAnalytics {
  public:
    DataAnalyticsData data;

    void StartMode(const std::string& experimentName, ModeGame modeActivate);
    void EndMode();
    void SendData();
    void AddActiveButtonMode(ActivePanelButtonMod mode);
    void ToggleBetweenRotateAndPan(PanStatus panStatus);
    void ShowGoalPanel();
    void ShowEndPanel();
    void ClickOnGoal();
    void ClickOnExit();
    void ClickOnContinues();
    void QuestChange(const std::shared_ptr<QuestObjectiveSO>& objective);
    void CameraMovementChange(const CameraMovement& cameraMovement);

  private:
    GoalPanelData& Goal();
};

}  // namespace lab::framework::DataAnalyticsNameSpace
