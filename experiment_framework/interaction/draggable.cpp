/*
 * Turns pointer input into object movement in two ways, one fed by mouse callbacks and one by the
 * interface's drag events. In both, an accepted press sets isDragging and makes the body
 * kinematic, moves are ignored while that flag is clear, and the end of the drag clears it. Start
 * caches the camera and components that the later callbacks read, so it has to run first. During a
 * mouse drag the trigger callbacks update backToStartPos, which Drop reads to choose between the
 * start position and physics.
 */
#include "experiment_framework/interaction/draggable.h"

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "experiment_framework/hubs/quest_event_manager.h"

namespace lab::framework {

namespace {

// The world point under the pointer at the screen depth of `at`.
engine::Vector3 PointerPointAtDepthOf(const engine::Camera& camera, engine::Vector2 pointer,
                                      engine::Vector3 at) {
    // Screen z is the distance in front of the camera, so reusing it keeps the object as far away
    // as it was: at depth 5 it stays at depth 5.
    const float depth = camera.WorldToScreenPoint(at).z;
    return camera.ScreenToWorldPoint({pointer.x, pointer.y, depth});
}

}  // namespace

void Draggable::Describe(engine::Fields<Draggable>& f) {
    f.Field("rb", &Draggable::rb);
    f.Field("backToStartPos", &Draggable::backToStartPos);
    f.Field("stickLayerMask", &Draggable::stickLayerMask);
    f.Field("collisionLayerMask", &Draggable::collisionLayerMask);
    f.Field("dragobjectiveID", &Draggable::dragobjectiveID);
    f.Field("useCostumeInitialPos", &Draggable::useCostumeInitialPos);
    f.Field("costumeInitialPos", &Draggable::costumeInitialPos);
    f.Field("OnDrag", &Draggable::OnDrag);
    f.Field("OnDrop", &Draggable::OnDrop);
    f.Operation("Drop", &Draggable::Drop);
    f.Operation("OnMouseUp", &Draggable::OnMouseUp);
    f.Operation("BackToStartPos", &Draggable::BackToStartPos);
    f.Operation("SetIsDragging", &Draggable::SetIsDragging);
}

void Draggable::OnEnable() {
    EventManager::isARMode.Add(this, &Draggable::OnARMode);
    EventManager::isCubeARMode.Add(this, &Draggable::OnARMode);
}

void Draggable::OnDisable() {
    EventManager::isARMode.Remove(this, &Draggable::OnARMode);
    EventManager::isCubeARMode.Remove(this, &Draggable::OnARMode);
}

// Serves both AR events. A false state is ignored, so leaving an AR view does not switch dragging
// back on.
void Draggable::OnARMode(bool state) {
    if (state) SetEnabled(false);
}

void Draggable::Start() {
    mainCamera = engine::Camera::main();
    if (!rb) rb = GetComponent<engine::Rigidbody>();
    objectCollider = GetComponent<engine::Collider>();
    // Stored in local space, so going home still works after the parent has moved.
    initialPosition = transform().localPosition();
}

void Draggable::RaiseSoluble(bool dragging) const {
    if (auto* container = GetComponent<SolubleContainer>())
        EventManager::InvokeIsDraggingSolubleContainer(dragging, container->SolubleName());
}

void Draggable::OnMouseDown() {
    isDragging = true;
    RaiseSoluble(true);
    if (auto* body = rb.Get()) body->SetIsKinematic(true);
    if (dragobjectiveID && !objectiveQuestIsDone) {
        QuestEventManager::InvokeDoneTheQuestObjective(dragobjectiveID);
        objectiveQuestIsDone = true;
    }
    OnDrag.Invoke();
}

void Draggable::OnMouseDrag() {
    auto* camera = mainCamera.Get();
    if (!isDragging || camera == nullptr) return;
    const engine::Vector2 pointer = engine::Input::PrimaryPointer().position;
    engine::RaycastHit hit;
    // A sticky surface within 100 units wins, and the object goes exactly to the hit point. This
    // can change its depth, which the next free move starts from.
    if (engine::Physics::Raycast(camera->ScreenPointToRay({pointer.x, pointer.y, 0}), hit, 100.0f,
                                 stickLayerMask)) {
        transform().SetPosition(hit.point);
        return;
    }
    const engine::Vector3 point = PointerPointAtDepthOf(*camera, pointer, transform().position());
    // The ray starts 0.1 above the point so that a point slightly under a surface still finds it.
    // With a floor at 0 and a point at -0.05, the ray starts at 0.05, hits 0, and the object is
    // placed at 0.01.
    if (engine::Physics::Raycast(point + engine::Vector3::up() * 0.1f, engine::Vector3::down(), hit, 10.0f,
                                 collisionLayerMask)) {
        transform().SetPosition(hit.point + engine::Vector3::up() * 0.01f);
        return;
    }
    transform().SetPosition(point);
}

void Draggable::OnMouseUp() {
    Drop();
}

void Draggable::Drop() {
    if (isDragging) {
        isDragging = false;
        RaiseSoluble(false);
        // Going home leaves the body kinematic; only the other branch gives it back to physics.
        if (backToStartPos) {
            BackToStartPos();
        } else if (auto* body = rb.Get()) {
            body->SetIsKinematic(false);
        }
    }
    // Runs even when nothing was being dragged, so DropZone::PutOnDropZone can announce a drop for
    // an object already at rest.
    OnDrop.Invoke();
}

void Draggable::BackToStartPos() {
    if (useCostumeInitialPos) {
        if (auto* start = costumeInitialPos.Get()) transform().SetLocalPosition(start->localPosition());
        return;
    }
    transform().SetLocalPosition(initialPosition);
}

void Draggable::OnTriggerEnter(engine::Collider& other) {
    if (other.CompareTag(kDropZoneTag)) backToStartPos = false;
}

// The state is one flag, not a count of zones: enter A, enter B, leave A, and the object will go
// home although it is still inside B.
void Draggable::OnTriggerExit(engine::Collider& other) {
    if (other.CompareTag(kDropZoneTag)) backToStartPos = true;
}

void Draggable_NewInput::Describe(engine::Fields<Draggable_NewInput>& f) {
    f.Field("collisionLayerMask", &Draggable_NewInput::collisionLayerMask);
}

void Draggable_NewInput::Start() {
    mainCamera = engine::Camera::main();
    rb = GetComponent<engine::Rigidbody>();
    objectCollider = GetComponent<engine::Collider>();
    animator = GetComponentInChildren<engine::Animator>();
}

bool Draggable_NewInput::AnimationFinished() const {
    // An object without an animation has nothing to wait for.
    auto* a = animator.Get();
    // normalizedTime counts plays of the current state on layer 0, so 0.5 is half way through the
    // first play and holds the drag back, while 1.5 lets it start.
    return a == nullptr || a->GetCurrentAnimatorStateInfo(0).normalizedTime > 1.0f;
}

void Draggable_NewInput::OnBeginDrag(engine::PointerEventData&) {
    if (!AnimationFinished()) return;
    isDragging = true;
    if (auto* body = rb.Get()) body->SetIsKinematic(true);
}

void Draggable_NewInput::OnDrag(engine::PointerEventData& eventData) {
    auto* camera = mainCamera.Get();
    if (!isDragging || camera == nullptr) return;
    const engine::Vector3 from = transform().position();
    const engine::Vector3 target = PointerPointAtDepthOf(*camera, eventData.position, from);
    const engine::Vector3 travel = target - from;
    const float distance = travel.magnitude();
    // Half the collider's half-size: the sweep tests a box a quarter of the object's size.
    engine::Vector3 halfExtents;
    if (auto* c = objectCollider.Get()) halfExtents = c->bounds().extents * 0.5f;
    // A blocked move is dropped whole, not shortened to the point of contact. The distance check
    // avoids dividing by zero, and triggers are ignored so that drop-zone volumes do not stop the
    // drag.
    if (distance > 0.0f &&
        engine::Physics::BoxCast(from, halfExtents, travel / distance, transform().rotation(), distance,
                                 collisionLayerMask, engine::QueryTriggerInteraction::Ignore))
        return;
    transform().SetPosition(target);
}

void Draggable_NewInput::OnEndDrag(engine::PointerEventData&) {
    isDragging = false;
    if (auto* body = rb.Get()) body->SetIsKinematic(false);
}

void SolubleContainer::Describe(engine::Fields<SolubleContainer>& f) {
    f.Field("_solubleName", &SolubleContainer::_solubleName);
}

void SolubleContainer::Awake() {
    collider = GetComponent<engine::SphereCollider>();
}

void SolubleContainer::OnEnable() {
    EventManager::CanPickupContainers.Add(this, &SolubleContainer::OnCanPickupContainers);
}

void SolubleContainer::OnDisable() {
    EventManager::CanPickupContainers.Remove(this, &SolubleContainer::OnCanPickupContainers);
}

// Only the sphere collider is switched. The component itself stays enabled, so it still hears the
// event that turns the collider on again.
void SolubleContainer::OnCanPickupContainers(bool state) {
    if (auto* c = collider.Get()) c->SetEnabled(state);
}

}  // namespace lab::framework
