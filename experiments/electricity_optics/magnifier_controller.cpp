/*
 * Moves a lens vertically from a slider value and turns yes/no focus signals into smoke and a
 * quest report. Awake records the rest position that SetMovement offsets from, so it has to run
 * before Start places the lens. Both signal handlers report through ReportOnce and share its flag.
 */
#include "experiments/electricity_optics/magnifier_controller.h"

#include "engine/math/mathf.h"
#include "experiment_framework/hubs/quest_event_manager.h"

namespace lab::electricity_optics {

void MagnifierController::Describe(engine::Fields<MagnifierController>& f) {
    using M = MagnifierController;
    f.Field("_magnifier", &M::_magnifier);
    f.Field("_smokeParticle", &M::_smokeParticle);
    f.Field("_minOffsetY", &M::_minOffsetY);
    f.Field("_maxOffsetY", &M::_maxOffsetY);
    f.Field("_focalLengthObjectiveID", &M::_focalLengthObjectiveID);
    f.Operation("SetMovement", &M::SetMovement);
    f.Operation("HandleSmokeParticle", &M::HandleSmokeParticle);
    f.Operation("CheckFocalLengthQuest", &M::CheckFocalLengthQuest);
}

void MagnifierController::Awake() {
    if (!_magnifier) _magnifier = &transform();
    // Offsets are added to this stored position, not to the current one, so repeated slider calls
    // do not accumulate.
    _basePosition = _magnifier->localPosition();
}

void MagnifierController::Start() {
    StopSmoke();
    SetMovement(0);
}

void MagnifierController::StopSmoke() {
    if (engine::ParticleSystem* smoke = _smokeParticle.Get())
        smoke->Stop(true, engine::ParticleSystemStopBehavior::StopEmittingAndClear);
}

void MagnifierController::SetMovement(float sliderValue) {
    if (!_magnifier) return;
    // With the default range of -1 to 1, a slider value of 0.25 gives -1 + 0.25 * 2 = -0.5.
    const float offset = _minOffsetY + engine::Mathf::Clamp01(sliderValue) * (_maxOffsetY - _minOffsetY);
    _magnifier->SetLocalPosition(_basePosition + engine::Vector3{0, offset, 0});
}

void MagnifierController::ReportOnce() {
    if (_focalLengthQuestIsDone) return;
    framework::QuestEventManager::InvokeDoneTheObjectiveWithDelay(_focalLengthObjectiveID, kObjectiveDelay);
    _focalLengthQuestIsDone = true;
}

void MagnifierController::HandleSmokeParticle(bool state) {
    engine::ParticleSystem* smoke = _smokeParticle.Get();
    if (smoke == nullptr) return;
    // The call that starts the smoke returns here; a later yes, with the smoke playing, reports.
    if (state && !smoke->isPlaying()) {
        smoke->Play();
        return;
    }
    if (state) {
        ReportOnce();
        return;
    }
    if (smoke->isPlaying()) StopSmoke();
}

void MagnifierController::CheckFocalLengthQuest(bool state) {
    if (state) ReportOnce();
}

}  // namespace lab::electricity_optics
