// A sphere collider: `radius` around `center`, scaled by the largest axis of the world scale.
#pragma once

#include "engine/physics/collider.h"

namespace engine {

class SphereCollider final : public Collider {
  public:
    SphereCollider() = default;
    SphereCollider(const SphereCollider&) = default;

    // Scene documents: the collider's fields, then "center", "radius".
    static void Describe(Fields<SphereCollider>& f);

    Vector3 center() const { return _center; }
    void SetCenter(Vector3 center);
    float radius() const { return _radius; }
    // Negative values are taken as 0.
    void SetRadius(float radius);

  protected:
    physics_detail::ColliderGeometry Geometry(Vector3 scale) const override;

  private:
    Vector3 _center;
    float _radius = 0.5f;
};

}  // namespace engine
