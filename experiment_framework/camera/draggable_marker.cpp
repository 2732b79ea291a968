/*
 * A screen point is turned into a ray from the main camera, and the first collider it hits decides
 * the answer, so a plain object in front hides a draggable behind it.
 */
#include "experiment_framework/camera/draggable_marker.h"

#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"

namespace lab::framework {

bool IsDraggableCollider(const engine::Collider& collider) {
    if (collider.CompareTag("Draggable")) return true;
    for (auto* component : collider.GetComponents<engine::Component>())
        if (dynamic_cast<const DraggableMarker*>(component) != nullptr) return true;
    return false;
}

bool IsPointerOnDraggable(float screenX, float screenY) {
    auto* camera = engine::Camera::main();
    // Without a main camera there is no ray, and the press counts as not on a draggable.
    if (camera == nullptr) return false;
    engine::RaycastHit hit;
    const engine::Ray ray = camera->ScreenPointToRay({screenX, screenY, 0.0f});
    if (!engine::Physics::Raycast(ray, hit)) return false;
    auto* collider = hit.collider();
    return collider != nullptr && IsDraggableCollider(*collider);
}

}  // namespace lab::framework
