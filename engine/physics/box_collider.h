// A box collider: `size` in local units around `center`.
//
// A box thinner than kMinimumThickness on an axis (a floor of size (100, 0, 100)) is given that
// thickness, centred on the box, so it still stops what falls on it.
#pragma once

#include "engine/physics/collider.h"

namespace engine {

class BoxCollider final : public Collider {
  public:
    static constexpr float kMinimumThickness = 0.001f;

    BoxCollider() = default;
    BoxCollider(const BoxCollider&) = default;

    // Scene documents: the collider's fields, then "center", "size".
    static void Describe(Fields<BoxCollider>& f);

    Vector3 center() const { return _center; }
    void SetCenter(Vector3 center);
    Vector3 size() const { return _size; }
    void SetSize(Vector3 size);

  protected:
    physics_detail::ColliderGeometry Geometry(Vector3 scale) const override;

  private:
    Vector3 _center;
    Vector3 _size = Vector3::one();
};

}  // namespace engine
