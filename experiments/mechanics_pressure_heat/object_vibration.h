// The compressor of the gas-solubility vessel: while it runs it shakes, its pressure-gauge needle
// turns to the target angle and trembles there, and one part glows; when it stops, all three ease
// back to rest.
//
// Rules it keeps:
// - Rest is what the scene started with: the position, the needle's Euler angles and the glow of
//   the emission renderer's own material instance ("_Emissive_Color" as a base colour times an
//   intensity, its largest channel).
// - The needle moves the shorter way round by at most its speed x frame time and lands on the
//   target exactly; the glow moves by at most emissionLerpSpeed x frame time.
// - Without a needle or without "_Emissive_Color", that step does nothing; disabling restores the
//   starting glow.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/serial/type_registry.h"

namespace lab::mechanics_pressure_heat {

class ObjectVibration : public engine::Component {
  public:
    // Main toggle
    bool isWorking = false;
    // Position vibration
    float amplitude = 0.01f;
    float frequency = 20.0f;
    bool localSpace = true;
    // Gauge needle, turned about its local z axis.
    engine::Ref<engine::Transform> needle;
    float targetAngleZ = 90.0f;
    float needleMoveSpeed = 180.0f;
    float needleReturnSpeed = 240.0f;
    float needleJitterAmplitude = 2.0f;
    float needleJitterFrequency = 6.0f;
    float jitterStartThresholdDeg = 0.5f;
    // Emission
    engine::Ref<engine::Renderer> emissionTarget;
    float workingEmissionIntensity = 5.0f;
    float emissionLerpSpeed = 5.0f;

    // Captured when the scene starts.
    engine::Vector3 originalPosition;
    engine::Vector3 initialNeedleEuler;
    std::shared_ptr<engine::Material> matInstance;
    engine::Color baseEmissiveColor = engine::Color::white();
    float originalIntensity = 0.0f;

    void SetIsWorking(bool state) { isWorking = state; }
    // 0 gives 90 degrees, 100 or more gives 60; a negative value gives 90.
    void SetTargetValue(float value);

    void Start() override;
    void Update() override;
    void OnDisable() override;

    static void Describe(engine::Fields<ObjectVibration>& f);

  private:
    void Shake(float dt);
    void TurnNeedle(float dt);
    void Glow(float dt);
    bool HasEmission() const;

    // The needle's z angle as last written (its Euler angles as read back may be an equivalent triple).
    float _needleZ = 0.0f;
};

}  // namespace lab::mechanics_pressure_heat
