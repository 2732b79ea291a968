/*
 * Moves the experiment camera with mouse or touch: a drag orbits or slides the rig, and the wheel
 * or a pinch moves the camera along its local z. Start copies the limits stored for the active
 * scene; without an entry for it, Update never reaches the controls. On each frame Update reads
 * the pointer once into _pointer, decides at the press whether the drag belongs to the camera,
 * runs the action chosen by panStatus and then handles zoom. Finished gestures are reported to the
 * analytics hub with their start and end times.
 */
#include "experiment_framework/camera/camera_movement.h"

#include <cmath>

#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/physics/physics.h"
#include "engine/render/screen.h"
#include "engine/ui/event_system.h"
#include "experiment_framework/camera/draggable_marker.h"
#include "experiment_framework/hubs/event_manager.h"

namespace lab::framework {
namespace {

constexpr int kInterfaceLayer = 5;
// The "Mouse X" and "Mouse Y" axes read pixels times this; a finger's movement is read the same way.
constexpr float kPointerAxisScale = 0.1f;

// Elements on other layers do not block the camera, and without an event system nothing does.
bool InterfaceUnder(engine::Vector2 position) {
    auto* events = engine::EventSystem::existing();
    if (events == nullptr) return false;
    for (auto* element : events->RaycastAll(position))
        if (element->layer() == kInterfaceLayer) return true;
    return false;
}

// Euler angles come back as 0 to 360, while the pitch limits lie on both sides of zero. A reading
// of 350 becomes -10; unconverted, it would be clamped to an upper limit such as 80.
float SignedAngle(float degrees) {
    return degrees > 180.0f ? degrees - 360.0f : degrees;
}

engine::Vector3 ClampPerAxis(engine::Vector3 v, engine::Vector3 min, engine::Vector3 max) {
    return {engine::Mathf::Clamp(v.x, min.x, max.x), engine::Mathf::Clamp(v.y, min.y, max.y),
            engine::Mathf::Clamp(v.z, min.z, max.z)};
}

}  // namespace

void CameraMovement::Describe(engine::Fields<CameraMovement>& f) {
    f.Field("soCameraData", &CameraMovement::soCameraData);
    f.Field("rotationButton", &CameraMovement::rotationButton);
    f.Field("rotationSpeed", &CameraMovement::rotationSpeed);
    f.Field("movementSpeed", &CameraMovement::movementSpeed);
    f.Field("zoomButton", &CameraMovement::zoomButton);
    f.Field("cam", &CameraMovement::cam);
    f.Field("panStatus", &CameraMovement::panStatus);
    f.Operation("PanModeActivated", &CameraMovement::PanModeActivated);
    f.Operation("OnSetCameraMovementInteract", &CameraMovement::OnSetCameraMovementInteract);
}

void CameraMovement::OnEnable() {
    EventManager::isPanMode.Add(this, &CameraMovement::PanModeActivated);
    EventManager::SetCameraMovementInteract.Add(this, &CameraMovement::OnSetCameraMovementInteract);
}

void CameraMovement::OnDisable() {
    EventManager::isPanMode.Remove(this, &CameraMovement::PanModeActivated);
    EventManager::SetCameraMovementInteract.Remove(this, &CameraMovement::OnSetCameraMovementInteract);
}

void CameraMovement::Start() {
    // On either early return currentCameraData stays empty, which is what Update, CamOrbit,
    // CamMove and Zoom test before they use the limits.
    if (!soCameraData) return;
    const auto* entry = soCameraData->Find(engine::SceneManager::activeSceneName());
    if (entry == nullptr) return;
    currentCameraData = *entry;
    transform().SetPosition(entry->initializePos);
    transform().SetRotation(engine::Quaternion::Euler(entry->initializeRotation));
    if (auto* camera = cam.Get()) camera->transform().SetLocalPosition({0.0f, 0.0f, entry->initializeZoom});
}

// Gives both input paths one form. With no rotationButton the primary pointer is read, and its
// pixels are scaled to match the mouse axes: a move of 20 pixels counts as 2, so the same speeds
// serve both.
CameraMovement::Pointer CameraMovement::ReadPointer() const {
    Pointer p;
    if (rotationButton.empty()) {
        const engine::PointerState state = engine::Input::PrimaryPointer();
        p.position = state.position;
        p.movement = state.delta * kPointerAxisScale;
        p.pressed = state.pressedThisFrame;
        p.held = state.held;
        p.released = state.releasedThisFrame;
        return p;
    }
    const engine::Vector3 mouse = engine::Input::mousePosition();
    p.position = {mouse.x, mouse.y};
    p.movement = {engine::Input::GetAxis("Mouse X"), engine::Input::GetAxis("Mouse Y")};
    p.pressed = engine::Input::GetButtonDown(rotationButton);
    p.held = engine::Input::GetButton(rotationButton);
    p.released = engine::Input::GetButtonUp(rotationButton);
    return p;
}

// Decides whether a press may drive the camera. A collider under the pointer settles it: a
// draggable one keeps the press for itself, another one leaves it to the camera. The touch check
// is reached only when the ray hits nothing or there is no main camera.
bool CameraMovement::PressIsFree(const Pointer& pointer) const {
    if (auto* camera = engine::Camera::main()) {
        engine::RaycastHit hit;
        const engine::Ray ray = camera->ScreenPointToRay({pointer.position.x, pointer.position.y, 0.0f});
        if (engine::Physics::Raycast(ray, hit)) {
            auto* collider = hit.collider();
            return collider == nullptr || !IsDraggableCollider(*collider);
        }
    }
    if (engine::Input::touchCount() > 0 &&
        engine::Input::IsPointerOverInterface(engine::Input::GetTouch(0).fingerId))
        return false;
    return true;
}

void CameraMovement::Update() {
    // Read before the canInteract check, because the branch below needs to know whether the press
    // is still held.
    _pointer = ReadPointer();
    if (!canInteract) {
        // A press that ends while the camera is held still must not leave it following the pointer
        // once it is given back.
        if (!_pointer.held) isMousePosFree = false;
        return;
    }
    if (!currentCameraData) return;

    if (_pointer.pressed) {
        // Returns before isMousePosFree is set, so a drag begun on the interface does not turn the
        // camera. Zoom is skipped for this frame too.
        if (InterfaceUnder(_pointer.position)) return;
        isMousePosFree = PressIsFree(_pointer);
    }
    // Comes after the press check, so a press and release within one frame cancel out and the
    // camera does not move.
    if (_pointer.released) EndPress();
    if (isMousePosFree) {
        // Values outside the two modes leave the rig still; zoom works in either case.
        switch (static_cast<PanStatus>(panStatus)) {
            case PanStatus::Rotate:
                // The start time is taken on the first frame of the drag; the flag keeps later
                // frames from overwriting it and tells EndPress what to report.
                if (!isRotateActive) {
                    isRotateActive = true;
                    startRotateTime = engine::Time::Now();
                }
                CamOrbit();
                break;
            case PanStatus::Pan:
                if (!isMoveActive) {
                    isMoveActive = true;
                    startMoveTime = engine::Time::Now();
                }
                CamMove();
                break;
            default:
                break;
        }
    }
    Zoom();
}

// Closes the drag and reports at most one gesture. If neither flag was raised, as after a press
// and release in one frame, nothing is sent.
void CameraMovement::EndPress() {
    isMousePosFree = false;
    if (isMoveActive) {
        endMoveTime = engine::Time::Now();
        Report(DataAnalyticsNameSpace::CameraMode::Pan, startMoveTime);
        isMoveActive = false;
    } else if (isRotateActive) {
        endRotateTime = engine::Time::Now();
        Report(DataAnalyticsNameSpace::CameraMode::Rotation, startRotateTime);
        isRotateActive = false;
    }
}

void CameraMovement::Report(DataAnalyticsNameSpace::CameraMode mode, const engine::DateTime& start) {
    DataAnalyticsEventManager::InvokeCameraMovement({mode, start, engine::Time::Now()});
}

void CameraMovement::CamOrbit() {
    if (!currentCameraData) return;
    // Two fingers are a pinch, which Zoom handles; orbiting as well would swing the view during
    // it.
    if (engine::Input::touchCount() > 1) return;
    const engine::Vector2 movement = _pointer.movement;
    if (movement.x == 0.0f && movement.y == 0.0f) return;
    const float dt = engine::Time::deltaTime();
    auto& rig = transform();
    // Yaw turns about the world's up axis, not the rig's own, so a tilted rig does not begin to
    // roll.
    rig.Rotate(engine::Vector3::up(), movement.x * rotationSpeed * dt, engine::Space::World);
    // Read after the yaw so that the rotation rebuilt below includes it.
    const engine::Vector3 euler = rig.eulerAngles();
    // At a pitch of 75, a movement.y of -2 with speed 100 and a frame of 0.1 s asks for 95 and is
    // held at a limit of 80.
    const float pitch =
        engine::Mathf::Clamp(SignedAngle(euler.x) - movement.y * rotationSpeed * dt,
                             currentCameraData->minVerticalAngle, currentCameraData->maxVerticalAngle);
    // Rebuilding from pitch and yaw with a roll of 0 removes any roll that has crept in.
    rig.SetRotation(engine::Quaternion::Euler(pitch, euler.y, 0.0f));
}

void CameraMovement::CamMove() {
    if (!currentCameraData) return;
    const engine::Vector2 movement = _pointer.movement;
    const auto& rig = transform();
    // The minus sign moves the rig against the pointer, so the scene appears to follow it. The
    // rig's own right and up axes keep this true from any viewing direction.
    MoveRigClamped(-movementSpeed * engine::Time::deltaTime() *
                   (movement.x * rig.right() + movement.y * rig.up()));
}

// The limits are compared with the world position itself, not with the distance from
// initializePos. With x limits of -0.1 and 0.1, a rig at 0.08 moved by 0.05 stops at 0.1. Callers
// must have checked currentCameraData.
void CameraMovement::MoveRigClamped(engine::Vector3 offset) {
    auto& rig = transform();
    rig.SetPosition(ClampPerAxis(rig.position() + offset, currentCameraData->movementMinOffset,
                                 currentCameraData->movementMaxOffset));
}

// A positive amount brings the camera nearer, as z is negative. With limits of -5 and -1, a camera
// at -1.2 moved by 0.5 would reach -0.7 and is held at -1.
void CameraMovement::Dolly(float amount) {
    auto* camera = cam.Get();
    if (camera == nullptr) return;
    const float z = camera->transform().localPosition().z + amount;
    camera->transform().SetLocalPosition(
        {0.0f, 0.0f, engine::Mathf::Clamp(z, currentCameraData->minZoom, currentCameraData->maxZoom)});
}

// Gives the slide that draws the rig towards a screen point while zooming. e and g run from -1 to
// 1 and are 0 at the centre; on a 1920 by 1080 screen the point (1440, 540) gives g = -0.5 and e =
// 0, which the leading minus turns into a move to the right. A negative factor, from closing
// fingers, pushes away instead.
engine::Vector3 CameraMovement::PullTowards(engine::Vector2 screenPoint, float factor) const {
    const float h = static_cast<float>(engine::Screen::height() / 2);
    const float b = static_cast<float>(engine::Screen::width() / 2);
    const float e = (h - screenPoint.y) / h;
    const float g = (b - screenPoint.x) / b;
    const auto& rig = transform();
    return -movementSpeed * 100.0f * engine::Time::deltaTime() * factor * (e * rig.up() + g * rig.right());
}

// The wheel goes first, and touches are looked at only on frames where it is still.
void CameraMovement::Zoom() {
    if (!currentCameraData) return;
    const float wheel = zoomButton.empty() ? 0.0f : engine::Input::GetAxis(zoomButton);
    if (wheel != 0.0f) {
        Dolly(wheel);
        const engine::Vector3 mouse = engine::Input::mousePosition();
        MoveRigClamped(PullTowards({mouse.x, mouse.y}, 1.0f));
        if (!isZoomDesktopActive) {
            isZoomDesktopActive = true;
            startZoomDesktopTime = engine::Time::Now();
        }
        return;
    }
    // The first frame without wheel movement ends the gesture, so one turn of the wheel over
    // several frames makes one report.
    if (isZoomDesktopActive) {
        endZoomDesktopTime = engine::Time::Now();
        Report(DataAnalyticsNameSpace::CameraMode::Zoom, startZoomDesktopTime);
        isZoomDesktopActive = false;
    }
    if (engine::Input::touchCount() < 2) {
        // Zero means there is no earlier distance. If it were kept, fingers lifted 600 pixels
        // apart and set down again 200 apart would jump the camera by -0.4.
        previousTouchDistance = 0.0f;
        if (isZoomActive) {
            endZoomTime = engine::Time::Now();
            Report(DataAnalyticsNameSpace::CameraMode::Zoom, startZoomTime);
            isZoomActive = false;
        }
        return;
    }
    const engine::Vector2 first = engine::Input::GetTouch(0).position;
    const engine::Vector2 second = engine::Input::GetTouch(1).position;
    const float distance = engine::Vector2::Distance(first, second);
    // The first frame of a pinch only records the distance, as there is nothing yet to compare it
    // with.
    if (previousTouchDistance > 0.0f) {
        // Fingers spreading from 300 to 400 pixels give 0.1, a step nearer; closing fingers give a
        // negative step.
        const float s = (distance - previousTouchDistance) / 1000.0f;
        Dolly(s);
        MoveRigClamped(PullTowards((first + second) * 0.5f, s));
    }
    previousTouchDistance = distance;
    if (!isZoomActive) {
        isZoomActive = true;
        startZoomTime = engine::Time::Now();
    }
}

}  // namespace lab::framework
