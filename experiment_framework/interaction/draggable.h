// Pick-and-place dragging of experiment objects that have a physics body.
//
// A Draggable is carried under the pointer while pressed (kinematic, sticking to shelf surfaces or
// resting on the floor below the pointer) and on release goes back to where it started, unless the
// last "Drop Zone" volume it heard of was one it entered: then physics takes it over where it was
// let go. AR views switch it off; there objects are handled with timed zones instead.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/scene_event.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/animator.h"
#include "engine/render/camera.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/event_system.h"
#include "experiment_framework/hubs/event_manager.h"
#include "experiment_framework/quest/quest_data.h"

namespace lab::framework {

class Draggable : public engine::Component {
  public:
    static constexpr const char* kDropZoneTag = "Drop Zone";

    engine::Ref<engine::Camera> mainCamera;
    engine::Ref<engine::Rigidbody> rb;
    engine::Ref<engine::Collider> objectCollider;
    engine::Vector3 initialPosition;
    bool isDragging = false;
    bool backToStartPos = true;
    int stickLayerMask = 0;
    int collisionLayerMask = 0;
    std::shared_ptr<ObjectiveID> dragobjectiveID;
    bool useCostumeInitialPos = false;
    engine::Ref<engine::Transform> costumeInitialPos;
    engine::SceneEvent<> OnDrag;
    engine::SceneEvent<> OnDrop;
    bool objectiveQuestIsDone = false;

    bool IsDragging() const { return isDragging; }
    void SetIsDragging(bool dragging) { isDragging = dragging; }

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void OnMouseDown() override;
    void OnMouseDrag() override;
    // The pointer was lifted after a press on this object; controllers call it to force a drop.
    void OnMouseUp() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    void Drop();
    void BackToStartPos();

    static void Describe(engine::Fields<Draggable>& f);

  private:
    void OnARMode(bool state);
    void RaiseSoluble(bool dragging) const;
};

// The same role driven by the interface's drag events; it will not start while the object's
// animation is still playing, and it stops short of whatever it would run into.
class Draggable_NewInput : public engine::Component,
                           public engine::IBeginDragHandler,
                           public engine::IDragHandler,
                           public engine::IEndDragHandler {
  public:
    engine::Ref<engine::Camera> mainCamera;
    engine::Ref<engine::Rigidbody> rb;
    engine::Ref<engine::Collider> objectCollider;
    engine::Ref<engine::Animator> animator;
    bool isDragging = false;
    int collisionLayerMask = 0;

    bool IsDragging() const { return isDragging; }

    void Start() override;
    void OnBeginDrag(engine::PointerEventData& eventData) override;
    void OnDrag(engine::PointerEventData& eventData) override;
    void OnEndDrag(engine::PointerEventData& eventData) override;

    static void Describe(engine::Fields<Draggable_NewInput>& f);

  private:
    bool AnimationFinished() const;
};

// The soluble a draggable container carries; containers can be made unpickable as a group.
class SolubleContainer : public engine::Component {
  public:
    framework::SolubleName _solubleName = framework::SolubleName::Suger;
    engine::Ref<engine::SphereCollider> collider;

    framework::SolubleName SolubleName() const { return _solubleName; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    static void Describe(engine::Fields<SolubleContainer>& f);

  private:
    void OnCanPickupContainers(bool state);
};

}  // namespace lab::framework
