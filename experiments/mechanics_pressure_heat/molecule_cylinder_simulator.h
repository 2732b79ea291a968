// The two-cylinder form of the gas-solubility display: one cylinder of wandering gas molecules and
// one of dissolved molecules, and a molecule that dissolves or comes out of solution jumps from one
// to a random point of the other. MoleculeCylinderSimulator runs one cylinder; Molecule marks each
// molecule's phase.
//
// Rules it keeps:
// - Lengths are in the cylinder's local space: axis local y, floor at -HalfH, top at +HalfH. Every
//   molecule heads for the one speed of its cylinder; a bounce scales the whole velocity.
// - trs, vels and noises are index-aligned; PopOne takes the last molecule and hands its object over
//   without destroying it, PushExisting adopts one.
// - A template without a Molecule gets one; without a template a spawn says so once and makes none.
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

enum class GasPreset : int { P0 = 0, P30 = 1, P60 = 2, P100 = 3 };
enum class Phase : int { Air = 0, Water = 1 };

void Describe(engine::EnumValues<GasPreset>& e);
void Describe(engine::EnumValues<Phase>& e);

class Molecule : public engine::Component {
  public:
    Phase phase = Phase::Air;

    static void Describe(engine::Fields<Molecule>& f);
};

class MoleculeCylinderSimulator : public engine::Component {
  public:
    float radius = 0.04f;
    float height = 0.05f;
    std::shared_ptr<engine::Template> moleculeTemplate;
    float speed = 0.02f;
    float speedAcceleration = 0.05f;
    float steerAcceleration = 0.02f;
    float noiseFrequency = 2.5f;
    float drag = 0.02f;
    float bounciness = 0.9f;

    std::vector<engine::Ref<engine::Transform>> trs;
    std::vector<engine::Vector3> vels;
    std::vector<engine::Vector3> noises;
    engine::RandomGenerator rand;

    float HalfH() const { return height / 2; }
    int Count() const { return static_cast<int>(trs.size()); }

    // `count` new molecules at once, at random points of the whole cylinder.
    void Spawn(int count, Phase phase);
    // Takes the last molecule out of the lists (its object stays); false with an empty handle and zero
    // vectors when there is none.
    bool PopOne(engine::Ref<engine::Transform>& molecule, engine::Vector3& velocity, engine::Vector3& noise);
    // Adopts a molecule at a random point of this cylinder, keeping its velocity and steering.
    void PushExisting(engine::Transform& molecule, engine::Vector3 velocity, engine::Vector3 noise);
    // Destroys every listed molecule's object.
    void ClearAll();

    void Update() override;
    // One frame of motion (the benchmark and tests call it with their own time).
    void Simulate(float frameTime);

    static void Describe(engine::Fields<MoleculeCylinderSimulator>& f);

  private:
    engine::Vector3 RandomPoint();
    void MoveMolecule(std::size_t index, float dt);
    void DropDestroyed();
    void Append(engine::Transform& molecule, engine::Vector3 velocity, engine::Vector3 noise);

    bool _warnedTemplate = false;
};

}  // namespace lab::mechanics_pressure_heat
