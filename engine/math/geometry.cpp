// Rect, Plane and Bounds.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/math/bounds.h"
#include "engine/math/mathf.h"
#include "engine/math/plane.h"
#include "engine/math/rect.h"

namespace engine {

// ---- Rect ----

bool Rect::Contains(Vector2 point) const {
    // A negative width or height puts xMax or yMax before x or y, so the edges are put in order
    // first: Rect(10, 10, -5, -5) covers 5 to 10 on both axes.
    const float x0 = std::min(x, xMax()), x1 = std::max(x, xMax());
    const float y0 = std::min(y, yMax()), y1 = std::max(y, yMax());
    // The near edges count and the far ones do not, so two rects sharing an edge never both claim
    // a point on it.
    return point.x >= x0 && point.x < x1 && point.y >= y0 && point.y < y1;
}

bool Rect::Overlaps(const Rect& other) const {
    const float ax0 = std::min(x, xMax()), ax1 = std::max(x, xMax());
    const float ay0 = std::min(y, yMax()), ay1 = std::max(y, yMax());
    const float bx0 = std::min(other.x, other.xMax()), bx1 = std::max(other.x, other.xMax());
    const float by0 = std::min(other.y, other.yMax()), by1 = std::max(other.y, other.yMax());
    return bx1 > ax0 && bx0 < ax1 && by1 > ay0 && by0 < ay1;
}

Vector2 Rect::NormalizedToPoint(const Rect& r, Vector2 normalized) {
    return {Mathf::Lerp(r.x, r.xMax(), normalized.x), Mathf::Lerp(r.y, r.yMax(), normalized.y)};
}

Vector2 Rect::PointToNormalized(const Rect& r, Vector2 point) {
    // InverseLerp clamps, so a point outside maps to the nearest edge, and an axis of zero size
    // gives 0.
    return {Mathf::InverseLerp(r.x, r.xMax(), point.x), Mathf::InverseLerp(r.y, r.yMax(), point.y)};
}

// ---- Plane ----

Plane::Plane(Vector3 inNormal, Vector3 inPoint) {
    SetNormalAndPosition(inNormal, inPoint);
}

// Only the normal is rescaled; d is stored as given and must already be measured along a unit
// normal.
Plane::Plane(Vector3 inNormal, float d) : normal(inNormal.normalized()), distance(d) {}

Plane::Plane(Vector3 a, Vector3 b, Vector3 c) {
    Set3Points(a, b, c);
}

void Plane::SetNormalAndPosition(Vector3 inNormal, Vector3 inPoint) {
    normal = inNormal.normalized();
    // Points on the plane satisfy Dot(normal, p) + distance = 0. With an up normal through (0, 2,
    // 0), distance is -2.
    distance = -Vector3::Dot(normal, inPoint);
}

void Plane::Set3Points(Vector3 a, Vector3 b, Vector3 c) {
    // The order of the points picks the facing: swapping b and c reverses the normal.
    normal = Vector3::Cross(b - a, c - a).normalized();
    distance = -Vector3::Dot(normal, a);
}

void Plane::Flip() {
    // Both signs must change together, or the plane would move as well as turn.
    normal = -normal;
    distance = -distance;
}

Plane Plane::flipped() const {
    Plane p = *this;
    p.Flip();
    return p;
}

bool Plane::SameSide(Vector3 a, Vector3 b) const {
    const float da = GetDistanceToPoint(a);
    const float db = GetDistanceToPoint(b);
    // A point exactly on the plane counts with the negative side.
    return (da > 0.0f && db > 0.0f) || (da <= 0.0f && db <= 0.0f);
}

Vector3 Plane::ClosestPointOnPlane(Vector3 point) const {
    return point - normal * GetDistanceToPoint(point);
}

bool Plane::Raycast(const Ray& ray, float& enter) const {
    const float along = Vector3::Dot(ray.direction, normal);
    // Solves Dot(origin + t * direction, normal) + distance = 0 for t. From height 5 straight down
    // to the ground, toPlane is -5 and along is -1, so t is 5.
    const float toPlane = -Vector3::Dot(ray.origin, normal) - distance;
    if (Mathf::Approximately(along, 0.0f)) {
        enter = 0.0f;
        return false;
    }
    // Written on a miss too: a negative value means the plane lies behind the origin, while the
    // parallel case leaves 0. An origin on the plane also gives 0 and counts as a miss.
    enter = toPlane / along;
    return enter > 0.0f;
}

// ---- Bounds ----

void Bounds::SetMinMax(Vector3 min, Vector3 max) {
    // Extents come first because the centre is built from them. A min above max on an axis would
    // leave a negative extent there.
    extents = (max - min) * 0.5f;
    center = min + extents;
}

void Bounds::Encapsulate(Vector3 point) {
    // Both corners are worked out from the old box before SetMinMax overwrites its fields.
    SetMinMax(Vector3::Min(min(), point), Vector3::Max(max(), point));
}

void Bounds::Encapsulate(const Bounds& other) {
    SetMinMax(Vector3::Min(min(), other.min()), Vector3::Max(max(), other.max()));
}

void Bounds::Expand(float amount) {
    // The amount is added to the full size, so each face moves out by half of it.
    extents += Vector3(amount, amount, amount) * 0.5f;
}

void Bounds::Expand(Vector3 amount) {
    extents += amount * 0.5f;
}

bool Bounds::Contains(Vector3 point) const {
    const Vector3 lo = min(), hi = max();
    return point.x >= lo.x && point.x <= hi.x && point.y >= lo.y && point.y <= hi.y && point.z >= lo.z &&
           point.z <= hi.z;
}

bool Bounds::Intersects(const Bounds& other) const {
    const Vector3 a0 = min(), a1 = max(), b0 = other.min(), b1 = other.max();
    return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
}

Vector3 Bounds::ClosestPoint(Vector3 point) const {
    return Vector3::Min(Vector3::Max(point, min()), max());
}

float Bounds::SqrDistance(Vector3 point) const {
    return (ClosestPoint(point) - point).sqrMagnitude();
}

bool Bounds::IntersectRay(const Ray& ray, float& distance) const {
    const Vector3 lo = min(), hi = max();
    // Each axis narrows the stretch [tNear, tFar] in which the ray is between that pair of faces.
    // Starting at 0 drops whatever lies behind the origin and yields 0 for an origin inside.
    float tNear = 0.0f;
    float tFar = std::numeric_limits<float>::infinity();
    for (int axis = 0; axis < 3; ++axis) {
        const float o = ray.origin[axis];
        const float d = ray.direction[axis];
        // Dividing by a zero direction could give NaN for an origin on a face. A ray parallel to
        // the faces either misses outright or puts no limit on the stretch.
        if (std::fabs(d) < 1e-12f) {
            if (o < lo[axis] || o > hi[axis]) return false;
            continue;
        }
        float t0 = (lo[axis] - o) / d;
        float t1 = (hi[axis] - o) / d;
        // A ray heading towards negative values meets the high face first.
        if (t0 > t1) std::swap(t0, t1);
        tNear = std::max(tNear, t0);
        tFar = std::min(tFar, t1);
        if (tNear > tFar) return false;
    }
    // Set only on a hit; a miss leaves the caller's value untouched.
    distance = tNear;
    return true;
}

bool operator==(const Bounds& a, const Bounds& b) {
    return a.center == b.center && a.extents == b.extents;
}

}  // namespace engine
