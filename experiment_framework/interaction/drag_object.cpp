/*
 * Turns pointer input into object movement for two components, DragObject and DraggableObject.
 * Both cast a ray on a press, fix a drag plane, and in later frames move the object by where the
 * pointer's ray meets that plane, corrected by the offset taken at the start. DragObject works in
 * its parent's space, filters the result by axis and limits, and takes its camera from the
 * view-mode events. It also tells the scene's camera through EventManager to stand still until the
 * drag is over. DraggableObject computes a world target instead, which Update may approach
 * gradually.
 */
#include "experiment_framework/interaction/drag_object.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/math/mathf.h"
#include "engine/physics/collider.h"
#include "experiment_framework/hubs/event_manager.h"

namespace lab::framework {

namespace {

constexpr float kZeroNormal = 1e-5f;

// A normal too short to give a direction is flattened to exact zero before the plane is built, so
// rounding noise cannot pick an arbitrary orientation.
engine::Plane PlaneThrough(engine::Vector3 normal, engine::Vector3 point) {
    if (normal.magnitude() <= kZeroNormal) normal = engine::Vector3::zero();
    return engine::Plane(normal, point);
}

// The point where the camera's ray through `screen` meets `plane`, if it does in front of the camera.
bool PointerOnPlane(const engine::Camera& camera, const engine::Plane& plane, engine::Vector2 screen,
                    engine::Vector3& point) {
    const engine::Ray ray = camera.ScreenPointToRay({screen.x, screen.y, 0});
    float enter = 0;
    // On a miss `point` keeps its old content, so callers must test the result before using it.
    if (!plane.Raycast(ray, enter)) return false;
    point = ray.GetPoint(enter);
    return true;
}

// Limits each coordinate on its own: in a box from -1 to 1, (3, 0.5, -2) becomes (1, 0.5, -1).
engine::Vector3 Clamp(engine::Vector3 v, engine::Vector3 min, engine::Vector3 max) {
    return {engine::Mathf::Clamp(v.x, min.x, max.x), engine::Mathf::Clamp(v.y, min.y, max.y),
            engine::Mathf::Clamp(v.z, min.z, max.z)};
}

}  // namespace

void Describe(engine::EnumValues<DragAxis>& e) {
    e.Value("Free", DragAxis::Free)
        .Value("XOnly", DragAxis::XOnly)
        .Value("YOnly", DragAxis::YOnly)
        .Value("ZOnly", DragAxis::ZOnly)
        .Value("XZPlane", DragAxis::XZPlane);
}

void DragObject::Describe(engine::Fields<DragObject>& f) {
    f.Field("camera3d", &DragObject::camera3d);
    f.Field("cameraAr", &DragObject::cameraAr);
    f.Field("dragAxis", &DragObject::dragAxis);
    f.Field("dragLayerMask", &DragObject::dragLayerMask);
    f.Field("canDrag", &DragObject::canDrag);
    f.Field("useLimits", &DragObject::useLimits);
    f.Field("minLimit", &DragObject::minLimit);
    f.Field("maxLimit", &DragObject::maxLimit);
    f.Field("onDragBegin", &DragObject::onDragBegin);
    f.Field("onDragValueChanged", &DragObject::onDragValueChanged);
    f.Field("onDragEnd", &DragObject::onDragEnd);
    f.Field("OnMovemetnLimitReached", &DragObject::OnMovemetnLimitReached);
    // A drag that is switched on only after the view mode was applied hears no view-mode event, so
    // a scene may give it its camera from the start.
    f.Field("targetCamera", &DragObject::targetCamera);
    f.Operation("SetCanDrag", &DragObject::SetCanDrag);
    f.Operation("EndDrag", &DragObject::EndDrag);
}

void DragObject::OnEnable() {
    EventManager::isARMode.Add(this, &DragObject::OnARMode);
    EventManager::isCubeARMode.Add(this, &DragObject::OnCubeARMode);
}

void DragObject::OnDisable() {
    EventManager::isARMode.Remove(this, &DragObject::OnARMode);
    EventManager::isCubeARMode.Remove(this, &DragObject::OnCubeARMode);
    // The drag ends before the camera is given back, so onDragEnd listeners still run with the
    // camera locked.
    EndDrag();
    ReleaseCamera();
}

// The two modes are remembered separately because either one selects the AR camera: leaving AR
// mode while cube mode is still on must keep cameraAr.
void DragObject::OnARMode(bool state) {
    _isAr = state;
    targetCamera = (_isAr || _isCube) ? cameraAr : camera3d;
}

void DragObject::OnCubeARMode(bool state) {
    _isCube = state;
    targetCamera = (_isAr || _isCube) ? cameraAr : camera3d;
}

// Switching on just sets the flag; a drag then waits for the next press. Switching off has to
// finish the drag here, because Update returns at once when canDrag is false.
void DragObject::SetCanDrag(bool value) {
    canDrag = value;
    if (value) return;
    EndDrag();
    ReleaseCamera();
}

// Does nothing when no drag is running, so onDragEnd is not raised twice for one drag. The camera
// is returned by the next Update, or by the caller, as SetCanDrag and OnDisable do.
void DragObject::EndDrag() {
    if (isDragging) FinishDrag();
}

// cameraMovementEnabled records what was last announced. The early return keeps the event from
// being repeated in each idle frame, when Update calls this again.
void DragObject::ReleaseCamera() {
    if (cameraMovementEnabled) return;
    cameraMovementEnabled = true;
    EventManager::InvokeSetCameraMovementInteract(true);
}

void DragObject::Update() {
    if (!canDrag) return;
    // The mouse is read only while no finger is down, so a touch cannot be handled a second time
    // as a mouse press.
    if (engine::Input::touchCount() == 0) {
        const engine::Vector3 mouse = engine::Input::mousePosition();
        const engine::Vector2 point{mouse.x, mouse.y};
        if (engine::Input::GetMouseButtonDown(0)) TryBeginDrag(point);
        // The button already counts as held in the frame it goes down, so a mouse drag gets its
        // first update, and reports its first value, in the frame it begins. A touch gets it in a
        // later frame.
        if (engine::Input::GetMouseButton(0) && isDragging) UpdateDrag(point);
        if (engine::Input::GetMouseButtonUp(0) && isDragging) FinishDrag();
    } else {
        const engine::Touch touch = engine::Input::GetTouch(0);
        switch (touch.phase) {
            case engine::TouchPhase::Began:
                TryBeginDrag(touch.position);
                break;
            case engine::TouchPhase::Moved:
            case engine::TouchPhase::Stationary:
                if (isDragging) UpdateDrag(touch.position);
                break;
            case engine::TouchPhase::Ended:
            case engine::TouchPhase::Canceled:
                if (isDragging) FinishDrag();
                break;
        }
    }
    // Runs after the input so that it sees this frame's outcome. The lock is announced once per
    // drag, on the change, and not in each dragged frame.
    if (isDragging && cameraMovementEnabled) {
        cameraMovementEnabled = false;
        EventManager::InvokeSetCameraMovementInteract(false);
    } else if (!isDragging) {
        ReleaseCamera();
    }
}

// Converts into the space localPosition is measured in; for an object without a parent that is
// world space itself.
engine::Vector3 DragObject::ToParentSpace(engine::Vector3 world) const {
    auto* parent = transform().parent();
    return parent != nullptr ? parent->InverseTransformPoint(world) : world;
}

void DragObject::TryBeginDrag(engine::Vector2 point) {
    auto* camera = targetCamera.Get();
    if (camera == nullptr) return;
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(camera->ScreenPointToRay({point.x, point.y, 0}), hit,
                                  engine::Physics::kInfinity, dragLayerMask))
        return;
    // Only this object's own collider starts the drag, not a child's.
    if (hit.collider() == nullptr || &hit.collider()->transform() != &transform()) return;
    isDragging = true;
    isAtLimit = false;
    engine::Vector3 normal;
    // On XZPlane the pointer slides over the parent's floor, so a tilted parent tilts the plane
    // too. The other axes use a plane facing the camera.
    if (dragAxis == DragAxis::XZPlane) {
        auto* parent = transform().parent();
        normal = parent != nullptr ? parent->up() : engine::Vector3::up();
    } else {
        normal = -camera->transform().forward();
    }
    // The plane passes through the object's own position, not the point that was hit, and stays
    // fixed for the whole drag.
    dragPlane = PlaneThrough(normal, transform().position());
    engine::Vector3 onPlane;
    // The offset keeps the object from jumping to the pointer. With the object at local x 0 and
    // the press meeting the plane at x 0.1, the offset is -0.1; moving the pointer to 0.5 puts the
    // object at 0.4.
    if (PointerOnPlane(*camera, dragPlane, point, onPlane))
        dragOffsetLocal = transform().localPosition() - ToParentSpace(onPlane);
    onDragBegin.Invoke();
}

void DragObject::UpdateDrag(engine::Vector2 point) {
    auto* camera = targetCamera.Get();
    engine::Vector3 onPlane;
    // Without a camera or a meeting point the frame is skipped: the object stays put and no value
    // is reported.
    if (camera == nullptr || !PointerOnPlane(*camera, dragPlane, point, onPlane)) return;
    const engine::Vector3 target = ToParentSpace(onPlane) + dragOffsetLocal;
    // Starting from the current position leaves the coordinates that the axis does not name as
    // they are.
    engine::Vector3 next = transform().localPosition();
    switch (dragAxis) {
        case DragAxis::Free:
            next = target;
            break;
        case DragAxis::XOnly:
            next.x = target.x;
            break;
        case DragAxis::YOnly:
            next.y = target.y;
            break;
        case DragAxis::ZOnly:
            next.z = target.z;
            break;
        case DragAxis::XZPlane:
            next.x = target.x;
            next.z = target.z;
            break;
    }
    bool atLimit = false;
    if (useLimits) {
        // Limits cover all three coordinates, including those the axis leaves alone: an XOnly
        // object at y 2 with maxLimit.y 1 is brought to y 1. A position exactly on a limit is not
        // changed and does not count as reaching it.
        const engine::Vector3 clamped = Clamp(next, minLimit, maxLimit);
        atLimit = clamped != next;
        next = clamped;
    }
    // The object is moved before the events go out, so listeners see its new position.
    transform().SetLocalPosition(next);
    // isAtLimit makes this fire on arrival and not while the pointer keeps pushing; the object
    // must come off the limit before it can fire again.
    if (atLimit && !isAtLimit) {
        isAtLimit = true;
        OnMovemetnLimitReached.Invoke();
    } else if (!atLimit) {
        isAtLimit = false;
    }
    onDragValueChanged.Invoke(next.y);
}

void DragObject::FinishDrag() {
    // The state is cleared before the event, so a listener that calls EndDrag does not end the
    // drag twice.
    isDragging = false;
    isAtLimit = false;
    onDragEnd.Invoke();
}

void DraggableObject::Describe(engine::Fields<DraggableObject>& f) {
    f.Field("smoothDrag", &DraggableObject::smoothDrag);
    f.Field("smoothSpeed", &DraggableObject::smoothSpeed);
    f.Field("lockX", &DraggableObject::lockX);
    f.Field("lockY", &DraggableObject::lockY);
    f.Field("lockZ", &DraggableObject::lockZ);
    f.Field("useLocalSpace", &DraggableObject::useLocalSpace);
    f.Field("useBounds", &DraggableObject::useBounds);
    f.Field("minBounds", &DraggableObject::minBounds);
    f.Field("maxBounds", &DraggableObject::maxBounds);
    f.Field("minYPosition", &DraggableObject::minYPosition);
    f.Field("maxYPosition", &DraggableObject::maxYPosition);
    f.Field("onDragStart", &DraggableObject::onDragStart);
    f.Field("onDragging", &DraggableObject::onDragging);
    f.Field("onDragEnd", &DraggableObject::onDragEnd);
    f.Field("onYPositionChanged", &DraggableObject::onYPositionChanged);
    f.Operation("ForceStopDrag", &DraggableObject::ForceStopDrag);
}

void DraggableObject::Start() {
    mainCamera = engine::Camera::main();
    if (!mainCamera) {
        engine::Log::Error("[DraggableObject] No main camera found in scene!");
        SetEnabled(false);
        return;
    }
    targetPosition = transform().position();
    lockedPosition = targetPosition;
}

engine::Vector3 DraggableObject::SpacePosition() const {
    return useLocalSpace ? transform().localPosition() : transform().position();
}

// Reduces touch and mouse to press, release and held, then acts on one of them per frame. A drag
// therefore gets its first update in a frame after the press.
void DraggableObject::Update() {
    auto* camera = mainCamera.Get();
    if (camera == nullptr) return;
    bool press = false;
    bool release = false;
    bool held = false;
    engine::Vector2 point;
    if (engine::Input::touchCount() > 0) {
        const engine::Touch touch = engine::Input::GetTouch(0);
        point = touch.position;
        press = touch.phase == engine::TouchPhase::Began;
        release = touch.phase == engine::TouchPhase::Ended || touch.phase == engine::TouchPhase::Canceled;
        held = touch.phase == engine::TouchPhase::Moved || touch.phase == engine::TouchPhase::Stationary;
    } else {
        const engine::Vector3 mouse = engine::Input::mousePosition();
        point = {mouse.x, mouse.y};
        press = engine::Input::GetMouseButtonDown(0);
        release = engine::Input::GetMouseButtonUp(0);
        held = engine::Input::GetMouseButton(0) && !press;
    }
    if (press && !isDragging) {
        engine::RaycastHit hit;
        // A hit on a child's collider starts the drag as well, unlike in DragObject.
        if (engine::Physics::Raycast(camera->ScreenPointToRay({point.x, point.y, 0}), hit) &&
            hit.collider() != nullptr && hit.collider()->transform().IsChildOf(transform()))
            StartDrag(hit.point);
    } else if (release) {
        if (isDragging) StopDrag();
    } else if (held && isDragging) {
        UpdateDrag(point);
    }
    if (isDragging && smoothDrag) {
        // The share of the gap closed this frame. At speed 20 a 0.01 s frame gives 0.2, and a 0.1
        // s frame would give 2, which is cut to 1 so the object cannot overshoot. Smoothing stops
        // with the drag, so a released object stays short of its target.
        const float t = std::min(1.0f, std::max(0.0f, engine::Time::deltaTime() * smoothSpeed));
        transform().SetPosition(engine::Vector3::Lerp(transform().position(), targetPosition, t));
    }
}

void DraggableObject::StartDrag(engine::Vector3 hitPoint) {
    isDragging = true;
    // Taken in the space the locks are applied in, so a locked coordinate holds the value it had
    // when the drag began.
    lockedPosition = SpacePosition();
    // Smoothing must not pull the object towards where an earlier drag left its target.
    targetPosition = transform().position();
    engine::Vector3 normal = mainCamera->transform().forward();
    if (normal.magnitude() <= kZeroNormal) normal = engine::Vector3::zero();
    // The plane goes through the pressed point, and the offset is measured from the same point, so
    // an unmoved pointer yields the object's present position.
    dragPlane = engine::Plane(normal, hitPoint);
    offset = hitPoint - transform().position();
    onDragStart.Invoke();
}

// The order matters: the world point goes to local space if wanted, then locks, then bounds, then
// back to world. As bounds come last, they can still shift a locked coordinate.
void DraggableObject::UpdateDrag(engine::Vector2 point) {
    engine::Vector3 onPlane;
    if (!PointerOnPlane(*mainCamera, dragPlane, point, onPlane)) return;
    engine::Vector3 candidate = onPlane - offset;
    auto* parent = transform().parent();
    const bool local = useLocalSpace && parent != nullptr;
    if (local) candidate = parent->InverseTransformPoint(candidate);
    if (lockX) candidate.x = lockedPosition.x;
    if (lockY) candidate.y = lockedPosition.y;
    if (lockZ) candidate.z = lockedPosition.z;
    if (useBounds) candidate = Clamp(candidate, minBounds, maxBounds);
    // targetPosition is in world space whatever useLocalSpace says, because the smoothing in
    // Update and SetPosition work there.
    targetPosition = local ? parent->TransformPoint(candidate) : candidate;
    if (!smoothDrag) transform().SetPosition(targetPosition);
    onDragging.Invoke();
    // Measured from where the object is now. With smoothDrag on, Update moves it after this call,
    // so the height is the one before this frame's step.
    const float t = GetNormalizedYPosition();
    // lastNormalizedY starts at -1, outside the 0 to 1 range, so the first update reports its
    // height even if the object has not moved.
    if (!engine::Mathf::Approximately(t, lastNormalizedY)) {
        lastNormalizedY = t;
        onYPositionChanged.Invoke(t);
    }
}

float DraggableObject::GetNormalizedYPosition() const {
    // An empty range would divide by zero, so it counts as height 0. Otherwise, from -1 to 1, a y
    // of 0.5 gives 1.5 / 2 = 0.75.
    if (engine::Mathf::Approximately(minYPosition, maxYPosition)) return 0.0f;
    return engine::Mathf::Clamp01((SpacePosition().y - minYPosition) / (maxYPosition - minYPosition));
}

void DraggableObject::StopDrag() {
    isDragging = false;
    onDragEnd.Invoke();
}

void DraggableObject::ForceStopDrag() {
    if (isDragging) StopDrag();
}

}  // namespace lab::framework
