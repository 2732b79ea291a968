// The rubbing motion of the rod lessons' cloths: an object moved back and forth between two local
// points that picks up an object coming close enough, plays a timeline a little later and lets the
// object go again after a delay, at once or by moving and turning it smoothly to a detach pose. The
// lessons drive it only through its fields (isAttached, attach target and attach switch).
//
// Rules it keeps:
// - Positions of A, B and the moving object are local positions mixed directly: the scene keeps the
//   three under one parent. Points closer than 1e-6 hold the object at A and leave t alone.
// - t stays within 0..1 whatever the frame time: bouncing lands on the end it reached, wrapping jumps
//   to the other end.
// - Nothing moves, picks up or lets go while isAttached is off.
// - A pick-up restarts the cycle: the timeline once playTimelineDelay after it, the let-go
//   detachDelay after it. A smooth let-go recomputes its pose every frame until it arrives within
//   detachPositionTolerance and detachRotationTolerance; with a move or turn speed of 0 or less it
//   lands at once instead of never.
// - A picked object is snapped to its pose after the frame step and again at the end of the frame.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/render/particle_system.h"
#include "engine/render/playable_director.h"
#include "engine/serial/type_registry.h"

namespace lab::electricity_optics {

class MoveBetweenLocalPoints : public engine::Component {
  public:
    static constexpr float kSamePointDistance = 1e-6f;

    engine::Ref<engine::Transform> movingObject;
    engine::Ref<engine::Transform> pointA;
    engine::Ref<engine::Transform> pointB;
    float speed = 2;
    bool startFromA = true;
    bool pingPong = true;

    bool enableAttachOnReach = false;
    engine::Ref<engine::Transform> attachTarget;
    float attachDistance = 0.25f;
    bool snapAttachedLocalPosition = true;
    engine::Vector3 attachedLocalPosition;
    bool snapAttachedLocalRotation = false;
    engine::Vector3 attachedLocalEulerAngles;
    bool forceSnapWhileAttached = true;

    engine::Ref<engine::PlayableDirector> timelineToPlay;
    float playTimelineDelay = 0.5f;
    float detachDelay = 2;
    engine::Ref<engine::Transform> detachTarget;
    engine::Vector3 detachPosition;
    engine::Vector3 detachEulerAngles;
    bool smoothDetachMove = false;
    float detachMoveSpeed = 2;
    float detachRotateSpeed = 180;
    float detachPositionTolerance = 0.05f;
    float detachRotationTolerance = 2;

    engine::Ref<engine::ParticleSystem> particleSystemToEdit;
    bool useParticleStartRotation = false;
    bool useDetachRotationForStartRotation = true;
    engine::Vector3 particleStartRotationDegrees;

    float t = 0;
    int direction = 1;
    bool hasAttached = false;
    bool handledTimeline = false;
    bool handledDetach = false;
    bool isDetachingSmoothly = false;
    float attachTime = 0;
    engine::Vector3 detachTargetPos;
    engine::Quaternion detachTargetRot;
    bool isAttached = false;

    void OnEnable() override;
    void Start() override;
    void Update() override;

    // Starts the motion.
    void IsAttached() { isAttached = true; }
    // Back to idle: no pick-up, nothing handled.
    void ResetAttachEvents();

    static void Describe(engine::Fields<MoveBetweenLocalPoints>& f);

  private:
    bool CanRun() const;
    void Advance(engine::Transform& moving, engine::Vector3 a, engine::Vector3 b);
    void AttachOnReach(engine::Transform& moving);
    void SnapWhileAttached() const;
    void ApplySnap(engine::Transform& attached) const;
    void TimelineAndDetach(engine::Transform& attached);
    void SetParticleStartRotation() const;
    void SmoothDetach(engine::Transform& attached);
    void FinishDetach(engine::Transform& attached);
    engine::Routine SnapAtEndOfFrames();

    engine::RoutineHandle _endOfFrameSnap;
};

}  // namespace lab::electricity_optics
