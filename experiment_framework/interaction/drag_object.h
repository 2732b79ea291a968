// Constrained and free drags of scene objects read from the pointer each frame.
//
// DragObject slides an object along one axis or plane of its parent within local limits and reports
// its local height as the drag value (pistons, sliders of apparatus); while it drags, the camera
// stands still. DraggableObject is a free drag in the plane facing the camera, with axis locks,
// bounds, smoothing and a normalised height.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/scene_event.h"
#include "engine/math/plane.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/serial/type_registry.h"

namespace lab::framework {

enum class DragAxis : std::int32_t { Free = 0, XOnly = 1, YOnly = 2, ZOnly = 3, XZPlane = 4 };
void Describe(engine::EnumValues<DragAxis>& e);

class DragObject : public engine::Component {
  public:
    engine::Ref<engine::Camera> camera3d;
    engine::Ref<engine::Camera> cameraAr;
    DragAxis dragAxis = DragAxis::Free;
    int dragLayerMask = engine::Physics::AllLayers;
    bool canDrag = true;
    bool useLimits = false;
    engine::Vector3 minLimit{-1, -1, -1};
    engine::Vector3 maxLimit{1, 1, 1};
    engine::SceneEvent<> onDragBegin;
    engine::SceneEvent<float> onDragValueChanged;
    engine::SceneEvent<> onDragEnd;
    engine::SceneEvent<> OnMovemetnLimitReached;

    engine::Ref<engine::Camera> targetCamera;
    bool isDragging = false;
    bool isAtLimit = false;
    engine::Vector3 dragOffsetLocal;
    engine::Plane dragPlane;
    bool cameraMovementEnabled = true;
    bool _isAr = false;
    bool _isCube = false;

    void SetCanDrag(bool value);
    bool GetCanDrag() const { return canDrag; }
    void EndDrag();
    float MinY() const { return minLimit.y; }
    float MaxY() const { return maxLimit.y; }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    static void Describe(engine::Fields<DragObject>& f);

  private:
    void OnARMode(bool state);
    void OnCubeARMode(bool state);
    void TryBeginDrag(engine::Vector2 point);
    void UpdateDrag(engine::Vector2 point);
    void FinishDrag();
    // A drag that stops early (the drag switched off, the component disabled) gives the camera back
    // at once: no later frame of this component may come to do it.
    void ReleaseCamera();
    engine::Vector3 ToParentSpace(engine::Vector3 world) const;
};

class DraggableObject : public engine::Component {
  public:
    bool smoothDrag = true;
    float smoothSpeed = 20;
    bool lockX = false;
    bool lockY = false;
    bool lockZ = false;
    bool useLocalSpace = false;
    bool useBounds = false;
    engine::Vector3 minBounds;
    engine::Vector3 maxBounds;
    float minYPosition = 0;
    float maxYPosition = 1;
    engine::SceneEvent<> onDragStart;
    engine::SceneEvent<> onDragging;
    engine::SceneEvent<> onDragEnd;
    engine::SceneEvent<float> onYPositionChanged;

    bool isDragging = false;
    engine::Ref<engine::Camera> mainCamera;
    engine::Vector3 offset;
    engine::Vector3 targetPosition;
    engine::Vector3 lockedPosition;
    engine::Plane dragPlane;
    float lastNormalizedY = -1;

    bool IsDragging() const { return isDragging; }
    void ForceStopDrag();
    float GetNormalizedYPosition() const;

    void Start() override;
    void Update() override;

    static void Describe(engine::Fields<DraggableObject>& f);

  private:
    void StartDrag(engine::Vector3 hitPoint);
    void UpdateDrag(engine::Vector2 point);
    void StopDrag();
    // The position in the space locks, bounds and the height use.
    engine::Vector3 SpacePosition() const;
};

}  // namespace lab::framework
