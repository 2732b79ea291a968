// The spring force gauge of the friction bench: the student drags the gauge's hook away from a block.
// Below the static-friction threshold the spring stretches and the gauge reads k times the pull;
// at the threshold the block breaks loose and slides with the pull, and the gauge reads the kinetic
// friction force. Easing off after a slide lets the spring go slack in proportion.
//
// Rules it keeps:
// - Every position is measured in the reference space (the experiment's root, "3D Object"), so a
//   moving camera or AR anchor changes nothing. While that space is scaled to about zero (a model
//   popping in from 0) nothing is measured, so no reading jumps and no start is recorded there.
// - It moves only what follows the pull (gauge body, block, spring, collider centre) and puts the
//   hook back where the reverse-pull rule forbids it; the drag itself belongs to the scene.
// - Measuring runs in LateUpdate, after the frame's drag. The threshold edges are raised once each,
//   and the edge state is read again after their listeners, who may have re-zeroed the gauge.
// - The peak slide is cleared only by BeginPull, ResetObject and ResetGauge. While returning after a
//   release the readout shows zero though the force keeps following the hook.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_event.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/physics/collider.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace lab::mechanics_pressure_heat {

enum class PulledMassState : int { LightMass = 0, HeavyMass = 1 };
void Describe(engine::EnumValues<PulledMassState>& e);

struct FrictionProfile {
    float springConstant = 50;
    float staticFrictionThresholdForce = 20;
    float kineticFrictionForce = 18;

    static void Describe(engine::Fields<FrictionProfile>& f);
};

// Moves with the raw pull (the gauge body).
struct PullFollower {
    engine::Ref<engine::Transform> target;
    float multiplier = 1;
    engine::Vector3 startReferencePos;
    engine::Vector3 initialReferencePos;
    engine::Vector3 referenceOffset;

    static void Describe(engine::Fields<PullFollower>& f);
};

// Moves only as far as the block has slid past the threshold.
struct ThresholdFollower {
    engine::Ref<engine::Transform> target;
    float multiplier = 1;
    engine::Vector3 startReferencePos;
    engine::Vector3 initialReferencePos;

    static void Describe(engine::Fields<ThresholdFollower>& f);
};

// Stretches with the spring.
struct SpringScaleFollower {
    engine::Ref<engine::Transform> target;
    float growthPerUnitDisplacement = 1;
    engine::Vector3 startLocalScale;

    static void Describe(engine::Fields<SpringScaleFollower>& f);
};

class ForceGaugeController : public engine::Component {
  public:
    engine::Ref<engine::Transform> referenceSpace;
    engine::Ref<engine::Transform> pullTransform;
    engine::Vector3 initialDirectionFallback{-1, 0, 0};
    bool preventReversePull = true;
    engine::Vector3 allowedPullDirectionLocal{-1, 0, 0};
    engine::Ref<engine::Transform> resetObject;
    engine::Ref<engine::Transform> resetPoint;
    bool resetObjectRotation = false;
    engine::SceneEvent<> onObjectReset;
    engine::Ref<engine::Collider> gaugeCollider;
    engine::Ref<engine::Transform> colliderFollowTarget;
    bool returnToStartOnRelease = true;
    PulledMassState currentMassState = PulledMassState::LightMass;
    FrictionProfile lightMassProfile;
    FrictionProfile heavyMassProfile;
    std::vector<PullFollower> pullFollowers;
    std::vector<ThresholdFollower> thresholdFollowers;
    std::vector<SpringScaleFollower> springScaleFollowers;
    engine::Ref<engine::Transform> needleIndicator;
    float needleMinAngle = 0;
    float needleMaxAngle = -180;
    engine::Ref<engine::Image> fillIndicator;
    float maxDisplayForce = 25;
    engine::Ref<engine::Text> valueText;
    std::string valueFormat = "{0:F1} N";
    engine::SceneEvent<> onThresholdCrossed;
    engine::SceneEvent<> onResetBelowThreshold;

    float CurrentDisplacement() const { return _currentDisplacement; }
    float CurrentForce() const { return _currentForce; }
    bool IsPastThreshold() const { return _isPastThreshold; }
    const FrictionProfile& ActiveProfile() const;

    // The new profile applies from the next frame; nothing is re-zeroed.
    void SetMassState(PulledMassState state) { currentMassState = state; }
    // The scene's buttons pass the state's number.
    void SetMassState(int state) { SetMassState(static_cast<PulledMassState>(state)); }
    void BeginPull();
    void ReleasePull();
    void ResetObject();
    void ResetGauge();

    void Awake() override;
    void Start() override;
    void LateUpdate() override;

    static void Describe(engine::Fields<ForceGaugeController>& f);

  private:
    void ResolveReferenceSpace();
    // False while the reference space is scaled to about zero: its inverse would collapse every
    // position onto its origin.
    bool ReferenceUsable() const;
    void FirstFrame();

    engine::Vector3 ReferencePosition(const engine::Transform* t) const;
    engine::Quaternion ReferenceRotation(const engine::Transform* t) const;
    void SetReferencePosition(engine::Transform* t, engine::Vector3 p) const;
    void SetReferenceRotation(engine::Transform* t, engine::Quaternion q) const;
    engine::Vector3 DirectionToWorld(engine::Vector3 d) const;

    void ClampReversePull();
    void Measure();
    void ApplyFollowers(engine::Vector3 raw, float peak, float spring);
    void KeepColliderWithTarget();
    void UpdateIndicator();
    void RaiseThresholdEdges();

    // Pull and threshold followers start again from where they stand.
    void RebaseFollowers();
    void TakePullStart();
    void TakeColliderFollowStart();
    void ClearRuntimeValues();

    float _currentDisplacement = 0;
    float _currentForce = 0;
    bool _isPastThreshold = false;
    bool _firstFrameDone = false;

    engine::Vector3 _pullDirectionReferenceNormalized{-1, 0, 0};
    engine::Vector3 _pullStartReferencePos;
    engine::Vector3 _pullRestReferencePos;
    engine::Vector3 _pullConstraintStartReferencePos;
    bool _wasPastThreshold = false;
    bool _isBeingPulled = false;
    bool _isReturning = false;
    float _peakExtraDisplacement = 0;
    engine::Vector3 _resetObjectInitialReferencePos;
    engine::Quaternion _resetObjectInitialReferenceRotation;
    bool _hasResetObjectInitialState = false;
    engine::Vector3 _colliderStartCenter;
    engine::Vector3 _colliderInitialCenter;
    engine::Vector3 _colliderFollowTargetStartLocal;
    bool _colliderCenterSupported = false;
};

}  // namespace lab::mechanics_pressure_heat
