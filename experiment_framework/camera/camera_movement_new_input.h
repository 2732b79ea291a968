// The simpler camera rig driven by named input actions: "look" gives the pointer delta, "move" slides
// the rig (and pinches the field of view), "rotate" turns it, "zoom" narrows or widens the view.
// A rotation that starts on a draggable object is left to the object.
#pragma once

#include "engine/core/component.h"
#include "engine/input/input_action.h"
#include "engine/math/vector.h"
#include "engine/render/camera.h"
#include "engine/serial/type_registry.h"

namespace lab::framework {

class CameraMovement_NewInput : public engine::Component {
  public:
    float movementSpeed = 10.0f;
    float rotationSpeed = 0.5f;
    engine::Ref<engine::Camera> cam;
    float zoomSpeed = 0.1f;
    float minFOV = 15.0f;
    float maxFOV = 90.0f;

    float previousTouchDistance = 0.0f;
    engine::Vector2 _delta;
    bool _isMoving = false;
    bool _isRotating = false;

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    void OnLook(const engine::InputActionCallbackContext& context);
    void OnMove(const engine::InputActionCallbackContext& context);
    void OnRotate(const engine::InputActionCallbackContext& context);
    void OnZoom(const engine::InputActionCallbackContext& context);

    static void Describe(engine::Fields<CameraMovement_NewInput>& f);

  private:
    void SetFieldOfView(float fieldOfView);
};

}  // namespace lab::framework
