/*
 * Turns the list of weights into a tilt that is worked out afresh each frame. Update gets the goal
 * from TargetAngle, which scales, signs and limits WeightedSum, then moves currentAngle part of
 * the way and builds the pivot's and the gauge's rotations from it. Start has to run first,
 * because those rotations are laid on top of the local rotations it captures. LateUpdate then
 * restores the held object.
 */
#include "experiments/mechanics_pressure_heat/beam_torque_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/core/time.h"

namespace lab::mechanics_pressure_heat {

using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

void Describe(engine::EnumValues<BeamTorqueController::Axis>& e) {
    e.Value("X", BeamTorqueController::Axis::X)
        .Value("Y", BeamTorqueController::Axis::Y)
        .Value("Z", BeamTorqueController::Axis::Z);
}

void BeamTorqueController::WeightPoint::Describe(engine::Fields<WeightPoint>& f) {
    f.Field("weightTransform", &WeightPoint::weightTransform);
    f.Field("mass", &WeightPoint::mass);
}

void BeamTorqueController::Describe(engine::Fields<BeamTorqueController>& f) {
    using B = BeamTorqueController;
    f.Field("weights", &B::weights);
    f.Field("beamPivot", &B::beamPivot);
    f.Field("beamLengthAxis", &B::beamLengthAxis);
    f.Field("beamRotationAxis", &B::beamRotationAxis);
    f.Field("distanceMultiplier", &B::distanceMultiplier);
    f.Field("angleSensitivity", &B::angleSensitivity);
    f.Field("maxBeamAngle", &B::maxBeamAngle);
    f.Field("rotationSmoothSpeed", &B::rotationSmoothSpeed);
    f.Field("invertBeamDirection", &B::invertBeamDirection);
    f.Field("gaugeTransform", &B::gaugeTransform);
    f.Field("gaugeRotationAxis", &B::gaugeRotationAxis);
    f.Field("gaugeAngleMultiplier", &B::gaugeAngleMultiplier);
    f.Field("invertGaugeDirection", &B::invertGaugeDirection);
    f.Field("lockedOrientationObject", &B::lockedOrientationObject);
    f.Operation("RemoveWeight", &B::RemoveWeight);
    f.Operation("ClearWeights", &B::ClearWeights);
}

Vector3 BeamTorqueController::Direction(Axis axis) {
    switch (axis) {
        case Axis::X:
            return Vector3::right();
        case Axis::Y:
            return Vector3::up();
        default:
            // Z lands here, and so does a number outside the enum, so the result is a unit axis in
            // each case.
            return Vector3::forward();
    }
}

void BeamTorqueController::AddWeight(Transform* weightTransform, float mass) {
    if (weightTransform == nullptr) return;
    weights.push_back({weightTransform, mass});
}

void BeamTorqueController::RemoveWeight(Transform* weightTransform) {
    // A null argument matches entries whose reference resolves to null, so it drops those.
    std::erase_if(weights, [weightTransform](const WeightPoint& w) {
        return w.weightTransform.Get() == weightTransform;
    });
}

void BeamTorqueController::ClearWeights() {
    weights.clear();
}

void BeamTorqueController::Start() {
    // The fallback must come before the capture below, and Update has no fallback of its own: it
    // returns when beamPivot is empty.
    if (!beamPivot) beamPivot = &transform();
    beamInitialLocalRotation = beamPivot->localRotation();
    if (const Transform* gauge = gaugeTransform.Get()) gaugeInitialLocalRotation = gauge->localRotation();
    if (const Transform* locked = lockedOrientationObject.Get())
        lockedInitialLocalRotation = locked->localRotation();
}

float BeamTorqueController::WeightedSum() const {
    // Repeats Start's fallback without storing it, so the sum can be asked for before Start has
    // run.
    const Transform* pivot = beamPivot ? beamPivot.Get() : &transform();
    const Vector3 length = Direction(beamLengthAxis);
    float sum = 0.0f;
    for (const WeightPoint& w : weights) {
        const Transform* weight = w.weightTransform.Get();
        if (weight == nullptr || w.mass <= 0.0f || !weight->gameObject().activeInHierarchy()) continue;
        const Vector3 local = pivot->InverseTransformPoint(weight->position());
        // The dot product keeps the sign of the side: mass 2 at local x = 0.1 adds 2 x 100 x 0.1 =
        // 20, and at -0.1 it adds -20.
        sum += w.mass * distanceMultiplier * Vector3::Dot(local, length);
    }
    return sum;
}

float BeamTorqueController::TargetAngle() const {
    float target = WeightedSum() * angleSensitivity;
    if (invertBeamDirection) target = -target;
    // A sum of -60 at sensitivity 1, inverted, becomes 60 and is cut to 45. maxBeamAngle must not
    // be negative, as std::clamp needs its low bound no higher than its high one.
    return std::clamp(target, -maxBeamAngle, maxBeamAngle);
}

void BeamTorqueController::Update() {
    Transform* pivot = beamPivot.Get();
    if (pivot == nullptr) return;
    const float target = TargetAngle();
    // The exponential makes the easing independent of frame rate: two half-length frames cover the
    // same share as one whole frame. A negative speed would give a negative share, which the clamp
    // turns into 0, so the beam stands still.
    const float k = std::clamp(1.0f - std::exp(-rotationSmoothSpeed * engine::Time::deltaTime()), 0.0f, 1.0f);
    currentAngle += (target - currentAngle) * k;
    // Built from the start rotation each time, not from the last frame's, so rounding errors don't
    // pile up.
    pivot->SetLocalRotation(beamInitialLocalRotation *
                            Quaternion::AngleAxis(currentAngle, Direction(beamRotationAxis)));
    if (Transform* gauge = gaugeTransform.Get()) {
        // The needle follows the eased angle, not the target, and has no limit of its own: a beam
        // at 45 with multiplier 2 puts it at 90.
        float needle = currentAngle * gaugeAngleMultiplier;
        if (invertGaugeDirection) needle = -needle;
        gauge->SetLocalRotation(gaugeInitialLocalRotation *
                                Quaternion::AngleAxis(needle, Direction(gaugeRotationAxis)));
    }
}

void BeamTorqueController::LateUpdate() {
    if (Transform* locked = lockedOrientationObject.Get())
        locked->SetLocalRotation(lockedInitialLocalRotation);
}

}  // namespace lab::mechanics_pressure_heat
