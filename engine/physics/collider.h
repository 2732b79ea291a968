// Colliders: the shapes the physics world knows an object by.
//
// Rules they keep:
// - A collider takes part while it is enabled and its object is active; it joins the physics world of
//   its object's scene on enable and leaves it on disable (or destroy).
// - Sizes and the centre are in the object's local units and scale with its world scale (lossyScale,
//   absolute values; a sphere takes the largest axis, a capsule the largest axis across its direction).
// - A collider belongs to the nearest enabled Rigidbody on its object or an ancestor (attachedRigidbody)
//   and moves with it; without one it is static and follows its transform.
// - Changes (size, trigger flag, transform, scale, layer) are seen by the next physics step or query.
// - bounds and ClosestPoint are computed from the current transform, whether or not the collider is
//   enabled.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/bounds.h"
#include "engine/math/quaternion.h"
#include "engine/math/ray.h"
#include "engine/math/vector.h"

namespace engine {

class PhysicMaterial;
class Rigidbody;
struct RaycastHit;
template <class T>
class Fields;

namespace physics_detail {
struct ColliderSlot;
struct BodySlot;
class WorldImpl;

// A borrowed pointer to the world's record of a component. A copy of the component (Instantiate) is a
// new component that has no record yet, so the pointer does not copy.
template <class T>
class SlotPointer {
  public:
    SlotPointer() = default;
    SlotPointer(const SlotPointer&) {}
    SlotPointer& operator=(const SlotPointer&) { return *this; }
    T* get() const { return _slot; }
    void set(T* slot) { _slot = slot; }

  private:
    T* _slot = nullptr;
};

// A collider's shape in world units, in the frame of its object (rotation of the object, origin at the
// object's position): what the world builds its shape from.
struct ColliderGeometry {
    enum class Kind { Box, Sphere, Capsule, Convex };
    Kind kind = Kind::Box;
    Vector3 center;
    Vector3 halfExtents;
    float radius = 0.0f;
    // Capsule: total height including both caps.
    float height = 0.0f;
    // Capsule axis: 0 = x, 1 = y, 2 = z.
    int direction = 1;
    std::vector<Vector3> points;
};
}  // namespace physics_detail

class Collider : public Component {
  public:
    ~Collider() override;

    bool isTrigger() const { return _isTrigger; }
    void SetIsTrigger(bool isTrigger);

    // Null: the default material.
    const std::shared_ptr<PhysicMaterial>& sharedMaterial() const { return _material; }
    void SetSharedMaterial(std::shared_ptr<PhysicMaterial> material) { _material = std::move(material); }

    Rigidbody* attachedRigidbody() const;

    // World-space axis-aligned box around the shape.
    Bounds bounds() const;
    // The point of the shape nearest to `position`; `position` itself when it is inside.
    Vector3 ClosestPoint(Vector3 position) const;
    Vector3 ClosestPointOnBounds(Vector3 position) const;
    // A ray against this collider alone (enabled and in the world; triggers included).
    bool Raycast(const Ray& ray, RaycastHit& hitInfo, float maxDistance) const;

    // Scene documents: "isTrigger", "material" (a PhysicMaterial asset path).
    static void Describe(Fields<Collider>& f);

    // For the physics world: the shape for the current transform.
    physics_detail::ColliderGeometry WorldGeometry() const;
    void OnEnable() override;
    void OnDisable() override;

  protected:
    Collider() = default;
    Collider(const Collider&) = default;

    // The shape for a world scale (absolute values).
    virtual physics_detail::ColliderGeometry Geometry(Vector3 scale) const = 0;
    // The world rebuilds the shape at its next step or query.
    void MarkShapeChanged();

  private:
    friend class physics_detail::WorldImpl;

    bool _isTrigger = false;
    std::shared_ptr<PhysicMaterial> _material;
    physics_detail::SlotPointer<physics_detail::ColliderSlot> _slot;
};

}  // namespace engine
