// The gas-solubility vessel: water in the lower part of a closed cylinder, gas above it, and a
// pressure preset (0, 30, 60, 100) that decides how many molecules are in the gas and how many are
// dissolved. Each molecule is a small scene object, a child of the simulator, wandering inside the
// cylinder in the phase it belongs to; a preset change spawns, moves across the surface and removes
// molecules one at a time on timers.
//
// Rules it keeps:
// - Lengths are in the simulator's local space: the cylinder's axis is local y, its floor at -HalfH
//   and its top at +HalfH, the water surface at waterLevelY with a band of +-crossMargin around it
//   that only molecules crossing the surface pass.
// - The seven per-molecule lists are index-aligned: added to and removed from together.
// - A transition recounts at its start (and again before removing gas), so an interrupted one is
//   corrected by the next. Stopping a transition leaves the spawn, transfer and removal routines it
//   started running to their end; a crossing molecule is never picked by another routine.
// - A preset table shorter than four entries reads 0 past its end, with one warning; without a
//   molecule template a spawn says so once and ends.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/math/random.h"
#include "engine/math/vector.h"
#include "engine/serial/asset_database.h"
#include "engine/serial/type_registry.h"

namespace lab::mechanics_pressure_heat {

class HenryLawSimulator : public engine::Component {
  public:
    enum class PresetChoice : int { P0 = 0, P30 = 1, P60 = 2, P100 = 3 };
    enum class Phase : int { Air = 0, Water = 1 };

    // Marks a molecule object with its phase.
    class Molecule : public engine::Component {
      public:
        Phase phase = Phase::Air;

        static void Describe(engine::Fields<Molecule>& f);
    };

    // Container
    float radius = 0.04f;
    float height = 0.08f;
    float waterLevelY = 0.0f;
    // Molecule
    std::shared_ptr<engine::Template> moleculeTemplate;
    // Motion
    float speedAcceleration = 0.05f;
    float steerAcceleration = 0.02f;
    float noiseFrequency = 2.5f;
    float drag = 0.02f;
    float bounciness = 0.9f;
    // Phase speeds
    float airSpeed = 0.04f;
    float waterSpeed = 0.02f;
    // Preset
    PresetChoice selectedPreset = PresetChoice::P0;
    std::vector<int> targetAirCount{0, 40, 70, 100};
    std::vector<int> targetWaterCount{0, 5, 15, 30};
    // Timing
    float airFirstDelay = 0.5f;
    float transferInterval = 0.05f;
    float spawnInterval = 0.04f;
    float removeInterval = 0.04f;
    float clearDelayAtZero = 0.5f;
    // Transfer drift
    float dissolveDriftSpeed = 0.08f;
    float desorbDriftSpeed = 0.08f;
    float crossMargin = 0.002f;
    // Visibility
    bool showMolecules = false;

    // Runtime state, one entry per live molecule in each list.
    std::vector<engine::Ref<engine::Transform>> trs;
    std::vector<engine::Vector3> vels;
    std::vector<engine::Vector3> noises;
    std::vector<engine::Ref<Molecule>> mols;
    std::vector<bool> transferring;
    std::vector<Phase> transferTarget;
    std::vector<float> transferDrift;
    engine::RandomGenerator rand;
    PresetChoice lastPreset = PresetChoice::P0;
    engine::RoutineHandle transitionRoutine;

    float HalfH() const { return height / 2; }

    // Bound to the preset hub; also called when selectedPreset was changed from outside.
    void SetPreset(int presetIndex);
    void ToggleMoleculeVisibility();
    void SetMoleculeVisibility(bool visible);

    // Molecules of a phase, crossing ones under the phase they still have.
    int CountPhase(Phase phase) const;
    int Count() const { return static_cast<int>(trs.size()); }

    void Awake() override;
    void Update() override;

    // One frame of motion for every molecule (the benchmark and tests call it with their own time).
    void Simulate(float frameTime);

    static void Describe(engine::Fields<HenryLawSimulator>& f);

  private:
    engine::Routine Transition(PresetChoice from, PresetChoice to);
    engine::Routine SpawnGradual(int count, Phase phase);
    engine::Routine Transfer(Phase from, Phase to, int count, float drift);
    engine::Routine RemoveGradual(Phase phase, int count);
    engine::Routine RemoveAllGradual();

    bool SpawnOne(Phase phase);
    engine::Vector3 RandomPointIn(Phase phase);
    float PhaseSpeed(Phase phase) const { return phase == Phase::Water ? waterSpeed : airSpeed; }
    Phase PhaseAt(std::size_t index) const;
    // The first molecule of `phase` that is not crossing, or -1.
    int FirstSettled(Phase phase) const;
    void RemoveAt(std::size_t index);
    void DropDestroyed();
    void ApplyVisibility();
    int TargetAir(PresetChoice preset);
    int TargetWater(PresetChoice preset);
    void MoveMolecule(std::size_t index, float dt);

    bool _warnedTable = false;
    bool _warnedTemplate = false;
};

void Describe(engine::EnumValues<HenryLawSimulator::PresetChoice>& e);
void Describe(engine::EnumValues<HenryLawSimulator::Phase>& e);

}  // namespace lab::mechanics_pressure_heat
