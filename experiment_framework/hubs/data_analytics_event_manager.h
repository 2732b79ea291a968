// The analytics hub: the interaction facts the display, the camera and the view-mode component
// report for the interaction record (rules in hub_event.h), and its small payload types.
#pragma once

#include <cstdint>

#include "engine/core/time.h"
#include "engine/serial/json_model.h"
#include "experiment_framework/hubs/hub_event.h"

namespace lab::framework {

// Carries the view-mode number unchanged (1 is the marker view, 2 the markerless one whatever the
// enumerator names say).
enum class ModeGame : std::int32_t { Mode3D = 0, MarkerLess = 1, MarkerBase = 2, Cube = 3 };
enum class ActivePanelButtonMod : std::int32_t { Controller = 0, Guid = 1, CheckList = 2 };
// The camera gesture mode chosen in the pan/rotate menu.
enum class PanStatus : std::int32_t { None = 0, Rotate = 1, Pan = 2 };

namespace DataAnalyticsNameSpace {

enum class CameraMode : std::int32_t { Rotation = 0, Pan = 1, Zoom = 2 };

// One finished camera gesture.
struct CameraMovement {
    CameraMode cameraMode = CameraMode::Rotation;
    engine::DateTime startTime;
    engine::DateTime endTime;
};

}  // namespace DataAnalyticsNameSpace

class DataAnalyticsEventManager {
  public:
    DataAnalyticsEventManager() = delete;

    static inline HubEvent<ModeGame> ModeGameChanged;
    static inline HubEvent<ActivePanelButtonMod> ModePanelChanged;
    static inline HubEvent<PanStatus> TogglePanAndRotateChanged;
    static inline HubEvent<> ShowGoalPanel;
    static inline HubEvent<> ShowEndPanel;
    static inline HubEvent<> ClickOnGoal;
    static inline HubEvent<> ClickOnExit;
    static inline HubEvent<> ClickOnContinues;
    static inline HubEvent<DataAnalyticsNameSpace::CameraMovement> CameraMovementActive;

    static void InvokeModeGameChanged(ModeGame modeGame) { ModeGameChanged.Invoke(modeGame); }
    static void InvokeModePanelChanged(ActivePanelButtonMod activePanelButtonMod) {
        ModePanelChanged.Invoke(activePanelButtonMod);
    }
    static void InvokeTogglePanAndRotateChanged(PanStatus panStatus) {
        TogglePanAndRotateChanged.Invoke(panStatus);
    }
    static void InvokeShowGoalPanel() { ShowGoalPanel.Invoke(); }
    static void InvokeShowEndPanel() { ShowEndPanel.Invoke(); }
    static void InvokeClickOnGoal() { ClickOnGoal.Invoke(); }
    static void InvokeExit() { ClickOnExit.Invoke(); }
    static void InvokeContinue() { ClickOnContinues.Invoke(); }
    static void InvokeCameraMovement(DataAnalyticsNameSpace::CameraMovement cameraMovement) {
        CameraMovementActive.Invoke(cameraMovement);
    }
};

}  // namespace lab::framework
