// Scalar helpers with the exact semantics the app's readouts and ramps rely on.
//
// - Angles are degrees; DeltaAngle wraps into (-180, 180].
// - Lerp clamps t to [0, 1]; LerpUnclamped does not.
// - Round and RoundToInt send halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2). The *ToInt
//   forms saturate at the int range and give 0 for NaN instead of overflowing.
// - Approximately(a, b): |a - b| < max(1e-6 * max(|a|, |b|), 8 * Epsilon), Epsilon being the smallest
//   positive (subnormal) float.
// - Sign(0) is 1.
#pragma once

#include <cmath>
#include <limits>

namespace engine {

struct Mathf {
    static constexpr float PI = 3.14159265358979f;
    static constexpr float Deg2Rad = 0.017453292f;
    static constexpr float Rad2Deg = 57.29578f;
    static constexpr float Epsilon = std::numeric_limits<float>::denorm_min();
    static constexpr float Infinity = std::numeric_limits<float>::infinity();
    static constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();

    static float Abs(float f) { return std::fabs(f); }
    static int Abs(int v) { return v < 0 ? -v : v; }
    static float Min(float a, float b) { return a < b ? a : b; }
    static float Max(float a, float b) { return a > b ? a : b; }
    static int Min(int a, int b) { return a < b ? a : b; }
    static int Max(int a, int b) { return a > b ? a : b; }
    static float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }
    static float Sqrt(float f) { return std::sqrt(f); }
    static float Pow(float f, float p) { return std::pow(f, p); }
    static float Exp(float p) { return std::exp(p); }
    static float Log(float f) { return std::log(f); }
    static float Log10(float f) { return std::log10(f); }
    static float Sin(float radians) { return std::sin(radians); }
    static float Cos(float radians) { return std::cos(radians); }
    static float Tan(float radians) { return std::tan(radians); }
    static float Asin(float f) { return std::asin(f); }
    static float Acos(float f) { return std::acos(f); }
    static float Atan(float f) { return std::atan(f); }
    static float Atan2(float y, float x) { return std::atan2(y, x); }
    static float Floor(float f) { return std::floor(f); }
    static float Ceil(float f) { return std::ceil(f); }
    static int FloorToInt(float f);
    static int CeilToInt(float f);
    // Halves to even.
    static float Round(float f);
    static int RoundToInt(float f);

    static float Clamp(float value, float min, float max) {
        return value < min ? min : (value > max ? max : value);
    }
    static int Clamp(int value, int min, int max) { return value < min ? min : (value > max ? max : value); }
    static float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

    static float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    static float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    // Where value lies between a and b, clamped to [0, 1]; 0 when a == b.
    static float InverseLerp(float a, float b, float value);
    // Lerp along the shorter way round the circle.
    static float LerpAngle(float a, float b, float t);
    static float SmoothStep(float from, float to, float t);
    static float MoveTowards(float current, float target, float maxDelta);
    // MoveTowards along the shorter way round; lands exactly on target when within maxDelta.
    static float MoveTowardsAngle(float current, float target, float maxDelta);

    // t wrapped into [0, length).
    static float Repeat(float t, float length);
    // t bounced between 0 and length.
    static float PingPong(float t, float length);
    // Shortest signed difference target - current, in (-180, 180].
    static float DeltaAngle(float current, float target);
    static bool Approximately(float a, float b);

    // Critically damped approach of current to target, keeping currentVelocity between calls.
    // The change per call is capped at maxSpeed * smoothTime (maxSpeed may be Infinity), and a step
    // that would pass the target lands on it with zero velocity.
    static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime);
    static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                            float deltaTime) {
        return SmoothDamp(current, target, currentVelocity, smoothTime, Infinity, deltaTime);
    }
    // The same approach in double with no speed cap and no overshoot guard:
    // w = 2 / max(smoothTime, 1e-4), x = w dt, k = 1 / (1 + x + 0.48 x^2 + 0.235 x^3),
    // c = current - target, s = (v + w c) dt, v = (v - w s) k, result = target + (c + s) k.
    static double SmoothDampUnguarded(double current, double target, double& currentVelocity,
                                      double smoothTime, double deltaTime);
    static float SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime,
                                 float maxSpeed, float deltaTime);

    // Two-dimensional gradient noise in [0, 1]: 0.5 on every integer lattice point, smooth (continuous
    // with continuous first derivatives) and the same for the same arguments in every run.
    static float PerlinNoise(float x, float y);
};

}  // namespace engine
