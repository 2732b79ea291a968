/*
 * Carries a population of molecules from one preset's gas and dissolved counts to another's. A
 * preset change starts a transition routine that compares the current counts with the targets and
 * awaits smaller routines, which spawn, mark for crossing or remove one molecule per interval.
 * Marking moves nothing by itself: the motion run each frame drifts marked molecules through the
 * surface and changes their phase on the far side. Routines and motion share the index-aligned
 * lists, and indices shift on removal, so a routine looks its molecule up again after each wait.
 */
#include "experiments/mechanics_pressure_heat/henry_law_simulator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/render/renderer.h"
#include "experiments/mechanics_pressure_heat/wander_motion.h"

namespace lab::mechanics_pressure_heat {

using engine::Vector3;
using Phase = HenryLawSimulator::Phase;
using PresetChoice = HenryLawSimulator::PresetChoice;

void Describe(engine::EnumValues<PresetChoice>& e) {
    e.Value("P0", PresetChoice::P0)
        .Value("P30", PresetChoice::P30)
        .Value("P60", PresetChoice::P60)
        .Value("P100", PresetChoice::P100);
}

void Describe(engine::EnumValues<Phase>& e) {
    e.Value("Air", Phase::Air).Value("Water", Phase::Water);
}

void HenryLawSimulator::Molecule::Describe(engine::Fields<Molecule>& f) {
    f.Field("phase", &Molecule::phase);
}

// The settings and three operations are registered by name. The per-molecule lists, the generator,
// lastPreset and the running routine are runtime state and are left out.
void HenryLawSimulator::Describe(engine::Fields<HenryLawSimulator>& f) {
    f.Field("radius", &HenryLawSimulator::radius);
    f.Field("height", &HenryLawSimulator::height);
    f.Field("waterLevelY", &HenryLawSimulator::waterLevelY);
    f.Field("moleculeTemplate", &HenryLawSimulator::moleculeTemplate);
    f.Field("speedAcceleration", &HenryLawSimulator::speedAcceleration);
    f.Field("steerAcceleration", &HenryLawSimulator::steerAcceleration);
    f.Field("noiseFrequency", &HenryLawSimulator::noiseFrequency);
    f.Field("drag", &HenryLawSimulator::drag);
    f.Field("bounciness", &HenryLawSimulator::bounciness);
    f.Field("airSpeed", &HenryLawSimulator::airSpeed);
    f.Field("waterSpeed", &HenryLawSimulator::waterSpeed);
    f.Field("selectedPreset", &HenryLawSimulator::selectedPreset);
    f.Field("targetAirCount", &HenryLawSimulator::targetAirCount);
    f.Field("targetWaterCount", &HenryLawSimulator::targetWaterCount);
    f.Field("airFirstDelay", &HenryLawSimulator::airFirstDelay);
    f.Field("transferInterval", &HenryLawSimulator::transferInterval);
    f.Field("spawnInterval", &HenryLawSimulator::spawnInterval);
    f.Field("removeInterval", &HenryLawSimulator::removeInterval);
    f.Field("clearDelayAtZero", &HenryLawSimulator::clearDelayAtZero);
    f.Field("dissolveDriftSpeed", &HenryLawSimulator::dissolveDriftSpeed);
    f.Field("desorbDriftSpeed", &HenryLawSimulator::desorbDriftSpeed);
    f.Field("crossMargin", &HenryLawSimulator::crossMargin);
    f.Field("showMolecules", &HenryLawSimulator::showMolecules);
    f.Operation("SetPreset", &HenryLawSimulator::SetPreset);
    f.Operation("ToggleMoleculeVisibility", &HenryLawSimulator::ToggleMoleculeVisibility);
    f.Operation("SetMoleculeVisibility", &HenryLawSimulator::SetMoleculeVisibility);
}

void HenryLawSimulator::Awake() {
    // The preset the component wakes with counts as already reached, so the first Update starts no
    // transition for it.
    lastPreset = selectedPreset;
}

void HenryLawSimulator::SetPreset(int presetIndex) {
    // A request made while inactive is dropped, not stored: neither preset field changes, so
    // nothing is caught up later.
    if (!isActiveAndEnabled()) return;
    // The starting point is lastPreset, because selectedPreset may already hold a new value
    // written from outside.
    const PresetChoice from = lastPreset;
    // The enum values double as indices into the target tables, so the index is held to 0..3; 9
    // becomes P100 and -2 becomes P0.
    const auto to = static_cast<PresetChoice>(std::clamp(presetIndex, 0, 3));
    // The second test matters when selectedPreset was written but not yet taken up. With
    // lastPreset P30 and selectedPreset P60, SetPreset(1) goes on and puts selectedPreset back to
    // P30.
    if (from == to && to == selectedPreset) return;
    // Both fields are set together, or Update would see a difference and start the transition
    // again on the next frame.
    selectedPreset = lastPreset = to;
    // Only the transition stops: the spawns, transfers and removals it started run to their end.
    StopRoutine(transitionRoutine);
    transitionRoutine = StartRoutine(Transition(from, to));
}

void HenryLawSimulator::ToggleMoleculeVisibility() {
    showMolecules = !showMolecules;
    ApplyVisibility();
}

void HenryLawSimulator::SetMoleculeVisibility(bool visible) {
    showMolecules = visible;
    ApplyVisibility();
}

void HenryLawSimulator::ApplyVisibility() {
    for (const auto& molecule : trs) {
        // An object destroyed elsewhere can still be listed until the next DropDestroyed, hence
        // the null check.
        if (engine::Transform* t = molecule.Get())
            if (auto* renderer = t->gameObject().GetComponentInChildren<engine::Renderer>(true))
                renderer->SetEnabled(showMolecules);
    }
}

Phase HenryLawSimulator::PhaseAt(std::size_t index) const {
    // A lost marker reads as Air so that counting never dereferences null. Transitions call
    // DropDestroyed before counting, which keeps such entries out of their sums.
    const Molecule* molecule = mols[index].Get();
    return molecule != nullptr ? molecule->phase : Phase::Air;
}

int HenryLawSimulator::CountPhase(Phase phase) const {
    int count = 0;
    for (std::size_t i = 0; i < trs.size(); ++i) count += PhaseAt(i) == phase ? 1 : 0;
    return count;
}

// Skipping crossing molecules keeps two routines from claiming the same one. New molecules are
// appended, so the lowest index is also the oldest match.
int HenryLawSimulator::FirstSettled(Phase phase) const {
    for (std::size_t i = 0; i < trs.size(); ++i)
        if (!transferring[i] && PhaseAt(i) == phase) return static_cast<int>(i);
    return -1;
}

// Both target lookups pass the same _warnedTable flag, so one warning covers the two tables
// together.
int HenryLawSimulator::TargetAir(PresetChoice preset) {
    return PresetEntry(targetAirCount, static_cast<int>(preset), "HenryLawSimulator", "targetAirCount",
                       _warnedTable);
}

int HenryLawSimulator::TargetWater(PresetChoice preset) {
    return PresetEntry(targetWaterCount, static_cast<int>(preset), "HenryLawSimulator", "targetWaterCount",
                       _warnedTable);
}

// Rising from an empty vessel to P30 spawns 40 gas molecules, pauses, then sinks 5 of them, ending
// at 35 gas and 5 dissolved. Falling works the other way round: dissolved molecules rise first,
// then surplus gas is removed.
engine::Routine HenryLawSimulator::Transition(PresetChoice from, PresetChoice to) {
    DropDestroyed();
    const int a = CountPhase(Phase::Air);
    const int w = CountPhase(Phase::Water);
    const int ta = TargetAir(to);
    const int tw = TargetWater(to);
    // Equal presets take the falling branch below, since only a strictly higher target counts as
    // rising.
    if (from < to) {
        if (ta - a > 0) co_await SpawnGradual(ta - a, Phase::Air);
        co_await engine::WaitForSeconds{airFirstDelay};
        if (tw - w > 0) co_await Transfer(Phase::Air, Phase::Water, tw - w, dissolveDriftSpeed);
        co_return;
    }
    if (w - tw > 0) co_await Transfer(Phase::Water, Phase::Air, w - tw, desorbDriftSpeed);
    co_await engine::WaitForSeconds{airFirstDelay};
    DropDestroyed();
    // Counted again because risen molecules have become gas since the first count. Those still
    // rising count as Water, so they add nothing to the number to remove.
    const int a2 = CountPhase(Phase::Air);
    if (a2 - ta > 0) co_await RemoveGradual(Phase::Air, a2 - ta);
    if (to != PresetChoice::P0) co_return;
    // Molecules that were still crossing at the recount are left over at P0; after this pause they
    // are cleared too.
    co_await engine::WaitForSeconds{clearDelayAtZero};
    co_await RemoveAllGradual();
}

engine::Routine HenryLawSimulator::SpawnGradual(int count, Phase phase) {
    for (int i = 0; i < count; ++i) {
        if (!SpawnOne(phase)) co_return;
        // The wait follows each spawn, the last included: 40 molecules at 0.04 s appear by 1.56 s,
        // but the routine ends at 1.6 s.
        co_await engine::WaitForSeconds{spawnInterval};
    }
}

// Only marks molecules and returns after the last interval, so some may still be on their way when
// the awaiting transition goes on. MoveMolecule does the crossing and clears the mark.
engine::Routine HenryLawSimulator::Transfer(Phase from, Phase to, int count, float drift) {
    for (int i = 0; i < count; ++i) {
        DropDestroyed();
        const int index = FirstSettled(from);
        // With fewer settled molecules than asked for, the routine ends early instead of waiting
        // for more.
        if (index < 0) co_return;
        const auto at = static_cast<std::size_t>(index);
        transferring[at] = true;
        transferTarget[at] = to;
        transferDrift[at] = drift;
        co_await engine::WaitForSeconds{transferInterval};
    }
}

engine::Routine HenryLawSimulator::RemoveGradual(Phase phase, int count) {
    for (int i = 0; i < count; ++i) {
        DropDestroyed();
        const int index = FirstSettled(phase);
        if (index < 0) co_return;
        RemoveAt(static_cast<std::size_t>(index));
        co_await engine::WaitForSeconds{removeInterval};
    }
}

engine::Routine HenryLawSimulator::RemoveAllGradual() {
    // Runs until the lists are empty rather than for a fixed count, so molecules added during the
    // waits go as well. It takes the front entry whatever its phase, crossing or not.
    for (DropDestroyed(); !trs.empty(); DropDestroyed()) {
        RemoveAt(0);
        co_await engine::WaitForSeconds{removeInterval};
    }
}

Vector3 HenryLawSimulator::RandomPointIn(Phase phase) {
    // The draws are separate statements because their order fixes the result for a given seed:
    // height, radius, angle.
    const double u0 = rand.NextDouble();
    const double u1 = rand.NextDouble();
    const double u2 = rand.NextDouble();
    // The square root spreads points evenly over the disc; without it they would crowd the axis. A
    // draw of 0.25 gives half the radius, the circle holding a quarter of the area.
    const float r = static_cast<float>(std::sqrt(u1)) * radius;
    const float angle = static_cast<float>(2 * std::numbers::pi * u2);
    const float half = HalfH();
    float lo = -half;
    float hi = half;
    // With the default sizes gas gets heights from 0.002 to 0.04, so a draw of 0.5 lands at 0.021.
    // A band edge beyond the floor or the top leaves that limit as it is.
    if (phase == Phase::Air && waterLevelY + crossMargin > -half) lo = waterLevelY + crossMargin;
    if (phase == Phase::Water && waterLevelY - crossMargin < half) hi = waterLevelY - crossMargin;
    const float y = lo + (hi - lo) * static_cast<float>(u0);
    return {r * std::cos(angle), y, r * std::sin(angle)};
}

bool HenryLawSimulator::SpawnOne(Phase phase) {
    if (!moleculeTemplate) {
        if (!_warnedTemplate)
            engine::Log::Warning("HenryLawSimulator: no moleculeTemplate, no molecule is made");
        _warnedTemplate = true;
        return false;
    }
    engine::GameObject& object = moleculeTemplate->Instantiate(&transform());
    object.transform().SetLocalPosition(RandomPointIn(phase));
    Molecule* molecule = object.GetComponent<Molecule>();
    if (molecule == nullptr) molecule = &object.AddComponent<Molecule>();
    molecule->phase = phase;
    if (auto* renderer = object.GetComponentInChildren<engine::Renderer>(true))
        renderer->SetEnabled(showMolecules);
    // Velocity is drawn before the steering direction, each in its own statement, which keeps
    // seeded runs repeatable.
    const Vector3 velocity = RandomUnitDirection(rand) * PhaseSpeed(phase);
    const Vector3 noise = RandomUnitDirection(rand);
    trs.emplace_back(&object.transform());
    vels.push_back(velocity);
    noises.push_back(noise);
    mols.emplace_back(molecule);
    transferring.push_back(false);
    // Target and drift are placeholders here; they are read only while the crossing mark is set,
    // and Transfer fills them in together with the mark.
    transferTarget.push_back(phase);
    transferDrift.push_back(0.0f);
    return true;
}

void HenryLawSimulator::RemoveAt(std::size_t index) {
    // The object may already be gone when DropDestroyed calls this; the list entries must go
    // either way. Erasing keeps the order and shifts later indices down by one.
    if (engine::Transform* t = trs[index].Get()) engine::Object::Destroy(t->gameObject());
    const auto at = static_cast<std::ptrdiff_t>(index);
    trs.erase(trs.begin() + at);
    vels.erase(vels.begin() + at);
    noises.erase(noises.begin() + at);
    mols.erase(mols.begin() + at);
    transferring.erase(transferring.begin() + at);
    transferTarget.erase(transferTarget.begin() + at);
    transferDrift.erase(transferDrift.begin() + at);
}

// A molecule the scene destroyed by other means leaves the lists rather than being moved or counted.
void HenryLawSimulator::DropDestroyed() {
    // Goes from the back so that a removal shifts only entries already checked. Losing either the
    // transform or the marker drops the entry, and an object that lost just its marker is
    // destroyed with it.
    for (std::size_t i = trs.size(); i-- > 0;)
        if (!trs[i] || !mols[i]) RemoveAt(i);
}

void HenryLawSimulator::Update() {
    if (selectedPreset != lastPreset) SetPreset(static_cast<int>(selectedPreset));
    Simulate(engine::Time::deltaTime());
}

void HenryLawSimulator::Simulate(float frameTime) {
    // Must come before the loop, since MoveMolecule dereferences the transform and the marker
    // without checking them.
    DropDestroyed();
    const float dt = WanderDeltaTime(frameTime);
    for (std::size_t i = 0; i < trs.size(); ++i) MoveMolecule(i, dt);
}

void HenryLawSimulator::MoveMolecule(std::size_t i, float dt) {
    engine::Transform& t = *trs[i];
    Molecule& molecule = *mols[i];
    const Vector3 p = t.localPosition();
    Vector3 v = vels[i];
    SteerAndDrag(v, noises[i], rand, dt, {steerAcceleration, noiseFrequency, drag});

    if (transferring[i]) {
        // The drift acts as an acceleration, adding 0.08 * 0.02 = 0.0016 to the vertical speed in
        // a 0.02 s step. The phase changes only when the position at the start of the step is past
        // the far edge of the band.
        if (transferTarget[i] == Phase::Water) {
            v.y -= transferDrift[i] * dt;
            if (p.y <= waterLevelY - crossMargin) {
                molecule.phase = Phase::Water;
                transferring[i] = false;
            }
        } else {
            v.y += transferDrift[i] * dt;
            if (p.y >= waterLevelY + crossMargin) {
                molecule.phase = Phase::Air;
                transferring[i] = false;
            }
        }
    }

    // Comes after the crossing check, so a molecule that has just changed phase already heads for
    // its new phase's speed.
    v = SpeedToward(v, PhaseSpeed(molecule.phase), dt * speedAcceleration);

    float y = p.y + dt * v.y;
    if (!transferring[i]) {
        // The surface band is a wall for molecules not crossing it, without bounciness.
        if (molecule.phase == Phase::Water && y > waterLevelY - crossMargin) {
            y = waterLevelY - crossMargin;
            // The sign is forced rather than flipped: a molecule already moving away from the
            // surface would otherwise be turned back towards it.
            v.y = -std::fabs(v.y);
        } else if (molecule.phase == Phase::Air && y < waterLevelY + crossMargin) {
            y = waterLevelY + crossMargin;
            v.y = std::fabs(v.y);
        }
    }
    // The floor and top are applied after the surface band, so the height always ends inside the
    // cylinder. The vertical speed is reversed and damped: 0.02 upwards becomes 0.018 downwards at
    // bounciness 0.9.
    const float half = HalfH();
    if (y > half) {
        y = half;
        v.y = -bounciness * v.y;
    }
    if (y < -half) {
        y = -half;
        v.y = -bounciness * v.y;
    }

    float x = p.x + dt * v.x;
    float z = p.z + dt * v.z;
    const float distance = std::sqrt(x * x + z * z);
    if (distance > radius) {
        // The wall's normal is horizontal, and the velocity is mirrored about it. For v = (0.03,
        // 0.01, 0) at n = (1, 0, 0) the mirror gives (-0.03, 0.01, 0), and bounciness 0.9 scales
        // all of it to (-0.027, 0.009, 0).
        const Vector3 n(x / distance, 0, z / distance);
        v = (v - n * (2 * Vector3::Dot(v, n))) * bounciness;
        x = n.x * radius;
        z = n.z * radius;
    }
    t.SetLocalPosition({x, y, z});
    vels[i] = v;
}

}  // namespace lab::mechanics_pressure_heat
