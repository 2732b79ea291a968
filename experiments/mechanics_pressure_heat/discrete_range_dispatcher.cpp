/*
 * Clamps a requested number to the preset range, stores it and raises the event with the clamped
 * number. The two entry points differ in how they treat an unchanged preset.
 */
#include "experiments/mechanics_pressure_heat/discrete_range_dispatcher.h"

#include <algorithm>

#include "engine/math/mathf.h"

namespace lab::mechanics_pressure_heat {

void DiscreteRangeDispatcher::Describe(engine::Fields<DiscreteRangeDispatcher>& f) {
    f.Field("minPreset", &DiscreteRangeDispatcher::minPreset);
    f.Field("maxPreset", &DiscreteRangeDispatcher::maxPreset);
    f.Field("onPresetChanged", &DiscreteRangeDispatcher::onPresetChanged);
    f.Field("currentPreset", &DiscreteRangeDispatcher::currentPreset);
    f.Operation("SetFromSlider", &DiscreteRangeDispatcher::SetFromSlider);
    f.Operation("ForcePreset", &DiscreteRangeDispatcher::ForcePreset);
    f.Operation("GetCurrentPreset", &DiscreteRangeDispatcher::GetCurrentPreset);
}

void DiscreteRangeDispatcher::SetFromSlider(float sliderValue) {
    const int p = engine::Mathf::Clamp(engine::Mathf::RoundToInt(sliderValue), minPreset, maxPreset);
    // The clamped value is compared, so with the default range 0 to 3 a slider at 3 and then at 5
    // raises the event once.
    if (p == currentPreset) return;
    currentPreset = p;
    // Stored before the event goes out, so a listener that calls GetCurrentPreset reads the new
    // number.
    onPresetChanged.Invoke(p);
}

void DiscreteRangeDispatcher::ForcePreset(int preset) {
    currentPreset = engine::Mathf::Clamp(preset, minPreset, maxPreset);
    onPresetChanged.Invoke(currentPreset);
}

}  // namespace lab::mechanics_pressure_heat
