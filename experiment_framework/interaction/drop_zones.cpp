/*
 * Handles objects that enter trigger volumes: it records and places them, snaps them to a set
 * position, or grips them between two jaws. A drop zone remembers the draggable that last entered,
 * and PutOnDropZone later makes it the current one and sets its pose, after sending the earlier
 * one home. Gripping, and snapping in its cooldown mode, take their object from a Cooldown
 * instead. Both finish over time, in a tween callback or a coroutine, so they hold the object by
 * Ref and check it again before use.
 */
#include "experiment_framework/interaction/drop_zones.h"

#include "engine/core/object.h"
#include "engine/tween/transform_tweens.h"
#include "experiment_framework/hubs/event_manager.h"

namespace lab::framework {

namespace {

// Both filters must pass, and an unset one lets everything through: an empty tag accepts any tag
// and a null target any object.
bool PassesFilters(const std::string& tag, const engine::Ref<engine::GameObject>& target,
                   const engine::GameObject& entering) {
    if (!tag.empty() && !entering.CompareTag(tag)) return false;
    return !target || target.Get() == &entering;
}

}  // namespace

void DropZone::Describe(engine::Fields<DropZone>& f) {
    f.Field("triggerTag", &DropZone::triggerTag);
    f.Field("targetObject", &DropZone::targetObject);
    f.Field("onDropObject", &DropZone::onDropObject);
    f.Field("onRemoveObject", &DropZone::onRemoveObject);
    f.Operation("PutOnDropZone", &DropZone::PutOnDropZone);
    f.Operation("EmptyDropZone", &DropZone::EmptyDropZone);
}

void DropZone::Start() {
    dragWithCamera = engine::FindObjectOfType<DragWithCamera>(true);
}

void DropZone::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject& entering = other.gameObject();
    if (!PassesFilters(triggerTag, targetObject, entering)) return;
    auto* draggable = entering.GetComponent<Draggable>();
    triggeredDraggable = draggable;
    // One carried in by the pointer counts only once it comes to rest in here by other means.
    if (draggable != nullptr && !draggable->IsDragging()) onDropObject.Invoke();
}

void DropZone::OnTriggerExit(engine::Collider& other) {
    engine::GameObject& leaving = other.gameObject();
    if (targetObject && targetObject.Get() != &leaving) return;
    auto* recorded = triggeredDraggable.Get();
    // Only the recorded object's exit counts. If A enters and then B, A leaving raises nothing,
    // because B is now the record.
    if (recorded == nullptr || &recorded->gameObject() != &leaving) return;
    onRemoveObject.Invoke();
    triggeredDraggable = nullptr;
}

void DropZone::PutOnDropZone() {
    // This must run before currentDraggable is overwritten, or the earlier object would never be
    // sent home. If the recorded object is the same one, it goes home and is then put back on the
    // zone below.
    EmptyDropZone();
    if (auto* carrier = dragWithCamera.Get()) carrier->Drop();
    currentDraggable = triggeredDraggable;
    auto* placed = currentDraggable.Get();
    if (placed == nullptr) return;
    // Drop comes before the pose is set because it may send the object home; the next line then
    // overrides that position.
    placed->Drop();
    placed->transform().SetPositionAndRotation(transform().position(), transform().rotation());
}

void DropZone::EmptyDropZone() {
    if (auto* placed = currentDraggable.Get()) placed->BackToStartPos();
    currentDraggable = nullptr;
}

void SnapOnTrigger::Describe(engine::Fields<SnapOnTrigger>& f) {
    f.Field("destinationTransform", &SnapOnTrigger::destinationTransform);
    f.Field("disableDraggable", &SnapOnTrigger::disableDraggable);
    f.Field("forCooldownUse", &SnapOnTrigger::forCooldownUse);
    f.Operation("SnapTarget", &SnapOnTrigger::SnapTarget);
}

void SnapOnTrigger::Awake() {
    if (forCooldownUse) cooldownScript = GetComponent<Cooldown>();
}

void SnapOnTrigger::OnTriggerEnter(engine::Collider& other) {
    if (!forCooldownUse && !objectSnapped) Snap(other.gameObject());
}

void SnapOnTrigger::SnapTarget() {
    auto* zone = cooldownScript.Get();
    engine::GameObject* triggered = zone != nullptr ? zone->GetTriggeredObject() : nullptr;
    if (!objectSnapped && triggered != nullptr) Snap(*triggered);
}

void SnapOnTrigger::Snap(engine::GameObject& object) {
    auto* destination = destinationTransform.Get();
    if (destination == nullptr) return;
    engine::Transform& t = object.transform();
    // Parenting comes first, keeping the world pose, so that the tween runs in this object's local
    // space. The destination's local position is used unchanged, so the two line up when the
    // destination is a direct child of this object.
    t.SetParent(&transform(), true);
    t.SetLocalRotation(engine::Quaternion::identity());
    engine::TweenLocalMove(t, destination->localPosition(), 0.5f)
        .OnComplete(
            [self = engine::Ref<SnapOnTrigger>(this), snapped = engine::Ref<engine::GameObject>(&object)] {
                // The tween may outlast this component or the moved object, so both are looked up
                // again here.
                auto* zone = self.Get();
                if (zone == nullptr) return;
                // Set when the 0.5 second move ends; from then on both OnTriggerEnter and
                // SnapTarget refuse further objects.
                zone->objectSnapped = true;
                EventManager::InvokeObjectSnapped(true);
                auto* o = snapped.Get();
                if (!zone->disableDraggable || o == nullptr) return;
                if (auto* draggable = o->GetComponent<Draggable>()) draggable->SetEnabled(false);
            });
}

void Scissors::Describe(engine::Fields<Scissors>& f) {
    f.Field("openDegree", &Scissors::openDegree);
    f.Field("closeDegree", &Scissors::closeDegree);
    f.Field("grabDuration", &Scissors::grabDuration);
    f.Field("scissors", &Scissors::scissors);
    f.Field("grabPos", &Scissors::grabPos);
    f.Operation("Grab", &Scissors::Grab);
    f.Operation("Drop", &Scissors::Drop);
}

void Scissors::Awake() {
    grabCooldown = GetComponentInChildren<Cooldown>(true);
}

// The jaws turn by equal and opposite amounts, added to their present rotation. With openDegree 20
// and closeDegree -20, the first jaw turns -20 and then 20, ending where it began; other pairs
// leave a remainder.
void Scissors::Animate(float degree, float duration) {
    const float turns[] = {-degree, degree};
    for (std::size_t i = 0; i < scissors.size() && i < 2; ++i)
        if (auto* jaw = scissors[i].Get())
            engine::TweenRotate(*jaw, {0, turns[i], 0}, duration, engine::RotateMode::AddWorldAxes);
}

void Scissors::Grab() {
    auto* zone = grabCooldown.Get();
    engine::GameObject* triggered = zone != nullptr ? zone->GetTriggeredObject() : nullptr;
    if (triggered == nullptr) return;
    StartRoutine(GrabRoutine(triggered));
}

engine::Routine Scissors::GrabRoutine(engine::Ref<engine::GameObject> object) {
    // The zone stays off while the object is held; DropRoutine switches it on again.
    if (auto* zone = grabCooldown.Get()) zone->SetEnabled(false);
    Animate(openDegree, grabDuration / 2);
    co_await engine::WaitForSeconds{grabDuration / 2};
    // The object may have been destroyed during the wait, so the Ref is read again before it is
    // used.
    auto* held = object.Get();
    if (held == nullptr) co_return;
    grabObject = held;
    if (auto* at = grabPos.Get()) {
        held->transform().SetParent(at, true);
        // With a zero local position and no local rotation, the object takes on the exact pose of
        // grabPos.
        held->transform().SetLocalPosition(engine::Vector3::zero());
        held->transform().SetLocalRotation(engine::Quaternion::identity());
    }
    Animate(closeDegree, grabDuration / 2);
}

void Scissors::Drop() {
    if (!grabObject) return;
    StartRoutine(DropRoutine());
}

engine::Routine Scissors::DropRoutine() {
    if (auto* zone = grabCooldown.Get()) zone->SetEnabled(true);
    if (auto* held = grabObject.Get()) held->transform().SetParent(nullptr, true);
    // Cleared before the wait, so a second Drop during the animation returns at once.
    grabObject = nullptr;
    Animate(openDegree, grabDuration / 2);
    co_await engine::WaitForSeconds{grabDuration / 2};
    Animate(closeDegree, grabDuration / 2);
}

}  // namespace lab::framework
