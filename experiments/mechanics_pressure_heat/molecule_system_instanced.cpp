/*
 * Flies gas molecules inside a piston cylinder and turns the chosen scenario's controls into
 * piston height, molecule count and speed, needle, temperature label and guide objects. OnEnable
 * must succeed first, since it prepares the mesh and scatters the molecules. Each Update then
 * moves the molecules, runs one scenario step, settles the guide objects and draws. Controls and
 * pointer handlers mostly just store sliders and flags, which the next scenario step reads,
 * overwrites or clears. The scenario steps share visibleCount, speed, currentTemperature and the
 * piston, so each one also resets inputs that belong to the others.
 */
#include "experiments/mechanics_pressure_heat/molecule_system_instanced.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/math/mathf.h"
#include "engine/math/number_format.h"
#include "engine/math/plane.h"
#include "engine/math/quaternion.h"
#include "engine/math/random.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "experiment_framework/hubs/quest_event_manager.h"

namespace lab::mechanics_pressure_heat {
namespace {

using engine::Mathf;
using engine::Vector3;

// Mean of the absolute world-scale axes.
float MeanAbsoluteScale(const engine::Transform& t) {
    // Absolute values keep a mirrored axis from cancelling the others: (-2, 1, 3) gives 2, where a
    // signed mean would give about 0.67.
    const Vector3 s = t.lossyScale();
    return (std::fabs(s.x) + std::fabs(s.y) + std::fabs(s.z)) / 3.0f;
}

// The minimum is tested first, so a minimum above the maximum wins.
float ClampMinFirst(float value, float min, float max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}

// Compared with the raw slider, so at 0.19 the valve is already turned by 19 percent of its swing
// but still counts as closed.
constexpr float kValveOpenAt = 0.2f;
// The piston sinks back at this rate when the valve closes, whatever handelSpeed says.
constexpr float kValveClosedSinkRate = 2.0f;

}  // namespace

void Describe(engine::EnumValues<MoleculeSystemInstanced::SimulationScenario>& e) {
    using S = MoleculeSystemInstanced::SimulationScenario;
    e.Value("ManualHandle", S::ManualHandle)
        .Value("EmitHandle", S::EmitHandle)
        .Value("FireHeating", S::FireHeating)
        .Value("FixedPressureHeat", S::FixedPressureHeat);
}

void Describe(engine::EnumValues<MoleculeSystemInstanced::BottomClampMode>& e) {
    using B = MoleculeSystemInstanced::BottomClampMode;
    e.Value("FixedValue", B::FixedValue).Value("FromTransform", B::FromTransform);
}

// The scenario is a plain number compared with the enum's value, so an entry left at the default 0
// belongs to none of the four scenarios.
void scenariosLockedObjects::Describe(engine::Fields<scenariosLockedObjects>& f) {
    f.Field("scenario", &scenariosLockedObjects::scenario);
    f.Field("objectsToLock", &scenariosLockedObjects::objectsToLock);
    f.Field("highlights", &scenariosLockedObjects::highlights);
}

// Only the label is rounded; the ramp keeps its fraction, or small steps such as 10 degrees/s x
// 0.016 s would be lost.
int MoleculeSystemInstanced::currentTemperatureInt() const {
    return Mathf::RoundToInt(currentTemperature);
}

// Read afresh on each call, so a moving topLimit changes the space open to the molecules. Its
// world position is converted because molecules live in local space. Without a topLimit the top is
// 2.5, which with the default floor of -2.5 makes a cylinder 5 high.
float MoleculeSystemInstanced::CylinderTop() const {
    if (!topLimit) return 2.5f;
    return transform().InverseTransformPoint(topLimit->position()).y;
}

// FromTransform without a bottomReference falls back to the fixed value. The offset counts in both
// modes: a bottomClamp of -2.5 with an offset of 0.3 puts the floor at -2.2.
float MoleculeSystemInstanced::CylinderBottom() const {
    if (bottomClampMode == BottomClampMode::FromTransform && bottomReference)
        return transform().InverseTransformPoint(bottomReference->position()).y + bottomOffset;
    return bottomClamp + bottomOffset;
}

// The inner max keeps the bounds in order, since std::clamp is undefined when the upper bound is
// below the lower. With maxCount 5000, 6000 gives 5000 and -3 gives 0; a negative maxCount gives
// 0.
int MoleculeSystemInstanced::ClampedCount(int count) const {
    return std::clamp(count, 0, std::max(maxCount, 0));
}

// The number is stored as it comes. Outside 1..4 Simulate runs no scenario step and
// ObjectivePending answers false.
void MoleculeSystemInstanced::SetScenario(int scenarioEnum) {
    scenario = static_cast<SimulationScenario>(scenarioEnum);
}

void MoleculeSystemInstanced::SetFireOn() {
    // One button serves both heating scenarios; each forces the other's flag off every frame.
    fireOn = !fireOn;
    // With the flame burning in scenario 3 the flags are true and false; a press makes them false
    // and true, and the next UpdateFireHeating clears fixedHeatOn, leaving both off. In scenarios
    // 1 and 2 both are cleared again, so a press there has no lasting effect.
    fixedHeatOn = !fixedHeatOn;
}

// Kept unclamped; UpdateEmitHandle clamps it for the valve's rotation. The other three scenarios
// set it back to 0 each frame.
void MoleculeSystemInstanced::SetValveSlider(float value) {
    valveSlider = value;
}

// PlacePiston does the clamping. UpdateFireHeating zeroes handleSliderS3 before using it, so the
// piston follows this value only in scenario 1.
void MoleculeSystemInstanced::SetSlidersFromDraggable(float normalizedValue) {
    handleSlider = normalizedValue;
    handleSliderS3 = normalizedValue;
}

// Lasts only until a scenario step writes visibleCount again; with the valve open, emission counts
// on from it.
void MoleculeSystemInstanced::SetMoleculeCount(int newCount) {
    visibleCount = ClampedCount(newCount);
}

// A negative speed would make MoveMolecules reverse every velocity on every frame, hence the floor
// of 0. The heating scenarios ramp on from whatever value is set here.
void MoleculeSystemInstanced::SetSpeed(float newSpeed) {
    speed = std::max(newSpeed, 0.0f);
}

// Either failure disables the component before anything is prepared. The order after the checks
// matters: the submesh is picked from runtimeMesh, so PrepareMesh comes first, and the scatter
// loop runs over the arrays that InitArrays prepared.
void MoleculeSystemInstanced::OnEnable() {
    if (!mesh) {
        engine::Log::Error("Assign Mesh.");
        SetEnabled(false);
        return;
    }
    engine::Material* drawing = DrawingMaterial();
    if (drawing == nullptr) {
        engine::Log::Error("Assign an instancing-capable material to instancedMaterial (or set material).");
        SetEnabled(false);
        return;
    }
    drawing->SetEnableInstancing(true);
    PrepareMesh();
    usedSubmesh = PickSubmesh(runtimeMesh.get(), submeshIndex);
    InitArrays();

    const float top = CylinderTop();
    const float bottom = CylinderBottom();
    // Every slot is seeded, not just the visible ones, so a molecule admitted later already has a
    // place and a direction. Hidden ones do not move; if the piston has sunk below one meanwhile,
    // its first move clamps it back inside.
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const engine::Vector2 u = engine::Random::insideUnitCircle();
        positions[i] = Vector3(u.x * radius, engine::Random::Range(bottom, top), u.y * radius);
        velocities[i] = engine::Random::onUnitSphere() * speed;
    }
    currentTemperature = minTemperature;
}

void MoleculeSystemInstanced::PrepareMesh() {
    // Measured once, as the piston stands on enabling. The absolute value and the 0.01 floor keep
    // the height positive even when the top meets or passes the bottom.
    const float height = std::max(std::fabs(CylinderTop() - CylinderBottom()), 0.01f);
    // With the default factor 2 and influence 1 the reach is 2; an influence of 0.2 would give 0.4
    // and is raised to 1.
    const float reach = useReferenceScale
                            ? std::max(1.0f, maxReferenceScaleFactor * std::fabs(referenceScaleInfluence))
                            : 1.0f;
    InstancedMoleculeBatches::PrepareMesh(mesh, Vector3(2 * radius, height, 2 * radius), scale * reach);
}

void MoleculeSystemInstanced::InitArrays() {
    PrepareArray(positions);
    PrepareArray(velocities);
    PrepareArrays();
}

void MoleculeSystemInstanced::Start() {
    if (ChooseModeID) framework::QuestEventManager::InvokeDoneTheQuestObjective(ChooseModeID);
}

// Enabling again runs all of OnEnable, so the mesh is prepared anew, the molecules are scattered
// afresh and the temperature returns to its minimum.
void MoleculeSystemInstanced::OnDisable() {
    ReleaseMesh(mesh);
}

void MoleculeSystemInstanced::MoveMolecules(float deltaTime) {
    const float top = CylinderTop();
    const float bottom = CylinderBottom();
    const float radiusSquared = radius * radius;
    // The smallest of the three keeps the index inside both arrays, even if visibleCount was set
    // directly to more than they hold.
    const int n = std::min({ClampedCount(visibleCount), static_cast<int>(positions.size()),
                            static_cast<int>(velocities.size())});
    for (int i = 0; i < n; ++i) {
        Vector3& p = positions[static_cast<std::size_t>(i)];
        Vector3& v = velocities[static_cast<std::size_t>(i)];
        p += v * deltaTime;
        // Putting the molecule back on the limit matters as much as the flip: left outside, it
        // could be flipped again next frame and stick there. This also pushes molecules down when
        // the piston descends onto them.
        if (p.y > top || p.y < bottom) {
            v.y = -v.y;
            p.y = Mathf::Clamp(p.y, bottom, top);
        }
        const float horizontalSquared = p.x * p.x + p.z * p.z;
        if (horizontalSquared > radiusSquared) {
            const float length = std::sqrt(horizontalSquared);
            // The outward wall normal. The length can be this small only when the radius is itself
            // near zero; the normal is then zero, so the molecule goes to the axis with its
            // velocity unchanged instead of dividing by zero.
            const float nx = length > 1e-5f ? p.x / length : 0.0f;
            const float nz = length > 1e-5f ? p.z / length : 0.0f;
            // Mirrors the horizontal velocity about the wall: with normal (1, 0) and velocity (3,
            // 4), along is 3 and the result is (-3, 4). Height and speed along the wall are
            // untouched.
            const float along = v.x * nx + v.z * nz;
            v.x -= 2 * along * nx;
            v.z -= 2 * along * nz;
            p.x = nx * radius;
            p.z = nz * radius;
        }
        const float speedSquared = v.sqrMagnitude();
        // Rescaling every frame is how a changed speed reaches the molecules, with their
        // directions kept. A velocity shorter than 0.001 is left alone, which avoids dividing by
        // zero.
        if (speedSquared > 1e-6f) v *= speed / std::sqrt(speedSquared);
    }
}

// With influence 1 and a reference of mean scale 3, the default limits 0.5..2 cut the factor to 2,
// so molecules are drawn at twice scale. With useReferenceScale off the mean counts as 1, but the
// influence and the limits still apply. Without a referenceObject the component's own transform is
// measured.
float MoleculeSystemInstanced::MoleculeScale() const {
    float m = 1.0f;
    if (useReferenceScale) m = MeanAbsoluteScale(referenceObject ? *referenceObject : transform());
    return scale *
           ClampMinFirst(referenceScaleInfluence * m, minReferenceScaleFactor, maxReferenceScaleFactor);
}

void MoleculeSystemInstanced::Update() {
    if (!runtimeMesh) return;
    Simulate(engine::Time::deltaTime());
    Draw();
}

// The molecules fly first, with the speed, count and piston height the previous frame left; the
// scenario's changes to speed and piston act on them from the next frame. The guide objects come
// last, so a highlight goes out in the same frame its objective is reported.
void MoleculeSystemInstanced::Simulate(float deltaTime) {
    MoveMolecules(deltaTime);
    switch (scenario) {
        case SimulationScenario::ManualHandle:
            UpdateManualHandle();
            break;
        case SimulationScenario::EmitHandle:
            UpdateEmitHandle(deltaTime);
            break;
        case SimulationScenario::FireHeating:
            UpdateFireHeating(deltaTime);
            break;
        case SimulationScenario::FixedPressureHeat:
            UpdateFixedPressureHeat(deltaTime);
            break;
    }
    UpdateScenarioObjects();
}

void MoleculeSystemInstanced::Draw() {
    DrawMolecules(visibleCount, positions, {}, MoleculeScale());
}

// Expects p in 0..1 and an assigned needle, which both callers check. The angle is linear in p:
// with the default -90..90, 0.75 gives 45 degrees.
void MoleculeSystemInstanced::ShowPressure(float p) {
    pressureNeedle->SetLocalRotation(
        engine::Quaternion::Euler(0, 0, minPressureAngle + (maxPressureAngle - minPressureAngle) * p));
    if (pressureColorController) pressureColorController->SetPressureNormalized(p);
}

// Scenarios 1 and 2 come here with minTemperature as it stands; the heating scenarios pass a
// rounded int and get the other overload.
void MoleculeSystemInstanced::ShowTemperature(float degrees) {
    if (tempatureText) tempatureText->SetText(engine::ToString(degrees));
}

void MoleculeSystemInstanced::ShowTemperature(int degrees) {
    if (tempatureText) tempatureText->SetText(engine::ToString(degrees));
}

// Jumps straight to the place between the stops, on all three axes: 0 is minY, 1 is maxY. Local
// positions are copied across, so the stops and the piston must share one parent space.
void MoleculeSystemInstanced::PlacePiston(float slider) {
    if (!topHandel || !minY || !maxY) return;
    topHandel->SetLocalPosition(
        Vector3::Lerp(minY->localPosition(), maxY->localPosition(), Mathf::Clamp01(slider)));
}

// Changes y only. At rate 2 and a 0.02 s frame the step is 0.04, and with 0.03 left the piston
// lands exactly on the stop. Callers check topHandel first.
void MoleculeSystemInstanced::MovePistonYToward(const engine::Transform& stop, float rate, float deltaTime) {
    Vector3 at = topHandel->localPosition();
    at.y = Mathf::MoveTowards(at.y, stop.localPosition().y, rate * deltaTime);
    topHandel->SetLocalPosition(at);
}

// The flags, temperature and valve are reset on every frame, so heat or an open valve from another
// scenario does not carry over.
void MoleculeSystemInstanced::UpdateManualHandle() {
    if (emitParticles) emitParticles->SetActive(false);
    if (fireParticles) fireParticles->SetActive(false);
    ShowTemperature(minTemperature);
    fireOn = false;
    fixedHeatOn = false;
    currentTemperature = minTemperature;
    valveSlider = 0.0f;
    if (!pressureNeedle || !topLimit) return;

    // A low piston gives a high pressure.
    const float h =
        minTopY == maxTopY ? 0.0f : Mathf::Clamp01((topLimit->position().y - minTopY) / (maxTopY - minTopY));
    // With the default range 0.5..5, a topLimit at world height 1.625 gives h = 0.25 and a
    // pressure of 0.75. minTopY and maxTopY are world heights, unlike the local CylinderTop.
    ShowPressure(1.0f - h);
    visibleCount = ClampedCount(moleculeCountS1);
    speed = moleculeSpeedS1;
    // Dragging only stores handleSlider; this is where it moves the piston.
    PlacePiston(handleSlider);
}

void MoleculeSystemInstanced::UpdateEmitHandle(float deltaTime) {
    if (fireParticles) fireParticles->SetActive(false);
    ShowTemperature(minTemperature);
    fireOn = false;
    fixedHeatOn = false;
    currentTemperature = minTemperature;
    if (!valve) return;

    const float opening = Mathf::Clamp01(valveSlider);
    // Each Euler angle is blended on its own: with the default 0 and 90 about y, an opening of 0.5
    // turns the valve to 45 degrees.
    valve->SetLocalEulerAngles(Vector3(Mathf::Lerp(closedRotation.x, openRotation.x, opening),
                                       Mathf::Lerp(closedRotation.y, openRotation.y, opening),
                                       Mathf::Lerp(closedRotation.z, openRotation.z, opening)));
    const bool open = valveSlider >= kValveOpenAt;
    if (emitParticles) emitParticles->SetActive(open);
    // Closing the valve puts the count straight back to moleculeCountS2, dropping the molecules
    // let in, while the piston sinks gradually.
    if (!open) {
        visibleCount = ClampedCount(moleculeCountS2);
        speed = moleculeSpeedS2;
        if (topHandel && minY) MovePistonYToward(*minY, kValveClosedSinkRate, deltaTime);
        return;
    }
    visibleCount = ClampedCount(visibleCount);
    if (visibleCount < maxCount) {
        // Whole molecules are admitted and the fraction carried over, so slow rates work at any
        // frame rate. At 10 per second and 0.016 s a frame adds 0.16; the seventh reaches 1.12,
        // lets one in and keeps 0.12. Once the count is full nothing accumulates, so no backlog
        // builds up.
        emitAccumulator += emitRate * deltaTime;
        const float k = std::floor(emitAccumulator);
        emitAccumulator -= k;
        // The sum is capped as a float before the cast, so a very long frame cannot overflow the
        // int.
        if (k > 0)
            visibleCount = static_cast<int>(
                std::min<float>(static_cast<float>(visibleCount) + k, static_cast<float>(maxCount)));
    }
    if (topHandel && maxY) MovePistonYToward(*maxY, handelSpeed, deltaTime);
    // Reported on the first frame the valve is open, without waiting for the piston or the count.
    ReportOnce(2, constPressureConstTemp);
}

// The temperature is not reset on entry, so heat gained in scenario 4 carries over here and back;
// only scenarios 1 and 2 return it to the minimum.
void MoleculeSystemInstanced::UpdateFireHeating(float deltaTime) {
    if (emitParticles) emitParticles->SetActive(false);
    valveSlider = 0.0f;
    visibleCount = ClampedCount(moleculeCountS3);
    fixedHeatOn = false;
    handleSliderS3 = 0.0f;
    if (fireOn) {
        if (fireParticles) fireParticles->SetActive(true);
        // With the defaults, 20 to 200 degrees at 10 per second takes 18 s, and cooling at 5 per
        // second takes 36 s. Molecule speed ramps separately and falls at half the rate it rises.
        currentTemperature = Mathf::MoveTowards(currentTemperature, maxTemperature, heatRate * deltaTime);
        speed = Mathf::MoveTowards(speed, maxSpeed, fireSpeedBoost * deltaTime);
        ReportOnce(3, constVolumeConstMass);
    } else {
        if (fireParticles) fireParticles->SetActive(false);
        currentTemperature = Mathf::MoveTowards(currentTemperature, minTemperature, coolRate * deltaTime);
        speed = Mathf::MoveTowards(speed, moleculeSpeedS3, fireSpeedBoost * 0.5f * deltaTime);
    }
    // At fixed volume the pressure follows the temperature: 110 degrees between 20 and 200 gives
    // 0.5. Equal limits give 0 instead of dividing by zero.
    if (pressureNeedle) {
        const float p =
            minTemperature == maxTemperature
                ? 0.0f
                : Mathf::Clamp01((currentTemperature - minTemperature) / (maxTemperature - minTemperature));
        ShowPressure(p);
    }
    // handleSliderS3 was zeroed above: the piston is held at its lower stop.
    PlacePiston(handleSliderS3);
    ShowTemperature(currentTemperatureInt());
}

// Unlike UpdateFireHeating, this leaves the needle where it was, as the pressure is held, and
// shows the heat through the piston: it climbs towards maxY while heated and sinks towards minY
// while cooling.
void MoleculeSystemInstanced::UpdateFixedPressureHeat(float deltaTime) {
    if (emitParticles) emitParticles->SetActive(false);
    valveSlider = 0.0f;
    fireOn = false;
    visibleCount = ClampedCount(moleculeCountS4);
    if (fixedHeatParticles) {
        // Tested against isPlaying so that Play and Stop are called only on a change, not on every
        // frame.
        if (fixedHeatOn && !fixedHeatParticles->isPlaying()) fixedHeatParticles->Play();
        if (!fixedHeatOn && fixedHeatParticles->isPlaying()) fixedHeatParticles->Stop();
    }
    const engine::Transform* target = nullptr;
    if (fixedHeatOn) {
        if (fireParticles) fireParticles->SetActive(true);
        currentTemperature = Mathf::MoveTowards(currentTemperature, maxTemperature, heatRate * deltaTime);
        speed = Mathf::MoveTowards(speed, maxSpeed, fireSpeedBoost * deltaTime);
        ReportOnce(4, constPressureConstMass);
        target = maxY.Get();
    } else {
        if (fireParticles) fireParticles->SetActive(false);
        currentTemperature = Mathf::MoveTowards(currentTemperature, minTemperature, coolRate * deltaTime);
        speed = Mathf::MoveTowards(speed, moleculeSpeedS3, fireSpeedBoost * 0.5f * deltaTime);
        target = minY.Get();
    }
    // A missing stop leaves the piston where it is.
    if (topHandel && target != nullptr) MovePistonYToward(*target, handleMoveSpeed, deltaTime);
    ShowTemperature(currentTemperatureInt());
}

// Scenario numbers start at 1 and the array at 0, so scenario 4 reads slot 3. The range check also
// protects the write in ReportOnce.
bool MoleculeSystemInstanced::ObjectivePending(int scenarioNumber) const {
    if (scenarioNumber < 1 || scenarioNumber > static_cast<int>(scenarioAndQuestDone.size())) return false;
    return !scenarioAndQuestDone[static_cast<std::size_t>(scenarioNumber - 1)];
}

// Called on every frame of a running scenario; the flag lets only the first call through. It is
// set even without an objective assigned, so the highlights still go out. OnEnable does not clear
// it, so enabling again does not repeat a report.
void MoleculeSystemInstanced::ReportOnce(int scenarioNumber, const ObjectiveRef& objective) {
    if (!ObjectivePending(scenarioNumber)) return;
    if (objective) framework::QuestEventManager::InvokeDoneObjectiveWithoutOrder(objective);
    scenarioAndQuestDone[static_cast<std::size_t>(scenarioNumber - 1)] = true;
}

// Searches every entry, because one object may be listed more than once; a single entry that shows
// it is enough.
bool MoleculeSystemInstanced::ShownInCurrentScenario(const engine::GameObject* object) const {
    const int current = static_cast<int>(scenario);
    const bool highlightsShown = ObjectivePending(current);
    for (const scenariosLockedObjects& entry : scenariosLockedObjectsList) {
        if (entry.scenario != current) continue;
        for (const auto& o : entry.objectsToLock)
            if (o.Get() == object) return true;
        if (!highlightsShown) continue;
        for (const auto& o : entry.highlights)
            if (o.Get() == object) return true;
    }
    return false;
}

void MoleculeSystemInstanced::UpdateScenarioObjects() {
    // Each listed object ends the frame active exactly when the current scenario shows it; only
    // objects whose state differs change, so nothing is switched off and on again every frame.
    auto settle = [this](const std::vector<engine::Ref<engine::GameObject>>& objects) {
        for (const auto& ref : objects) {
            engine::GameObject* object = ref.Get();
            if (object == nullptr) continue;
            // Decided over the whole list, not the entry at hand. Otherwise an object listed for
            // scenarios 1 and 2 would be switched on by one entry and off by the other.
            const bool shown = ShownInCurrentScenario(object);
            if (object->activeSelf() != shown) object->SetActive(shown);
        }
    };
    for (const scenariosLockedObjects& entry : scenariosLockedObjectsList) {
        settle(entry.objectsToLock);
        settle(entry.highlights);
    }
}

// The start values serve the screen-height fallback in OnMouseDrag, which measures travel from the
// press, not from the previous event.
void MoleculeSystemInstanced::OnMouseDown() {
    initialMouseY = engine::Input::mousePosition().y;
    initialHandleSlider = handleSlider;
    dragging = true;
}

void MoleculeSystemInstanced::OnMouseDrag() {
    if (!dragging) return;
    const Vector3 pointer = engine::Input::mousePosition();
    _deltaY = pointer.y - initialMouseY;

    engine::Camera* camera = engine::Camera::main();
    if (topHandel && minY && maxY && camera != nullptr) {
        const engine::Ray ray = camera->ScreenPointToRay(pointer);
        // A plane through the piston facing the camera turns the 2D pointer into a world point at
        // the piston's depth, so the piston keeps up with the pointer at any camera distance.
        const engine::Plane plane((camera->transform().forward() * -1.0f).normalized(),
                                  topHandel->position());
        float enter = 0.0f;
        if (plane.Raycast(ray, enter)) {
            const engine::Transform* parent = topHandel->parent();
            const engine::Transform& space = parent != nullptr ? *parent : *topHandel;
            const float hitY = space.InverseTransformPoint(ray.GetPoint(enter)).y;
            const float low = minY->localPosition().y;
            const float high = maxY->localPosition().y;
            // With stops at 1 and 3, a hit at 2.5 gives 0.75. Stops at equal height give 0 instead
            // of dividing by zero.
            const float t = low == high ? 0.0f : Mathf::Clamp01((hitY - low) / (high - low));
            handleSlider = t;
            handleSliderS3 = t;
            if (scenario == SimulationScenario::ManualHandle) ReportOnce(1, constTempConstMass);
            return;
        }
    }
    // Without a camera, or with the piston behind it: the pointer's travel over the screen height.
    // A screen without height has no travel to measure.
    if (engine::Screen::height() <= 0) return;
    // With sensitivity 1, a press at slider 0.2 followed by 270 pixels of upward travel on a
    // 1080-pixel screen gives 0.2 + 0.25 = 0.45.
    const float t = Mathf::Clamp01(initialHandleSlider +
                                   dragSensitivity * _deltaY / static_cast<float>(engine::Screen::height()));
    handleSlider = t;
    handleSliderS3 = t;
}

void MoleculeSystemInstanced::OnMouseUp() {
    dragging = false;
    _deltaY = 0.0f;
}

// Registers settings by name. The molecule arrays, the drag state and the record of reported
// objectives are left out, being runtime state.
void MoleculeSystemInstanced::Describe(engine::Fields<MoleculeSystemInstanced>& f) {
    using M = MoleculeSystemInstanced;
    f.Base<InstancedMoleculeBatches>();
    f.Field("mesh", &M::mesh);
    f.Field("topHandel", &M::topHandel);
    f.Field("maxY", &M::maxY);
    f.Field("minY", &M::minY);
    f.Field("scenariosLockedObjectsList", &M::scenariosLockedObjectsList);
    f.Field("constTempConstMass", &M::constTempConstMass);
    f.Field("constVolumeConstMass", &M::constVolumeConstMass);
    f.Field("constPressureConstTemp", &M::constPressureConstTemp);
    f.Field("constPressureConstMass", &M::constPressureConstMass);
    f.Field("ChooseModeID", &M::ChooseModeID);
    f.Field("radius", &M::radius);
    f.Field("speed", &M::speed);
    f.Field("useReferenceScale", &M::useReferenceScale);
    f.Field("referenceObject", &M::referenceObject);
    f.Field("referenceScaleInfluence", &M::referenceScaleInfluence);
    f.Field("minReferenceScaleFactor", &M::minReferenceScaleFactor);
    f.Field("maxReferenceScaleFactor", &M::maxReferenceScaleFactor);
    f.Field("bottomClamp", &M::bottomClamp);
    f.Field("topLimit", &M::topLimit);
    f.Field("minTopY", &M::minTopY);
    f.Field("maxTopY", &M::maxTopY);
    f.Field("bottomClampMode", &M::bottomClampMode);
    f.Field("bottomReference", &M::bottomReference);
    f.Field("bottomOffset", &M::bottomOffset);
    f.Field("pressureNeedle", &M::pressureNeedle);
    f.Field("minPressureAngle", &M::minPressureAngle);
    f.Field("maxPressureAngle", &M::maxPressureAngle);
    f.Field("pressureColorController", &M::pressureColorController);
    f.Field("scenario", &M::scenario);
    f.Field("handleSlider", &M::handleSlider);
    f.Field("moleculeCountS1", &M::moleculeCountS1);
    f.Field("moleculeSpeedS1", &M::moleculeSpeedS1);
    f.Field("valveSlider", &M::valveSlider);
    f.Field("valve", &M::valve);
    f.Field("emitParticles", &M::emitParticles);
    f.Field("moleculeCountS2", &M::moleculeCountS2);
    f.Field("moleculeSpeedS2", &M::moleculeSpeedS2);
    f.Field("emitRate", &M::emitRate);
    f.Field("handelSpeed", &M::handelSpeed);
    f.Field("closedRotation", &M::closedRotation);
    f.Field("openRotation", &M::openRotation);
    f.Field("emitAccumulator", &M::emitAccumulator);
    f.Field("fireOn", &M::fireOn);
    f.Field("handleSliderS3", &M::handleSliderS3);
    f.Field("moleculeCountS3", &M::moleculeCountS3);
    f.Field("fireParticles", &M::fireParticles);
    f.Field("tempatureText", &M::tempatureText);
    f.Field("minTemperature", &M::minTemperature);
    f.Field("maxTemperature", &M::maxTemperature);
    f.Field("heatRate", &M::heatRate);
    f.Field("coolRate", &M::coolRate);
    f.Field("currentTemperature", &M::currentTemperature);
    f.Field("fireSpeedBoost", &M::fireSpeedBoost);
    f.Field("moleculeSpeedS3", &M::moleculeSpeedS3);
    f.Field("maxSpeed", &M::maxSpeed);
    f.Field("fixedHeatOn", &M::fixedHeatOn);
    f.Field("fixedHeatParticles", &M::fixedHeatParticles);
    f.Field("moleculeCountS4", &M::moleculeCountS4);
    f.Field("handleMoveSpeed", &M::handleMoveSpeed);
    f.Field("dragSensitivity", &M::dragSensitivity);
    // Operations are looked up by these names too, so renaming a method need not change the
    // string.
    f.Operation("SetScenario", &M::SetScenario);
    f.Operation("SetFireOn", &M::SetFireOn);
    f.Operation("SetValveSlider", &M::SetValveSlider);
    f.Operation("SetSlidersFromDraggable", &M::SetSlidersFromDraggable);
    f.Operation("SetMoleculeCount", &M::SetMoleculeCount);
    f.Operation("SetSpeed", &M::SetSpeed);
}

}  // namespace lab::mechanics_pressure_heat
