// The gas-solubility vessel's preset hub: takes the pressure preset the student chose (0 to 3) and
// hands it to the molecule simulator, the bubbles and the compressor.
//
// Rules it keeps:
// - A repeated preset does nothing; a missing or inactive system is passed over and the others
//   still get the preset.
// - The compressor runs at every preset but vibrationOffPreset, and stops vibrationOffDelay seconds
//   after that preset is reached unless it is left again in the meantime.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/serial/type_registry.h"
#include "experiments/mechanics_pressure_heat/bubble_pressure_bubbles.h"
#include "experiments/mechanics_pressure_heat/henry_law_simulator.h"
#include "experiments/mechanics_pressure_heat/object_vibration.h"

namespace lab::mechanics_pressure_heat {

class PressureStateManager : public engine::Component {
  public:
    engine::Ref<BubblePressureBubbles> bubbleSystem;
    engine::Ref<HenryLawSimulator> henrySystem;
    engine::Ref<ObjectVibration> vibrationSystem;
    int vibrationOffPreset = 0;
    float vibrationOffDelay = 0.4f;
    // -1: none yet.
    int currentPreset = -1;
    // The pending compressor stop, if any.
    engine::RoutineHandle vibrationOffRoutine;

    // Bound to the slider dispatcher's preset event.
    void SetPreset(int presetIndex);
    // Sends the current preset again (none yet counts as 0).
    void ForceRefresh();
    int GetCurrentPreset() const { return currentPreset; }

    static void Describe(engine::Fields<PressureStateManager>& f);

  private:
    engine::Routine StopVibrationLater();
};

}  // namespace lab::mechanics_pressure_heat
