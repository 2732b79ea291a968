/*
 * Pointer movement is added up in a stored yaw and pitch, and the object's rotation is rebuilt
 * from those two on each dragged frame. Start has to read the pose first, or the first drag would
 * begin from 0, 0 and make the object jump. The rotation is set whole with a roll of 0, so a turn
 * made elsewhere is lost at the next dragged frame.
 */
#include "experiments/electricity_optics/laser_aim.h"

#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/math/mathf.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"

namespace lab::electricity_optics {

namespace {

constexpr float kHandleReach = 1000.0f;

}  // namespace

void LaserAim::Describe(engine::Fields<LaserAim>& f) {
    f.Field("rotateSpeed", &LaserAim::rotateSpeed);
    f.Field("minPitch", &LaserAim::minPitch);
    f.Field("maxPitch", &LaserAim::maxPitch);
    f.Field("requireStartOnLaser", &LaserAim::requireStartOnLaser);
    f.Field("laserHandleCollider", &LaserAim::laserHandleCollider);
}

bool LaserAim::PointerOverLaserHandle() const {
    engine::Camera* camera = engine::Camera::main();
    if (!laserHandleCollider || camera == nullptr) return true;
    const engine::Vector2 at = engine::Input::PrimaryPointer().position;
    engine::RaycastHit hit;
    return laserHandleCollider->Raycast(camera->ScreenPointToRay({at.x, at.y, 0}), hit, kHandleReach);
}

void LaserAim::Start() {
    const engine::Vector3 euler = transform().eulerAngles();
    yaw = euler.y;
    // 350 becomes -10; left as 350, it would be clamped to maxPitch on the first drag.
    pitch = euler.x > 180.0f ? euler.x - 360.0f : euler.x;
}

void LaserAim::Update() {
    const engine::PointerState pointer = engine::Input::PrimaryPointer();
    // The press is handled before the release, so both within one frame leave no drag running.
    if (pointer.pressedThisFrame) isDragging = !requireStartOnLaser || PointerOverLaserHandle();
    if (pointer.releasedThisFrame) isDragging = false;
    if (!pointer.held || !isDragging) return;
    const float step = rotateSpeed * engine::Time::deltaTime();
    yaw += pointer.delta.x * step;
    pitch = engine::Mathf::Clamp(pitch - pointer.delta.y * step, minPitch, maxPitch);
    transform().SetRotation(engine::Quaternion::Euler(pitch, yaw, 0.0f));
}

}  // namespace lab::electricity_optics
