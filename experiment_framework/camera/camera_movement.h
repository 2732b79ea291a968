// The experiment camera of the 3D view: a rig that orbits, pans and dollies its child camera under
// the pointer, the wheel and two fingers, inside the limits of its scene's SOCameraData entry, and
// reports each gesture to the analytics hub when it ends.
//
// Rules it keeps:
// - A scene without an entry keeps the rig where the scene placed it and ignores every gesture.
// - Nothing moves while SetCameraMovementInteract(false) holds (a drag of an object, a tutorial
//   panel); a press that started on the interface or on a draggable object never moves the camera.
// - The gesture mode (isPanMode) decides what a one-finger drag does; wheel and pinch zoom work in
//   every mode.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/delegate.h"
#include "engine/core/time.h"
#include "engine/math/vector.h"
#include "engine/render/camera.h"
#include "engine/serial/type_registry.h"
#include "experiment_framework/camera/camera_data.h"
#include "experiment_framework/hubs/data_analytics_event_manager.h"

namespace lab::framework {

class CameraMovement : public engine::Component {
  public:
    std::shared_ptr<SOCameraData> soCameraData;
    // A named input button; empty: the primary pointer (the first finger, else the left mouse button).
    std::string rotationButton;
    float rotationSpeed = 500.0f;
    float movementSpeed = 5.0f;
    std::string zoomButton = "Mouse ScrollWheel";
    engine::Ref<engine::Camera> cam;

    std::optional<CameraDataInitialize> currentCameraData;
    int panStatus = static_cast<int>(PanStatus::Rotate);
    bool canInteract = true;
    bool isMousePosFree = false;
    float previousTouchDistance = 0.0f;

    bool isMoveActive = false;
    bool isRotateActive = false;
    bool isZoomActive = false;
    bool isZoomDesktopActive = false;
    engine::DateTime startMoveTime, endMoveTime;
    engine::DateTime startRotateTime, endRotateTime;
    engine::DateTime startZoomTime, endZoomTime;
    engine::DateTime startZoomDesktopTime, endZoomDesktopTime;

    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

    void PanModeActivated(int panMode) { panStatus = panMode; }
    void OnSetCameraMovementInteract(bool state) { canInteract = state; }
    void CamMove();
    void CamOrbit();
    void Zoom();

    static void Describe(engine::Fields<CameraMovement>& f);

  private:
    struct Pointer {
        engine::Vector2 position;
        // Pointer movement of the frame, on the scale of the "Mouse X" and "Mouse Y" axes.
        engine::Vector2 movement;
        bool pressed = false;
        bool held = false;
        bool released = false;
    };
    Pointer ReadPointer() const;
    bool PressIsFree(const Pointer& pointer) const;
    void EndPress();
    // Moves the rig by `offset`, each coordinate kept inside the entry's offsets.
    void MoveRigClamped(engine::Vector3 offset);
    void Dolly(float amount);
    // The pull of a zoom towards (or, for a negative factor, away from) a screen point.
    engine::Vector3 PullTowards(engine::Vector2 screenPoint, float factor) const;
    static void Report(DataAnalyticsNameSpace::CameraMode mode, const engine::DateTime& start);

    Pointer _pointer;
};

}  // namespace lab::framework
