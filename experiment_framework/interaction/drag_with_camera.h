// The camera-held pick-up of AR views: the object of a full timed zone is carried on an anchor that
// moves with the camera (one anchor per view mode) and later put down on a drop zone or back where
// it was picked up.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/serial/type_registry.h"
#include "experiment_framework/interaction/cooldown.h"

namespace lab::framework {

// Chooses the carrying anchor for the view mode.
class DragWithCameraManager : public engine::Component {
  public:
    engine::Ref<engine::Transform> cubeDragPos;
    engine::Ref<engine::Transform> markerBaseDragPos;
    engine::Ref<engine::Transform> markerLessDragPos;
    // Set in the scene to the 3D view's anchor.
    engine::Ref<engine::Transform> currentDragPos;

    engine::Transform* GetCurrentDragPos();

    static void Describe(engine::Fields<DragWithCameraManager>& f);
};

// An object that sets its own pose while carried.
class DraggableAR : public engine::Component {
  public:
    engine::Vector3 scaleOnPickup;
    bool resetLocalPos = false;
    bool resetLocalRotation = false;
    engine::Vector3 positionOffset;

    engine::Ref<engine::Transform> initialParent;
    engine::Vector3 initialLocalPosition;
    engine::Quaternion initialLocalRotation;
    engine::Vector3 initialLocalScale{1, 1, 1};

    void OnPickUp();
    void OnDrop(engine::Transform* parent, engine::Vector3 initialPosition, engine::Transform* dropZone,
                bool backToStartPos);

    static void Describe(engine::Fields<DraggableAR>& f);
};

class NewDragWithCamera : public engine::Component {
  public:
    engine::Ref<engine::Transform> dragPos;
    bool resetLocalPos = false;
    bool resetLocalRotation = false;
    std::vector<engine::Ref<Cooldown>> cooldowns;
    engine::Ref<DragWithCameraManager> dragWithCameraManager;
    bool backToStartPos = true;

    engine::Ref<engine::GameObject> target;
    engine::Ref<engine::Transform> targetInitialParent;
    engine::Vector3 targetInitialPosition;
    engine::Quaternion targetInitialRotation;
    engine::Vector3 targetInitialLocalScale{1, 1, 1};

    void OnEnable() override;
    void OnDisable() override;

    void PickUp();
    void Drop();
    engine::GameObject* GetTarget() const { return target.Get(); }
    // Forgets the carried object, leaving it on the anchor.
    void SetTargetNull() { target = nullptr; }

    static void Describe(engine::Fields<NewDragWithCamera>& f);
};

// The older pick-up: its own object carries two timed zones, the first to pick up and the second,
// switched on while carrying, to put down.
class DragWithCamera : public engine::Component {
  public:
    engine::Ref<engine::Transform> dragPos;
    bool backToStartPos = true;
    engine::Ref<DragWithCameraManager> dragWithCameraManager;
    engine::Ref<Cooldown> cooldownPickup;
    engine::Ref<Cooldown> cooldownDrop;

    engine::Ref<engine::GameObject> target;
    engine::Ref<engine::Transform> targetParent;
    engine::Vector3 targetInitialPosition;
    engine::Quaternion targetInitialRotation;
    engine::Vector3 targetWorldScale{1, 1, 1};
    engine::Vector3 targetLocalScale{1, 1, 1};

    void Start() override;

    void Pickup();
    void Drop();
    engine::GameObject* GetTarget() const { return target.Get(); }

    static void Describe(engine::Fields<DragWithCamera>& f);
};

}  // namespace lab::framework
