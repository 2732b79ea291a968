#include "engine/tween/ease.h"

#include "engine/serial/json_model.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>

namespace engine {
namespace {

constexpr double kPi = std::numbers::pi;

double OutBounce(double t) {
    constexpr double a = 7.5625;
    constexpr double d = 2.75;
    if (t < 1.0 / d) return a * t * t;
    if (t < 2.0 / d) {
        t -= 1.5 / d;
        return a * t * t + 0.75;
    }
    if (t < 2.5 / d) {
        t -= 2.25 / d;
        return a * t * t + 0.9375;
    }
    t -= 2.625 / d;
    return a * t * t + 0.984375;
}

double InBounce(double t) {
    return 1.0 - OutBounce(1.0 - t);
}

// The phase shift that makes the wave start at its rest value for the given amplitude.
double ElasticShift(double amplitude, double period) {
    if (amplitude <= 1.0) return period / 4.0;
    return period / (2.0 * kPi) * std::asin(1.0 / amplitude);
}

double InElastic(double t, double amplitude, double period) {
    const double s = ElasticShift(amplitude, period);
    t -= 1.0;
    return -(amplitude * std::pow(2.0, 10.0 * t) * std::sin((t - s) * 2.0 * kPi / period));
}

double OutElastic(double t, double amplitude, double period) {
    const double s = ElasticShift(amplitude, period);
    return amplitude * std::pow(2.0, -10.0 * t) * std::sin((t - s) * 2.0 * kPi / period) + 1.0;
}

// Works on a doubled time axis, so the default period is one and a half times the one-sided one.
double InOutElastic(double t, double amplitude, double period) {
    const double s = ElasticShift(amplitude, period);
    t = t * 2.0 - 1.0;
    const double wave = std::sin((t - s) * 2.0 * kPi / period);
    if (t < 0.0) return -0.5 * amplitude * std::pow(2.0, 10.0 * t) * wave;
    return 0.5 * amplitude * std::pow(2.0, -10.0 * t) * wave + 1.0;
}

double Evaluate(Ease ease, double t, double k, double period) {
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1.0 - std::cos(t * kPi / 2.0);
        case Ease::OutSine:
            return std::sin(t * kPi / 2.0);
        case Ease::InOutSine:
            return -(std::cos(kPi * t) - 1.0) / 2.0;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1.0 - (1.0 - t) * (1.0 - t);
        case Ease::InOutQuad:
            return t < 0.5 ? 2.0 * t * t : 1.0 - std::pow(-2.0 * t + 2.0, 2.0) / 2.0;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            return 1.0 - std::pow(1.0 - t, 3.0);
        case Ease::InOutCubic:
            return t < 0.5 ? 4.0 * t * t * t : 1.0 - std::pow(-2.0 * t + 2.0, 3.0) / 2.0;
        case Ease::InQuart:
            return std::pow(t, 4.0);
        case Ease::OutQuart:
            return 1.0 - std::pow(1.0 - t, 4.0);
        case Ease::InOutQuart:
            return t < 0.5 ? 8.0 * std::pow(t, 4.0) : 1.0 - std::pow(-2.0 * t + 2.0, 4.0) / 2.0;
        case Ease::InQuint:
            return std::pow(t, 5.0);
        case Ease::OutQuint:
            return 1.0 - std::pow(1.0 - t, 5.0);
        case Ease::InOutQuint:
            return t < 0.5 ? 16.0 * std::pow(t, 5.0) : 1.0 - std::pow(-2.0 * t + 2.0, 5.0) / 2.0;
        case Ease::InExpo:
            return t <= 0.0 ? 0.0 : std::pow(2.0, 10.0 * t - 10.0);
        case Ease::OutExpo:
            return t >= 1.0 ? 1.0 : 1.0 - std::pow(2.0, -10.0 * t);
        case Ease::InOutExpo:
            if (t <= 0.0) return 0.0;
            if (t >= 1.0) return 1.0;
            return t < 0.5 ? std::pow(2.0, 20.0 * t - 10.0) / 2.0
                           : (2.0 - std::pow(2.0, -20.0 * t + 10.0)) / 2.0;
        case Ease::InCirc:
            return 1.0 - std::sqrt(1.0 - t * t);
        case Ease::OutCirc:
            return std::sqrt(1.0 - (t - 1.0) * (t - 1.0));
        case Ease::InOutCirc:
            return t < 0.5 ? (1.0 - std::sqrt(1.0 - 4.0 * t * t)) / 2.0
                           : (std::sqrt(1.0 - std::pow(-2.0 * t + 2.0, 2.0)) + 1.0) / 2.0;
        case Ease::InBack:
            return (k + 1.0) * t * t * t - k * t * t;
        case Ease::OutBack:
            return 1.0 + (k + 1.0) * std::pow(t - 1.0, 3.0) + k * std::pow(t - 1.0, 2.0);
        case Ease::InOutBack: {
            const double c = k * 1.525;
            return t < 0.5 ? (std::pow(2.0 * t, 2.0) * ((c + 1.0) * 2.0 * t - c)) / 2.0
                           : (std::pow(2.0 * t - 2.0, 2.0) * ((c + 1.0) * (t * 2.0 - 2.0) + c) + 2.0) / 2.0;
        }
        case Ease::InElastic:
            return InElastic(t, std::max(k, 1.0), period > 0.0 ? period : 0.3);
        case Ease::OutElastic:
            return OutElastic(t, std::max(k, 1.0), period > 0.0 ? period : 0.3);
        case Ease::InOutElastic:
            return InOutElastic(t, std::max(k, 1.0), period > 0.0 ? period : 0.45);
        case Ease::InBounce:
            return InBounce(t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            return t < 0.5 ? InBounce(t * 2.0) * 0.5 : OutBounce(t * 2.0 - 1.0) * 0.5 + 0.5;
    }
    return t;
}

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
    if (t >= 1.0f) return 1.0f;
    return static_cast<float>(Evaluate(ease, t, overshootOrAmplitude, period));
}

std::string_view ToString(Ease ease) {
    for (const auto& [value, name] : kNames) {
        if (value == ease) return name;
    }
    return "Linear";
}

void Describe(EnumValues<Ease>& values) {
    for (const auto& [value, name] : kNames) values.Value(name, value);
}

std::optional<Ease> EaseFromName(std::string_view name) {
    for (const auto& [value, text] : kNames) {
        if (text == name) return value;
    }
    return std::nullopt;
}

}  // namespace engine
