/*
 * Moves an object along a line between two local points, lets it pick up a target that comes
 * within reach, and after delays plays a timeline and lets the target go. Update carries this in a
 * fixed order: travel, attach, snap, then timeline and release. The stages pass state through
 * hasAttached, the handled flags and attachTime, which both delays are measured from. A routine
 * repeats the snap at the end of each frame.
 */
#include "experiments/electricity_optics/move_between_local_points.h"

#include <cmath>

#include "engine/core/time.h"
#include "engine/math/mathf.h"

namespace lab::electricity_optics {

using engine::Quaternion;
using engine::Vector3;

namespace {

// Rotations whose dot product is this close to ±1 count as the same, whatever the angle reads.
constexpr float kSameRotationDot = 0.999999f;

// The absolute value is needed because q and -q are the same rotation. The threshold corresponds
// to about 0.16 degrees, and anything closer returns exactly 0.
float AngleBetween(Quaternion a, Quaternion b) {
    if (std::fabs(Quaternion::Dot(a, b)) > kSameRotationDot) return 0;
    return Quaternion::Angle(a, b);
}

}  // namespace

void MoveBetweenLocalPoints::Describe(engine::Fields<MoveBetweenLocalPoints>& f) {
    using C = MoveBetweenLocalPoints;
    f.Field("movingObject", &C::movingObject);
    f.Field("pointA", &C::pointA);
    f.Field("pointB", &C::pointB);
    f.Field("speed", &C::speed);
    f.Field("startFromA", &C::startFromA);
    f.Field("pingPong", &C::pingPong);
    f.Field("enableAttachOnReach", &C::enableAttachOnReach);
    f.Field("attachTarget", &C::attachTarget);
    f.Field("attachDistance", &C::attachDistance);
    f.Field("snapAttachedLocalPosition", &C::snapAttachedLocalPosition);
    f.Field("attachedLocalPosition", &C::attachedLocalPosition);
    f.Field("snapAttachedLocalRotation", &C::snapAttachedLocalRotation);
    f.Field("attachedLocalEulerAngles", &C::attachedLocalEulerAngles);
    f.Field("forceSnapWhileAttached", &C::forceSnapWhileAttached);
    f.Field("timelineToPlay", &C::timelineToPlay);
    f.Field("playTimelineDelay", &C::playTimelineDelay);
    f.Field("detachDelay", &C::detachDelay);
    f.Field("detachTarget", &C::detachTarget);
    f.Field("detachPosition", &C::detachPosition);
    f.Field("detachEulerAngles", &C::detachEulerAngles);
    f.Field("smoothDetachMove", &C::smoothDetachMove);
    f.Field("detachMoveSpeed", &C::detachMoveSpeed);
    f.Field("detachRotateSpeed", &C::detachRotateSpeed);
    f.Field("detachPositionTolerance", &C::detachPositionTolerance);
    f.Field("detachRotationTolerance", &C::detachRotationTolerance);
    f.Field("particleSystemToEdit", &C::particleSystemToEdit);
    f.Field("useParticleStartRotation", &C::useParticleStartRotation);
    f.Field("useDetachRotationForStartRotation", &C::useDetachRotationForStartRotation);
    f.Field("particleStartRotationDegrees", &C::particleStartRotationDegrees);
    f.Field("isAttached", &C::isAttached);
    f.Operation("IsAttached", &C::IsAttached);
    f.Operation("ResetAttachEvents", &C::ResetAttachEvents);
}

void MoveBetweenLocalPoints::OnEnable() {
    // Routines outlive a disable, so an enable after one finds the snap still running.
    if (!_endOfFrameSnap.IsRunning()) _endOfFrameSnap = StartRoutine(SnapAtEndOfFrames());
}

void MoveBetweenLocalPoints::Start() {
    if (!movingObject) movingObject = &transform();
    engine::Transform* moving = movingObject.Get();
    const engine::Transform* a = pointA.Get();
    const engine::Transform* b = pointB.Get();
    if (moving == nullptr || a == nullptr || b == nullptr) return;
    moving->SetLocalPosition(startFromA ? a->localPosition() : b->localPosition());
    hasAttached = handledTimeline = handledDetach = isDetachingSmoothly = false;
    attachTime = 0;
    // Direction and t have to agree: from B the object starts at t = 1 and heads down towards 0.
    direction = startFromA ? 1 : -1;
    t = startFromA ? 0.0f : 1.0f;
}

// Clears progress flags only. Parenting is untouched, and enableAttachOnReach, which a release
// switches off, has to be set again by the caller before another pick-up.
void MoveBetweenLocalPoints::ResetAttachEvents() {
    hasAttached = handledTimeline = handledDetach = isDetachingSmoothly = false;
    attachTime = 0;
}

bool MoveBetweenLocalPoints::CanRun() const {
    // isAttached gates the whole component and is separate from hasAttached, which records a
    // pick-up.
    return isAttached && movingObject && pointA && pointB;
}

void MoveBetweenLocalPoints::Update() {
    if (!CanRun()) return;
    engine::Transform& moving = *movingObject;
    // Travel comes first, so that the reach test uses this frame's position.
    Advance(moving, pointA->localPosition(), pointB->localPosition());
    AttachOnReach(moving);
    SnapWhileAttached();
    engine::Transform* attached = attachTarget.Get();
    if (attached == nullptr) return;
    if (hasAttached) TimelineAndDetach(*attached);
    // Checked after TimelineAndDetach, so a smooth release makes its first move in the frame it
    // begins.
    if (isDetachingSmoothly) SmoothDetach(*attached);
}

void MoveBetweenLocalPoints::Advance(engine::Transform& moving, Vector3 a, Vector3 b) {
    const float length = Vector3::Distance(a, b);
    // Without a path there is nowhere to go, and the step below would divide by nothing.
    if (length < kSamePointDistance) {
        moving.SetLocalPosition(a);
        return;
    }
    // Dividing by the length keeps the speed in units per second: with speed 1, length 2 and a
    // frame of 0.02 s, t grows by 0.01.
    t += speed / length * engine::Time::deltaTime() * static_cast<float>(direction);
    if (pingPong) {
        if (t >= 1) {
            // Clamped as well as reversed, so the overshoot is dropped and the next step leads
            // away from the end.
            t = 1;
            direction = -1;
        } else if (t <= 0) {
            t = 0;
            direction = 1;
        }
    } else if (t > 1) {
        // One-way travel jumps back to the other end and drops the overshoot: 1.03 becomes 0, not
        // 0.03.
        t = 0;
    } else if (t < 0) {
        t = 1;
    }
    moving.SetLocalPosition(a + (b - a) * engine::Mathf::Clamp01(t));
}

void MoveBetweenLocalPoints::AttachOnReach(engine::Transform& moving) {
    engine::Transform* attached = attachTarget.Get();
    // A target that is already a child is skipped; otherwise every frame in reach would restart
    // attachTime and the delays would never run out.
    if (!enableAttachOnReach || attached == nullptr || attached->parent() == &moving) return;
    if (Vector3::Distance(attached->position(), moving.position()) > attachDistance) return;
    // The world pose is kept, so without a snap the target stays where it was touched.
    attached->SetParent(&moving, true);
    ApplySnap(*attached);
    hasAttached = true;
    handledTimeline = handledDetach = isDetachingSmoothly = false;
    attachTime = engine::Time::time();
}

void MoveBetweenLocalPoints::SnapWhileAttached() const {
    engine::Transform* attached = attachTarget.Get();
    // The parent check ends the forced snap once the target has been released or moved under
    // something else.
    if (!forceSnapWhileAttached || attached == nullptr || attached->parent() != movingObject.Get()) return;
    ApplySnap(*attached);
}

void MoveBetweenLocalPoints::ApplySnap(engine::Transform& attached) const {
    if (snapAttachedLocalPosition) attached.SetLocalPosition(attachedLocalPosition);
    if (snapAttachedLocalRotation) attached.SetLocalRotation(Quaternion::Euler(attachedLocalEulerAngles));
}

void MoveBetweenLocalPoints::TimelineAndDetach(engine::Transform& attached) {
    const float since = engine::Time::time() - attachTime;
    // Tested before the release, so when both delays have passed in the same frame the timeline is
    // started first.
    if (engine::PlayableDirector* timeline = timelineToPlay.Get();
        !handledTimeline && timeline != nullptr && since >= playTimelineDelay) {
        timeline->Play();
        handledTimeline = true;
    }
    if (handledDetach || since < detachDelay) return;
    // Without this, a target let go within attachDistance would be picked up again by the next
    // reach test.
    enableAttachOnReach = false;
    attached.SetParent(nullptr, true);
    Vector3 angles = detachEulerAngles;
    if (const engine::Transform* reference = detachTarget.Get()) {
        detachTargetPos = reference->position() + detachPosition;
        // The angles are added axis by axis before conversion, which is not the same as combining
        // two rotations.
        angles = reference->eulerAngles() + detachEulerAngles;
    } else {
        detachTargetPos = attached.position() + detachPosition;
    }
    detachTargetRot = Quaternion::Euler(angles);
    // Must follow the assignment of detachTargetRot, which the particle rotation may be read from.
    if (useParticleStartRotation) SetParticleStartRotation();
    // A speed of nothing would never arrive: such a let-go lands at once.
    if (smoothDetachMove && detachMoveSpeed > 0 && detachRotateSpeed > 0) {
        isDetachingSmoothly = true;
        return;
    }
    FinishDetach(attached);
}

void MoveBetweenLocalPoints::SetParticleStartRotation() const {
    engine::ParticleSystem* particles = particleSystemToEdit.Get();
    if (particles == nullptr) return;
    const Vector3 degrees =
        useDetachRotationForStartRotation ? detachTargetRot.eulerAngles() : particleStartRotationDegrees;
    engine::MainModule& main = particles->main();
    // The particle module takes radians, and the z angle goes into startRotation: 90 degrees
    // becomes about 1.571.
    main.startRotationX = degrees.x * engine::Mathf::Deg2Rad;
    main.startRotationY = degrees.y * engine::Mathf::Deg2Rad;
    main.startRotation = degrees.z * engine::Mathf::Deg2Rad;
}

void MoveBetweenLocalPoints::SmoothDetach(engine::Transform& attached) {
    const float dt = engine::Time::deltaTime();
    attached.SetPosition(Vector3::MoveTowards(attached.position(), detachTargetPos, detachMoveSpeed * dt));
    // Turning waits until the position is within tolerance, so the target first travels and then
    // rotates.
    if (Vector3::Distance(attached.position(), detachTargetPos) > detachPositionTolerance) return;
    attached.SetRotation(
        Quaternion::RotateTowards(attached.rotation(), detachTargetRot, detachRotateSpeed * dt));
    if (AngleBetween(attached.rotation(), detachTargetRot) > detachRotationTolerance) return;
    FinishDetach(attached);
}

void MoveBetweenLocalPoints::FinishDetach(engine::Transform& attached) {
    // Writes the exact pose, removing whatever the tolerances left over.
    attached.SetPositionAndRotation(detachTargetPos, detachTargetRot);
    // Clearing this stops Update from entering TimelineAndDetach until another pick-up.
    hasAttached = false;
    handledDetach = true;
    isDetachingSmoothly = false;
}

engine::Routine MoveBetweenLocalPoints::SnapAtEndOfFrames() {
    for (;;) {
        co_await engine::WaitForEndOfFrame{};
        // Both checks are made on every pass, since the loop goes on while the component is
        // disabled and references may be cleared meanwhile. The repeated snap undoes changes made
        // to the local pose after Update.
        if (enabled() && CanRun()) SnapWhileAttached();
    }
}

}  // namespace lab::electricity_optics
