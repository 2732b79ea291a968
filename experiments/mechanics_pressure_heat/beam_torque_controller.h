// The balance beam of the lever lessons: each weight hanging on it pulls with its mass times its
// signed distance from the pivot along the beam, and the beam eases toward the tilt that sum asks
// for, within its largest tilt either way. An optional needle turns with the beam, and an optional
// object keeps the local orientation it had at the start whatever the beam does.
//
// Rules it keeps:
// - Only weights that exist, are active in the scene and have a mass above 0 count; the distance is
//   the weight's position in the pivot's own space along the length axis, so a beam that moves,
//   turns or scales as a whole tilts the same.
// - Every frame the tilt covers 1 - e^(-rotationSmoothSpeed x frame time) of what is left; the
//   pivot's rotation is its start rotation followed by the tilt about the beam's own axis.
// - The held object is put back after every other frame's update (late update).
// - A weight added twice counts twice; removing a weight removes every entry of it.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/serial/type_registry.h"

namespace lab::mechanics_pressure_heat {

class BeamTorqueController : public engine::Component {
  public:
    enum class Axis : int { X = 0, Y = 1, Z = 2 };

    struct WeightPoint {
        engine::Ref<engine::Transform> weightTransform;
        float mass = 1.0f;

        static void Describe(engine::Fields<WeightPoint>& f);
    };

    std::vector<WeightPoint> weights;
    // Rotated to tilt the beam; this component's own object when the scene sets none.
    engine::Ref<engine::Transform> beamPivot;
    Axis beamLengthAxis = Axis::X;
    Axis beamRotationAxis = Axis::Z;
    float distanceMultiplier = 100.0f;
    // Degrees of tilt per unit of the weighted sum.
    float angleSensitivity = 1.0f;
    float maxBeamAngle = 45.0f;
    float rotationSmoothSpeed = 6.0f;
    bool invertBeamDirection = false;
    engine::Ref<engine::Transform> gaugeTransform;
    Axis gaugeRotationAxis = Axis::Z;
    float gaugeAngleMultiplier = 1.0f;
    bool invertGaugeDirection = false;
    engine::Ref<engine::Transform> lockedOrientationObject;

    engine::Quaternion beamInitialLocalRotation;
    engine::Quaternion gaugeInitialLocalRotation;
    engine::Quaternion lockedInitialLocalRotation;
    float currentAngle = 0.0f;

    // A missing weight is ignored.
    void AddWeight(engine::Transform* weightTransform, float mass);
    void RemoveWeight(engine::Transform* weightTransform);
    void ClearWeights();

    // The mass-weighted sum of the counted weights' distances from the pivot.
    float WeightedSum() const;
    // The tilt the weights ask for, within the largest tilt.
    float TargetAngle() const;

    static engine::Vector3 Direction(Axis axis);

    void Start() override;
    void Update() override;
    void LateUpdate() override;

    static void Describe(engine::Fields<BeamTorqueController>& f);
};

void Describe(engine::EnumValues<BeamTorqueController::Axis>& e);

}  // namespace lab::mechanics_pressure_heat
