// Turns the laser with the pointer: a drag sideways turns it about the vertical (yaw, unlimited), a
// drag up or down tilts it (pitch, kept within minPitch..maxPitch).
//
// Rules it keeps:
// - A drag starts when the press begins (anywhere, or with requireStartOnLaser only over the laser's
//   handle) and ends when it is released.
// - The handle counts as under the pointer when there is no handle collider or no main camera;
//   otherwise a ray from the main camera through the pointer must meet that collider within 1000.
// - yaw and pitch start from the object's pose, pitch read in -180..180.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/physics/collider.h"
#include "engine/serial/type_registry.h"

namespace lab::electricity_optics {

class LaserAim : public engine::Component {
  public:
    float rotateSpeed = 120.0f;
    float minPitch = -80.0f;
    float maxPitch = 80.0f;
    bool requireStartOnLaser = false;
    engine::Ref<engine::Collider> laserHandleCollider;

    float yaw = 0.0f;
    float pitch = 0.0f;
    bool isDragging = false;

    bool PointerOverLaserHandle() const;

    void Start() override;
    void Update() override;

    static void Describe(engine::Fields<LaserAim>& f);
};

}  // namespace lab::electricity_optics
