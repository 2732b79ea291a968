/*
 * Moves a number from one value to another, one report per frame, as a routine on a host
 * component. Run hands its callbacks to the routine, which adds up frame time, reports each value
 * through Shape, and closes with the exact end value and the completion call.
 */
#include "experiment_framework/utilities/number_lerp.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/math/mathf.h"

namespace lab::framework::Utility {
namespace {

float Shape(float v, bool wholeNumbers) {
    return wholeNumbers ? static_cast<float>(engine::Mathf::RoundToInt(v)) : v;
}

// Parameters are taken by value because the routine outlives the call that started it. From 0 to
// 10 in 1 second with frames of 0.25 it reports 2.5, 5, 7.5 and 10, then 10 once more on the next
// frame, just before completing.
engine::Routine Lerp(float num1, float num2, float duration, std::function<void(float)> onUpdate,
                     std::function<void()> onComplete, bool wholeNumbers) {
    if (duration > 0.0f) {
        float elapsed = 0.0f;
        while (elapsed < duration) {
            elapsed += engine::Time::deltaTime();
            // The last frame usually overshoots the duration; without the clamp the number would
            // run past num2.
            const float t = std::clamp(elapsed / duration, 0.0f, 1.0f);
            if (onUpdate) onUpdate(Shape(num1 + (num2 - num1) * t, wholeNumbers));
            co_await engine::NextFrame{};
        }
    }
    if (onUpdate) onUpdate(Shape(num2, wholeNumbers));
    if (onComplete) onComplete();
}

}  // namespace

engine::RoutineHandle NumberLerp::Run(engine::Component& host, float num1, float num2, float duration,
                                      std::function<void(float)> onUpdate, std::function<void()> onComplete,
                                      bool wholeNumbers) {
    return host.StartRoutine(
        Lerp(num1, num2, duration, std::move(onUpdate), std::move(onComplete), wholeNumbers));
}

}  // namespace lab::framework::Utility
