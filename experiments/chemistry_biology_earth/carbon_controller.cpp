/*
 * Joins hydrogen molecules to a carbon model one at a time. A pick-up leaves only the held
 * molecule's collider on and stops the camera drag. Its entry into the carbon starts a shrink and
 * fires the next animation trigger together. When the shrink completes, the molecule is hidden,
 * camera and colliders are given back, and the objective is reported.
 */
#include "experiments/chemistry_biology_earth/carbon_controller.h"

#include "engine/core/transform.h"
#include "engine/tween/transform_tweens.h"
#include "experiment_framework/hubs/event_manager.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "experiment_framework/interaction/draggable.h"

namespace lab::chemistry_biology_earth::NinthGrade {

namespace {

constexpr float kShrinkSeconds = 0.5f;

}  // namespace

void CollisionSequenceAnimator::Describe(engine::Fields<CollisionSequenceAnimator>& f) {
    f.Field("animator", &CollisionSequenceAnimator::animator);
    f.Field("triggerNames", &CollisionSequenceAnimator::triggerNames);
    f.Operation("FireNextAnimation", &CollisionSequenceAnimator::FireNextAnimation);
}

// An empty list never counts as finished; with three triggers the sequence is finished once the
// index is 3.
bool CollisionSequenceAnimator::Finished() const {
    return !triggerNames.empty() && _nextIndex >= static_cast<int>(triggerNames.size());
}

void CollisionSequenceAnimator::FireNextAnimation() {
    engine::Animator* machine = animator.Get();
    if (Finished() || machine == nullptr || triggerNames.empty()) return;
    // A trigger the animation has not used up stays set and could start its step late, so all are
    // cleared before the next is set.
    for (const std::string& name : triggerNames) machine->ResetTrigger(name);
    machine->SetTrigger(triggerNames[static_cast<std::size_t>(_nextIndex)]);
    // Moves on only after a trigger was set, so a call without an animator does not use up a step.
    ++_nextIndex;
}

void CarbonController::Describe(engine::Fields<CarbonController>& f) {
    using C = CarbonController;
    f.Field("_collisionSequenceAnimator", &C::_collisionSequenceAnimator);
    f.Field("_observerEachCarbonModeObjectiveID", &C::_observerEachCarbonModeObjectiveID);
    f.Field("_h2ColliderList", &C::_h2ColliderList);
    f.Operation("OnH2PickedUp", &C::OnH2PickedUp);
    f.Operation("OnH2Entered", &C::OnH2Entered);
}

void CarbonController::SetH2Colliders(bool enabled) {
    for (const auto& collider : _h2ColliderList)
        if (engine::Collider* c = collider.Get()) c->SetEnabled(enabled);
}

void CarbonController::OnH2PickedUp(engine::Collider* tagert) {
    // All go off before the held one goes on, since that one is normally in the list too; a null
    // argument leaves them all off.
    SetH2Colliders(false);
    framework::EventManager::InvokeCameraCanDrag(false);
    if (tagert != nullptr) tagert->SetEnabled(true);
}

void CarbonController::OnH2Entered(engine::GameObject* targetH2) {
    if (targetH2 == nullptr) return;
    // Ends the drag so that the pointer no longer moves the molecule while it shrinks.
    if (auto* drag = targetH2->GetComponent<framework::Draggable>()) drag->SetEnabled(false);
    // The tween is linked to this object because its callback uses this controller. The molecule
    // is kept as a Ref, and Joined accepts null.
    engine::TweenScale(targetH2->transform(), engine::Vector3::zero(), kShrinkSeconds)
        .SetLink(gameObject())
        .OnComplete([this, h2 = engine::Ref<engine::GameObject>(targetH2)] { Joined(h2.Get()); });
    if (CollisionSequenceAnimator* stepper = _collisionSequenceAnimator.Get()) stepper->FireNextAnimation();
}

// A null molecule skips only the hiding; the camera and colliders must still come back, or no
// further molecule could be joined.
void CarbonController::Joined(engine::GameObject* targetH2) {
    if (targetH2 != nullptr) targetH2->SetActive(false);
    framework::EventManager::InvokeCameraCanDrag(true);
    framework::EventManager::InvokeDropDragWithCamera();
    framework::EventManager::InvokeCooldownTriggerExit();
    SetH2Colliders(true);
    framework::QuestEventManager::InvokeDoneTheQuestObjective(_observerEachCarbonModeObjectiveID);
}

}  // namespace lab::chemistry_biology_earth::NinthGrade
