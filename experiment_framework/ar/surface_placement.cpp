/*
 * Carries a target object from following surface hits to being placed, then lets touches edit it.
 * ProductPlacement's Update branches on mIsPlaced, which OnContentPlaced sets and Reset clears.
 * Both components receive the current mode through EventManager::isPanMode and keep their own copy
 * in PanStatus. ProductPlacement asks TouchHandler's static finger checks whether a drag is going
 * on, while TouchHandler's own Update applies two-finger turning and sizing to its
 * AugmentationObject.
 */
#include "experiment_framework/ar/surface_placement.h"

#include <cmath>

#include "engine/ar/ar_camera.h"
#include "engine/ar/ar_session.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/ui/event_system.h"
#include "experiment_framework/hubs/event_manager.h"

namespace lab::framework {
namespace {

constexpr int kRotate = 1;
constexpr int kPan = 2;

void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
    if (auto* o = object.Get()) o->SetActive(active);
}

bool InterfaceSelected() {
    auto* events = engine::EventSystem::existing();
    return events != nullptr && events->currentSelectedGameObject() != nullptr;
}

}  // namespace

void ProductPlacement::Describe(engine::Fields<ProductPlacement>& f) {
    f.Field("planeFinderGO", &ProductPlacement::planeFinderGO);
    f.Field("targetObject", &ProductPlacement::targetObject);
    f.Field("TranslationIndicator", &ProductPlacement::TranslationIndicator);
    f.Field("RotationIndicator", &ProductPlacement::RotationIndicator);
    f.Field("ProductSize", &ProductPlacement::ProductSize);
    f.Operation("OnAutomaticHitTest", &ProductPlacement::OnSurfaceFinderHit);
    f.Operation("OnContentPlaced", &ProductPlacement::OnContentPlaced);
    f.Operation("Reset", &ProductPlacement::Reset);
    f.Operation("IsPanMode", &ProductPlacement::IsPanMode);
}

void ProductPlacement::OnEnable() {
    EventManager::isPanMode.Add(this, &ProductPlacement::IsPanMode);
}

void ProductPlacement::OnDisable() {
    EventManager::isPanMode.Remove(this, &ProductPlacement::IsPanMode);
}

void ProductPlacement::Start() {
    if (auto* arCamera = engine::ARCamera::main()) mMainCamera = arCamera->camera();
    SetupFloor();
    // Cached before Reset, which overwrites the local scale with ProductSize times this value: a
    // scale of 2 with ProductSize 0.65 gives 1.3. Caching it after a Reset would shrink the
    // content again on the next one.
    if (auto* target = targetObject.Get()) mOriginalChairScale = target->transform().localScale();
    Reset();
}

// Picks the name that SnapProductToMousePosition compares ray hits against. In the authoring
// tool's play mode no floor is made, so dragging there needs a collider on an object named
// GROUND_PLANE_NAME.
void ProductPlacement::SetupFloor() {
    if (engine::IsAuthoringToolPlayMode()) {
        mFloorName = GROUND_PLANE_NAME;
        return;
    }
    mFloorName = FLOOR_NAME;
    auto* target = targetObject.Get();
    auto& floor = engine::GameObject::Create(FLOOR_NAME, target ? target->transform().parent() : nullptr);
    floor.AddComponent<engine::BoxCollider>().SetSize({100.0f, 0.0f, 100.0f});
    floor.transform().SetPositionAndRotation(engine::Vector3::zero(), engine::Quaternion::identity());
    floor.transform().SetLocalScale(engine::Vector3::one());
}

void ProductPlacement::Reset() {
    if (auto* target = targetObject.Get()) {
        auto& t = target->transform();
        t.SetLocalPosition(engine::Vector3::zero());
        t.SetLocalEulerAngles(engine::Vector3::zero());
        t.SetLocalScale(engine::Vector3::Scale(ProductScale(), mOriginalChairScale));
    }
    mIsPlaced = false;
    SetActive(planeFinderGO, true);
}

void ProductPlacement::OnAutomaticHitTest(engine::HitTestResult result) {
    // Stamped before the early return, so LateUpdate also reports hits that come after placement.
    mAutomaticHitTestFrameCount = engine::Time::frameCount();
    if (mIsPlaced) return;
    if (auto* target = targetObject.Get()) target->transform().SetPosition(result.Position);
}

void ProductPlacement::OnSurfaceFinderHit() {
    auto* finderObject = planeFinderGO.Get();
    auto* finder = finderObject ? finderObject->GetComponent<engine::SurfaceFinder>() : nullptr;
    if (finder == nullptr || finder->lastHitFrame() < 0) return;
    OnAutomaticHitTest(finder->lastHit());
}

void ProductPlacement::OnContentPlaced() {
    engine::Log::Info("OnContentPlaced() called.");
    // Drops the offset that hit tests gave the target, leaving it at its parent's origin. The turn
    // comes second because its direction depends on the new position.
    if (auto* target = targetObject.Get()) target->transform().SetLocalPosition(engine::Vector3::zero());
    RotateTowardsCamera();
    mIsPlaced = true;
}

void ProductPlacement::Update() {
    if (!mIsPlaced) {
        RotateTowardsCamera();
        SetActive(TranslationIndicator, false);
        SetActive(RotationIndicator, false);
        return;
    }
    if (PanStatus == kRotate) {
        SetActive(RotationIndicator, engine::Input::touchCount() == 2);
    } else if (PanStatus == kPan) {
        SetActive(TranslationIndicator,
                  (TouchHandler::sIsSingleFingerDragging() || TouchHandler::sIsSingleFingerStationary()) &&
                      !InterfaceSelected());
        SnapProductToMousePosition();
    }
    SetActive(planeFinderGO, false);
}

void ProductPlacement::LateUpdate() {
    GroundPlaneHitReceived = mAutomaticHitTestFrameCount == engine::Time::frameCount();
}

void ProductPlacement::RotateTowardsCamera() {
    auto* target = targetObject.Get();
    auto* camera = mMainCamera.Get();
    if (target == nullptr || camera == nullptr) return;
    // Points from camera to target, so the target's forward axis ends up facing away from the
    // camera. Dropping y keeps it upright: a camera at (0, 1.5, 0) and a target at (0, 0, 2) give
    // (0, 0, 2).
    engine::Vector3 direction = target->transform().position() - camera->transform().position();
    direction.y = 0.0f;
    // With the target straight above or below the camera there is no heading to derive, so the
    // current rotation stays.
    if (direction.sqrMagnitude() == 0.0f) return;
    target->transform().SetRotation(engine::Quaternion::LookRotation(direction, engine::Vector3::up()));
}

void ProductPlacement::SnapProductToMousePosition() {
    auto* target = targetObject.Get();
    auto* camera = mMainCamera.Get();
    if (target == nullptr || camera == nullptr || InterfaceSelected()) return;
    engine::Vector2 pointer;
    if (TouchHandler::sIsSingleFingerDragging()) {
        pointer = engine::Input::GetTouch(0).position;
    } else if (engine::IsAuthoringToolPlayMode() && engine::Input::GetMouseButton(0)) {
        const engine::Vector3 mouse = engine::Input::mousePosition();
        pointer = {mouse.x, mouse.y};
    } else {
        return;
    }
    engine::RaycastHit hit;
    const engine::Ray ray = camera->ScreenPointToRay({pointer.x, pointer.y, 0.0f});
    if (!engine::Physics::Raycast(ray, hit, engine::Physics::kInfinity, engine::Physics::AllLayers)) return;
    auto* collider = hit.collider();
    // Only a hit on an object with the floor's name moves the target. If the ray reports another
    // collider, the content stays where it was.
    if (collider != nullptr && collider->gameObject().name() == mFloorName)
        target->transform().SetPosition(hit.point);
}

void TouchHandler::Describe(engine::Fields<TouchHandler>& f) {
    f.Field("AugmentationObject", &TouchHandler::AugmentationObject);
    f.Field("EnablePinchScaling", &TouchHandler::EnablePinchScaling);
    f.Operation("EnableRotation", &TouchHandler::EnableRotation);
    f.Operation("DisableRotation", &TouchHandler::DisableRotation);
    f.Operation("IsPanMode", &TouchHandler::IsPanMode);
}

void TouchHandler::OnEnable() {
    EventManager::isPanMode.Add(this, &TouchHandler::IsPanMode);
}

void TouchHandler::OnDisable() {
    EventManager::isPanMode.Remove(this, &TouchHandler::IsPanMode);
}

void TouchHandler::Start() {
    CacheAugmentation();
}

void TouchHandler::CacheAugmentation() {
    if (auto* t = AugmentationObject.Get()) {
        mCachedAugmentationScale = t->localScale().x;
        mCachedAugmentationRotation = t->localEulerAngles();
    }
}

// Tells a fresh single touch from one left over from a larger gesture. A count of 1 is not stored,
// so 0 then 1 returns true, while 2 then 1 still finds 2 and returns false until a call sees 0.
// The record changes only when this runs, and repeated calls in one frame agree.
bool TouchHandler::IsSingleFingerDown() {
    const int count = engine::Input::touchCount();
    if (count == 0 || count > 1) sLastTouchCount = count;
    return count == 1 && engine::Input::GetTouch(0).fingerId == 0 && sLastTouchCount == 0;
}

bool TouchHandler::sIsSingleFingerDragging() {
    return IsSingleFingerDown() && engine::Input::GetTouch(0).phase == engine::TouchPhase::Moved;
}

bool TouchHandler::sIsSingleFingerStationary() {
    return IsSingleFingerDown() && engine::Input::GetTouch(0).phase == engine::TouchPhase::Stationary;
}

void TouchHandler::Update() {
    const int count = engine::Input::touchCount();
    if (count == 2 && PanStatus == kRotate) {
        const engine::Vector2 first = engine::Input::GetTouch(0).position;
        const engine::Vector2 second = engine::Input::GetTouch(1).position;
        const float distance = engine::Vector2::Distance(first, second);
        const float angle =
            engine::Mathf::Atan2(first.y - second.y, first.x - second.x) * engine::Mathf::Rad2Deg;
        // The first two-finger frame sets the reference angle and distance, so the content does
        // not jump when the second finger lands. This happens even while rotation is disabled.
        if (mIsFirstFrameWithTwoTouches) {
            mCachedTouchAngle = angle;
            mCachedTouchDistance = distance;
            mIsFirstFrameWithTwoTouches = false;
        }
        // Fingers that went down on one spot give no distance to scale against: this frame turns
        // only, and the next one scales against what the fingers measure now.
        const bool canScale = mCachedTouchDistance > 0.0f;
        // Scale is measured from the start of the gesture, not frame by frame: a cached scale of
        // 0.5 with fingers going from 100 to 300 apart gives 1.5, and 500 apart gives 2.5, clamped
        // to 2.0.
        const float scale =
            canScale ? engine::Mathf::Clamp(mCachedAugmentationScale * distance / mCachedTouchDistance,
                                            SCALE_RANGE_MIN, SCALE_RANGE_MAX)
                     : 0.0f;
        if (!canScale) mCachedTouchDistance = distance;
        auto* t = AugmentationObject.Get();
        if (!mEnableRotation || t == nullptr) return;
        // Yaw moves three degrees against each degree the fingers turn: from 30, a finger turn
        // from 10 to 20 gives 0. When Atan2 wraps, the difference jumps by 360 and the yaw by
        // 1080, which is three whole turns, so the orientation does not jump.
        t->SetLocalEulerAngles({mCachedAugmentationRotation.x,
                                mCachedAugmentationRotation.y + (angle - mCachedTouchAngle) * -3.0f,
                                mCachedAugmentationRotation.z});
        if (EnablePinchScaling && canScale) t->SetLocalScale({scale, scale, scale});
        return;
    }
    // With fewer than two fingers the reference is refreshed each frame, so the next gesture
    // starts from the size and rotation the content has by then.
    if (count < 2) {
        CacheAugmentation();
        mIsFirstFrameWithTwoTouches = true;
    } else if (count == 6) {
        EnablePinchScaling = true;
    } else if (count == 5) {
        EnablePinchScaling = false;
    }
}

}  // namespace lab::framework
