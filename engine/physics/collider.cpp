/*
 * Turns collider settings into world-scaled geometry and answers bounds, nearest-point and ray
 * queries from it. Each shape's Geometry() applies the scale to its own fields and yields a
 * ColliderGeometry; bounds() and ClosestPoint() add the object's position and rotation and branch
 * on its kind. Setters that alter a shape mark the world's ColliderSlot dirty, which leaves the
 * rebuilding to the world. That slot exists while the collider is in a world, so Raycast() depends
 * on it, whereas the geometric queries work without it.
 */
#include "engine/physics/collider.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"

namespace engine {

using namespace physics_detail;

namespace {

// Works per component, to strip the sign from mirrored scales and rotated half-axes.
Vector3 Abs(Vector3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}
float MaxComponent(Vector3 v) {
    return std::max({v.x, v.y, v.z});
}

// The capsule's inner segment (between the centres of its caps) in world space.
void CapsuleSegment(const ColliderGeometry& g, const Pose& pose, Vector3& a, Vector3& b) {
    // Half the distance between the cap centres: height 2 and radius 0.5 give 0.5. When the height
    // is no more than twice the radius this is 0, both ends coincide and the capsule acts as a
    // sphere.
    const float half = std::max(0.0f, g.height * 0.5f - g.radius);
    Vector3 axis;
    axis[g.direction] = half;
    const Vector3 center = pose.position + pose.rotation * g.center;
    a = center + pose.rotation * axis;
    b = center - pose.rotation * axis;
}

// Projects `p` onto the line through `a` and `b` and clamps the fraction to 0..1, so points beyond
// an end map to that end.
Vector3 ClosestOnSegment(Vector3 p, Vector3 a, Vector3 b) {
    const Vector3 ab = b - a;
    const float lengthSq = ab.sqrMagnitude();
    // A capsule shrunk to a sphere has equal ends; returning here avoids dividing by zero.
    if (lengthSq <= 0.0f) return a;
    const float t = std::clamp(Vector3::Dot(p - a, ab) / lengthSq, 0.0f, 1.0f);
    return a + ab * t;
}

// Treats the position as a sphere of radius 0 and lets Bullet's GJK detector find the nearest
// point of the convex hull around the points. The hull is rebuilt on each call, so the cost grows
// with the number of points.
Vector3 ClosestOnHull(const ColliderGeometry& g, const Pose& pose, Vector3 position) {
    if (g.points.empty()) return pose.position;
    btConvexHullShape hull;
    // Passing false puts off the bounding box update, which is then done once after the loop
    // instead of for each point.
    for (const Vector3& p : g.points) hull.addPoint(ToBt(p), false);
    hull.recalcLocalAabb();
    // Bullet's default collision margin would thicken the hull and shift the answer off the real
    // surface.
    hull.setMargin(0.0f);
    btSphereShape point(0.0f);
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver penetration;
    // The order matters: Bullet reports the contact point on the second shape, so the hull has to
    // be second for the result to lie on it. The transforms below follow the same order.
    btGjkPairDetector detector(&point, &hull, &simplex, &penetration);
    btGjkPairDetector::ClosestPointInput input;
    input.m_transformA = btTransform(btQuaternion::getIdentity(), ToBt(position));
    input.m_transformB = ToBt(pose);
    btPointCollector result;
    detector.getClosestPoints(input, result, nullptr);
    // A distance of 0 or less means the position touches the hull or is inside it, and then the
    // position itself is the answer.
    if (!result.m_hasResult || result.m_distance <= 0.0f) return position;
    return FromBt(result.m_pointInWorld);
}

}  // namespace

Collider::~Collider() {
    // Covers a collider destroyed while still registered, so the world is not left with a record
    // of a dead object.
    if (ColliderSlot* slot = _slot.get()) slot->world->RemoveCollider(*this);
}

void Collider::OnEnable() {
    PhysicsWorld::Of(gameObject().scene()).impl().AddCollider(*this);
}

void Collider::OnDisable() {
    // Leaves through the world recorded in the slot instead of looking it up by scene, so it is
    // the world that holds the record.
    if (ColliderSlot* slot = _slot.get()) slot->world->RemoveCollider(*this);
}

void Collider::SetIsTrigger(bool isTrigger) {
    // The flag is not part of ColliderGeometry, so the shape is not marked for rebuilding.
    _isTrigger = isTrigger;
}

void Collider::MarkShapeChanged() {
    // A collider outside a world has no record to mark; its fields are simply read when geometry
    // is next asked for.
    if (ColliderSlot* slot = _slot.get()) slot->shapeDirty = true;
}

// Walks from this object towards the root on each call, with nothing cached. A disabled or
// inactive body is passed over and the search goes on above it.
Rigidbody* Collider::attachedRigidbody() const {
    for (const Transform* t = &transform(); t; t = t->parent()) {
        Rigidbody* body = t->gameObject().GetComponent<Rigidbody>();
        if (body && body->isActiveAndEnabled()) return body;
    }
    return nullptr;
}

ColliderGeometry Collider::WorldGeometry() const {
    // Mirroring is dropped here: a scale of (-2, 1, 1) reaches the shapes as (2, 1, 1), so they
    // may count on non-negative factors.
    return Geometry(Abs(transform().lossyScale()));
}

Bounds Collider::bounds() const {
    const ColliderGeometry g = WorldGeometry();
    const Pose pose = PoseOf(transform());
    const Vector3 center = pose.position + pose.rotation * g.center;
    switch (g.kind) {
        case ColliderGeometry::Kind::Box: {
            // Rotates the three half-axes and adds up their absolute parts, which gives the half
            // size of the enclosing box; doubling gives the full size Bounds takes. A 2 x 2 x 2
            // box turned 45 degrees about y gets about 2.83 x 2 x 2.83.
            const Vector3 x = pose.rotation * Vector3(g.halfExtents.x, 0, 0);
            const Vector3 y = pose.rotation * Vector3(0, g.halfExtents.y, 0);
            const Vector3 z = pose.rotation * Vector3(0, 0, g.halfExtents.z);
            return Bounds(center, Abs(x) * 2.0f + Abs(y) * 2.0f + Abs(z) * 2.0f);
        }
        case ColliderGeometry::Kind::Sphere:
            return Bounds(center, Vector3::one() * (2.0f * g.radius));
        case ColliderGeometry::Kind::Capsule: {
            Vector3 a, b;
            CapsuleSegment(g, pose, a, b);
            // The box around the two cap centres, widened by the radius on all sides, encloses the
            // capsule exactly.
            const Vector3 r = Vector3::one() * g.radius;
            Bounds result;
            result.SetMinMax(Vector3::Min(a, b) - r, Vector3::Max(a, b) + r);
            return result;
        }
        case ColliderGeometry::Kind::Convex: {
            // Without this, an empty mesh would pass the infinite starting values of `lo` and `hi`
            // on as its bounds.
            if (g.points.empty()) return Bounds(pose.position, Vector3::zero());
            Vector3 lo = Vector3::positiveInfinity(), hi = Vector3::negativeInfinity();
            for (const Vector3& p : g.points) {
                const Vector3 w = pose.position + pose.rotation * p;
                lo = Vector3::Min(lo, w);
                hi = Vector3::Max(hi, w);
            }
            Bounds result;
            result.SetMinMax(lo, hi);
            return result;
        }
    }
    return Bounds(center, Vector3::zero());
}

Vector3 Collider::ClosestPoint(Vector3 position) const {
    const ColliderGeometry g = WorldGeometry();
    const Pose pose = PoseOf(transform());
    const Vector3 center = pose.position + pose.rotation * g.center;
    switch (g.kind) {
        case ColliderGeometry::Kind::Box: {
            // Works in the box's own frame, where clamping each axis finds the nearest point: with
            // half extents of 1, (3, 0.5, 0) becomes (1, 0.5, 0), which is then rotated back.
            const Quaternion inverse = Quaternion::Inverse(pose.rotation);
            const Vector3 local = inverse * (position - center);
            const Vector3 clamped{std::clamp(local.x, -g.halfExtents.x, g.halfExtents.x),
                                  std::clamp(local.y, -g.halfExtents.y, g.halfExtents.y),
                                  std::clamp(local.z, -g.halfExtents.z, g.halfExtents.z)};
            // Clamping changed nothing, so the point is inside; the original is returned to avoid
            // rounding from the two rotations.
            if (SameVector(clamped, local)) return position;
            return center + pose.rotation * clamped;
        }
        case ColliderGeometry::Kind::Sphere: {
            const Vector3 d = position - center;
            const float distance = d.magnitude();
            // Also keeps a position exactly at the centre, at distance 0, away from the division
            // below. Outside, the offset is shortened to the radius: radius 2 at distance 5 scales
            // it by 0.4.
            if (distance <= g.radius) return position;
            return center + d * (g.radius / distance);
        }
        case ColliderGeometry::Kind::Capsule: {
            Vector3 a, b;
            CapsuleSegment(g, pose, a, b);
            // From here the capsule is handled as a sphere around the nearest point of its inner
            // segment.
            const Vector3 s = ClosestOnSegment(position, a, b);
            const Vector3 d = position - s;
            const float distance = d.magnitude();
            if (distance <= g.radius) return position;
            return s + d * (g.radius / distance);
        }
        case ColliderGeometry::Kind::Convex:
            return ClosestOnHull(g, pose, position);
    }
    return position;
}

// Clamps to the axis-aligned box, so for a rotated or round shape the result can lie off the
// actual surface.
Vector3 Collider::ClosestPointOnBounds(Vector3 position) const {
    const Bounds b = bounds();
    return Vector3::Min(Vector3::Max(position, b.min()), b.max());
}

bool Collider::Raycast(const Ray& ray, RaycastHit& hitInfo, float maxDistance) const {
    ColliderSlot* slot = _slot.get();
    if (!slot) return false;
    // Brings pending changes into the world before the cast. The slot is read again afterwards
    // because the collider's record may no longer be there.
    slot->world->Sync(false);
    slot = _slot.get();
    return slot && slot->world->RaycastCollider(*slot, ray.origin, ray.direction, maxDistance, hitInfo);
}

// ---- shapes ----

void BoxCollider::SetCenter(Vector3 center) {
    _center = center;
    MarkShapeChanged();
}

void BoxCollider::SetSize(Vector3 size) {
    _size = size;
    MarkShapeChanged();
}

ColliderGeometry BoxCollider::Geometry(Vector3 scale) const {
    ColliderGeometry g;
    g.kind = ColliderGeometry::Kind::Box;
    g.center = Vector3::Scale(_center, scale);
    const Vector3 size = Abs(Vector3::Scale(_size, scale));
    // The minimum is applied after scaling, so it is in world units: a y size of 0 ends as a half
    // extent of 0.0005 whatever the scale.
    g.halfExtents = Vector3::Max(size, Vector3::one() * kMinimumThickness) * 0.5f;
    return g;
}

void SphereCollider::SetCenter(Vector3 center) {
    _center = center;
    MarkShapeChanged();
}

void SphereCollider::SetRadius(float radius) {
    // With 0 as the first argument, std::max turns NaN into 0 as well as negative values.
    _radius = std::max(0.0f, radius);
    MarkShapeChanged();
}

ColliderGeometry SphereCollider::Geometry(Vector3 scale) const {
    ColliderGeometry g;
    g.kind = ColliderGeometry::Kind::Sphere;
    g.center = Vector3::Scale(_center, scale);
    // A sphere cannot stretch, so the largest axis decides: radius 0.5 under scale (1, 3, 2)
    // becomes 1.5.
    g.radius = _radius * MaxComponent(scale);
    return g;
}

void CapsuleCollider::SetCenter(Vector3 center) {
    _center = center;
    MarkShapeChanged();
}

void CapsuleCollider::SetRadius(float radius) {
    _radius = std::max(0.0f, radius);
    MarkShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    _height = std::max(0.0f, height);
    MarkShapeChanged();
}

void CapsuleCollider::SetDirection(int direction) {
    // The value is used as a vector index in CapsuleSegment() and Geometry(), so it has to stay
    // within 0..2. A refused value leaves the previous direction in place.
    if (direction < 0 || direction > 2) {
        Log::Error("CapsuleCollider: direction must be 0 (x), 1 (y) or 2 (z), not " +
                   std::to_string(direction));
        return;
    }
    _direction = direction;
    MarkShapeChanged();
}

ColliderGeometry CapsuleCollider::Geometry(Vector3 scale) const {
    ColliderGeometry g;
    g.kind = ColliderGeometry::Kind::Capsule;
    g.center = Vector3::Scale(_center, scale);
    g.direction = _direction;
    // Finds the larger scale of the two axes across the capsule. Along y with scale (2, 1, 3), a
    // radius of 0.5 becomes 1.5.
    float across = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
        if (axis != _direction) across = std::max(across, scale[axis]);
    g.radius = _radius * across;
    // Keeps the height at two radii or more. In that same case a height of 2 is raised to 3,
    // leaving a sphere.
    g.height = std::max(_height * scale[_direction], 2.0f * g.radius);
    return g;
}

void MeshCollider::SetVertices(std::vector<Vector3> vertices) {
    _vertices = std::move(vertices);
    MarkShapeChanged();
}

ColliderGeometry MeshCollider::Geometry(Vector3 scale) const {
    ColliderGeometry g;
    g.kind = ColliderGeometry::Kind::Convex;
    g.points.reserve(_vertices.size());
    // Scaling is baked into the points, which already carry their own offset, so `center` stays
    // unset and the Convex branches place the points by pose alone.
    for (const Vector3& v : _vertices) g.points.push_back(Vector3::Scale(v, scale));
    return g;
}

}  // namespace engine
