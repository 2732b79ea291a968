// A capsule collider along one local axis (`direction`: 0 = x, 1 = y, 2 = z). `height` is the whole
// length including both caps; a height below twice the radius gives a sphere.
#pragma once

#include "engine/physics/collider.h"

namespace engine {

class CapsuleCollider final : public Collider {
  public:
    CapsuleCollider() = default;
    CapsuleCollider(const CapsuleCollider&) = default;

    // Scene documents: the collider's fields, then "center", "radius", "height", "direction".
    static void Describe(Fields<CapsuleCollider>& f);

    Vector3 center() const { return _center; }
    void SetCenter(Vector3 center);
    float radius() const { return _radius; }
    void SetRadius(float radius);
    float height() const { return _height; }
    void SetHeight(float height);
    int direction() const { return _direction; }
    // Values other than 0, 1 and 2 are refused with an error line.
    void SetDirection(int direction);

  protected:
    physics_detail::ColliderGeometry Geometry(Vector3 scale) const override;

  private:
    Vector3 _center;
    float _radius = 0.5f;
    float _height = 2.0f;
    int _direction = 1;
};

}  // namespace engine
