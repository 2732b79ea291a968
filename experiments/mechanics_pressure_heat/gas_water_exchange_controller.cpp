/*
 * Moves gas molecules between an air and a water cylinder whenever the selected pressure preset
 * changes. Update compares the preset with the last one seen, stops the running transition and
 * starts a new one. A rise tops up the air and then dissolves some of it; a fall brings molecules
 * back and thins out the air. The cylinders hold the molecules between transitions, and an
 * interrupted one leaves them where they are, so the counts depend on the path taken as well as on
 * the preset.
 */
#include "experiments/mechanics_pressure_heat/gas_water_exchange_controller.h"

#include <algorithm>

#include "engine/core/object.h"
#include "experiments/mechanics_pressure_heat/wander_motion.h"

namespace lab::mechanics_pressure_heat {

// The strings are registered separately from the C++ names, so renaming a member does not rename
// its entry.
void GasWaterExchangeController::Describe(engine::Fields<GasWaterExchangeController>& f) {
    f.Field("air", &GasWaterExchangeController::air);
    f.Field("water", &GasWaterExchangeController::water);
    f.Field("selectedPreset", &GasWaterExchangeController::selectedPreset);
    f.Field("airTarget", &GasWaterExchangeController::airTarget);
    f.Field("transferCount", &GasWaterExchangeController::transferCount);
    f.Field("airDelay", &GasWaterExchangeController::airDelay);
    f.Field("transferInterval", &GasWaterExchangeController::transferInterval);
    f.Field("clearDelay", &GasWaterExchangeController::clearDelay);
    f.Operation("SetSelectedPreset", &GasWaterExchangeController::SetSelectedPreset);
}

// Out-of-range values go to the nearest end: 7 becomes 3, -2 becomes 0. It only stores the choice;
// the next Update acts on it, so several calls within a frame cause one transition at most.
void GasWaterExchangeController::SetSelectedPreset(int preset) {
    selectedPreset = static_cast<GasPreset>(std::clamp(preset, 0, 3));
}

void GasWaterExchangeController::Start() {
    SetSelectedPreset(static_cast<int>(selectedPreset));
    // Makes the initial preset count as already seen, so starting on a preset above 0 spawns
    // nothing by itself.
    lastPreset = selectedPreset;
}

void GasWaterExchangeController::Update() {
    // Code may write the field directly; an out-of-range value must not index the tables.
    SetSelectedPreset(static_cast<int>(selectedPreset));
    if (selectedPreset == lastPreset) return;
    // Two transitions at once would pop molecules from the same cylinders, so the old one ends
    // first.
    StopRoutine(routine);
    routine = StartRoutine(Transition(lastPreset, selectedPreset));
    // Recorded when the transition starts, not when it ends: going from 0 to 2 and then to 3
    // midway runs a transition from 2 to 3.
    lastPreset = selectedPreset;
}

int GasWaterExchangeController::Entry(const std::vector<int>& table, GasPreset preset,
                                      std::string_view name) {
    return PresetEntry(table, static_cast<int>(preset), "GasWaterExchangeController", name, _warnedTable);
}

// Moves one molecule and returns false when a cylinder is missing or the source has none to give,
// which ends the caller's loop. Both cylinders are checked before the pop, so a missing receiver
// cannot cost a molecule.
bool GasWaterExchangeController::MoveOne(MoleculeCylinderSimulator* from, MoleculeCylinderSimulator* to,
                                         Phase phase) {
    if (from == nullptr || to == nullptr) return false;
    engine::Ref<engine::Transform> molecule;
    engine::Vector3 velocity;
    engine::Vector3 noise;
    if (!from->PopOne(molecule, velocity, noise)) return false;
    engine::Transform& t = *molecule;
    Molecule* mark = t.gameObject().GetComponent<Molecule>();
    if (mark == nullptr) mark = &t.gameObject().AddComponent<Molecule>();
    // The phase is set before the handover, so the receiving cylinder gets a molecule already
    // marked for it. Velocity and noise go along to carry its motion over.
    mark->phase = phase;
    to->PushExisting(t, velocity, noise);
    return true;
}

// The cylinders are looked up again after each wait, because either may have gone while the
// routine slept.
engine::Routine GasWaterExchangeController::Transition(GasPreset from, GasPreset to) {
    if (from < to) {
        if (MoleculeCylinderSimulator* gas = air.Get()) {
            // Only the shortfall is spawned: with a target of 60 and 35 present, 25 are added; at
            // or above the target, none.
            const int n = Entry(airTarget, to, "airTarget") - gas->Count();
            if (n > 0) gas->Spawn(n, Phase::Air);
        }
        co_await engine::WaitForSeconds{airDelay};
        const int moves = Entry(transferCount, to, "transferCount");
        for (int i = 0; i < moves; ++i) {
            if (!MoveOne(air.Get(), water.Get(), Phase::Water)) break;
            co_await engine::WaitForSeconds{transferInterval};
        }
        co_return;
    }
    // A fall uses the count of the preset being left, not the one being entered, and does not pass
    // through the presets between: 3 to 1 returns the entry for 3.
    const int moves = Entry(transferCount, from, "transferCount");
    for (int i = 0; i < moves; ++i) {
        if (!MoveOne(water.Get(), air.Get(), Phase::Air)) break;
        co_await engine::WaitForSeconds{transferInterval};
    }
    co_await engine::WaitForSeconds{airDelay};
    const int target = Entry(airTarget, to, "airTarget");
    // The count is read anew on each pass, and one molecule leaves per half interval: every 0.05 s
    // for an interval of 0.1 s.
    while (air && air->Count() > target) {
        engine::Ref<engine::Transform> molecule;
        engine::Vector3 velocity;
        engine::Vector3 noise;
        if (!air->PopOne(molecule, velocity, noise)) break;
        // The pop only took the molecule out of the cylinder; its object has to be destroyed here
        // or it would stay in the scene.
        if (engine::Transform* t = molecule.Get()) engine::Object::Destroy(t->gameObject());
        co_await engine::WaitForSeconds{transferInterval * 0.5f};
    }
    if (to != GasPreset::P0) co_return;
    co_await engine::WaitForSeconds{clearDelay};
    if (MoleculeCylinderSimulator* gas = air.Get()) gas->ClearAll();
    // Leftovers in the water are possible: rising through 1, 2 and 3 dissolves three lots, while a
    // fall from 3 returns only the last preset's count. Preset 0 therefore empties both cylinders.
    if (MoleculeCylinderSimulator* dissolved = water.Get()) dissolved->ClearAll();
}

}  // namespace lab::mechanics_pressure_heat
