/*
 * Implements the body component as a front for a Bullet body held in a BodySlot, which the physics
 * world is asked to add on enable and remove on disable or destruction. Settings live in the
 * component's own fields, and some setters also mark the slot dirty. While a slot exists,
 * velocities are read from and written to Bullet; without one, the fields stand in. Pushes first
 * go through ReadyBody so that they act on an up-to-date body, and end by waking it.
 */
#include "engine/physics/rigidbody.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_world.h"

namespace engine {

using namespace physics_detail;

namespace {

// Gives null both when there is no slot and when the body has not joined the world yet. Unlike
// ReadyBody it never triggers a sync, so the const queries can use it without side effects.
btRigidBody* LiveBody(const SlotPointer<BodySlot>& slot) {
    BodySlot* s = slot.get();
    return s && s->inWorld ? s->body.get() : nullptr;
}

// World inertia tensor (the inverse of Bullet's inverse, with locked axes left at 0).
btMatrix3x3 WorldInertia(const btRigidBody& body) {
    const btVector3 inv = body.getInvInertiaDiagLocal();
    // Inverts each axis on its own and keeps 0 as 0 to avoid dividing by zero: an inverse of (0.5,
    // 0, 0.25) gives (2, 0, 4).
    const btVector3 local(inv.x() != 0 ? 1 / inv.x() : 0, inv.y() != 0 ? 1 / inv.y() : 0,
                          inv.z() != 0 ? 1 / inv.z() : 0);
    const btMatrix3x3& basis = body.getWorldTransform().getBasis();
    // Computes R * diag(local) * R^T: scaled multiplies the columns of the rotation, and the
    // transpose takes world vectors into body axes first.
    return basis.scaled(local) * basis.transpose();
}

// The body as Bullet has it, built first if it joined since the last step (a force applied right after
// AddComponent must not be lost).
btRigidBody* ReadyBody(const SlotPointer<BodySlot>& slot) {
    BodySlot* s = slot.get();
    if (!s) return nullptr;
    // A body switched from kinematic this frame is still massless in the world until it is rebuilt,
    // and would swallow a push or a velocity given before the next step.
    if (!s->inWorld || s->kinematic != s->rigidbody->isKinematic()) s->world->Sync(false);
    // Tested again because the sync may still leave the body outside the world, and callers treat
    // null as nothing to push.
    return s->inWorld ? s->body.get() : nullptr;
}

}  // namespace

Rigidbody::~Rigidbody() {
    if (BodySlot* slot = _slot.get()) slot->world->RemoveBody(*this);
}

void Rigidbody::OnEnable() {
    PhysicsWorld::Of(gameObject().scene()).impl().AddBody(*this);
}

void Rigidbody::OnDisable() {
    if (BodySlot* slot = _slot.get()) slot->world->RemoveBody(*this);
}

void Rigidbody::SetMass(float mass) {
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    // A refused mass leaves the old one in place.
    if (!(mass > 0.0f)) {
        Log::Error("Rigidbody: mass must be greater than 0, not " + std::to_string(mass));
        return;
    }
    _mass = mass;
    if (BodySlot* slot = _slot.get()) slot->shapeDirty = true;
}

void Rigidbody::SetDrag(float drag) {
    // Negative input is clamped, so -0.5 becomes 0. NaN also becomes 0, because std::max returns
    // its first argument when the comparison is false.
    _drag = std::max(0.0f, drag);
}
void Rigidbody::SetAngularDrag(float angularDrag) {
    _angularDrag = std::max(0.0f, angularDrag);
}
void Rigidbody::SetUseGravity(bool useGravity) {
    _useGravity = useGravity;
}

void Rigidbody::SetIsKinematic(bool isKinematic) {
    // Setting the current value again must not stop a moving body, since everything below clears
    // its motion.
    if (isKinematic == _isKinematic) return;
    _isKinematic = isKinematic;
    _velocity = {};
    _angularVelocity = {};
    // Both copies of the velocity are cleared, the fields above and Bullet's here. The slot's own
    // kinematic flag stays as it was, and that mismatch is what makes ReadyBody sync later.
    if (BodySlot* slot = _slot.get()) {
        slot->body->setLinearVelocity(btVector3(0, 0, 0));
        slot->body->setAngularVelocity(btVector3(0, 0, 0));
    }
}

void Rigidbody::SetConstraints(RigidbodyConstraints constraints) {
    _constraints = constraints;
    // Bullet's factors are not touched here; the slot is only marked as needing them refreshed.
    if (BodySlot* slot = _slot.get()) slot->factorsDirty = true;
}

Vector3 Rigidbody::velocity() const {
    if (BodySlot* slot = _slot.get()) return FromBt(slot->body->getLinearVelocity());
    return _velocity;
}

void Rigidbody::SetVelocity(Vector3 velocity) {
    BodySlot* slot = _slot.get();
    if (!slot) {
        _velocity = velocity;
        return;
    }
    // With a slot, a kinematic body ignores the call. Without one, the value was stored above
    // whatever the mode.
    if (_isKinematic) return;
    // Called for its sync and not for its result: the velocity has to be set after any rebuild or
    // it could be lost.
    ReadyBody(_slot);
    slot->body->setLinearVelocity(ToBt(velocity));
    slot->world->WakeBody(*slot);
}

Vector3 Rigidbody::angularVelocity() const {
    if (BodySlot* slot = _slot.get()) return FromBt(slot->body->getAngularVelocity());
    return _angularVelocity;
}

void Rigidbody::SetAngularVelocity(Vector3 angularVelocity) {
    BodySlot* slot = _slot.get();
    if (!slot) {
        _angularVelocity = angularVelocity;
        return;
    }
    if (_isKinematic) return;
    ReadyBody(_slot);
    slot->body->setAngularVelocity(ToBt(angularVelocity));
    slot->world->WakeBody(*slot);
}

// The transform holds the simulated pose after every step, and a teleport set since.
Vector3 Rigidbody::position() const {
    return transform().position();
}

void Rigidbody::SetPosition(Vector3 position) {
    transform().SetPosition(position);
}

Quaternion Rigidbody::rotation() const {
    return transform().rotation();
}

void Rigidbody::SetRotation(Quaternion rotation) {
    transform().SetRotation(rotation);
}

void Rigidbody::MovePosition(Vector3 position) {
    if (BodySlot* slot = _slot.get()) {
        // Only records the target in the slot, so the transform does not move yet and a second
        // call replaces the first. Without a slot there is nothing to hand the move to, and the
        // transform is set at once.
        slot->movePosition = position;
        return;
    }
    transform().SetPosition(position);
}

void Rigidbody::MoveRotation(Quaternion rotation) {
    if (BodySlot* slot = _slot.get()) {
        slot->moveRotation = rotation.normalized();
        return;
    }
    transform().SetRotation(rotation);
}

Vector3 Rigidbody::centerOfMass() const {
    BodySlot* slot = _slot.get();
    return slot ? slot->com : Vector3::zero();
}

Vector3 Rigidbody::worldCenterOfMass() const {
    if (btRigidBody* body = LiveBody(_slot)) return FromBt(body->getCenterOfMassPosition());
    return transform().position();
}

Vector3 Rigidbody::GetPointVelocity(Vector3 worldPoint) const {
    btRigidBody* body = LiveBody(_slot);
    if (!body) return _velocity;
    // Adds the spin about the centre of mass to the linear velocity. With velocity (1, 0, 0),
    // angular velocity (0, 0, 2) and a point 3 along x from the centre, the result is (1, 6, 0).
    return FromBt(body->getVelocityInLocalPoint(ToBt(worldPoint) - body->getCenterOfMassPosition()));
}

bool Rigidbody::IsSleeping() const {
    btRigidBody* body = LiveBody(_slot);
    return body && body->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::Sleep() {
    BodySlot* slot = _slot.get();
    if (!slot || slot->kinematic || !slot->inWorld) return;
    slot->body->setLinearVelocity(btVector3(0, 0, 0));
    slot->body->setAngularVelocity(btVector3(0, 0, 0));
    // The forced variant sets the state even where setActivationState would decline, as it does
    // for a body with deactivation disabled. The velocities are zeroed first so that old motion
    // does not resume on waking.
    slot->body->forceActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    if (BodySlot* slot = _slot.get()) slot->world->WakeBody(*slot);
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
    btRigidBody* live = _isKinematic ? nullptr : ReadyBody(_slot);
    if (!live) return;
    BodySlot* slot = _slot.get();
    btRigidBody& body = *live;
    const btVector3 f = ToBt(force);
    switch (mode) {
        case ForceMode::Force:
            body.applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            // Bullet divides by mass, so multiplying by it first cancels out: an acceleration of 3
            // on a mass of 2 is applied as a force of 6. VelocityChange does the same with an
            // impulse.
            body.applyCentralForce(f * _mass);
            break;
        case ForceMode::Impulse:
            body.applyCentralImpulse(f);
            break;
        case ForceMode::VelocityChange:
            body.applyCentralImpulse(f * _mass);
            break;
    }
    slot->world->WakeBody(*slot);
}

void Rigidbody::AddRelativeForce(Vector3 force, ForceMode mode) {
    // Turns the vector from the object's local axes into world axes, which AddForce expects.
    AddForce(transform().rotation() * force, mode);
}

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
    btRigidBody* live = _isKinematic ? nullptr : ReadyBody(_slot);
    if (!live) return;
    BodySlot* slot = _slot.get();
    btRigidBody& body = *live;
    const btVector3 t = ToBt(torque);
    switch (mode) {
        case ForceMode::Force:
            body.applyTorque(t);
            break;
        case ForceMode::Acceleration:
            // Inertia plays the part that mass plays in AddForce, but it depends on direction, so
            // the world tensor is needed. A locked axis has inertia 0 and receives no torque.
            body.applyTorque(WorldInertia(body) * t);
            break;
        case ForceMode::Impulse:
            body.applyTorqueImpulse(t);
            break;
        case ForceMode::VelocityChange:
            // Adds to the velocity directly, with no need for inertia. The angular factor drops
            // locked axes: a change of (1, 2, 3) with factor (0, 1, 0) adds (0, 2, 0).
            body.setAngularVelocity(body.getAngularVelocity() + t * body.getAngularFactor());
            break;
    }
    slot->world->WakeBody(*slot);
}

void Rigidbody::AddRelativeTorque(Vector3 torque, ForceMode mode) {
    AddTorque(transform().rotation() * torque, mode);
}

void Rigidbody::AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode) {
    btRigidBody* live = _isKinematic ? nullptr : ReadyBody(_slot);
    if (!live) return;
    BodySlot* slot = _slot.get();
    btRigidBody& body = *live;
    // Bullet takes the lever arm from the centre of mass, not a world point. A force whose line
    // passes through that centre causes no spin.
    const btVector3 relative = ToBt(position) - body.getCenterOfMassPosition();
    const btVector3 f = ToBt(force);
    switch (mode) {
        case ForceMode::Force:
            body.applyForce(f, relative);
            break;
        case ForceMode::Acceleration:
            // Only mass is cancelled, so the resulting spin still depends on inertia. With mass 2,
            // (0, 3, 0) becomes a force of (0, 6, 0), and at an arm of (1, 0, 0) it gives a torque
            // of (0, 0, 6).
            body.applyForce(f * _mass, relative);
            break;
        case ForceMode::Impulse:
            body.applyImpulse(f, relative);
            break;
        case ForceMode::VelocityChange:
            body.applyImpulse(f * _mass, relative);
            break;
    }
    slot->world->WakeBody(*slot);
}

}  // namespace engine
