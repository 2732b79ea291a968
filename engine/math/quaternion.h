// Rotations as unit quaternions (x, y, z, w), in the layer's left-handed frame with angles in degrees.
//
// Euler angles: Euler(x, y, z) = AngleAxis(y, up) * AngleAxis(x, right) * AngleAxis(z, forward), so z
// is applied first, then x, then y, each about the parent's axes. Reading them back (eulerAngles)
// gives each angle in [0, 360) from the rotation matrix R (row-major r_ij):
//   x = asin(-r12), y = atan2(r02, r22), z = atan2(r10, r11);
//   near the pole (|r12| ~ 1): z = 0, y = atan2(-r20, r00).
// So x always reads back in [0, 90] or [270, 360): setting (-225.47, 0, 0) reads (45.47, 180, 180).
#pragma once

#include "engine/math/vector.h"

namespace engine {

struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quaternion identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

    // Degrees; q = qy * qx * qz.
    static Quaternion Euler(float x, float y, float z);
    static Quaternion Euler(Vector3 euler) { return Euler(euler.x, euler.y, euler.z); }
    // Read-back in [0, 360) per component, as described at the top of this file.
    Vector3 eulerAngles() const;
    void SetEulerAngles(Vector3 euler) { *this = Euler(euler); }

    // Rotation of `angle` degrees about `axis` (normalised here); a zero axis gives identity.
    static Quaternion AngleAxis(float angle, Vector3 axis);
    // Angle in degrees and unit axis of this rotation; identity reports 0 about +x.
    void ToAngleAxis(float& angle, Vector3& axis) const;

    // Rotation whose forward (+z) is `forward` and whose up lies in the plane of forward and `upwards`:
    // z = normalize(forward), x = normalize(cross(upwards, z)), y = cross(z, x).
    // A zero forward gives identity; an upwards parallel to forward turns +z onto forward the short way.
    static Quaternion LookRotation(Vector3 forward, Vector3 upwards = Vector3::up());
    // Shortest rotation taking the direction of `from` onto that of `to` (180 degrees about some
    // perpendicular axis when they are opposite); a zero vector gives identity.
    static Quaternion FromToRotation(Vector3 from, Vector3 to);

    static float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    // Angle in degrees between two rotations, 0 when they are within float noise of each other.
    static float Angle(Quaternion a, Quaternion b);
    static Quaternion Inverse(Quaternion q);
    static Quaternion Normalize(Quaternion q);
    Quaternion normalized() const { return Normalize(*this); }
    void Normalize() { *this = Normalize(*this); }

    // Spherical interpolation along the shorter arc; t clamped to [0, 1] except in the Unclamped form.
    static Quaternion Slerp(Quaternion a, Quaternion b, float t);
    static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
    // Normalised linear interpolation along the shorter arc.
    static Quaternion Lerp(Quaternion a, Quaternion b, float t);
    static Quaternion LerpUnclamped(Quaternion a, Quaternion b, float t);
    // Turns `from` towards `to` by at most maxDegreesDelta (a negative delta turns away).
    static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta);

    Quaternion& operator*=(Quaternion o);
};

// Composition: (a * b) applies b first, then a.
Quaternion operator*(Quaternion a, Quaternion b);
Vector3 operator*(Quaternion q, Vector3 v);
// Same rotation (q and -q count as equal), within float noise.
bool operator==(Quaternion a, Quaternion b);
inline bool operator!=(Quaternion a, Quaternion b) {
    return !(a == b);
}

}  // namespace engine
