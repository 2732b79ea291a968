/*
 * Moves objects from per-frame callbacks, with rates scaled by the frame's delta time so speed
 * doesn't depend on frame rate. The turning components and the animator driver add a small step
 * each frame to what is already there. The floating component instead recomputes its whole
 * position from a stored base and the clock.
 */
#include "experiment_framework/effects/motion_effects.h"

#include <cmath>

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace lab::framework {

void RotationMotor::Describe(engine::Fields<RotationMotor>& f) {
    f.Field("rounPerSecond", &RotationMotor::rounPerSecond);
    f.Field("localAxis", &RotationMotor::localAxis);
    f.Field("multiplier", &RotationMotor::multiplier);
}

void RotationMotor::Update() {
    // Turns per second become degrees for this frame: 5 turns at a 0.02 s frame is 0.1 turn, or 36
    // degrees.
    transform().Rotate(localAxis, rounPerSecond * engine::Time::deltaTime() * 360.0f, engine::Space::Self);
}

void ChangeAnimatorParameterOverTime::Describe(engine::Fields<ChangeAnimatorParameterOverTime>& f) {
    f.Field("animator", &ChangeAnimatorParameterOverTime::animator);
    f.Field("parameterName", &ChangeAnimatorParameterOverTime::parameterName);
    f.Field("speed", &ChangeAnimatorParameterOverTime::speed);
    f.Field("multiplier", &ChangeAnimatorParameterOverTime::multiplier);
    f.Field("currentValue", &ChangeAnimatorParameterOverTime::currentValue);
}

void ChangeAnimatorParameterOverTime::Start() {
    // Hashed once, so a parameterName changed after Start has no effect on Update.
    parameterHash = engine::Animator::StringToHash(parameterName);
}

void ChangeAnimatorParameterOverTime::Update() {
    // With either factor at zero the animator isn't written at all, leaving the parameter free for
    // other writers.
    if (multiplier == 0.0f || speed == 0.0f) return;
    currentValue += engine::Time::deltaTime() * speed * multiplier;
    if (auto* a = animator.Get()) a->SetFloat(parameterHash, currentValue);
}

void LocalAxisRotator::Describe(engine::Fields<LocalAxisRotator>& f) {
    f.Field("localAxis", &LocalAxisRotator::localAxis);
    f.Field("targetAngle", &LocalAxisRotator::targetAngle);
    f.Field("oneTimeSpeed", &LocalAxisRotator::oneTimeSpeed);
    f.Field("oneTimeDelay", &LocalAxisRotator::oneTimeDelay);
    f.Field("rotateOverTime", &LocalAxisRotator::rotateOverTime);
    f.Field("continuousSpeed", &LocalAxisRotator::continuousSpeed);
    f.Field("continuousDelay", &LocalAxisRotator::continuousDelay);
    f.Operation("RotateOnce", &LocalAxisRotator::RotateOnce);
    f.Operation("ResetRotation", &LocalAxisRotator::ResetRotation);
}

void LocalAxisRotator::Start() {
    initialRotation = transform().localRotation();
}

void LocalAxisRotator::Turn(const engine::Vector3& axis, float degrees) {
    if (axis.sqrMagnitude() == 0.0f) return;
    transform().Rotate(axis, degrees, engine::Space::Self);
}

void LocalAxisRotator::Update() {
    const float dt = engine::Time::deltaTime();
    // A near-zero axis becomes the zero vector, which Turn ignores; timers and rotatedAmount still
    // advance.
    const engine::Vector3 axis =
        localAxis.magnitude() > 0.00001f ? localAxis.normalized() : engine::Vector3();
    if (rotateOverTime) {
        // The frame that completes the delay only counts; turning begins on the next one.
        if (continuousTimer < continuousDelay)
            continuousTimer += dt;
        else
            Turn(axis, continuousSpeed * dt);
    }
    if (!rotatingOnce) return;
    if (oneTimeTimer < oneTimeDelay) {
        oneTimeTimer += dt;
        return;
    }
    float step = oneTimeSpeed * dt;
    // Trims the final step. With a 90 degree target, 180 degrees per second and 0.2 s frames, the
    // steps are 36, 36 and 18.
    if (rotatedAmount + step >= targetAngle) {
        step = targetAngle - rotatedAmount;
        rotatingOnce = false;
    }
    Turn(axis, step);
    rotatedAmount += step;
}

void LocalAxisRotator::RotateOnce() {
    // A call during a turn restarts the count from the current pose, so a full targetAngle
    // follows.
    rotatedAmount = 0.0f;
    oneTimeTimer = 0.0f;
    rotatingOnce = true;
}

void LocalAxisRotator::ResetRotation() {
    rotatingOnce = false;
    oneTimeTimer = 0.0f;
    continuousTimer = 0.0f;
    rotatedAmount = 0.0f;
    // Restores the pose saved in Start. rotateOverTime is left alone, so continuous turning
    // resumes after its delay.
    transform().SetLocalRotation(initialRotation);
}

void ArrowFloat::Describe(engine::Fields<ArrowFloat>& f) {
    f.Field("amplitude", &ArrowFloat::amplitude);
    f.Field("speed", &ArrowFloat::speed);
    f.Field("offset", &ArrowFloat::offset);
    f.Field("useLocalPosition", &ArrowFloat::useLocalPosition);
}

void ArrowFloat::OnEnable() {
    // The base is stored in the space chosen here, so useLocalPosition must not change until the
    // next enable.
    startPosition = useLocalPosition ? transform().localPosition() : transform().position();
}

void ArrowFloat::Update() {
    const engine::Vector3 at =
        startPosition + engine::Vector3(0, amplitude * std::sin(engine::Time::time() * speed + offset), 0);
    if (useLocalPosition)
        transform().SetLocalPosition(at);
    else
        transform().SetPosition(at);
}

}  // namespace lab::framework
