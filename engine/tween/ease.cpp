/*
 * Turns an ease and a time into a progress value, and maps eases to and from their names.
 * EvaluateEase settles the two ends itself and passes times in between to Evaluate, whose switch
 * holds the simple formulas and calls helpers for the bounce and elastic ones. The name functions
 * all read kNames, so a new ease needs both a case in the switch and an entry in that table.
 */
#include "engine/tween/ease.h"

#include "engine/serial/json_model.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>

namespace engine {
namespace {

// Single precision throughout: an ease is a shape, and cosf and powf cost a fraction of their
// double forms in a frame that updates thousands of tweens.
constexpr float kPi = std::numbers::pi_v<float>;

float OutBounce(float t) {
    constexpr float a = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.0f / d) return a * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return a * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return a * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return a * t * t + 0.984375f;
}

// OutBounce turned half a turn about the centre: t = 0.5 gives 1 - 0.765625 = 0.234375.
float InBounce(float t) {
    return 1.0f - OutBounce(1.0f - t);
}

// The phase shift that makes the wave start at its rest value for the given amplitude.
float ElasticShift(float amplitude, float period) {
    // At amplitude 1 the arcsine is a quarter turn, so both branches agree there. Below 1 its
    // argument would exceed 1 and give NaN.
    if (amplitude <= 1.0f) return period / 4.0f;
    return period / (2.0f * kPi) * std::asin(1.0f / amplitude);
}

float InElastic(float t, float amplitude, float period) {
    const float s = ElasticShift(amplitude, period);
    // Time now runs from -1 to 0, so the envelope grows from 2^-10 to 1 and the swing is widest at
    // the end.
    t -= 1.0f;
    return -(amplitude * std::exp2(10.0f * t) * std::sin((t - s) * 2.0f * kPi / period));
}

float OutElastic(float t, float amplitude, float period) {
    const float s = ElasticShift(amplitude, period);
    // At t = 0 the shift makes the sine -1/amplitude, so the product is -1 and the added 1 brings
    // the start to 0.
    return amplitude * std::exp2(-10.0f * t) * std::sin((t - s) * 2.0f * kPi / period) + 1.0f;
}

// Works on a doubled time axis, so the default period is one and a half times the one-sided one.
float InOutElastic(float t, float amplitude, float period) {
    const float s = ElasticShift(amplitude, period);
    // The halves meet at the new t = 0, where the wave is -1/amplitude and both formulas give 0.5.
    t = t * 2.0f - 1.0f;
    const float wave = std::sin((t - s) * 2.0f * kPi / period);
    if (t < 0.0f) return -0.5f * amplitude * std::exp2(10.0f * t) * wave;
    return 0.5f * amplitude * std::exp2(-10.0f * t) * wave + 1.0f;
}

float Cube(float x) {
    return x * x * x;
}
float Pow4(float x) {
    return x * x * x * x;
}
float Pow5(float x) {
    return x * x * x * x * x;
}

// Expects t strictly between 0 and 1, which EvaluateEase ensures for ordinary numbers. The Back
// cases read k as overshoot, the Elastic ones as amplitude.
float Evaluate(Ease ease, float t, float k, float period) {
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1.0f - std::cos(t * kPi / 2.0f);
        case Ease::OutSine:
            return std::sin(t * kPi / 2.0f);
        case Ease::InOutSine:
            return -(std::cos(kPi * t) - 1.0f) / 2.0f;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1.0f - (1.0f - t) * (1.0f - t);
        case Ease::InOutQuad:
            // The polynomial InOut eases share this form: a scaled In curve, then its mirror image
            // about (0.5, 0.5). Here t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
            return t < 0.5f ? 2.0f * t * t : 1.0f - (-2.0f * t + 2.0f) * (-2.0f * t + 2.0f) / 2.0f;
        case Ease::InCubic:
            return Cube(t);
        case Ease::OutCubic:
            return 1.0f - Cube(1.0f - t);
        case Ease::InOutCubic:
            return t < 0.5f ? 4.0f * Cube(t) : 1.0f - Cube(-2.0f * t + 2.0f) / 2.0f;
        case Ease::InQuart:
            return Pow4(t);
        case Ease::OutQuart:
            return 1.0f - Pow4(1.0f - t);
        case Ease::InOutQuart:
            return t < 0.5f ? 8.0f * Pow4(t) : 1.0f - Pow4(-2.0f * t + 2.0f) / 2.0f;
        case Ease::InQuint:
            return Pow5(t);
        case Ease::OutQuint:
            return 1.0f - Pow5(1.0f - t);
        case Ease::InOutQuint:
            return t < 0.5f ? 16.0f * Pow5(t) : 1.0f - Pow5(-2.0f * t + 2.0f) / 2.0f;
        case Ease::InExpo:
            // Tends to 2^-10, about 0.001, near t = 0 and not to 0; the exact start comes from
            // EvaluateEase.
            return std::exp2(10.0f * t - 10.0f);
        case Ease::OutExpo:
            return 1.0f - std::exp2(-10.0f * t);
        case Ease::InOutExpo:
            return t < 0.5f ? std::exp2(20.0f * t - 10.0f) / 2.0f
                            : (2.0f - std::exp2(-20.0f * t + 10.0f)) / 2.0f;
        case Ease::InCirc:
            return 1.0f - std::sqrt(1.0f - t * t);
        case Ease::OutCirc:
            return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
        case Ease::InOutCirc:
            return t < 0.5f ? (1.0f - std::sqrt(1.0f - 4.0f * t * t)) / 2.0f
                            : (std::sqrt(1.0f - (-2.0f * t + 2.0f) * (-2.0f * t + 2.0f)) + 1.0f) / 2.0f;
        case Ease::InBack:
            // Negative while t is below k / (k + 1), about 0.63 for the default overshoot; t = 0.5
            // gives about -0.088.
            return (k + 1.0f) * Cube(t) - k * t * t;
        case Ease::OutBack:
            return 1.0f + (k + 1.0f) * Cube(t - 1.0f) + k * (t - 1.0f) * (t - 1.0f);
        case Ease::InOutBack: {
            // Each half is drawn at half height, so the overshoot is enlarged to keep the dip
            // visible. At t = 0.5 both branches give 0.5 for any c.
            const float c = k * 1.525f;
            const float u = 2.0f * t;
            return t < 0.5f ? (u * u * ((c + 1.0f) * u - c)) / 2.0f
                            : ((u - 2.0f) * (u - 2.0f) * ((c + 1.0f) * (u - 2.0f) + c) + 2.0f) / 2.0f;
        }
        case Ease::InElastic:
            // An amplitude of 0.5 is raised to 1, and a zero or negative period becomes 0.3, which
            // also keeps the division by period valid.
            return InElastic(t, std::max(k, 1.0f), period > 0.0f ? period : 0.3f);
        case Ease::OutElastic:
            return OutElastic(t, std::max(k, 1.0f), period > 0.0f ? period : 0.3f);
        case Ease::InOutElastic:
            return InOutElastic(t, std::max(k, 1.0f), period > 0.0f ? period : 0.45f);
        case Ease::InBounce:
            return InBounce(t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            return t < 0.5f ? InBounce(t * 2.0f) * 0.5f : OutBounce(t * 2.0f - 1.0f) * 0.5f + 0.5f;
    }
    // Reached only by a value outside the enumerators, such as a cast integer, which is then
    // treated as linear.
    return t;
}

// The size is fixed by hand: an extra entry fails to compile, while a missing one leaves a Linear
// entry with an empty name that EaseFromName would match. Scene documents hold these names, so
// renaming one stops old documents from finding it.
constexpr std::array<std::pair<Ease, std::string_view>, 31> kNames{{
    {Ease::Linear, "Linear"},           {Ease::InSine, "InSine"},
    {Ease::OutSine, "OutSine"},         {Ease::InOutSine, "InOutSine"},
    {Ease::InQuad, "InQuad"},           {Ease::OutQuad, "OutQuad"},
    {Ease::InOutQuad, "InOutQuad"},     {Ease::InCubic, "InCubic"},
    {Ease::OutCubic, "OutCubic"},       {Ease::InOutCubic, "InOutCubic"},
    {Ease::InQuart, "InQuart"},         {Ease::OutQuart, "OutQuart"},
    {Ease::InOutQuart, "InOutQuart"},   {Ease::InQuint, "InQuint"},
    {Ease::OutQuint, "OutQuint"},       {Ease::InOutQuint, "InOutQuint"},
    {Ease::InExpo, "InExpo"},           {Ease::OutExpo, "OutExpo"},
    {Ease::InOutExpo, "InOutExpo"},     {Ease::InCirc, "InCirc"},
    {Ease::OutCirc, "OutCirc"},         {Ease::InOutCirc, "InOutCirc"},
    {Ease::InBack, "InBack"},           {Ease::OutBack, "OutBack"},
    {Ease::InOutBack, "InOutBack"},     {Ease::InElastic, "InElastic"},
    {Ease::OutElastic, "OutElastic"},   {Ease::InOutElastic, "InOutElastic"},
    {Ease::InBounce, "InBounce"},       {Ease::OutBounce, "OutBounce"},
    {Ease::InOutBounce, "InOutBounce"},
}};

}  // namespace

float EvaluateEase(Ease ease, float t, float overshootOrAmplitude, float period) {
    // The ends are exact for every ease, whatever rounding the formulas carry.
    if (t <= 0.0f) return 0.0f;
    // The formula alone would give OutExpo about 0.999 here. These two checks also clamp times
    // outside the range.
    if (t >= 1.0f) return 1.0f;
    return Evaluate(ease, t, overshootOrAmplitude, period);
}

// The returned view points at a string literal, so it stays valid for the whole run. A value not
// in the table reads as "Linear".
std::string_view ToString(Ease ease) {
    for (const auto& [value, name] : kNames) {
        if (value == ease) return name;
    }
    return "Linear";
}

void Describe(EnumValues<Ease>& values) {
    for (const auto& [value, name] : kNames) values.Value(name, value);
}

// The match is exact, including case: "outquad" gives nullopt, leaving the fallback to the caller.
std::optional<Ease> EaseFromName(std::string_view name) {
    for (const auto& [value, text] : kNames) {
        if (text == name) return value;
    }
    return std::nullopt;
}

}  // namespace engine
