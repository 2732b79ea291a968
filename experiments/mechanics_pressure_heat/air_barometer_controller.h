// The air scope of the atmospheric-pressure lesson: the air's molecules in a transparent sphere.
// At higher altitude fewer of them are shown, they move more slowly and tremble less, and an air
// model shrinks along z, rises and shimmers. The barometer writes `preset`; the change is taken up
// on the next frame.
//
// Rules it keeps:
// - The pool is built once, at creation: poolSize molecules from the template, hidden, under
//   moleculesParent. An altitude only shows or hides pool entries, always the first ones in pool
//   order (newly shown ones start at fresh random points), and retargets the smoothing:
//   round-half-even(density x poolSize) are shown (800, 600, 440 and 360 of 800).
// - Each shown molecule wanders (its velocity turned toward a randomly steered direction), is
//   mirrored off the sphere wall of radius maxR = sphereRadius - max(padding, tremble + 0.001) and,
//   with the barrier on, pushed out of the box to its nearest face; it is shown trembling about that
//   path, held inside maxR and outside the box. A steady frame allocates nothing.
// - Without a molecule template the pool stays empty, with one error line, and the rest of the start
//   goes on.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"
#include "engine/render/material.h"
#include "engine/serial/asset_database.h"
#include "engine/serial/type_registry.h"

namespace lab::mechanics_pressure_heat {

class AirBarometerController : public engine::Component {
  public:
    enum class AltitudePreset { M0 = 0, M2500 = 1, M4400 = 2, M5610 = 3 };

    struct Preset {
        // Share of the pool shown.
        float density = 1.0f;
        // Factors on baseSpeed and baseJitterAmplitude.
        float speed = 1.0f;
        float jitter = 1.0f;
        float scaleZ = 1.0f;
        // Rise of the air model above its start height.
        float yDelta = 0.0f;

        static void Describe(engine::Fields<Preset>& f);
    };

    struct Molecule {
        engine::Ref<engine::Transform> go;
        // Where its wander path is, without the tremble (world).
        engine::Vector3 basePos;
        engine::Vector3 vel;
        float jitterPhase = 0.0f;
        // Radians per second.
        float jitterFreq = 0.0f;
    };

    float sphereRadius = 0.5f;
    float padding = 0.02f;
    bool barrierEnabled = false;
    engine::Ref<engine::Transform> barrierTransform;
    engine::Vector3 barrierBoxSize{0.35f, 0.02f, 0.35f};
    std::shared_ptr<engine::Template> moleculeTemplate;
    int poolSize = 800;
    AltitudePreset preset = AltitudePreset::M0;
    Preset preset_0m{1, 1, 1, 1, 0};
    Preset preset_2500m{0.75f, 0.95f, 0.9f, 0.85f, 0.05f};
    Preset preset_4400m{0.55f, 0.9f, 0.8f, 0.7f, 0.1f};
    Preset preset_5610m{0.45f, 0.85f, 0.7f, 0.55f, 0.15f};
    engine::Ref<engine::Transform> scaleTarget;
    bool snapScaleOnAwake = true;
    float scaleSmoothTime = 0.35f;
    float scaleMaxSpeed = 0.0f;
    engine::Ref<engine::Transform> yMoveTarget;
    bool yMoveLocal = true;
    bool snapYOnAwake = true;
    float ySmoothTime = 0.35f;
    float yMaxSpeed = 0.0f;
    bool materialOffsetEnabled = false;
    std::shared_ptr<engine::Material> targetMaterial;
    std::string textureProperty = "_BaseMap";
    engine::Vector2 baseOffset{0, 0};
    engine::Vector2 offsetAmplitude{0.15f, 0.12f};
    engine::Vector2 offsetSpeed{0.05f, 0.08f};
    int noiseSeed = 1337;
    bool useUnscaledTime = false;
    float baseSpeed = 1.8f;
    float turnRate = 1.2f;
    float wanderStrength = 1.5f;
    float baseJitterAmplitude = 0.05f;
    float baseJitterFrequency = 4.0f;
    float jitterFreqRandomness = 0.3f;
    engine::Ref<engine::Transform> moleculesParent;

    std::vector<Molecule> pool;
    AltitudePreset lastPreset = AltitudePreset::M0;
    Preset current;
    float targetScaleZ = 1.0f;
    float scaleVelZ = 0.0f;
    float baseY = 0.0f;
    float targetY = 0.0f;
    float yVel = 0.0f;
    int texPropId = -1;
    engine::Vector2 initialOffset;
    float noiseOffsetX = 0.0f;
    float noiseOffsetY = 0.0f;

    // The shown molecules: the first entries of the pool.
    std::span<Molecule> active() { return {pool.data(), _activeCount}; }
    std::span<const Molecule> active() const { return {pool.data(), _activeCount}; }

    const Preset& GetPreset(AltitudePreset slot) const;
    // Radius the molecules are kept within at the applied altitude.
    float MaxRadius() const;

    void Awake() override;
    void Update() override;

    static void Describe(engine::Fields<AirBarometerController>& f);

    void BuildPool();
    void ClearPool();
    void CacheBaseY();
    void ApplyPreset();
    void AdjustActiveCount();
    void InitOrSnapScale();
    void InitOrSnapY();
    void InitMaterialOffset();
    engine::Vector3 RandomPointInsideSphere() const;
    engine::Vector3 WorldToLocal(engine::Vector3 world) const;
    engine::Vector3 LocalToWorld(engine::Vector3 local) const;
    engine::Vector3 ClampToSphere(engine::Vector3 worldPos, float maxR) const;
    static bool PushOutOfBox(engine::Vector3& worldPos, const engine::Transform* boxT, engine::Vector3 size,
                             engine::Vector3& worldNormal);
    void AnimateScale(float dt);
    void AnimateY(float dt);
    void UpdateMaterialOffset(float dt);

  private:
    void MoveMolecule(Molecule& molecule, float dt, float amplitude, float speed, float maxR,
                      const engine::Transform* box);

    std::size_t _activeCount = 0;
};

void Describe(engine::EnumValues<AirBarometerController::AltitudePreset>& e);

}  // namespace lab::mechanics_pressure_heat
