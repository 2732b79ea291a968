/*
 * Input callbacks only record what the user is doing, and LateUpdate turns that record into motion
 * of the rig once a frame. The look delta feeds both sliding and turning, while the move and
 * rotate flags decide which of the two uses it. Zoom steps act at once inside their callback, but
 * share the clamped field of view setter with the pinch. Subscriptions last exactly as long as the
 * component is enabled, and both ends walk one table of bindings.
 */
#include "experiment_framework/camera/camera_movement_new_input.h"

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/math/mathf.h"
#include "experiment_framework/camera/draggable_marker.h"

namespace lab::framework {
namespace {

using Handler = void (CameraMovement_NewInput::*)(const engine::InputActionCallbackContext&);

struct ActionBinding {
    const char* action;
    Handler handler;
    // A value action reports started and performed in the same frame; a zoom step must count once.
    bool started;
};

// OnEnable and OnDisable both read this table, so a new action needs one row and its subscriptions
// stay paired.
constexpr ActionBinding kBindings[] = {
    {"look", &CameraMovement_NewInput::OnLook, true},
    {"move", &CameraMovement_NewInput::OnMove, true},
    {"rotate", &CameraMovement_NewInput::OnRotate, true},
    {"zoom", &CameraMovement_NewInput::OnZoom, false},
};

}  // namespace

void CameraMovement_NewInput::Describe(engine::Fields<CameraMovement_NewInput>& f) {
    f.Field("movementSpeed", &CameraMovement_NewInput::movementSpeed);
    f.Field("rotationSpeed", &CameraMovement_NewInput::rotationSpeed);
    f.Field("cam", &CameraMovement_NewInput::cam);
    f.Field("zoomSpeed", &CameraMovement_NewInput::zoomSpeed);
    f.Field("minFOV", &CameraMovement_NewInput::minFOV);
    f.Field("maxFOV", &CameraMovement_NewInput::maxFOV);
}

void CameraMovement_NewInput::OnEnable() {
    for (const auto& binding : kBindings) {
        auto& action = engine::InputAction::Find(binding.action);
        if (binding.started) action.started.Add(this, binding.handler);
        action.performed.Add(this, binding.handler);
        action.canceled.Add(this, binding.handler);
    }
}

void CameraMovement_NewInput::OnDisable() {
    for (const auto& binding : kBindings) {
        auto& action = engine::InputAction::Find(binding.action);
        if (binding.started) action.started.Remove(this, binding.handler);
        action.performed.Remove(this, binding.handler);
        action.canceled.Remove(this, binding.handler);
    }
}

// The delta is replaced, not summed: LateUpdate sees the latest value and keeps using it until
// another callback arrives.
void CameraMovement_NewInput::OnLook(const engine::InputActionCallbackContext& context) {
    _delta = context.ReadValue<engine::Vector2>();
}

void CameraMovement_NewInput::OnMove(const engine::InputActionCallbackContext& context) {
    _isRotating = false;
    if (context.started()) {
        _isMoving = true;
        return;
    }
    // Only the canceled phase gives false here. It also forgets the finger distance, so the next
    // pinch starts from its own first measurement.
    _isMoving = context.performed();
    if (!_isMoving) previousTouchDistance = 0.0f;
}

void CameraMovement_NewInput::OnRotate(const engine::InputActionCallbackContext& context) {
    // The first finger while one is down, else the mouse.
    const engine::Vector2 pointer = engine::Input::PrimaryPointer().position;
    if (IsPointerOnDraggable(pointer.x, pointer.y)) return;
    _isRotating = context.started() || context.performed();
}

// Subtracting makes a positive step narrow the view: 60 degrees with a step of 20 becomes 40.
void CameraMovement_NewInput::OnZoom(const engine::InputActionCallbackContext& context) {
    if (auto* camera = cam.Get()) SetFieldOfView(camera->fieldOfView() - context.ReadValue<float>());
}

void CameraMovement_NewInput::SetFieldOfView(float fieldOfView) {
    if (auto* camera = cam.Get()) camera->SetFieldOfView(engine::Mathf::Clamp(fieldOfView, minFOV, maxFOV));
}

void CameraMovement_NewInput::LateUpdate() {
    auto& rig = transform();
    if (_isMoving) {
        // right() and up() are already world directions, so the shift must be applied in world
        // space; in the rig's own space its rotation would count twice.
        rig.Translate(
            -movementSpeed * engine::Time::deltaTime() * (_delta.x * rig.right() + _delta.y * rig.up()),
            engine::Space::World);
        if (engine::Input::touchCount() >= 2) {
            const float distance = engine::Vector2::Distance(engine::Input::GetTouch(0).position,
                                                             engine::Input::GetTouch(1).position);
            // Zero means no earlier distance, so the first two-finger frame only records one.
            // After that, fingers spreading from 200 to 300 px narrow the view by 100 x 0.1 = 10
            // degrees at the default zoomSpeed.
            if (previousTouchDistance > 0.0f)
                if (auto* camera = cam.Get())
                    SetFieldOfView(camera->fieldOfView() - (distance - previousTouchDistance) * zoomSpeed);
            previousTouchDistance = distance;
        }
    }
    if (_isRotating) {
        rig.Rotate(-_delta.y * rotationSpeed, _delta.x * rotationSpeed, 0.0f, engine::Space::Self);
        // Pitch and yaw applied together about the rig's own axes build up roll. Writing the
        // angles back with z at zero keeps the horizon level.
        const engine::Vector3 euler = rig.eulerAngles();
        rig.SetEulerAngles({euler.x, euler.y, 0.0f});
    }
}

}  // namespace lab::framework
