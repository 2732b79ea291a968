/*
 * Drives a balloon's fill, from 0 to 1, through the renderer's property block, and separately
 * swaps two balloon objects on a toggle event. An automatic fill moves targetFill, each Update
 * eases currentFill towards it, and WriteProperties hands the result to the shader with the base
 * alpha. Awake must run before anything is written, since it looks up the property ids the writers
 * use. BalloonController shares no state with this path and reacts only to the event.
 */
#include "experiments/chemistry_biology_earth/balloon_shader_controller.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/render/shader.h"
#include "experiment_framework/hubs/event_manager.h"

namespace lab::chemistry_biology_earth {

using engine::Mathf;

void BalloonShaderController::Awake() {
    if (!targetRenderer) targetRenderer = GetComponent<engine::Renderer>();
    _inflateId = engine::Shader::PropertyToID(inflateParam);
    _startInflateYId = engine::Shader::PropertyToID(startInflateYParam);
    _alphaId = engine::Shader::PropertyToID(alphaParam);
    targetFill = Mathf::Clamp01(targetFill);
    currentFill = Mathf::Clamp01(currentFill);
    WriteProperties();
}

// Leaves targetFill alone, so the next Update starts easing back towards it; to hold a value, set
// the target as well.
void BalloonShaderController::SetCurrentFill01(float v) {
    currentFill = Mathf::Clamp01(v);
    WriteProperties();
}

void BalloonShaderController::SetTargetFill01(float v) {
    targetFill = Mathf::Clamp01(v);
}

// The speed is in fill per second: from 0.2 at 0.5 the target reaches 1 after 1.6 s. A rejected
// speed leaves a fill already running as it was.
void BalloonShaderController::StartFilling(float speed) {
    if (speed <= 0.0f) {
        engine::Log::Warning("StartFilling called with non-positive speed. Ignoring.");
        return;
    }
    fillDirection = 1;
    autoFillSpeed = speed;
}

void BalloonShaderController::StartUnfilling(float speed) {
    if (speed <= 0.0f) {
        engine::Log::Warning("StartUnfilling called with non-positive speed. Ignoring.");
        return;
    }
    // The direction carries the sign, which is why the speed must be positive here too.
    fillDirection = -1;
    autoFillSpeed = speed;
}

void BalloonShaderController::StopAutoFill() {
    fillDirection = 0;
    autoFillSpeed = 0.0f;
}

void BalloonShaderController::SetStartInflateY(float objectSpaceY) {
    engine::Renderer* renderer = targetRenderer.Get();
    if (renderer == nullptr) return;
    // The block is read back before it is changed, so the inflate and alpha values in it survive.
    // The height is kept nowhere else in this component.
    renderer->GetPropertyBlock(_block);
    _block.SetFloat(_startInflateYId, objectSpaceY);
    renderer->SetPropertyBlock(_block);
}

void BalloonShaderController::Update() {
    const float dt = engine::Time::deltaTime();
    if (std::fabs(static_cast<float>(fillDirection)) > 0.0001f && autoFillSpeed > 0.0f) {
        // The target moves before the easing below, so the shown fill already follows it in the
        // same frame.
        targetFill = Mathf::Clamp01(targetFill + static_cast<float>(fillDirection) * autoFillSpeed * dt);
        // The clamp stops the target at an end, and the automatic fill switches itself off there;
        // the easing goes on until currentFill has caught up.
        if (Mathf::Approximately(targetFill, 0.0f) || Mathf::Approximately(targetFill, 1.0f)) StopAutoFill();
    }
    // SmoothDamp carries its velocity in _vel from frame to frame, while MoveTowards covers at
    // most lerpSpeed x dt and never overshoots.
    if (useDampedSmoothing)
        currentFill = Mathf::SmoothDamp(currentFill, targetFill, _vel, smoothTime, Mathf::Infinity, dt);
    else
        currentFill = Mathf::MoveTowards(currentFill, targetFill, lerpSpeed * dt);
    WriteProperties();
}

void BalloonShaderController::WriteProperties() {
    engine::Renderer* renderer = targetRenderer.Get();
    if (renderer == nullptr) return;
    renderer->GetPropertyBlock(_block);
    _block.SetFloat(_inflateId, currentFill);
    _block.SetFloat(_alphaId, baseAlpha);
    renderer->SetPropertyBlock(_block);
}

// The direction and speed of the automatic fill are not registered, only the values it works on.
void BalloonShaderController::Describe(engine::Fields<BalloonShaderController>& f) {
    using S = BalloonShaderController;
    f.Field("targetFill", &S::targetFill);
    f.Field("currentFill", &S::currentFill);
    f.Field("useDampedSmoothing", &S::useDampedSmoothing);
    f.Field("smoothTime", &S::smoothTime);
    f.Field("lerpSpeed", &S::lerpSpeed);
    f.Field("inflateParam", &S::inflateParam);
    f.Field("startInflateYParam", &S::startInflateYParam);
    f.Field("alphaParam", &S::alphaParam);
    f.Field("targetRenderer", &S::targetRenderer);
    f.Field("baseAlpha", &S::baseAlpha);
    f.Operation("SetCurrentFill01", &S::SetCurrentFill01);
    f.Operation("SetTargetFill01", &S::SetTargetFill01);
    f.Operation("StartFilling", &S::StartFilling);
    f.Operation("StartUnfilling", &S::StartUnfilling);
    f.Operation("StopAutoFill", &S::StopAutoFill);
    f.Operation("SetStartInflateY", &S::SetStartInflateY);
}

// Paired with OnDisable using the same object and method, so the toggle is heard only while the
// component is enabled.
void BalloonController::OnEnable() {
    framework::EventManager::ParticleToggleClicked.Add(this, &BalloonController::OnParticleToggleClicked);
}

void BalloonController::OnDisable() {
    framework::EventManager::ParticleToggleClicked.Remove(this, &BalloonController::OnParticleToggleClicked);
}

// True shows the transparent balloon and plays the effect; false brings the opaque one back and
// leaves the effect as it is. Each reference may be empty and is then skipped.
void BalloonController::OnParticleToggleClicked(bool state) {
    if (engine::GameObject* opaque = balloonOpac.Get()) opaque->SetActive(!state);
    if (engine::GameObject* transparent = balloonTrasparent.Get()) transparent->SetActive(state);
    if (!state) return;
    if (engine::ParticleSystem* effect = particle.Get()) effect->Play();
}

void BalloonController::Describe(engine::Fields<BalloonController>& f) {
    f.Field("balloonOpac", &BalloonController::balloonOpac);
    f.Field("balloonTrasparent", &BalloonController::balloonTrasparent);
    f.Field("particle", &BalloonController::particle);
    f.Operation("OnParticleToggleClicked", &BalloonController::OnParticleToggleClicked);
}

}  // namespace lab::chemistry_biology_earth
