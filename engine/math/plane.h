// Plane dot(normal, p) + distance = 0 with a unit normal. A zero normal stays zero and every ray reads
// as parallel to such a plane.
#pragma once

#include "engine/math/ray.h"
#include "engine/math/vector.h"

namespace engine {

struct Plane {
    Vector3 normal = Vector3::up();
    float distance = 0.0f;

    Plane() = default;
    Plane(Vector3 inNormal, Vector3 inPoint);
    Plane(Vector3 inNormal, float d);
    // Through three points, normal by the left-hand winding a -> b -> c (Cross(b - a, c - a)).
    Plane(Vector3 a, Vector3 b, Vector3 c);

    void SetNormalAndPosition(Vector3 inNormal, Vector3 inPoint);
    void Set3Points(Vector3 a, Vector3 b, Vector3 c);
    void Flip();
    Plane flipped() const;
    void Translate(Vector3 translation) { distance -= Vector3::Dot(normal, translation); }

    float GetDistanceToPoint(Vector3 point) const { return Vector3::Dot(normal, point) + distance; }
    // True on the side the normal points to.
    bool GetSide(Vector3 point) const { return GetDistanceToPoint(point) > 0.0f; }
    bool SameSide(Vector3 a, Vector3 b) const;
    Vector3 ClosestPointOnPlane(Vector3 point) const;

    // Distance along the ray to the plane in `enter` and true when the ray meets the plane in front of
    // its origin. A ray parallel to the plane gives false with enter 0; a plane behind the origin (or
    // through it) gives false with the signed distance in enter.
    bool Raycast(const Ray& ray, float& enter) const;
};

}  // namespace engine
