/*
 * Scrubs one animator state from a slider. A slider event stores a target time and may report the
 * objective; each frame then eases the current time toward that target and poses the animator at
 * it. Awake has to run first, because it hashes the state name that playback uses.
 */
#include "experiments/chemistry_biology_earth/arm_muscle_controller.h"

#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "experiment_framework/hubs/quest_event_manager.h"

namespace lab::chemistry_biology_earth::EighthGrade {

void ArmMuscleController::Describe(engine::Fields<ArmMuscleController>& f) {
    using A = ArmMuscleController;
    f.Field("_armAnimation", &A::_armAnimation);
    f.Field("_slider", &A::_slider);
    f.Field("stateName", &A::stateName);
    f.Field("layerIndex", &A::layerIndex);
    f.Field("smoothTime", &A::smoothTime);
    f.Field("_changeSliderValueObjectiveID", &A::_changeSliderValueObjectiveID);
    f.Operation("OnSliderChanged", &A::OnSliderChanged);
}

void ArmMuscleController::Awake() {
    stateHash = engine::Animator::StringToHash(stateName);
    if (auto* animator = _armAnimation.Get()) animator->SetSpeed(0.0f);
}

void ArmMuscleController::OnSliderChanged(float normalizedValue) {
    if (normalizedValue > kReportAbove)
        framework::QuestEventManager::InvokeDoneTheQuestObjective(_changeSliderValueObjectiveID);
    targetNormalizedTime = normalizedValue;
}

void ArmMuscleController::Update() {
    currentNormalizedTime = engine::Mathf::SmoothDampUnguarded(
        currentNormalizedTime, targetNormalizedTime, currentVelocity, smoothTime, engine::Time::deltaTime());
    // The time is damped before this check, so it keeps following the slider even while no
    // animator is assigned.
    engine::Animator* animator = _armAnimation.Get();
    if (animator == nullptr) return;
    animator->Play(stateHash, layerIndex, static_cast<float>(currentNormalizedTime));
    // A zero-length update evaluates the pose Play has just selected without moving time forward.
    animator->Update(0.0f);
}

}  // namespace lab::chemistry_biology_earth::EighthGrade
