// Rigidbody: puts an object under the physics simulation.
//
// Rules it keeps:
// - A dynamic body is moved by the simulation, which writes its pose back to the transform after each
//   step. A pose set on the transform by code is taken over at the next step (a teleport that keeps
//   the velocity).
// - A kinematic body is moved only by code. Setting its transform teleports it (no velocity);
//   MovePosition and MoveRotation carry it to the target during the next step, with the velocity
//   that takes, so it pushes dynamic bodies on its way.
// - Switching isKinematic either way zeroes both velocities; a body released from kinematic starts
//   at rest.
// - Its shape is made of the non-trigger colliders on its object and on descendants that have no body
//   of their own; the centre of mass is their volume-weighted centre. Trigger colliders attached to it
//   follow it and report as its own.
// - Drag slows the velocity by a factor 1 / (1 + drag * dt) per step (angular drag likewise).
// - Forces (ForceMode::Force, Acceleration) act over the next step; impulses and velocity changes
//   change the velocity at once. All of them are ignored for a kinematic body, and all wake the body.
// - Velocities are in world units per second and radians per second, world axes.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/core/component.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/physics/collider.h"

namespace engine {

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

enum class RigidbodyConstraints : std::uint32_t {
    None = 0,
    FreezePositionX = 1u << 1,
    FreezePositionY = 1u << 2,
    FreezePositionZ = 1u << 3,
    FreezeRotationX = 1u << 4,
    FreezeRotationY = 1u << 5,
    FreezeRotationZ = 1u << 6,
    FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
    FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
    FreezeAll = FreezePosition | FreezeRotation,
};

constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<std::uint32_t>(a) & static_cast<std::uint32_t>(b));
}
template <class E>
class EnumValues;
template <class T>
class Fields;
// Names of the single flags and the three combinations; other combinations are read as integers.
void Describe(EnumValues<RigidbodyConstraints>& e);

constexpr bool HasConstraint(RigidbodyConstraints set, RigidbodyConstraints flag) {
    return (static_cast<std::uint32_t>(set) & static_cast<std::uint32_t>(flag)) != 0;
}

class Rigidbody final : public Component {
  public:
    Rigidbody() = default;
    Rigidbody(const Rigidbody&) = default;
    ~Rigidbody() override;

    // Scene documents: "mass", "drag", "angularDrag", "useGravity", "isKinematic", "constraints".
    static void Describe(Fields<Rigidbody>& f);

    float mass() const { return _mass; }
    // Values <= 0 are refused with an error line.
    void SetMass(float mass);
    float drag() const { return _drag; }
    void SetDrag(float drag);
    float angularDrag() const { return _angularDrag; }
    void SetAngularDrag(float angularDrag);
    bool useGravity() const { return _useGravity; }
    void SetUseGravity(bool useGravity);
    bool isKinematic() const { return _isKinematic; }
    void SetIsKinematic(bool isKinematic);
    RigidbodyConstraints constraints() const { return _constraints; }
    void SetConstraints(RigidbodyConstraints constraints);

    Vector3 velocity() const;
    void SetVelocity(Vector3 velocity);
    Vector3 angularVelocity() const;
    void SetAngularVelocity(Vector3 angularVelocity);

    // The transform's pose: the simulated one after each step, or a teleport set since. A MovePosition
    // target shows once the step that carries the body there has run.
    Vector3 position() const;
    // Teleports at the next step, as setting the transform does.
    void SetPosition(Vector3 position);
    Quaternion rotation() const;
    void SetRotation(Quaternion rotation);
    void MovePosition(Vector3 position);
    void MoveRotation(Quaternion rotation);

    // In the object's local frame (unscaled by rotation, in world units).
    Vector3 centerOfMass() const;
    Vector3 worldCenterOfMass() const;
    // Velocity of a world point moving with the body.
    Vector3 GetPointVelocity(Vector3 worldPoint) const;

    bool IsSleeping() const;
    void Sleep();
    void WakeUp();

    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode = ForceMode::Force);

    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class physics_detail::WorldImpl;

    float _mass = 1.0f;
    float _drag = 0.0f;
    float _angularDrag = 0.05f;
    bool _useGravity = true;
    bool _isKinematic = false;
    RigidbodyConstraints _constraints = RigidbodyConstraints::None;
    // Held while the body is not in a world, and handed over when it joins one.
    Vector3 _velocity;
    Vector3 _angularVelocity;
    physics_detail::SlotPointer<physics_detail::BodySlot> _slot;
};

}  // namespace engine
