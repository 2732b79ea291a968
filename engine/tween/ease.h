// Eases: maps of normalised time t in [0, 1] to a progress value, 0 at t = 0 and 1 at t = 1.
// Back and Elastic overshoot outside [0, 1] between the ends; every ease hits both ends exactly.
//
// A tween that names no ease uses kDefaultEase (OutQuad).
#pragma once

#include <optional>
#include <string_view>

namespace engine {

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

inline constexpr Ease kDefaultEase = Ease::OutQuad;
// Back overshoot; the classic value gives about 10% overshoot.
inline constexpr float kDefaultOvershoot = 1.70158f;
// Elastic amplitude. Values below 1 are treated as 1 (a smaller swing cannot reach the end value).
inline constexpr float kDefaultAmplitude = 1.0f;

// Shape parameters: `overshootOrAmplitude` is the Back overshoot or the Elastic amplitude;
// `period` is the Elastic period, 0 meaning the ease's own default (0.3, or 0.45 for InOutElastic).
// Other eases ignore both.
float EvaluateEase(Ease ease, float t, float overshootOrAmplitude, float period = 0.0f);
inline float EvaluateEase(Ease ease, float t) {
    return EvaluateEase(ease, t,
                        ease == Ease::InElastic || ease == Ease::OutElastic || ease == Ease::InOutElastic
                            ? kDefaultAmplitude
                            : kDefaultOvershoot);
}

// Names as written in code ("InOutSine"); scene documents store eases by these names.
std::string_view ToString(Ease ease);
std::optional<Ease> EaseFromName(std::string_view name);

template <class E>
class EnumValues;
// Lets documents read an Ease field by its name.
void Describe(EnumValues<Ease>& values);

}  // namespace engine
