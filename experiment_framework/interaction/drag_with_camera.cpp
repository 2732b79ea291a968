/*
 * Carries a scene object by hanging it under an anchor transform and later puts it back or leaves
 * it at a drop place. Cooldown zones say which object is picked and where it may be dropped; the
 * anchor comes from DragWithCameraManager, by view mode, or from a fixed transform. On pick-up the
 * carriers store the object's parent and local pose, which the drop needs, and `target` marks that
 * something is being carried. NewDragWithCamera searches a list of zones and lets a DraggableAR on
 * the object handle its own pose. DragWithCamera uses two zones on its own object and enables one
 * at a time.
 */
#include "experiment_framework/interaction/drag_with_camera.h"

#include "engine/core/log.h"
#include "engine/physics/rigidbody.h"
#include "experiment_framework/hubs/event_manager.h"
#include "experiment_framework/hud/controller_panel.h"
#include "experiment_framework/view_mode/change_view_mode.h"

namespace lab::framework {

namespace {

// A scale or offset vector no longer than this counts as not set.
constexpr float kZeroScale = 1e-5f;

// An object without a Rigidbody is left as it is, so callers need not check for one.
void SetKinematic(engine::GameObject& object, bool kinematic) {
    if (auto* body = object.GetComponent<engine::Rigidbody>()) body->SetIsKinematic(kinematic);
}

engine::Transform* Anchor(const engine::Ref<DragWithCameraManager>& manager,
                          const engine::Ref<engine::Transform>& fixed) {
    // A manager takes precedence even when it has no anchor to give: `fixed` is not tried as a
    // second choice, and the result can be null.
    if (auto* m = manager.Get()) return m->GetCurrentDragPos();
    return fixed.Get();
}

}  // namespace

void DragWithCameraManager::Describe(engine::Fields<DragWithCameraManager>& f) {
    f.Field("cubeDragPos", &DragWithCameraManager::cubeDragPos);
    f.Field("markerBaseDragPos", &DragWithCameraManager::markerBaseDragPos);
    f.Field("markerLessDragPos", &DragWithCameraManager::markerLessDragPos);
    f.Field("currentDragPos", &DragWithCameraManager::currentDragPos);
}

// Also stores its choice in currentDragPos. For a view mode other than 1, 2 or 3 it returns the
// anchor chosen last, or the one set in the scene if there was no choice yet.
engine::Transform* DragWithCameraManager::GetCurrentDragPos() {
    switch (ChangeViewMode::viewMode) {
        case 1:
            currentDragPos = markerBaseDragPos;
            break;
        case 2:
            currentDragPos = markerLessDragPos;
            break;
        case 3:
            currentDragPos = cubeDragPos;
            break;
        default:
            break;
    }
    return currentDragPos.Get();
}

void DraggableAR::Describe(engine::Fields<DraggableAR>& f) {
    f.Field("scaleOnPickup", &DraggableAR::scaleOnPickup);
    f.Field("resetLocalPos", &DraggableAR::resetLocalPos);
    f.Field("resetLocalRotation", &DraggableAR::resetLocalRotation);
    f.Field("positionOffset", &DraggableAR::positionOffset);
}

void DraggableAR::OnPickUp() {
    engine::Transform& t = transform();
    initialParent = t.parent();
    initialLocalPosition = t.localPosition();
    initialLocalRotation = t.localRotation();
    initialLocalScale = t.localScale();
    // A zero scaleOnPickup means the object keeps its size; applying it would shrink the object to
    // nothing.
    if (scaleOnPickup.magnitude() > kZeroScale) t.SetLocalScale(scaleOnPickup);
    // With the reset, the offset is the whole local position. Without it, the offset is added to
    // the present one: (0, 0, 1) with an offset of (0, 0.5, 0) gives (0, 0.5, 1).
    if (resetLocalPos) {
        t.SetLocalPosition(positionOffset);
    } else if (positionOffset.magnitude() > kZeroScale) {
        t.SetLocalPosition(t.localPosition() + positionOffset);
    }
    if (resetLocalRotation) t.SetLocalRotation(engine::Quaternion::identity());
}

void DraggableAR::OnDrop(engine::Transform* parent, engine::Vector3 initialPosition,
                         engine::Transform* dropZone, bool backToStartPos) {
    engine::Transform& t = transform();
    if (backToStartPos || dropZone == nullptr) {
        // The parent must be set first, because initialPosition is measured in that parent's
        // space.
        t.SetParent(parent, true);
        t.SetLocalPosition(initialPosition);
    } else {
        t.SetParent(dropZone, true);
        t.SetPosition(dropZone->position());
    }
    t.SetLocalRotation(initialLocalRotation);
    t.SetLocalScale(initialLocalScale);
}

void NewDragWithCamera::Describe(engine::Fields<NewDragWithCamera>& f) {
    f.Field("dragPos", &NewDragWithCamera::dragPos);
    f.Field("resetLocalPos", &NewDragWithCamera::resetLocalPos);
    f.Field("resetLocalRotation", &NewDragWithCamera::resetLocalRotation);
    f.Field("cooldowns", &NewDragWithCamera::cooldowns);
    f.Field("dragWithCameraManager", &NewDragWithCamera::dragWithCameraManager);
    f.Field("backToStartPos", &NewDragWithCamera::backToStartPos);
    f.Operation("PickUp", &NewDragWithCamera::PickUp);
    f.Operation("Drop", &NewDragWithCamera::Drop);
    f.Operation("SetTargetNull", &NewDragWithCamera::SetTargetNull);
}

void NewDragWithCamera::OnEnable() {
    EventManager::DropDragWithCamera.Add(this, &NewDragWithCamera::Drop);
}

void NewDragWithCamera::OnDisable() {
    EventManager::DropDragWithCamera.Remove(this, &NewDragWithCamera::Drop);
}

// Takes the object from the first zone in the list that has one; empty entries are skipped. With
// nothing in reach it returns silently.
void NewDragWithCamera::PickUp() {
    // A second pick-up would take the anchor for the first object's home and strand it there.
    if (target) {
        engine::Log::Warning("NewDragWithCamera is already carrying " + target->name());
        return;
    }
    engine::GameObject* picked = nullptr;
    for (const auto& zone : cooldowns)
        if (auto* z = zone.Get(); z != nullptr && z->GetTriggeredObject() != nullptr) {
            picked = z->GetTriggeredObject();
            break;
        }
    if (picked == nullptr) return;
    // The anchor is checked before anything is stored or moved, so a failed pick-up leaves
    // `target` empty and the object untouched.
    engine::Transform* anchor = Anchor(dragWithCameraManager, dragPos);
    if (anchor == nullptr) {
        engine::Log::Warning("NewDragWithCamera has no anchor to carry " + picked->name());
        return;
    }
    engine::Transform& t = picked->transform();
    target = picked;
    // These must be read before SetParent, which makes the local values relative to the anchor.
    targetInitialParent = t.parent();
    targetInitialPosition = t.localPosition();
    targetInitialRotation = t.localRotation();
    targetInitialLocalScale = t.localScale();
    // Keeps the world pose, so an object for which no reset is chosen is carried at the distance
    // it was picked up from.
    t.SetParent(anchor, true);
    // An object with a DraggableAR looks after itself: the reset flags of this component and the
    // kinematic switch do not apply to it.
    if (auto* own = picked->GetComponent<DraggableAR>()) {
        own->OnPickUp();
    } else {
        if (resetLocalPos) t.SetLocalPosition(engine::Vector3::zero());
        if (resetLocalRotation) t.SetLocalRotation(engine::Quaternion::identity());
        // Keeps physics from pulling the object away from its anchor while it is carried.
        SetKinematic(*picked, true);
    }
    EventManager::InvokeDragWithCameraTargetChanged(target);
}

// Returns at once when nothing is carried, so the drop event may arrive at any time.
void NewDragWithCamera::Drop() {
    engine::GameObject* carried = target.Get();
    if (carried == nullptr) return;
    // Stays null when no zone offers a place, and the object then goes home just as with
    // backToStartPos.
    engine::Transform* dropZone = nullptr;
    for (const auto& zone : cooldowns)
        if (auto* z = zone.Get(); z != nullptr && z->GetDropZoneObject() != nullptr) {
            dropZone = &z->GetDropZoneObject()->transform();
            break;
        }
    engine::Transform& t = carried->transform();
    if (auto* own = carried->GetComponent<DraggableAR>()) {
        own->OnDrop(targetInitialParent.Get(), targetInitialPosition, dropZone, backToStartPos);
    } else {
        if (backToStartPos || dropZone == nullptr) {
            t.SetParent(targetInitialParent.Get(), true);
            t.SetLocalPosition(targetInitialPosition);
        } else {
            t.SetParent(dropZone, true);
            t.SetPosition(dropZone->position());
            // Placing the object in a zone hands it back to physics; one that is sent home stays
            // kinematic.
            SetKinematic(*carried, false);
        }
        // Comes after SetParent because local values count from the new parent; in a drop zone the
        // old local rotation and scale are applied relative to the zone.
        t.SetLocalRotation(targetInitialRotation);
        t.SetLocalScale(targetInitialLocalScale);
    }
    target = nullptr;
}

void DragWithCamera::Describe(engine::Fields<DragWithCamera>& f) {
    f.Field("dragPos", &DragWithCamera::dragPos);
    f.Field("backToStartPos", &DragWithCamera::backToStartPos);
    f.Field("dragWithCameraManager", &DragWithCamera::dragWithCameraManager);
    f.Operation("Pickup", &DragWithCamera::Pickup);
    f.Operation("Drop", &DragWithCamera::Drop);
}

// The order of the Cooldown components on this object matters: the first is for picking up, the
// second for dropping. The drop zone starts disabled because nothing is carried yet.
void DragWithCamera::Start() {
    const auto zones = GetComponents<Cooldown>();
    if (!zones.empty()) cooldownPickup = zones[0];
    if (zones.size() > 1) cooldownDrop = zones[1];
    if (auto* drop = cooldownDrop.Get()) drop->SetEnabled(false);
    if (auto* canvas = ExperimentCanvas::instance.Get())
        if (auto* pointer = canvas->pointer.Get()) pointer->gameObject().SetActive(true);
}

void DragWithCamera::Pickup() {
    if (target) {
        engine::Log::Warning("DragWithCamera is already carrying " + target->name());
        return;
    }
    auto* pickup = cooldownPickup.Get();
    engine::GameObject* picked = pickup != nullptr ? pickup->GetTriggeredObject() : nullptr;
    engine::Transform* anchor = Anchor(dragWithCameraManager, dragPos);
    // A missing anchor ends the attempt silently here. Past this line `pickup` cannot be null,
    // since `picked` came from it.
    if (picked == nullptr || anchor == nullptr) return;
    engine::Transform& t = picked->transform();
    target = picked;
    targetParent = t.parent();
    targetInitialPosition = t.localPosition();
    targetInitialRotation = t.localRotation();
    targetLocalScale = t.localScale();
    // The world scale becomes the local scale under the anchor. An object of local scale 0.5 in a
    // parent of scale 2 has world scale 1 and keeps its size under an unscaled anchor.
    targetWorldScale = t.lossyScale();
    t.SetParent(anchor, false);
    t.SetLocalPosition(engine::Vector3::zero());
    t.SetLocalRotation(engine::Quaternion::identity());
    t.SetLocalScale(targetWorldScale);
    SetKinematic(*picked, true);
    // The two zones swap roles while something is carried; Drop swaps them back.
    pickup->SetEnabled(false);
    if (auto* drop = cooldownDrop.Get()) drop->SetEnabled(true);
}

void DragWithCamera::Drop() {
    engine::GameObject* carried = target.Get();
    if (carried == nullptr) return;
    auto* drop = cooldownDrop.Get();
    // Read before the drop zone is disabled below.
    engine::GameObject* place = drop != nullptr ? drop->GetTriggeredObject() : nullptr;
    engine::Transform& t = carried->transform();
    // The object returns to its first parent even when it is left at a drop place, so the stored
    // local rotation and scale fit again. Only the position differs between the two outcomes.
    t.SetParent(targetParent.Get(), true);
    t.SetLocalRotation(targetInitialRotation);
    t.SetLocalScale(targetLocalScale);
    if (backToStartPos || place == nullptr) {
        t.SetLocalPosition(targetInitialPosition);
    } else {
        t.SetPosition(place->transform().position());
        SetKinematic(*carried, false);
    }
    if (drop != nullptr) drop->SetEnabled(false);
    if (auto* pickup = cooldownPickup.Get()) pickup->SetEnabled(true);
    // Frees the carrier: until this is cleared, Pickup refuses a new object.
    target = nullptr;
}

}  // namespace lab::framework
