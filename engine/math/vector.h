// Vectors of the layer's coordinate frame: left-handed, +x right, +y up, +z forward, angles in degrees.
// Cross and the other formulas are plain component formulas; the handedness lives only in how the
// axes are read, never in a sign flip here.
//
// Rules kept throughout: normalising a vector of length <= 1e-5 gives the zero vector, and `==`
// compares within a squared distance of 1e-10 (so values that went through a rotation still
// compare equal to what the author wrote).
#pragma once

#include <cmath>
#include <limits>

namespace engine {

namespace vector_detail {
constexpr float kNormalizeEpsilon = 1e-5f;
// Compared with squared lengths, so equality needs no square root: it is (1e-5)². A gap of 1e-6 on
// one axis squares to 1e-12 and counts as equal, while 1e-4 squares to 1e-8 and does not. The
// bound is absolute, so from 128 upwards, where neighbouring floats lie about 1.5e-5 apart, only
// identical values pass.
constexpr float kEqualSqrDistance = 1e-10f;
constexpr float kRad2Deg = 57.29578f;
// Limits t to 0..1: -0.5 gives 0 and 3 gives 1. A NaN fails both comparisons and comes back as
// NaN.
constexpr float Clamp01(float t) {
    return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
}
// Rounding can push the dot product of two unit vectors to something like 1.0000001, for which
// acos returns NaN; the clamp turns that into exactly 0 degrees. The result lies in 0..180, for
// example a cosine of 0 gives 1.5708 * 57.29578 = 90.
inline float ClampedAcosDegrees(float cosine) {
    cosine = cosine < -1.0f ? -1.0f : (cosine > 1.0f ? 1.0f : cosine);
    return std::acos(cosine) * kRad2Deg;
}
}  // namespace vector_detail

// Declared ahead because Vector2 converts from Vector3 while Vector3 in turn holds a constructor
// taking a Vector2.
struct Vector3;

// Two floats that start at zero. It converts implicitly to and from Vector3, so a trip through
// Vector2 silently sets z to 0.
struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    // Only declared here, since reading v.x needs the complete Vector3; the body follows once all
    // the structs are defined.
    constexpr Vector2(const Vector3& v);  // drops z

    static constexpr Vector2 zero() { return {0.0f, 0.0f}; }
    static constexpr Vector2 one() { return {1.0f, 1.0f}; }
    static constexpr Vector2 up() { return {0.0f, 1.0f}; }
    static constexpr Vector2 down() { return {0.0f, -1.0f}; }
    static constexpr Vector2 left() { return {-1.0f, 0.0f}; }
    static constexpr Vector2 right() { return {1.0f, 0.0f}; }

    // There is no range check: 0 selects x and every other index selects y. The non-const form
    // returns a reference, so v[1] = 5 writes y.
    float& operator[](int i) { return i == 0 ? x : y; }
    float operator[](int i) const { return i == 0 ? x : y; }

    // Enough for comparing lengths, without the cost of a root. The squares leave the float range
    // once a component passes about 1.8e19, and the length then comes out as infinity.
    float sqrMagnitude() const { return x * x + y * y; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    Vector2 normalized() const;
    void Normalize() { *this = normalized(); }

    Vector2& operator+=(Vector2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vector2& operator-=(Vector2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    // The factor is a copy, so v *= v.x on (2, 3) gives (4, 6) even though x is overwritten before
    // y is computed.
    Vector2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    // The divisor is not checked for zero: with IEEE floats (1, 0) / 0 becomes (infinity, NaN).
    // Use Normalize where the length may be zero.
    Vector2& operator/=(float s) {
        x /= s;
        y /= s;
        return *this;
    }

    // Equals |a| * |b| * cos(angle): positive for directions less than 90 degrees apart, zero for
    // perpendicular ones, negative beyond that.
    static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float Magnitude(Vector2 v) { return v.magnitude(); }
    static float SqrMagnitude(Vector2 v) { return v.sqrMagnitude(); }
    // Returns a new vector and leaves the argument alone, whereas the overload without parameters
    // changes the vector it is called on.
    static Vector2 Normalize(Vector2 v) { return v.normalized(); }
    static float Distance(Vector2 a, Vector2 b);
    static Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
    // Works on each axis separately, so the result may be neither input: (1, 5) and (3, 2) give
    // (1, 2). fmin and fmax return the other operand when one is NaN, so a NaN component is
    // dropped if its partner is a number.
    static Vector2 Min(Vector2 a, Vector2 b) { return {std::fmin(a.x, b.x), std::fmin(a.y, b.y)}; }
    static Vector2 Max(Vector2 a, Vector2 b) { return {std::fmax(a.x, b.x), std::fmax(a.y, b.y)}; }
    static Vector2 Lerp(Vector2 a, Vector2 b, float t);
    static Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t);
    static Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta);
    static Vector2 ClampMagnitude(Vector2 v, float maxLength);
    // A quarter turn counter-clockwise that keeps the length: (1, 0) becomes (0, 1), and (3, 4)
    // becomes (-4, 3).
    static Vector2 Perpendicular(Vector2 v) { return {-v.y, v.x}; }
    static Vector2 Reflect(Vector2 direction, Vector2 normal);
    // Unsigned angle in degrees, 0 when either vector is (nearly) zero.
    static float Angle(Vector2 from, Vector2 to);
    // Signed angle in degrees, positive counter-clockwise (from +x towards +y).
    static float SignedAngle(Vector2 from, Vector2 to);
};

// Three floats that start at zero, passed by value throughout. A Vector2 is accepted wherever a
// Vector3 is expected and lies in the z = 0 plane.
struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr Vector3(float x_, float y_) : x(x_), y(y_), z(0.0f) {}
    // Implicit, as is the conversion the other way. An expression mixing the two types, such as
    // Vector2 + Vector3, therefore fits both operator sets equally well and does not compile until
    // one side is converted by hand.
    constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0.0f) {}

    static constexpr Vector3 zero() { return {0.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 one() { return {1.0f, 1.0f, 1.0f}; }
    static constexpr Vector3 up() { return {0.0f, 1.0f, 0.0f}; }
    static constexpr Vector3 down() { return {0.0f, -1.0f, 0.0f}; }
    static constexpr Vector3 left() { return {-1.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 right() { return {1.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 forward() { return {0.0f, 0.0f, 1.0f}; }
    static constexpr Vector3 back() { return {0.0f, 0.0f, -1.0f}; }
    // Suits the start of a running Min, since Min(positiveInfinity(), p) is p for finite p. Do not
    // test for it with ==: infinity minus infinity is NaN, so two such vectors compare unequal.
    static constexpr Vector3 positiveInfinity() {
        constexpr float inf = std::numeric_limits<float>::infinity();
        return {inf, inf, inf};
    }
    static constexpr Vector3 negativeInfinity() {
        constexpr float inf = std::numeric_limits<float>::infinity();
        return {-inf, -inf, -inf};
    }

    // 0 is x, 1 is y and every other index falls through to z, without a range check.
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    float sqrMagnitude() const { return x * x + y * y + z * z; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    Vector3 normalized() const;
    void Normalize() { *this = normalized(); }

    Vector3& operator+=(Vector3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vector3& operator-=(Vector3 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    Vector3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    Vector3& operator/=(float s) {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }

    static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Perpendicular to both inputs, with length |a| * |b| * sin(angle), so parallel or zero inputs
    // give the zero vector. Operand order matters, as swapping it flips the sign: up x right gives
    // (0, 0, -1), while right x up gives (0, 0, 1).
    static Vector3 Cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Magnitude(Vector3 v) { return v.magnitude(); }
    static float SqrMagnitude(Vector3 v) { return v.sqrMagnitude(); }
    static Vector3 Normalize(Vector3 v) { return v.normalized(); }
    static float Distance(Vector3 a, Vector3 b);
    static Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static Vector3 Min(Vector3 a, Vector3 b) {
        return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)};
    }
    static Vector3 Max(Vector3 a, Vector3 b) {
        return {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)};
    }
    static Vector3 Lerp(Vector3 a, Vector3 b, float t);
    static Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t);
    // Direction turns by angle and length is lerped; either end of (nearly) zero length falls back to Lerp.
    static Vector3 Slerp(Vector3 a, Vector3 b, float t);
    static Vector3 SlerpUnclamped(Vector3 a, Vector3 b, float t);
    static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta);
    // Turns current towards target by at most maxRadiansDelta and changes its length by at most
    // maxMagnitudeDelta.
    static Vector3 RotateTowards(Vector3 current, Vector3 target, float maxRadiansDelta,
                                 float maxMagnitudeDelta);
    static Vector3 ClampMagnitude(Vector3 v, float maxLength);
    static Vector3 Project(Vector3 v, Vector3 onNormal);
    static Vector3 ProjectOnPlane(Vector3 v, Vector3 planeNormal);
    static Vector3 Reflect(Vector3 direction, Vector3 normal);
    // Unsigned angle in degrees, 0 when |from|·|to| < 1e-15.
    static float Angle(Vector3 from, Vector3 to);
    // Angle in degrees, signed by the side of `axis` the cross product falls on.
    static float SignedAngle(Vector3 from, Vector3 to, Vector3 axis);
    // Critically damped approach with the overshoot guard; maxSpeed may be infinity.
    static Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                              float maxSpeed, float deltaTime);
};

// Four plain floats in which w counts like the other components, in lengths, dot products and
// equality alike. Unlike the pair above, it converts to and from Vector3 only when asked, so w is
// not lost by accident.
struct Vector4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr explicit Vector4(Vector3 v, float w_ = 0.0f) : x(v.x), y(v.y), z(v.z), w(w_) {}
    // Drops w without dividing by it: (2, 4, 6, 2) becomes (2, 4, 6), not (1, 2, 3).
    constexpr explicit operator Vector3() const { return {x, y, z}; }

    static constexpr Vector4 zero() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
    static constexpr Vector4 one() { return {1.0f, 1.0f, 1.0f, 1.0f}; }

    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }

    float sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    Vector4 normalized() const;

    Vector4& operator+=(Vector4 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        w += o.w;
        return *this;
    }
    Vector4& operator-=(Vector4 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        w -= o.w;
        return *this;
    }
    Vector4& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        w *= s;
        return *this;
    }
    Vector4& operator/=(float s) {
        x /= s;
        y /= s;
        z /= s;
        w /= s;
        return *this;
    }

    static float Dot(Vector4 a, Vector4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    static float Distance(Vector4 a, Vector4 b);
    static Vector4 Scale(Vector4 a, Vector4 b) { return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w}; }
    static Vector4 Lerp(Vector4 a, Vector4 b, float t);
    static Vector4 LerpUnclamped(Vector4 a, Vector4 b, float t);
    static Vector4 MoveTowards(Vector4 current, Vector4 target, float maxDistanceDelta);
};

// Placed after Vector3 because it reads that type's fields. Being constexpr makes it implicitly
// inline, so several source files can include this header without duplicate definitions.
constexpr Vector2::Vector2(const Vector3& v) : x(v.x), y(v.y) {}

// ---- Vector2 operators ----
constexpr Vector2 operator+(Vector2 a, Vector2 b) {
    return {a.x + b.x, a.y + b.y};
}
constexpr Vector2 operator-(Vector2 a, Vector2 b) {
    return {a.x - b.x, a.y - b.y};
}
constexpr Vector2 operator-(Vector2 a) {
    return {-a.x, -a.y};
}
constexpr Vector2 operator*(Vector2 a, float s) {
    return {a.x * s, a.y * s};
}
// The mirrored form lets a scalar stand on either side, so 2 * v and v * 2 give the same result.
constexpr Vector2 operator*(float s, Vector2 a) {
    return {a.x * s, a.y * s};
}
constexpr Vector2 operator/(Vector2 a, float s) {
    return {a.x / s, a.y / s};
}
// Because of the tolerance this relation is not transitive: with x values 0, 0.8e-5 and 1.6e-5,
// each neighbouring pair is equal but the outer two are not. Do not build hash keys or orderings
// on it.
inline bool operator==(Vector2 a, Vector2 b) {
    return (a - b).sqrMagnitude() < vector_detail::kEqualSqrDistance;
}
// Defined through ==, so the two cannot disagree. A vector holding a NaN is unequal even to
// itself, since comparisons with NaN are false.
inline bool operator!=(Vector2 a, Vector2 b) {
    return !(a == b);
}

// ---- Vector3 operators ----
constexpr Vector3 operator+(Vector3 a, Vector3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
constexpr Vector3 operator-(Vector3 a, Vector3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
constexpr Vector3 operator-(Vector3 a) {
    return {-a.x, -a.y, -a.z};
}
constexpr Vector3 operator*(Vector3 a, float s) {
    return {a.x * s, a.y * s, a.z * s};
}
constexpr Vector3 operator*(float s, Vector3 a) {
    return {a.x * s, a.y * s, a.z * s};
}
constexpr Vector3 operator/(Vector3 a, float s) {
    return {a.x / s, a.y / s, a.z / s};
}
// All three axes share one distance, so small differences add up: 0.8e-5 on both x and y gives
// 1.28e-10 and counts as different, though either alone would pass.
inline bool operator==(Vector3 a, Vector3 b) {
    return (a - b).sqrMagnitude() < vector_detail::kEqualSqrDistance;
}
inline bool operator!=(Vector3 a, Vector3 b) {
    return !(a == b);
}

// ---- Vector4 operators ----
constexpr Vector4 operator+(Vector4 a, Vector4 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
constexpr Vector4 operator-(Vector4 a, Vector4 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
constexpr Vector4 operator-(Vector4 a) {
    return {-a.x, -a.y, -a.z, -a.w};
}
constexpr Vector4 operator*(Vector4 a, float s) {
    return {a.x * s, a.y * s, a.z * s, a.w * s};
}
constexpr Vector4 operator*(float s, Vector4 a) {
    return {a.x * s, a.y * s, a.z * s, a.w * s};
}
constexpr Vector4 operator/(Vector4 a, float s) {
    return {a.x / s, a.y / s, a.z / s, a.w / s};
}
// A difference in w alone, such as 0 against 1, is enough to make two vectors unequal.
inline bool operator==(Vector4 a, Vector4 b) {
    return (a - b).sqrMagnitude() < vector_detail::kEqualSqrDistance;
}
inline bool operator!=(Vector4 a, Vector4 b) {
    return !(a == b);
}

// Inline: the splines and walks of the experiments call these thousands of times a frame.
inline float Vector3::Distance(Vector3 a, Vector3 b) {
    return (a - b).magnitude();
}
// Does not clamp t: from 2 to 4, t = 1.5 gives 5. At t = 0 finite inputs return a, but at t = 1
// the result can miss b by rounding: from 1e8 to 1 the float difference rounds to -1e8 and the sum
// is 0, not 1.
inline Vector3 Vector3::LerpUnclamped(Vector3 a, Vector3 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

}  // namespace engine
