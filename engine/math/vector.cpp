/*
 * Implements the vector operations that need a branch, a root or trigonometry, for two, three and
 * four components. Clamped interpolation limits t and passes on to its unclamped form. The step
 * functions return the target itself once it is within reach, so repeated steps end exactly on it.
 * Inputs too short to have a direction take a separate path before any division. The
 * three-component turns share two local helpers, which supply a perpendicular axis and rotate
 * about it.
 */
#include "engine/math/vector.h"

#include <algorithm>

namespace engine {

using vector_detail::Clamp01;
using vector_detail::ClampedAcosDegrees;
using vector_detail::kNormalizeEpsilon;

// ---- Vector2 ----

Vector2 Vector2::normalized() const {
    // A vector at or below the epsilon has no dependable direction and gives zero. A NaN length
    // fails the comparison too and also gives zero.
    const float m = magnitude();
    return m > kNormalizeEpsilon ? *this / m : zero();
}

float Vector2::Distance(Vector2 a, Vector2 b) {
    return (a - b).magnitude();
}

Vector2 Vector2::Lerp(Vector2 a, Vector2 b, float t) {
    return LerpUnclamped(a, b, Clamp01(t));
}

Vector2 Vector2::LerpUnclamped(Vector2 a, Vector2 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

Vector2 Vector2::MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta) {
    const Vector2 d = target - current;
    const float sqr = d.sqrMagnitude();
    // The sign check matters because squaring hides it: at distance 1, a delta of -2 would pass 1
    // <= 4 and jump to the target instead of moving away. Equal points return early, which avoids
    // dividing by zero below.
    if (sqr == 0.0f || (maxDistanceDelta >= 0.0f && sqr <= maxDistanceDelta * maxDistanceDelta))
        return target;
    return current + d / std::sqrt(sqr) * maxDistanceDelta;
}

Vector2 Vector2::ClampMagnitude(Vector2 v, float maxLength) {
    const float sqr = v.sqrMagnitude();
    // Comparing squares saves the root for vectors already short enough. A zero vector always
    // returns here, so the division below never sees it.
    if (sqr <= maxLength * maxLength) return v;
    return v / std::sqrt(sqr) * maxLength;
}

Vector2 Vector2::Reflect(Vector2 direction, Vector2 normal) {
    // The normal must have unit length. Direction (1, -1) against normal (0, 1) has dot product -1
    // and becomes (1, 1).
    return direction - 2.0f * Dot(direction, normal) * normal;
}

float Vector2::Angle(Vector2 from, Vector2 to) {
    const float denominator = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
    if (denominator < 1e-15f) return 0.0f;
    return ClampedAcosDegrees(Dot(from, to) / denominator);
}

float Vector2::SignedAngle(Vector2 from, Vector2 to) {
    const float angle = Angle(from, to);
    // The sign comes from the 2D cross product, positive from +x towards +y. Exactly opposite
    // vectors give zero and so report +180.
    return from.x * to.y - from.y * to.x < 0.0f ? -angle : angle;
}

// ---- Vector3 ----

Vector3 Vector3::normalized() const {
    const float m = magnitude();
    return m > kNormalizeEpsilon ? *this / m : zero();
}

Vector3 Vector3::Lerp(Vector3 a, Vector3 b, float t) {
    return LerpUnclamped(a, b, Clamp01(t));
}

Vector3 Vector3::Slerp(Vector3 a, Vector3 b, float t) {
    return SlerpUnclamped(a, b, Clamp01(t));
}

namespace {
// Some unit vector perpendicular to the unit vector n.
Vector3 AnyPerpendicular(Vector3 n) {
    // Picks an axis well away from n, so the cross product is at least about 0.43 long and can be
    // normalised. For n = (1, 0, 0) it uses up and returns (0, 0, 1).
    const Vector3 axis = std::fabs(n.x) < 0.9f ? Vector3::right() : Vector3::up();
    return Vector3::Cross(n, axis).normalized();
}

// Rotates unit vector v about unit axis by angle radians (Rodrigues).
Vector3 RotateAbout(Vector3 v, Vector3 axis, float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return v * c + Vector3::Cross(axis, v) * s + axis * (Vector3::Dot(axis, v) * (1.0f - c));
}
}  // namespace

Vector3 Vector3::SlerpUnclamped(Vector3 a, Vector3 b, float t) {
    const float lengthA = a.magnitude();
    const float lengthB = b.magnitude();
    // Without a direction at one end there is no arc to follow, so it falls back to a straight
    // line.
    if (lengthA <= kNormalizeEpsilon || lengthB <= kNormalizeEpsilon) return LerpUnclamped(a, b, t);
    const Vector3 dirA = a / lengthA;
    const Vector3 dirB = b / lengthB;
    // Rounding can push the dot product of two unit vectors slightly past 1, where acos would
    // return NaN.
    const float cosine = std::clamp(Dot(dirA, dirB), -1.0f, 1.0f);
    const float angle = std::acos(cosine);
    // Length and direction are interpolated separately. From (2, 0, 0) to (0, 4, 0) at t = 0.5 the
    // length is 3 and the turn 45 degrees, giving about (2.12, 2.12, 0).
    const float length = lengthA + (lengthB - lengthA) * t;
    Vector3 axis = Cross(dirA, dirB);
    const float axisLength = axis.magnitude();
    // Nearly parallel directions give a cross product too short to serve as an axis. If they point
    // the same way, a straight blend is accurate enough; if they are opposite, any perpendicular
    // axis gives a valid half turn.
    if (axisLength <= 1e-6f) {
        if (cosine > 0.0f) return LerpUnclamped(dirA, dirB, t).normalized() * length;
        axis = AnyPerpendicular(dirA);
    } else {
        axis = axis / axisLength;
    }
    return RotateAbout(dirA, axis, angle * t) * length;
}

Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta) {
    const Vector3 d = target - current;
    const float sqr = d.sqrMagnitude();
    if (sqr == 0.0f || (maxDistanceDelta >= 0.0f && sqr <= maxDistanceDelta * maxDistanceDelta))
        return target;
    return current + d / std::sqrt(sqr) * maxDistanceDelta;
}

Vector3 Vector3::RotateTowards(Vector3 current, Vector3 target, float maxRadiansDelta,
                               float maxMagnitudeDelta) {
    const float lengthA = current.magnitude();
    const float lengthB = target.magnitude();
    if (lengthA <= kNormalizeEpsilon || lengthB <= kNormalizeEpsilon) {
        return MoveTowards(current, target, maxMagnitudeDelta);
    }
    const Vector3 dirA = current / lengthA;
    const Vector3 dirB = target / lengthB;
    const float angle = std::acos(std::clamp(Dot(dirA, dirB), -1.0f, 1.0f));
    const float turn = std::min(angle, maxRadiansDelta);
    float length = lengthB;
    // The length moves by at most maxMagnitudeDelta, independently of the turn: from 5 towards 2
    // with a delta of 1 it becomes 4.
    if (std::fabs(lengthB - lengthA) > maxMagnitudeDelta) {
        length = lengthA + (lengthB > lengthA ? maxMagnitudeDelta : -maxMagnitudeDelta);
    }
    // Returning the target direction itself avoids rounding from the rotation, and it also covers
    // equal directions when the allowed turn is not negative.
    if (turn >= angle) return dirB * length;
    Vector3 axis = Cross(dirA, dirB);
    const float axisLength = axis.magnitude();
    axis = axisLength <= 1e-6f ? AnyPerpendicular(dirA) : axis / axisLength;
    return RotateAbout(dirA, axis, turn) * length;
}

Vector3 Vector3::ClampMagnitude(Vector3 v, float maxLength) {
    const float sqr = v.sqrMagnitude();
    if (sqr <= maxLength * maxLength) return v;
    return v / std::sqrt(sqr) * maxLength;
}

Vector3 Vector3::Project(Vector3 v, Vector3 onNormal) {
    const float sqr = onNormal.sqrMagnitude();
    if (sqr < std::numeric_limits<float>::epsilon()) return zero();
    // Dividing by the squared length means onNormal need not be a unit vector: (3, 4, 0) onto (2,
    // 0, 0) is (2, 0, 0) * 6 / 4 = (3, 0, 0).
    return onNormal * (Dot(v, onNormal) / sqr);
}

Vector3 Vector3::ProjectOnPlane(Vector3 v, Vector3 planeNormal) {
    return v - Project(v, planeNormal);
}

Vector3 Vector3::Reflect(Vector3 direction, Vector3 normal) {
    return direction - 2.0f * Dot(direction, normal) * normal;
}

float Vector3::Angle(Vector3 from, Vector3 to) {
    const float denominator = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
    if (denominator < 1e-15f) return 0.0f;
    return ClampedAcosDegrees(Dot(from, to) / denominator);
}

float Vector3::SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
    const float angle = Angle(from, to);
    // The angle alone has no sign; it turns negative when the cross product points away from axis.
    // A zero dot product keeps it positive.
    return Dot(axis, Cross(from, to)) < 0.0f ? -angle : angle;
}

Vector3 Vector3::SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime) {
    // The lower limit keeps omega finite when smoothTime is zero or negative.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // Approximates exp(-x) without calling exp: for x = 1 it gives 1 / 2.715, about 0.368. At a
    // deltaTime of 0 it is 1, and the position and velocity come out unchanged.
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    // Kept because target is moved below when the distance is limited, while the overshoot test
    // needs the real one.
    const Vector3 originalTarget = target;
    // Capping the distance at maxSpeed * smoothTime limits the pull towards a far target.
    const Vector3 change = ClampMagnitude(current - target, maxSpeed * smoothTime);
    target = current - change;
    const Vector3 temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * e;
    Vector3 output = target + (change + temp) * e;
    // Landing past the target would make the next step swing back: stop on it instead.
    if (Dot(originalTarget - current, output - originalTarget) > 0.0f) {
        output = originalTarget;
        currentVelocity = zero();
    }
    return output;
}

// ---- Vector4 ----

Vector4 Vector4::normalized() const {
    const float m = magnitude();
    return m > kNormalizeEpsilon ? *this / m : zero();
}

float Vector4::Distance(Vector4 a, Vector4 b) {
    return (a - b).magnitude();
}

Vector4 Vector4::Lerp(Vector4 a, Vector4 b, float t) {
    return LerpUnclamped(a, b, Clamp01(t));
}

Vector4 Vector4::LerpUnclamped(Vector4 a, Vector4 b, float t) {
    return a + (b - a) * t;
}

Vector4 Vector4::MoveTowards(Vector4 current, Vector4 target, float maxDistanceDelta) {
    const Vector4 d = target - current;
    const float sqr = d.sqrMagnitude();
    // Same rule as for the shorter vectors: a negative delta never counts as reaching the target,
    // it moves away from it.
    if (sqr == 0.0f || (maxDistanceDelta >= 0.0f && sqr <= maxDistanceDelta * maxDistanceDelta))
        return target;
    return current + d / std::sqrt(sqr) * maxDistanceDelta;
}

}  // namespace engine
