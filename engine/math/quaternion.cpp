#include "engine/math/quaternion.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

namespace engine {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegToRad = kPi / 180.0;
constexpr double kRadToDeg = 180.0 / kPi;
// Quaternions closer than this (|dot|) are the same rotation for Angle and ==.
constexpr float kSameRotationDot = 0.999999f;

glm::quat ToGlm(Quaternion q) {
    return glm::quat(q.w, q.x, q.y, q.z);
}
Quaternion FromGlm(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}

// Maps degrees to [0, 360); float rounding of a tiny negative angle would otherwise give 360.
float WrapDegrees(double degrees) {
    double a = std::fmod(degrees, 360.0);
    if (a < 0.0) a += 360.0;
    float f = static_cast<float>(a);
    if (f >= 360.0f) f = 0.0f;
    return f;
}

// Quaternion of the orthonormal basis with columns (xAxis, yAxis, zAxis).
Quaternion FromBasis(Vector3 xAxis, Vector3 yAxis, Vector3 zAxis) {
    const double m00 = xAxis.x, m01 = yAxis.x, m02 = zAxis.x;
    const double m10 = xAxis.y, m11 = yAxis.y, m12 = zAxis.y;
    const double m20 = xAxis.z, m21 = yAxis.z, m22 = zAxis.z;
    const double trace = m00 + m11 + m22;
    double qx, qy, qz, qw;
    if (trace > 0.0) {
        const double s = std::sqrt(trace + 1.0) * 2.0;
        qw = 0.25 * s;
        qx = (m21 - m12) / s;
        qy = (m02 - m20) / s;
        qz = (m10 - m01) / s;
    } else if (m00 > m11 && m00 > m22) {
        const double s = std::sqrt(1.0 + m00 - m11 - m22) * 2.0;
        qw = (m21 - m12) / s;
        qx = 0.25 * s;
        qy = (m01 + m10) / s;
        qz = (m02 + m20) / s;
    } else if (m11 > m22) {
        const double s = std::sqrt(1.0 + m11 - m00 - m22) * 2.0;
        qw = (m02 - m20) / s;
        qx = (m01 + m10) / s;
        qy = 0.25 * s;
        qz = (m12 + m21) / s;
    } else {
        const double s = std::sqrt(1.0 + m22 - m00 - m11) * 2.0;
        qw = (m10 - m01) / s;
        qx = (m02 + m20) / s;
        qy = (m12 + m21) / s;
        qz = 0.25 * s;
    }
    return Quaternion::Normalize(
        {static_cast<float>(qx), static_cast<float>(qy), static_cast<float>(qz), static_cast<float>(qw)});
}

Vector3 AnyPerpendicular(Vector3 n) {
    const Vector3 axis = std::fabs(n.x) < 0.9f ? Vector3::right() : Vector3::up();
    return Vector3::Cross(n, axis).normalized();
}

}  // namespace

Quaternion Quaternion::Euler(float x, float y, float z) {
    const double hx = x * kDegToRad * 0.5;
    const double hy = y * kDegToRad * 0.5;
    const double hz = z * kDegToRad * 0.5;
    const double cx = std::cos(hx), sx = std::sin(hx);
    const double cy = std::cos(hy), sy = std::sin(hy);
    const double cz = std::cos(hz), sz = std::sin(hz);
    // qy * qx * qz expanded with qx = (sx,0,0,cx), qy = (0,sy,0,cy), qz = (0,0,sz,cz).
    return {static_cast<float>(cy * sx * cz + sy * cx * sz), static_cast<float>(sy * cx * cz - cy * sx * sz),
            static_cast<float>(cy * cx * sz - sy * sx * cz), static_cast<float>(cy * cx * cz + sy * sx * sz)};
}

Vector3 Quaternion::eulerAngles() const {
    double qx = x, qy = y, qz = z, qw = w;
    const double n = std::sqrt(qx * qx + qy * qy + qz * qz + qw * qw);
    if (n == 0.0) return Vector3::zero();
    qx /= n, qy /= n, qz /= n, qw /= n;
    const double r00 = 1.0 - 2.0 * (qy * qy + qz * qz);
    const double r02 = 2.0 * (qx * qz + qw * qy);
    const double r10 = 2.0 * (qx * qy + qw * qz);
    const double r11 = 1.0 - 2.0 * (qx * qx + qz * qz);
    const double r12 = 2.0 * (qy * qz - qw * qx);
    const double r20 = 2.0 * (qx * qz - qw * qy);
    const double r22 = 1.0 - 2.0 * (qx * qx + qy * qy);
    // cos(x) from the terms that keep their precision near the pole; asin(-r12) there would lose half
    // the digits (1 - r12 is quadratic in the distance to the pole), and this is the same angle.
    const double cosX = std::sqrt(r02 * r02 + r22 * r22);
    double ex, ey, ez;
    if (cosX < 1e-5) {
        ex = r12 < 0.0 ? kPi / 2.0 : -kPi / 2.0;
        ey = std::atan2(-r20, r00);
        ez = 0.0;
    } else {
        ex = std::atan2(-r12, cosX);
        ey = std::atan2(r02, r22);
        ez = std::atan2(r10, r11);
    }
    return {WrapDegrees(ex * kRadToDeg), WrapDegrees(ey * kRadToDeg), WrapDegrees(ez * kRadToDeg)};
}

Quaternion Quaternion::AngleAxis(float angle, Vector3 axis) {
    const double length =
        std::sqrt(double(axis.x) * axis.x + double(axis.y) * axis.y + double(axis.z) * axis.z);
    if (length < 1e-12) return identity();
    const double half = angle * kDegToRad * 0.5;
    const double s = std::sin(half) / length;
    return {static_cast<float>(axis.x * s), static_cast<float>(axis.y * s), static_cast<float>(axis.z * s),
            static_cast<float>(std::cos(half))};
}

void Quaternion::ToAngleAxis(float& angle, Vector3& axis) const {
    Quaternion q = Normalize(*this);
    if (q.w < 0.0f) q = {-q.x, -q.y, -q.z, -q.w};
    // The angle from the vector part's length and w together: acos(w) loses almost every digit of a
    // small turn, and dividing by sqrt(1 - w*w) then gives an axis longer than 1.
    const double length = std::sqrt(double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z);
    if (length < 1e-12) {
        angle = 0.0f;
        axis = Vector3::right();
        return;
    }
    angle = static_cast<float>(2.0 * std::atan2(length, double(q.w)) * kRadToDeg);
    axis = {static_cast<float>(q.x / length), static_cast<float>(q.y / length),
            static_cast<float>(q.z / length)};
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 upwards) {
    const Vector3 zAxis = forward.normalized();
    if (zAxis == Vector3::zero()) return identity();
    Vector3 xAxis = Vector3::Cross(upwards, zAxis);
    if (xAxis.magnitude() <= 1e-6f) return FromToRotation(Vector3::forward(), zAxis);
    xAxis = xAxis.normalized();
    const Vector3 yAxis = Vector3::Cross(zAxis, xAxis);
    return FromBasis(xAxis, yAxis, zAxis);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
    const Vector3 a = from.normalized();
    const Vector3 b = to.normalized();
    if (a == Vector3::zero() || b == Vector3::zero()) return identity();
    const float d = std::clamp(Vector3::Dot(a, b), -1.0f, 1.0f);
    if (d >= 1.0f - 1e-7f) return identity();
    if (d <= -1.0f + 1e-6f) {
        const Vector3 axis = AnyPerpendicular(a);
        return {axis.x, axis.y, axis.z, 0.0f};
    }
    const Vector3 c = Vector3::Cross(a, b);
    return Normalize({c.x, c.y, c.z, 1.0f + d});
}

namespace {

// Half the angle between two rotations, in radians, from the relative rotation conj(a) * b: its
// vector part's length against its w, which stays exact down to the smallest turns.
double HalfAngleBetween(Quaternion a, Quaternion b) {
    a = Quaternion::Normalize(a);
    b = Quaternion::Normalize(b);
    const double w = double(a.w) * b.w + double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z;
    const double x = double(a.w) * b.x - double(b.w) * a.x - (double(a.y) * b.z - double(a.z) * b.y);
    const double y = double(a.w) * b.y - double(b.w) * a.y - (double(a.z) * b.x - double(a.x) * b.z);
    const double z = double(a.w) * b.z - double(b.w) * a.z - (double(a.x) * b.y - double(a.y) * b.x);
    return std::atan2(std::sqrt(x * x + y * y + z * z), std::fabs(w));
}

}  // namespace

float Quaternion::Angle(Quaternion a, Quaternion b) {
    const double half = HalfAngleBetween(a, b);
    // Below the noise of a float quaternion's components the two are the same rotation.
    if (half < 1e-7) return 0.0f;
    return static_cast<float>(2.0 * half * kRadToDeg);
}

Quaternion Quaternion::Inverse(Quaternion q) {
    const float n = Dot(q, q);
    if (n == 0.0f) return identity();
    return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

Quaternion Quaternion::Normalize(Quaternion q) {
    const float n = std::sqrt(Dot(q, q));
    if (n < 1e-7f) return identity();
    return {q.x / n, q.y / n, q.z / n, q.w / n};
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
    return SlerpUnclamped(a, b, std::clamp(t, 0.0f, 1.0f));
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
    a = Normalize(a);
    b = Normalize(b);
    if (Dot(a, b) < 0.0f) b = {-b.x, -b.y, -b.z, -b.w};
    // The angle between the two as 4-vectors, from the chord lengths |a - b| and |a + b|: exact for
    // small angles, where acos of the dot product is not.
    const auto norm = [](double x, double y, double z, double w) {
        return std::sqrt(x * x + y * y + z * z + w * w);
    };
    const double theta =
        2.0 * std::atan2(norm(double(a.x) - b.x, double(a.y) - b.y, double(a.z) - b.z, double(a.w) - b.w),
                         norm(double(a.x) + b.x, double(a.y) + b.y, double(a.z) + b.z, double(a.w) + b.w));
    if (theta < 1e-9) return LerpUnclamped(a, b, t);
    const double s = std::sin(theta);
    const double wa = std::sin((1.0 - t) * theta) / s;
    const double wb = std::sin(t * theta) / s;
    return Normalize({static_cast<float>(wa * a.x + wb * b.x), static_cast<float>(wa * a.y + wb * b.y),
                      static_cast<float>(wa * a.z + wb * b.z), static_cast<float>(wa * a.w + wb * b.w)});
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
    return LerpUnclamped(a, b, std::clamp(t, 0.0f, 1.0f));
}

Quaternion Quaternion::LerpUnclamped(Quaternion a, Quaternion b, float t) {
    if (Dot(a, b) < 0.0f) b = {-b.x, -b.y, -b.z, -b.w};
    return Normalize(
        {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t});
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta) {
    const float angle = Angle(from, to);
    if (angle == 0.0f || maxDegreesDelta >= angle) return to;
    return SlerpUnclamped(from, to, maxDegreesDelta / angle);
}

Quaternion& Quaternion::operator*=(Quaternion o) {
    return *this = *this * o;
}

Quaternion operator*(Quaternion a, Quaternion b) {
    return FromGlm(ToGlm(a) * ToGlm(b));
}

Vector3 operator*(Quaternion q, Vector3 v) {
    const glm::vec3 r = ToGlm(q) * glm::vec3(v.x, v.y, v.z);
    return {r.x, r.y, r.z};
}

bool operator==(Quaternion a, Quaternion b) {
    return std::fabs(Quaternion::Dot(a, b)) > kSameRotationDot;
}

}  // namespace engine
