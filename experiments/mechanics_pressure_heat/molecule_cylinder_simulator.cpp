/*
 * Keeps molecules wandering inside an upright cylinder centred on this object, in its local space.
 * Three lists hold the transforms, velocities and noise directions, and one index means the same
 * molecule in all of them, so entries are added and removed in all three together. Molecules come
 * in through Spawn or PushExisting and leave through PopOne or ClearAll. Each update first drops
 * destroyed molecules, then steers each one, corrects its speed and bounces it off floor, top and
 * wall.
 */
#include "experiments/mechanics_pressure_heat/molecule_cylinder_simulator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "experiments/mechanics_pressure_heat/wander_motion.h"

namespace lab::mechanics_pressure_heat {

using engine::Vector3;

void Describe(engine::EnumValues<GasPreset>& e) {
    e.Value("P0", GasPreset::P0)
        .Value("P30", GasPreset::P30)
        .Value("P60", GasPreset::P60)
        .Value("P100", GasPreset::P100);
}

void Describe(engine::EnumValues<Phase>& e) {
    e.Value("Air", Phase::Air).Value("Water", Phase::Water);
}

void Molecule::Describe(engine::Fields<Molecule>& f) {
    f.Field("phase", &Molecule::phase);
}

void MoleculeCylinderSimulator::Describe(engine::Fields<MoleculeCylinderSimulator>& f) {
    f.Field("radius", &MoleculeCylinderSimulator::radius);
    f.Field("height", &MoleculeCylinderSimulator::height);
    f.Field("moleculeTemplate", &MoleculeCylinderSimulator::moleculeTemplate);
    f.Field("speed", &MoleculeCylinderSimulator::speed);
    f.Field("speedAcceleration", &MoleculeCylinderSimulator::speedAcceleration);
    f.Field("steerAcceleration", &MoleculeCylinderSimulator::steerAcceleration);
    f.Field("noiseFrequency", &MoleculeCylinderSimulator::noiseFrequency);
    f.Field("drag", &MoleculeCylinderSimulator::drag);
    f.Field("bounciness", &MoleculeCylinderSimulator::bounciness);
}

// Height first, then radius, then angle.
Vector3 MoleculeCylinderSimulator::RandomPoint() {
    const auto y = static_cast<float>(height * rand.NextDouble() - HalfH());
    // The square root spreads points evenly over the disc instead of crowding the axis: a draw of
    // 0.25 gives half the radius, and that inner circle holds a quarter of the area.
    const float r = static_cast<float>(std::sqrt(rand.NextDouble())) * radius;
    const auto angle = static_cast<float>(2 * std::numbers::pi * rand.NextDouble());
    return {r * std::cos(angle), y, r * std::sin(angle)};
}

void MoleculeCylinderSimulator::Append(engine::Transform& molecule, Vector3 velocity, Vector3 noise) {
    trs.emplace_back(&molecule);
    vels.push_back(velocity);
    noises.push_back(noise);
}

void MoleculeCylinderSimulator::Spawn(int count, Phase phase) {
    if (count <= 0) return;
    if (!moleculeTemplate) {
        if (!_warnedTemplate)
            engine::Log::Warning("MoleculeCylinderSimulator: no moleculeTemplate, no molecule is made");
        _warnedTemplate = true;
        return;
    }
    for (int i = 0; i < count; ++i) {
        engine::GameObject& object = moleculeTemplate->Instantiate(&transform());
        object.transform().SetLocalPosition(RandomPoint());
        Molecule* molecule = object.GetComponent<Molecule>();
        if (molecule == nullptr) molecule = &object.AddComponent<Molecule>();
        molecule->phase = phase;
        // The velocity is drawn in its own statement, before the noise. As two arguments of one
        // call the order of the draws would be unspecified, and the same random sequence could
        // give different molecules.
        const Vector3 velocity = RandomUnitDirection(rand) * speed;
        Append(object.transform(), velocity, RandomUnitDirection(rand));
    }
}

// Takes the last entry, so no other index shifts, and drops destroyed ones first, so what it hands
// out still exists. The molecule is neither destroyed nor moved to another parent; that is left to
// the caller. When none is left the outputs are cleared.
bool MoleculeCylinderSimulator::PopOne(engine::Ref<engine::Transform>& molecule, Vector3& velocity,
                                       Vector3& noise) {
    DropDestroyed();
    if (trs.empty()) {
        molecule = nullptr;
        velocity = noise = Vector3::zero();
        return false;
    }
    molecule = trs.back();
    velocity = vels.back();
    noise = noises.back();
    trs.pop_back();
    vels.pop_back();
    noises.pop_back();
    return true;
}

void MoleculeCylinderSimulator::PushExisting(engine::Transform& molecule, Vector3 velocity, Vector3 noise) {
    molecule.SetParent(&transform(), true);
    molecule.SetLocalPosition(RandomPoint());
    // A noise direction shorter than 1e-5 is too small to steer by and is replaced with a random
    // one; the velocity is taken as given.
    if (noise.sqrMagnitude() < 1e-10f) noise = RandomUnitDirection(rand);
    Append(molecule, velocity, noise);
}

void MoleculeCylinderSimulator::ClearAll() {
    for (const auto& molecule : trs)
        if (engine::Transform* t = molecule.Get()) engine::Object::Destroy(t->gameObject());
    trs.clear();
    vels.clear();
    noises.clear();
}

void MoleculeCylinderSimulator::DropDestroyed() {
    // Going from the back, an erase shifts only entries already checked.
    for (std::size_t i = trs.size(); i-- > 0;) {
        if (trs[i]) continue;
        const auto at = static_cast<std::ptrdiff_t>(i);
        trs.erase(trs.begin() + at);
        vels.erase(vels.begin() + at);
        noises.erase(noises.begin() + at);
    }
}

void MoleculeCylinderSimulator::Update() {
    Simulate(engine::Time::deltaTime());
}

void MoleculeCylinderSimulator::Simulate(float frameTime) {
    // This has to come before the loop, because MoveMolecule dereferences its transform without a
    // check.
    DropDestroyed();
    const float dt = WanderDeltaTime(frameTime);
    for (std::size_t i = 0; i < trs.size(); ++i) MoveMolecule(i, dt);
}

void MoleculeCylinderSimulator::MoveMolecule(std::size_t i, float dt) {
    engine::Transform& t = *trs[i];
    const Vector3 p = t.localPosition();
    Vector3 v = vels[i];
    SteerAndDrag(v, noises[i], rand, dt, {steerAcceleration, noiseFrequency, drag});

    // A molecule almost at rest has no direction to speed up along, so it gets a random one, with
    // no more speed than one step of acceleration allows: 0.1 for a dt of 0.02 and an acceleration
    // of 5.
    if (v.magnitude() < 1e-8f)
        v = RandomUnitDirection(rand) * std::min(speed, dt * speedAcceleration);
    else
        v = SpeedToward(v, speed, dt * speedAcceleration);
    // The wall takes the horizontal step with this velocity, before the floor or top turns it.
    const Vector3 stepVelocity = v;

    // Unlike the one-vessel simulator, a bounce scales the whole velocity.
    const auto bounce = [this](Vector3 direction, float length) {
        return length <= 1e-5f ? Vector3::zero() : direction.normalized() * (length * bounciness);
    };
    float y = p.y + dt * v.y;
    if (y > HalfH()) {
        y = HalfH();
        // The vertical sign is forced, not flipped, so a molecule beyond the top that is already
        // moving down is not sent up again.
        v = bounce({v.x, -std::fabs(v.y), v.z}, v.magnitude());
    } else if (y < -HalfH()) {
        y = -HalfH();
        v = bounce({v.x, std::fabs(v.y), v.z}, v.magnitude());
    }

    float x = p.x + dt * stepVelocity.x;
    float z = p.z + dt * stepVelocity.z;
    const float distance = std::sqrt(x * x + z * z);
    if (distance > radius) {
        const Vector3 n(x / distance, 0, z / distance);
        // Mirrors the velocity about the wall's normal: (3, 1, 0) against a normal of (1, 0, 0)
        // becomes (-3, 1, 0) before scaling. In a corner it has already been scaled by the floor
        // or top, so a bounciness of 0.8 leaves 0.64 of the speed.
        v = bounce(v - n * (2 * Vector3::Dot(v, n)), v.magnitude());
        x = n.x * radius;
        z = n.z * radius;
    }
    t.SetLocalPosition({x, y, z});
    vels[i] = v;
}

}  // namespace lab::mechanics_pressure_heat
