// Zones that receive objects: a drop zone that reports draggable objects put into it and can place
// the current one, a zone that snaps an object onto a point, and tongs that grab the object of a
// timed zone with a jaw animation.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/core/scene_event.h"
#include "engine/physics/collider.h"
#include "engine/serial/type_registry.h"
#include "experiment_framework/interaction/cooldown.h"
#include "experiment_framework/interaction/drag_with_camera.h"
#include "experiment_framework/interaction/draggable.h"

namespace lab::framework {

class DropZone : public engine::Component {
  public:
    std::string triggerTag;
    engine::Ref<engine::GameObject> targetObject;
    engine::SceneEvent<> onDropObject;
    engine::SceneEvent<> onRemoveObject;
    engine::Ref<DragWithCamera> dragWithCamera;
    engine::Ref<Draggable> triggeredDraggable;
    engine::Ref<Draggable> currentDraggable;

    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    void PutOnDropZone();
    void EmptyDropZone();

    static void Describe(engine::Fields<DropZone>& f);
};

class SnapOnTrigger : public engine::Component {
  public:
    engine::Ref<engine::Transform> destinationTransform;
    bool disableDraggable = false;
    bool forCooldownUse = false;
    bool objectSnapped = false;
    engine::Ref<Cooldown> cooldownScript;

    void Awake() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void SnapTarget();

    static void Describe(engine::Fields<SnapOnTrigger>& f);

  private:
    void Snap(engine::GameObject& object);
};

class Scissors : public engine::Component {
  public:
    float openDegree = 10;
    float closeDegree = -10;
    float grabDuration = 1;
    std::vector<engine::Ref<engine::Transform>> scissors;
    engine::Ref<engine::Transform> grabPos;
    engine::Ref<Cooldown> grabCooldown;
    engine::Ref<engine::GameObject> grabObject;

    float OpenDegree() const { return openDegree; }
    float CloseDegree() const { return closeDegree; }

    void Awake() override;
    void Grab();
    void Drop();
    void Animate(float degree, float duration);

    static void Describe(engine::Fields<Scissors>& f);

  private:
    engine::Routine GrabRoutine(engine::Ref<engine::GameObject> object);
    engine::Routine DropRoutine();
};

}  // namespace lab::framework
