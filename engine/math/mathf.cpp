/*
 * Provides scalar maths for rounding, blending, angles in degrees, damped motion and 2D gradient
 * noise. The conversions to int share SaturatingInt, and the angle functions wrap through Repeat
 * to find the short way round. The damping functions keep no state of their own: the velocity
 * lives in the caller's variable, which must be passed back unchanged on the next step. Noise
 * hashes the four corners around a point and blends their gradients.
 */
#include "engine/math/mathf.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>

namespace engine {

namespace {

// Converts an integral-valued double to int without the undefined behaviour of an out-of-range cast.
int SaturatingInt(double value) {
    // NaN fails both range tests below and would otherwise reach the cast.
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(value);
}

double RoundHalfEven(double value) {
    // For an infinity the fraction would be infinity minus infinity, which is NaN.
    if (!std::isfinite(value)) return value;
    const double lower = std::floor(value);
    const double fraction = value - lower;
    if (fraction > 0.5) return lower + 1.0;
    if (fraction < 0.5) return lower;
    // Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5, whose floor is -3, gives
    // -2.
    return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

// The reference permutation of improved gradient noise; any fixed permutation would do, this one keeps
// the pattern free of visible regularities.
constexpr std::array<std::uint8_t, 256> kPermutation = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,
    69,  142, 8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,
    94,  252, 219, 203, 117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136,
    171, 168, 68,  175, 74,  165, 71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122,
    60,  211, 133, 230, 220, 105, 92,  41,  55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161,
    1,   216, 80,  73,  209, 76,  132, 187, 208, 89,  18,  169, 200, 196, 135, 130, 116, 188, 159, 86,
    164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250, 124, 123, 5,   202, 38,  147, 118, 126,
    255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189, 28,  42,  223, 183, 170, 213,
    119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,   129, 22,  39,  253,
    19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,  242, 193,
    238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,
    222, 114, 67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

int Hash(int x, int y) {
    // The masks wrap both lookups, so callers may pass a coordinate plus one: 256 reads the same
    // entry as 0.
    return kPermutation[(kPermutation[x & 255] + y) & 255];
}

double Fade(double t) {
    // Runs from 0 to 1 with zero first and second derivatives at both ends, so neighbouring noise
    // cells join without a crease.
    return t * t * t * (t * (t * 6.0 - 15.0) + 10.0);
}

// Dot product of the offset with one of eight gradients (four axes, four diagonals).
double Gradient(int hash, double x, double y) {
    switch (hash & 7) {
        case 0:
            return x + y;
        case 1:
            return -x + y;
        case 2:
            return x - y;
        case 3:
            return -x - y;
        case 4:
            return x;
        case 5:
            return -x;
        case 6:
            return y;
        default:
            return -y;
    }
}

}  // namespace

int Mathf::FloorToInt(float f) {
    return SaturatingInt(std::floor(static_cast<double>(f)));
}

int Mathf::CeilToInt(float f) {
    return SaturatingInt(std::ceil(static_cast<double>(f)));
}

float Mathf::Round(float f) {
    return static_cast<float>(RoundHalfEven(f));
}

int Mathf::RoundToInt(float f) {
    return SaturatingInt(RoundHalfEven(f));
}

float Mathf::InverseLerp(float a, float b, float value) {
    // An empty range would divide by zero. A reversed one, with b below a, still works because
    // both differences change sign.
    if (a == b) return 0.0f;
    return Clamp01((value - a) / (b - a));
}

float Mathf::LerpAngle(float a, float b, float t) {
    float delta = Repeat(b - a, 360.0f);
    // Takes the short way round: from 350 to 10 delta is 20, so halfway gives 360. The result is
    // not wrapped back.
    if (delta > 180.0f) delta -= 360.0f;
    return a + delta * Clamp01(t);
}

float Mathf::SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    // This is 3t² - 2t³, flat at both ends: a t of 0.25 becomes 0.15625.
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
}

float Mathf::MoveTowards(float current, float target, float maxDelta) {
    // Stops exactly on the target when it is within reach. A negative maxDelta never gets here and
    // moves away from the target.
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

float Mathf::MoveTowardsAngle(float current, float target, float maxDelta) {
    const float delta = DeltaAngle(current, target);
    if (-maxDelta < delta && delta < maxDelta) return target;
    // Aims at current + delta rather than target, so the step crosses the wrap the short way: from
    // 350 towards 10 by 5 gives 355.
    return MoveTowards(current, current + delta, maxDelta);
}

float Mathf::Repeat(float t, float length) {
    // floor rounds down for negative t too, so -30 with length 360 gives 330. The clamp catches
    // rounding that lands just outside the range.
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float Mathf::PingPong(float t, float length) {
    t = Repeat(t, length * 2.0f);
    // Rises for one length and falls for the next: with length 3, a t of 4 gives 2.
    return length - std::fabs(t - length);
}

float Mathf::DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    // The result lies above -180 and up to 180, so an exact half turn is positive. From 0 to 270
    // it is -90.
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}

bool Mathf::Approximately(float a, float b) {
    // The tolerance grows with the larger value, about 1 at a million. The fixed part takes over
    // near zero, where a relative one would shrink to nothing.
    return std::fabs(b - a) < Max(1e-6f * Max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
}

float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                        float deltaTime) {
    // Keeps omega finite when the caller passes zero or a negative time.
    smoothTime = Max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float originalTarget = target;
    const float maxChange = maxSpeed * smoothTime;
    // Limits the distance the spring sees, which limits the speed. The target is then shifted to
    // match, so the real one is kept apart for the overshoot test.
    const float change = Clamp(current - target, -maxChange, maxChange);
    target = current - change;
    const float temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * e;
    float output = target + (change + temp) * e;
    // Landing past the target would make the next step swing back: stop on it instead.
    if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
        // The two comparisons agree when the output has reached or passed the target from either
        // side: going from 10 to 0, an output of -0.1 makes both false.
        output = originalTarget;
        currentVelocity = 0.0f;
    }
    return output;
}

double Mathf::SmoothDampUnguarded(double current, double target, double& currentVelocity, double smoothTime,
                                  double deltaTime) {
    // The same step as SmoothDamp in double precision, but with no speed limit and no stop at the
    // target, so the result may pass it and swing back.
    const double omega = 2.0 / std::max(smoothTime, 1e-4);
    const double x = omega * deltaTime;
    const double k = 1.0 / (1.0 + x + 0.48 * x * x + 0.235 * x * x * x);
    const double c = current - target;
    const double s = (currentVelocity + omega * c) * deltaTime;
    currentVelocity = (currentVelocity - omega * s) * k;
    return target + (c + s) * k;
}

float Mathf::SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime,
                             float maxSpeed, float deltaTime) {
    // Replaces the target by the equal angle nearest to current, so 350 towards 10 aims at 370.
    // The result can therefore leave the 0 to 360 range.
    target = current + DeltaAngle(current, target);
    return SmoothDamp(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

float Mathf::PerlinNoise(float x, float y) {
    // Infinity minus its own floor would be NaN, so such input gets the middle value.
    if (!std::isfinite(x) || !std::isfinite(y)) return 0.5f;
    const double fx = std::floor(static_cast<double>(x));
    const double fy = std::floor(static_cast<double>(y));
    // The lattice repeats every 256 cells; wrapping here keeps the int conversion defined for any input.
    const int xi = static_cast<int>(std::fmod(fx, 256.0) + 256.0) & 255;
    // fmod keeps the sign of its input, so 256 is added before masking: cell -1 becomes 255.
    const int yi = static_cast<int>(std::fmod(fy, 256.0) + 256.0) & 255;
    const double dx = x - fx;
    const double dy = y - fy;
    // Only the blend weights are faded; the gradients below take the plain offsets.
    const double u = Fade(dx);
    const double v = Fade(dy);
    // Each corner gets the offset measured from itself. On a lattice point the offset and both
    // weights are 0, so the noise there is 0.5.
    const double n00 = Gradient(Hash(xi, yi), dx, dy);
    const double n10 = Gradient(Hash(xi + 1, yi), dx - 1.0, dy);
    const double n01 = Gradient(Hash(xi, yi + 1), dx, dy - 1.0);
    const double n11 = Gradient(Hash(xi + 1, yi + 1), dx - 1.0, dy - 1.0);
    // Blends along x on both rows, then between the rows along y.
    const double nx0 = n00 + u * (n10 - n00);
    const double nx1 = n01 + u * (n11 - n01);
    const double n = nx0 + v * (nx1 - nx0);
    return static_cast<float>(std::clamp((n + 1.0) * 0.5, 0.0, 1.0));
}

}  // namespace engine
