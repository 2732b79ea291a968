// What a collision callback receives: the other collider and the contacts of the pair.
//
// A Collision is built for each receiving side: collider() is the other collider, contact normals
// point from the other collider towards this one, relativeVelocity is the other body's velocity minus
// this one's (centres of mass, taken before the step), and impulse is what the solver applied to this
// side during the step. The accessors read null once their target is destroyed.
#pragma once

#include <vector>

#include "engine/core/ref.h"
#include "engine/math/vector.h"

namespace engine {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

struct ContactPoint {
    Vector3 point;
    Vector3 normal;
    // Negative while the shapes overlap.
    float separation = 0.0f;
    Ref<Collider> thisCollider;
    Ref<Collider> otherCollider;
};

class Collision {
  public:
    Collision() = default;
    Collision(Ref<Collider> collider, Vector3 relativeVelocity, Vector3 impulse,
              std::vector<ContactPoint> contacts)
        : _collider(collider),
          _relativeVelocity(relativeVelocity),
          _impulse(impulse),
          _contacts(std::move(contacts)) {}

    Collider* collider() const { return _collider.Get(); }
    // The other collider's body, or null when it is static.
    Rigidbody* rigidbody() const;
    GameObject* gameObject() const;
    Transform* transform() const;
    Vector3 relativeVelocity() const { return _relativeVelocity; }
    Vector3 impulse() const { return _impulse; }
    int contactCount() const { return static_cast<int>(_contacts.size()); }
    const ContactPoint& GetContact(int index) const { return _contacts.at(static_cast<std::size_t>(index)); }
    const std::vector<ContactPoint>& contacts() const { return _contacts; }

  private:
    Ref<Collider> _collider;
    Vector3 _relativeVelocity;
    Vector3 _impulse;
    std::vector<ContactPoint> _contacts;
};

}  // namespace engine
