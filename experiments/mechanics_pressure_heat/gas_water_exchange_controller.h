// Drives the two-cylinder gas exchange between presets: gas molecules appear in the gas cylinder,
// then some jump into the water cylinder (rising pressure), or jump back and the gas thins (falling
// pressure).
//
// Rules it keeps:
// - It watches selectedPreset every frame; a change stops the running transition (with whatever it
//   was waiting on) and starts one from the last preset to the new one. The scene sets the preset
//   through SetSelectedPreset; a value outside 0..3 is clamped, and a table shorter than four
//   entries reads 0 past its end, with one warning.
// - Rising moves transferCount of the new preset, falling that of the preset left, so single steps
//   give 0, 5, 15, 35 dissolved molecules.
// - A molecule is taken out of one cylinder only when the other is there to receive it.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/serial/type_registry.h"
#include "experiments/mechanics_pressure_heat/molecule_cylinder_simulator.h"

namespace lab::mechanics_pressure_heat {

class GasWaterExchangeController : public engine::Component {
  public:
    engine::Ref<MoleculeCylinderSimulator> air;
    engine::Ref<MoleculeCylinderSimulator> water;
    GasPreset selectedPreset = GasPreset::P0;
    std::vector<int> airTarget{0, 20, 40, 60};
    std::vector<int> transferCount{0, 5, 10, 20};
    float airDelay = 0.5f;
    // Between two moved molecules; removing gas takes half of it.
    float transferInterval = 0.1f;
    float clearDelay = 1.0f;

    GasPreset lastPreset = GasPreset::P0;
    engine::RoutineHandle routine;

    // The scene's way to choose the preset; clamped to 0..3.
    void SetSelectedPreset(int preset);

    void Start() override;
    void Update() override;

    static void Describe(engine::Fields<GasWaterExchangeController>& f);

  private:
    engine::Routine Transition(GasPreset from, GasPreset to);
    // Moves the last molecule of `from` into `to` as `phase`; false when either cylinder is missing or
    // `from` is empty.
    static bool MoveOne(MoleculeCylinderSimulator* from, MoleculeCylinderSimulator* to, Phase phase);
    int Entry(const std::vector<int>& table, GasPreset preset, std::string_view name);

    bool _warnedTable = false;
};

}  // namespace lab::mechanics_pressure_heat
