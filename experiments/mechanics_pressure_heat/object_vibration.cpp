/*
 * Drives a machine's shake, needle turn and glow from one flag, and eases each back when the flag
 * drops. Start must run first, since it captures the rest position, needle angles and emission
 * that the later steps measure from. Update then passes one frame time to three independent steps,
 * which share only isWorking. The glow's current level lives in the material, the needle's in a
 * field.
 */
#include "experiments/mechanics_pressure_heat/object_vibration.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/time.h"
#include "engine/math/mathf.h"

namespace lab::mechanics_pressure_heat {

using engine::Mathf;
using engine::Vector3;

namespace {

constexpr std::string_view kEmissiveColor = "_Emissive_Color";

float LargestChannel(engine::Color c) {
    return std::max({c.r, c.g, c.b});
}

// Alpha is scaled too, so the division in Start and the multiplication in Glow cancel: at
// intensity 2, alpha 1 is stored as 0.5 and comes back as 1.
engine::Color Times(engine::Color c, float k) {
    return engine::Color(c.r * k, c.g * k, c.b * k, c.a * k);
}

}  // namespace

void ObjectVibration::Describe(engine::Fields<ObjectVibration>& f) {
    f.Field("isWorking", &ObjectVibration::isWorking);
    f.Field("amplitude", &ObjectVibration::amplitude);
    f.Field("frequency", &ObjectVibration::frequency);
    f.Field("localSpace", &ObjectVibration::localSpace);
    f.Field("needle", &ObjectVibration::needle);
    f.Field("targetAngleZ", &ObjectVibration::targetAngleZ);
    f.Field("needleMoveSpeed", &ObjectVibration::needleMoveSpeed);
    f.Field("needleReturnSpeed", &ObjectVibration::needleReturnSpeed);
    f.Field("needleJitterAmplitude", &ObjectVibration::needleJitterAmplitude);
    f.Field("needleJitterFrequency", &ObjectVibration::needleJitterFrequency);
    f.Field("jitterStartThresholdDeg", &ObjectVibration::jitterStartThresholdDeg);
    f.Field("emissionTarget", &ObjectVibration::emissionTarget);
    f.Field("workingEmissionIntensity", &ObjectVibration::workingEmissionIntensity);
    f.Field("emissionLerpSpeed", &ObjectVibration::emissionLerpSpeed);
    f.Operation("SetIsWorking", &ObjectVibration::SetIsWorking);
    f.Operation("SetTargetValue", &ObjectVibration::SetTargetValue);
}

void ObjectVibration::SetTargetValue(float value) {
    // A value of 50 gives 90 - 30 * 0.5 = 75.
    targetAngleZ = 90 - 30 * Mathf::Clamp01(value / 100);
}

void ObjectVibration::Start() {
    // Shake reads this point in the space localSpace names at that moment, so the flag must keep
    // its value from here on.
    originalPosition = localSpace ? transform().localPosition() : transform().position();
    if (engine::Transform* n = needle.Get()) {
        initialNeedleEuler = n->localEulerAngles();
        _needleZ = initialNeedleEuler.z;
    }
    if (engine::Renderer* r = emissionTarget.Get()) matInstance = r->material();
    if (HasEmission()) {
        const engine::Color emissive = matInstance->GetColor(kEmissiveColor);
        originalIntensity = LargestChannel(emissive);
        // The colour (2, 1, 0.5) splits into intensity 2 and base (1, 0.5, 0.25). Black would
        // divide by zero, so its base is white.
        baseEmissiveColor =
            originalIntensity == 0 ? engine::Color::white() : Times(emissive, 1 / originalIntensity);
    }
}

bool ObjectVibration::HasEmission() const {
    return matInstance && matInstance->HasProperty(kEmissiveColor);
}

void ObjectVibration::Update() {
    const float dt = engine::Time::deltaTime();
    Shake(dt);
    TurnNeedle(dt);
    Glow(dt);
}

void ObjectVibration::Shake(float dt) {
    engine::Transform& t = transform();
    Vector3 position;
    if (isWorking) {
        const float time = engine::Time::time();
        const float tf = time * frequency;
        // Noise of roughly 0 to 1 is recentred to -1 to 1: a sample of 0.75 at amplitude 0.01
        // shifts by 0.005. Adding to the rest position keeps the shake from drifting.
        const Vector3 offset(2 * (Mathf::PerlinNoise(tf, 0) - 0.5f), 2 * (Mathf::PerlinNoise(0, tf) - 0.5f),
                             2 * (Mathf::PerlinNoise(tf * 0.5f, time * 0.5f) - 0.5f));
        position = originalPosition + offset * amplitude;
    } else {
        const Vector3 current = localSpace ? t.localPosition() : t.position();
        // A 0.02 s frame covers 20% of the remaining way; frames of 0.1 s or more land at once.
        position = Vector3::Lerp(current, originalPosition, Mathf::Clamp01(dt * 10));
    }
    if (localSpace)
        t.SetLocalPosition(position);
    else
        t.SetPosition(position);
}

void ObjectVibration::TurnNeedle(float dt) {
    engine::Transform* n = needle.Get();
    if (n == nullptr) return;
    const float target = isWorking ? targetAngleZ : initialNeedleEuler.z;
    const float speed = isWorking ? needleMoveSpeed : needleReturnSpeed;
    float z = Mathf::MoveTowardsAngle(_needleZ, target, speed * dt);
    // The tremble is stored in _needleZ, so the next move starts from the swayed angle. At 180
    // degrees/s a 1/60 s frame can take back 3 degrees, more than the default sway of 2.
    if (isWorking && std::fabs(Mathf::DeltaAngle(z, targetAngleZ)) <= jitterStartThresholdDeg)
        z += needleJitterAmplitude *
             std::sin(2 * std::numbers::pi_v<float> * needleJitterFrequency * engine::Time::time());
    _needleZ = z;
    n->SetLocalEulerAngles({initialNeedleEuler.x, initialNeedleEuler.y, z});
}

void ObjectVibration::Glow(float dt) {
    if (!HasEmission()) return;
    const float current = LargestChannel(matInstance->GetColor(kEmissiveColor));
    const float target = isWorking ? workingEmissionIntensity : originalIntensity;
    const float intensity = Mathf::MoveTowards(current, target, emissionLerpSpeed * dt);
    // Scaling the stored base, not the current colour, keeps the hue even after the intensity has
    // been 0.
    matInstance->SetColor(kEmissiveColor, Times(baseEmissiveColor, intensity));
}

void ObjectVibration::OnDisable() {
    if (HasEmission()) matInstance->SetColor(kEmissiveColor, Times(baseEmissiveColor, originalIntensity));
}

}  // namespace lab::mechanics_pressure_heat
