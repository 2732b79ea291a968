/*
 * Draws a hanging string as a quadratic curve from a start point to an end point, and moves that
 * end. Each Update works in the component's local space: it picks a wanted end position, bends it
 * towards or away from a target in range, eases the real end there, and then fills the line from
 * the start, middle and end. Last, an object close enough to the anchor is made its child and
 * snapped into place. The heights come from RecordBaseHeights, so that must run before the first
 * Update; OnEnable sees to it.
 */
#include "experiments/electricity_optics/string_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"

namespace lab::electricity_optics {

using engine::Mathf;
using engine::Vector3;

void Describe(engine::EnumValues<TargetReactionMode>& e) {
    e.Value("StayAway", TargetReactionMode::StayAway).Value("GoToTarget", TargetReactionMode::GoToTarget);
}

void Describe(engine::EnumValues<ReactionAxis>& e) {
    e.Value("X", ReactionAxis::X).Value("Y", ReactionAxis::Y).Value("Z", ReactionAxis::Z);
}

void StringController::Describe(engine::Fields<StringController>& f) {
    using C = StringController;
    f.Field("lineRenderer", &C::lineRenderer);
    f.Field("startPoint", &C::startPoint);
    f.Field("endPoint", &C::endPoint);
    f.Field("middlePoint", &C::middlePoint);
    f.Field("enableTargetReaction", &C::enableTargetReaction);
    f.Field("targetReactionMode", &C::targetReactionMode);
    f.Field("target", &C::target);
    f.Field("triggerDistance", &C::triggerDistance);
    f.Field("moveSmoothSpeed", &C::moveSmoothSpeed);
    f.Field("stayAwayAxis", &C::stayAwayAxis);
    f.Field("stayAwayDistance", &C::stayAwayDistance);
    f.Field("maxStayAwayDistance", &C::maxStayAwayDistance);
    f.Field("enableAttachOnReach", &C::enableAttachOnReach);
    f.Field("attachTarget", &C::attachTarget);
    f.Field("attachPoint", &C::attachPoint);
    f.Field("attachDistance", &C::attachDistance);
    f.Field("snapAttachedLocalPosition", &C::snapAttachedLocalPosition);
    f.Field("attachedLocalPosition", &C::attachedLocalPosition);
    f.Field("snapAttachedLocalRotation", &C::snapAttachedLocalRotation);
    f.Field("attachedLocalEulerAngles", &C::attachedLocalEulerAngles);
    f.Field("snapAttachedLocalScale", &C::snapAttachedLocalScale);
    f.Field("attachedLocalScale", &C::attachedLocalScale);
    f.Field("forceSnapWhileAttached", &C::forceSnapWhileAttached);
    f.Field("animatePoints", &C::animatePoints);
    f.Field("middleMoveAmount", &C::middleMoveAmount);
    f.Field("middleSpeedX", &C::middleSpeedX);
    f.Field("middleSpeedZ", &C::middleSpeedZ);
    f.Field("endMoveAmount", &C::endMoveAmount);
    f.Field("endSpeedX", &C::endSpeedX);
    f.Field("endSpeedZ", &C::endSpeedZ);
    f.Field("segmentCount", &C::segmentCount);
}

void StringController::TakeLine() {
    if (!lineRenderer) lineRenderer = GetComponent<engine::LineRenderer>();
    // Update writes the curve in this object's local coordinates, which a line in world space
    // would draw in the wrong place.
    if (engine::LineRenderer* line = lineRenderer.Get()) line->useWorldSpace = false;
}

// Only the heights are kept, because Update takes x and z from the start point. A missing point
// leaves its old height as it was.
void StringController::RecordBaseHeights() {
    if (const engine::Transform* end = endPoint.Get())
        endBaseYLocal = transform().InverseTransformPoint(end->position()).y;
    if (const engine::Transform* middle = middlePoint.Get())
        middleBaseYLocal = transform().InverseTransformPoint(middle->position()).y;
}

void StringController::Awake() {
    TakeLine();
}

void StringController::OnEnable() {
    TakeLine();
    RecordBaseHeights();
    // A side chosen before the disable is forgotten, so the next approach picks it afresh.
    stayAwayDirectionLocked = false;
    // Routines outlive a disable, so an enable after one finds the snap still running.
    if (!_endOfFrameSnap.IsRunning()) _endOfFrameSnap = StartRoutine(SnapAtEndOfFrames());
}

void StringController::Start() {
    RecordBaseHeights();
    // Keeps the first Update from taking an animation that was on from the start for one just
    // switched on.
    lastAnimateState = animatePoints;
}

engine::Transform* StringController::Anchor() const {
    if (engine::Transform* point = attachPoint.Get()) return point;
    return endPoint.Get();
}

void StringController::Update() {
    engine::LineRenderer* line = lineRenderer.Get();
    engine::Transform* start = startPoint.Get();
    engine::Transform* end = endPoint.Get();
    if (line == nullptr || start == nullptr || end == nullptr) return;
    const engine::Transform& frame = transform();

    // Switching the animation on takes the heights again, so the swing runs at the level where the
    // points are at that moment.
    if (animatePoints && !lastAnimateState) RecordBaseHeights();
    lastAnimateState = animatePoints;

    const float clock = engine::Time::time();
    const Vector3 p0 = frame.InverseTransformPoint(start->position());
    // At rest the end hangs straight below or above the start, at its recorded height; the swing
    // and the target reaction change x and z around that.
    Vector3 desired{p0.x, endBaseYLocal, p0.z};
    if (animatePoints) {
        desired.x = p0.x + endMoveAmount * std::sin(clock * endSpeedX + 1.5f);
        desired.z = p0.z + endMoveAmount * std::cos(clock * endSpeedZ + 2.3f);
    }

    bool reacting = false;
    if (const engine::Transform* reactTo = target.Get(); enableTargetReaction && reactTo != nullptr) {
        const float d = Vector3::Distance(end->position(), reactTo->position());
        if (d < triggerDistance) {
            reacting = true;
            // Rises from 0 at the edge of the range to 1 at the target: with triggerDistance 2 and
            // d = 0.5 it is 0.75. The test above lets no triggerDistance of 0 or less through, so
            // the divisor is positive.
            const float strength = 1.0f - d / triggerDistance;
            const Vector3 targetLocal = frame.InverseTransformPoint(reactTo->position());
            if (targetReactionMode == TargetReactionMode::GoToTarget) {
                const float k = Mathf::Clamp01(strength);
                // A strength of 0.75 covers three quarters of the gap in x and z; the height is
                // left alone.
                desired.x += (targetLocal.x - desired.x) * k;
                desired.z += (targetLocal.z - desired.z) * k;
            } else {
                StayAway(targetLocal, desired, strength);
            }
        }
    }
    // Once the target is out of range or the reaction is off, the side is released for the next
    // approach.
    if (!reacting) stayAwayDirectionLocked = false;

    // The speed is turned into a smoothing time, so 5 means 0.2 s; a speed of 0 or less makes the
    // end follow almost at once.
    const float smoothTime = moveSmoothSpeed > 0 ? 1.0f / moveSmoothSpeed : 0.0001f;
    const Vector3 endLocal =
        Vector3::SmoothDamp(frame.InverseTransformPoint(end->position()), desired, endVelocityLocal,
                            smoothTime, Mathf::Infinity, engine::Time::deltaTime());
    end->SetPosition(frame.TransformPoint(endLocal));
    // Read back after the move, so the drawn line finishes where the end really is and not where
    // it was wanted.
    const Vector3 p2 = frame.InverseTransformPoint(end->position());

    Vector3 p1{p0.x, 0, p0.z};
    if (animatePoints) {
        p1.x = p0.x + middleMoveAmount * std::sin(clock * middleSpeedX + 0.7f);
        p1.z = p0.z + middleMoveAmount * std::cos(clock * middleSpeedZ + 1.2f);
    }
    if (engine::Transform* middle = middlePoint.Get()) {
        p1.y = middleBaseYLocal;
        // The middle is the curve's control point, which the line is pulled towards but in general
        // does not pass through.
        middle->SetPosition(frame.TransformPoint(p1));
    } else {
        // Without a middle object, the control point sits halfway between the heights of the two
        // ends.
        p1.y = (p0.y + p2.y) / 2;
    }

    // Two points are the least that make a line, and they keep n - 1 from being 0 in the division
    // below.
    const int n = std::max(segmentCount, 2);
    _curve.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const float u = static_cast<float>(i) / static_cast<float>(n - 1);
        const float v = 1.0f - u;
        // The weights add up to 1: u = 0 gives p0, u = 1 gives p2, and u = 0.5 gives a quarter of
        // each end and half of p1.
        _curve[static_cast<std::size_t>(i)] = p0 * (v * v) + p1 * (2 * v * u) + p2 * (u * u);
    }
    line->SetPositions(_curve);

    // Runs after the end has moved, so the reach is measured from this frame's position.
    AttachOnReach();
    SnapWhileAttached();
}

// Pulls one axis of the wanted position to a set distance from the target. With the target at 1,
// desired at 0.8, a distance of 0.5 and strength 0.5, the side is -1, the goal is 0.5 and desired
// becomes 0.65.
void StringController::StayAway(Vector3 targetLocal, Vector3& desired, float strength) {
    const float distance = Mathf::Clamp(stayAwayDistance, 0.0f, std::max(maxStayAwayDistance, 0.0f));
    const int axis = static_cast<int>(stayAwayAxis);
    const bool onAxis = axis >= 0 && axis <= 2;
    if (!stayAwayDirectionLocked) {
        // The side is chosen once per approach and a tie goes to the positive side. Choosing it
        // again each frame would make the end jump across when the target passes it.
        if (onAxis) stayAwayDirection = desired[axis] - targetLocal[axis] >= 0 ? 1.0f : -1.0f;
        if (stayAwayDirection == 0) stayAwayDirection = 1;
        stayAwayDirectionLocked = true;
    }
    if (!onAxis) return;
    const float away = targetLocal[axis] + distance * stayAwayDirection;
    desired[axis] += (away - desired[axis]) * Mathf::Clamp01(strength);
}

void StringController::AttachOnReach() {
    if (!enableAttachOnReach) return;
    engine::Transform* anchor = Anchor();
    engine::Transform* attached = attachTarget.Get();
    // An object already on the anchor is skipped, so the attachment and its snap happen once;
    // holding it there is left to SnapWhileAttached.
    if (anchor == nullptr || attached == nullptr || attached->parent() == anchor) return;
    if (Vector3::Distance(attached->position(), anchor->position()) > attachDistance) return;
    // The world pose is kept on attaching, so the parts of it that ApplySnap is not told to set
    // stay as they were.
    attached->SetParent(anchor, true);
    ApplySnap(*attached);
}

void StringController::SnapWhileAttached() const {
    engine::Transform* attached = attachTarget.Get();
    if (!forceSnapWhileAttached || attached == nullptr) return;
    // An object that was given another parent is no longer held, even with forceSnapWhileAttached
    // on.
    if (const engine::Transform* anchor = Anchor(); anchor == nullptr || attached->parent() != anchor) return;
    ApplySnap(*attached);
}

void StringController::ApplySnap(engine::Transform& attached) const {
    if (snapAttachedLocalPosition) attached.SetLocalPosition(attachedLocalPosition);
    if (snapAttachedLocalRotation)
        attached.SetLocalRotation(engine::Quaternion::Euler(attachedLocalEulerAngles));
    if (snapAttachedLocalScale) attached.SetLocalScale(attachedLocalScale);
}

engine::Routine StringController::SnapAtEndOfFrames() {
    for (;;) {
        // Update already snaps, but other code may move the object later in the frame; this second
        // pass puts it back. The loop has no end of its own, so the enabled check is what makes it
        // idle while the component is off.
        co_await engine::WaitForEndOfFrame{};
        if (enabled()) SnapWhileAttached();
    }
}

}  // namespace lab::electricity_optics
