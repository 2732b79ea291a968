/*
 * Holds two components that do not call each other. PowderPour waits for StartPour, then sends a
 * growing depth and a falling turbulence to the water material each frame until the depth reaches
 * its limit. PowderContainer needs no such call: each frame it turns its tilt into a pour
 * fraction, which drains the fill level and sets the grain emission. The level is shown through a
 * property block at the start, after each drain and on a refill.
 */
#include "experiments/chemistry_biology_earth/powder_pour.h"

#include <algorithm>

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/math/vector.h"

namespace lab::chemistry_biology_earth {

namespace {

constexpr float kStartDepth = 0.05f;
constexpr float kSurfaceTurbulence = 0.35f;
// Taken off in full at the greatest depth, which leaves 0.35 - 0.25 = 0.10.
constexpr float kTurbulenceDrop = 0.25f;

}  // namespace

void PowderPour::Describe(engine::Fields<PowderPour>& f) {
    f.Field("waterMat", &PowderPour::waterMat);
    f.Field("diffusionSpeed", &PowderPour::diffusionSpeed);
    f.Field("maxDiffusion", &PowderPour::maxDiffusion);
    f.Field("currentDepth", &PowderPour::currentDepth);
    f.Operation("StartPour", &PowderPour::StartPour);
}

void PowderPour::StartPour() {
    isPouring = true;
    // A later pour continues from the depth already reached instead of jumping back to the
    // surface.
    currentDepth = std::max(currentDepth, kStartDepth);
    if (waterMat) waterMat->SetFloat("_PowderIntensity", 1.0f);
}

void PowderPour::Update() {
    if (!waterMat || !isPouring) return;
    // Capped at the limit, so the comparison at the end of this method is met even when a frame
    // would overshoot.
    currentDepth = std::min(currentDepth + diffusionSpeed * engine::Time::deltaTime(), maxDiffusion);
    waterMat->SetFloat("_DiffusionDepth", currentDepth);
    // A limit of 0 would divide by zero; it counts as fully diffused instead.
    const float depthShare =
        maxDiffusion != 0.0f ? engine::Mathf::Clamp01(currentDepth / maxDiffusion) : 1.0f;
    waterMat->SetFloat("_TurbulenceAmount", kSurfaceTurbulence - kTurbulenceDrop * depthShare);
    if (engine::Mathf::Approximately(currentDepth, maxDiffusion)) isPouring = false;
}

void PowderContainer::Describe(engine::Fields<PowderContainer>& f) {
    using P = PowderContainer;
    f.Field("powderRenderer", &P::powderRenderer);
    f.Field("pourPoint", &P::pourPoint);
    f.Field("grainParticles", &P::grainParticles);
    f.Field("pourStartAngle", &P::pourStartAngle);
    f.Field("pourMaxAngle", &P::pourMaxAngle);
    f.Field("secondsToEmptyAtMaxTilt", &P::secondsToEmptyAtMaxTilt);
    f.Field("maxEmissionRate", &P::maxEmissionRate);
    f.Field("fillLevel", &P::fillLevel);
    f.Operation("Refill", &P::Refill);
}

void PowderContainer::Start() {
    ShowFillLevel();
}

void PowderContainer::Refill() {
    fillLevel = 1.0f;
    ShowFillLevel();
}

void PowderContainer::ShowFillLevel() {
    engine::Renderer* powder = powderRenderer.Get();
    if (powder == nullptr) return;
    // The present block is read first because setting it replaces the whole block; other values on
    // the renderer would be lost without this.
    powder->GetPropertyBlock(_block);
    _block.SetFloat("_FillLevel", fillLevel);
    powder->SetPropertyBlock(_block);
}

float PowderContainer::PourFraction() const {
    // Equal angles leave no range to divide by, and the container then does not pour at any tilt.
    if (pourMaxAngle == pourStartAngle) return 0.0f;
    // The angle between the two up directions runs from 0 to 180 whichever way the container
    // leans, and a turn about its own axis does not count.
    const float tilt = engine::Vector3::Angle(transform().up(), engine::Vector3::up());
    return engine::Mathf::Clamp01((tilt - pourStartAngle) / (pourMaxAngle - pourStartAngle));
}

void PowderContainer::Update() {
    const float f = PourFraction();
    engine::ParticleSystem* grains = grainParticles.Get();
    if (f > 0.0f && fillLevel > 0.0f) {
        // The divisor is kept at 0.01 s or more, so a duration of 0 empties the container very
        // fast instead of dividing by zero. With f = 0.5 and 6 s, the level falls by 1/12 per
        // second.
        fillLevel = std::max(
            fillLevel - engine::Time::deltaTime() * f / std::max(secondsToEmptyAtMaxTilt, 0.01f), 0.0f);
        ShowFillLevel();
        // The level has already been drained and shown, so a container without grains still
        // empties.
        if (grains == nullptr) return;
        if (!grains->isPlaying()) grains->Play();
        grains->emission().rateOverTime = f * maxEmissionRate;
        // Repeated on each pouring frame, as the mouth moves with the tilt.
        if (const engine::Transform* mouth = pourPoint.Get())
            grains->transform().SetPositionAndRotation(mouth->position(), mouth->rotation());
        return;
    }
    if (grains == nullptr || !grains->isPlaying()) return;
    grains->emission().rateOverTime = 0.0f;
    // Ends just the emission, so grains already in the air finish their fall.
    grains->Stop(true, engine::ParticleSystemStopBehavior::StopEmitting);
}

}  // namespace lab::chemistry_biology_earth
