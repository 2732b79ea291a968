// The pressure slider's dispatcher: turns a whole-number slider position into a preset number and
// announces each change to the preset hub.
#pragma once

#include "engine/core/component.h"
#include "engine/core/scene_event.h"
#include "engine/serial/type_registry.h"

namespace lab::mechanics_pressure_heat {

// Turns a whole-number slider into a preset number and announces each change.
class DiscreteRangeDispatcher : public engine::Component {
  public:
    int minPreset = 0;
    int maxPreset = 3;
    engine::SceneEvent<int> onPresetChanged;
    // -1: none yet.
    int currentPreset = -1;

    // Rounded (halves to the even neighbour) and clamped; a repeat raises nothing.
    void SetFromSlider(float sliderValue);
    // Clamped; raised even when unchanged.
    void ForcePreset(int preset);
    int GetCurrentPreset() const { return currentPreset; }

    static void Describe(engine::Fields<DiscreteRangeDispatcher>& f);
};

}  // namespace lab::mechanics_pressure_heat
