/*
 * Simulates a spring gauge dragging a block against friction and shows the force on a needle, a
 * fill image and a text. Each usable LateUpdate limits the hook, measures its displacement from a
 * stored start, derives the force and the distance slid, places followers and collider centre from
 * their own stored starts, and raises the threshold events. FirstFrame must record the starting
 * poses before any of this, once the reference space has a usable scale. BeginPull, ResetGauge and
 * ResetObject retake the starts and clear the running values together, because the peak slide has
 * meaning only relative to those starts.
 */
#include "experiments/mechanics_pressure_heat/force_gauge_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/math/mathf.h"
#include "engine/math/number_format.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/sphere_collider.h"

namespace lab::mechanics_pressure_heat {

namespace {

using engine::Vector3;

// Also compared with squared lengths, where it stands for a length of 0.01, since 0.01 squared is
// 0.0001.
constexpr float kSmall = 0.0001f;
constexpr float kDegenerateScale = 1e-6f;
constexpr const char* kReferenceSpaceName = "3D Object";

// A vector of length 0.01 or less has no dependable direction, so the negative x axis is returned;
// either way the caller gets a unit vector.
Vector3 NormalisedOrFallback(Vector3 v) {
    if (v.sqrMagnitude() > kSmall) return v.normalized();
    return {-1, 0, 0};
}

// The centre of the three collider kinds that have one; false for any other kind.
bool ReadCenter(const engine::Collider& collider, Vector3& center) {
    if (const auto* box = dynamic_cast<const engine::BoxCollider*>(&collider)) {
        center = box->center();
        return true;
    }
    if (const auto* sphere = dynamic_cast<const engine::SphereCollider*>(&collider)) {
        center = sphere->center();
        return true;
    }
    if (const auto* capsule = dynamic_cast<const engine::CapsuleCollider*>(&collider)) {
        center = capsule->center();
        return true;
    }
    // The output is set even on failure, so a caller does not read an uninitialised centre.
    center = Vector3::zero();
    return false;
}

// At most one of the casts succeeds; a collider of another kind is left unchanged.
void WriteCenter(engine::Collider& collider, Vector3 center) {
    if (auto* box = dynamic_cast<engine::BoxCollider*>(&collider)) box->SetCenter(center);
    if (auto* sphere = dynamic_cast<engine::SphereCollider*>(&collider)) sphere->SetCenter(center);
    if (auto* capsule = dynamic_cast<engine::CapsuleCollider*>(&collider)) capsule->SetCenter(center);
}

}  // namespace

void Describe(engine::EnumValues<PulledMassState>& e) {
    e.Value("LightMass", PulledMassState::LightMass).Value("HeavyMass", PulledMassState::HeavyMass);
}

void FrictionProfile::Describe(engine::Fields<FrictionProfile>& f) {
    f.Field("springConstant", &FrictionProfile::springConstant);
    f.Field("staticFrictionThresholdForce", &FrictionProfile::staticFrictionThresholdForce);
    f.Field("kineticFrictionForce", &FrictionProfile::kineticFrictionForce);
}

void PullFollower::Describe(engine::Fields<PullFollower>& f) {
    f.Field("target", &PullFollower::target);
    f.Field("multiplier", &PullFollower::multiplier);
}

void ThresholdFollower::Describe(engine::Fields<ThresholdFollower>& f) {
    f.Field("target", &ThresholdFollower::target);
    f.Field("multiplier", &ThresholdFollower::multiplier);
}

void SpringScaleFollower::Describe(engine::Fields<SpringScaleFollower>& f) {
    f.Field("target", &SpringScaleFollower::target);
    f.Field("growthPerUnitDisplacement", &SpringScaleFollower::growthPerUnitDisplacement);
}

void ForceGaugeController::Describe(engine::Fields<ForceGaugeController>& f) {
    f.Field("referenceSpace", &ForceGaugeController::referenceSpace);
    f.Field("pullTransform", &ForceGaugeController::pullTransform);
    f.Field("initialDirectionFallback", &ForceGaugeController::initialDirectionFallback);
    f.Field("preventReversePull", &ForceGaugeController::preventReversePull);
    f.Field("allowedPullDirectionLocal", &ForceGaugeController::allowedPullDirectionLocal);
    f.Field("resetObject", &ForceGaugeController::resetObject);
    f.Field("resetPoint", &ForceGaugeController::resetPoint);
    f.Field("resetObjectRotation", &ForceGaugeController::resetObjectRotation);
    f.Field("onObjectReset", &ForceGaugeController::onObjectReset);
    f.Field("gaugeCollider", &ForceGaugeController::gaugeCollider);
    f.Field("colliderFollowTarget", &ForceGaugeController::colliderFollowTarget);
    f.Field("returnToStartOnRelease", &ForceGaugeController::returnToStartOnRelease);
    f.Field("currentMassState", &ForceGaugeController::currentMassState);
    f.Field("lightMassProfile", &ForceGaugeController::lightMassProfile);
    f.Field("heavyMassProfile", &ForceGaugeController::heavyMassProfile);
    f.Field("pullFollowers", &ForceGaugeController::pullFollowers);
    f.Field("thresholdFollowers", &ForceGaugeController::thresholdFollowers);
    f.Field("springScaleFollowers", &ForceGaugeController::springScaleFollowers);
    f.Field("needleIndicator", &ForceGaugeController::needleIndicator);
    f.Field("needleMinAngle", &ForceGaugeController::needleMinAngle);
    f.Field("needleMaxAngle", &ForceGaugeController::needleMaxAngle);
    f.Field("fillIndicator", &ForceGaugeController::fillIndicator);
    f.Field("maxDisplayForce", &ForceGaugeController::maxDisplayForce);
    f.Field("valueText", &ForceGaugeController::valueText);
    f.Field("valueFormat", &ForceGaugeController::valueFormat);
    f.Field("onThresholdCrossed", &ForceGaugeController::onThresholdCrossed);
    f.Field("onResetBelowThreshold", &ForceGaugeController::onResetBelowThreshold);
    // SetMassState is overloaded, and the cast picks the version that takes an int.
    f.Operation("SetMassState",
                static_cast<void (ForceGaugeController::*)(int)>(&ForceGaugeController::SetMassState));
    f.Operation("BeginPull", &ForceGaugeController::BeginPull);
    f.Operation("ReleasePull", &ForceGaugeController::ReleasePull);
    f.Operation("ResetObject", &ForceGaugeController::ResetObject);
    f.Operation("ResetGauge", &ForceGaugeController::ResetGauge);
}

const FrictionProfile& ForceGaugeController::ActiveProfile() const {
    // Any state other than HeavyMass uses the light profile.
    return currentMassState == PulledMassState::HeavyMass ? heavyMassProfile : lightMassProfile;
}

void ForceGaugeController::Awake() {
    ResolveReferenceSpace();
}

void ForceGaugeController::Start() {
    // If the reference space is collapsed at this point, LateUpdate runs FirstFrame later, on the
    // first frame with a usable scale.
    if (ReferenceUsable()) FirstFrame();
}

void ForceGaugeController::ResolveReferenceSpace() {
    // An assigned space is kept. FirstFrame calls this again, which matters only if the reference
    // is empty by then.
    if (referenceSpace) return;
    // The walk begins at this object and goes upwards, so the nearest object with that name wins.
    for (engine::Transform* t = &transform(); t != nullptr; t = t->parent()) {
        if (t->gameObject().name() == kReferenceSpaceName) {
            referenceSpace = t;
            return;
        }
    }
    referenceSpace = &transform().root();
    engine::Log::Warning("ForceGaugeController on \"" + gameObject().name() +
                         "\": the reference space is not assigned, so the hierarchy root is used instead. "
                         "Assign the \"3D Object\" explicitly for augmented reality.");
}

// Positions are converted with the inverse of this space, which a scale near zero on any axis
// would ruin: (1, 0, 1) is refused. Mirrored, negative scales pass because absolute values are
// compared. No space at all means world coordinates, which are usable.
bool ForceGaugeController::ReferenceUsable() const {
    const engine::Transform* space = referenceSpace.Get();
    if (space == nullptr) return true;
    const Vector3 s = space->lossyScale();
    return std::fabs(s.x) > kDegenerateScale && std::fabs(s.y) > kDegenerateScale &&
           std::fabs(s.z) > kDegenerateScale;
}

void ForceGaugeController::FirstFrame() {
    _firstFrameDone = true;
    // Must come before the first ReferencePosition call, since the stored positions below are
    // expressed in this space.
    ResolveReferenceSpace();
    _pullDirectionReferenceNormalized = NormalisedOrFallback(initialDirectionFallback);
    if (engine::Transform* pull = pullTransform.Get()) {
        // Three copies that part ways later: the start is the zero of the measurement and moves on
        // a release without return, the rest position is where ResetObject puts the hook, and the
        // constraint start limits reverse pulling and stays put on release.
        _pullStartReferencePos = _pullRestReferencePos = _pullConstraintStartReferencePos =
            ReferencePosition(pull);
    }
    for (PullFollower& follower : pullFollowers) {
        if (!follower.target) continue;
        // The initial position is kept for ResetObject, while the start is retaken by each
        // BeginPull, ResetGauge and ResetObject.
        follower.initialReferencePos = follower.startReferencePos = ReferencePosition(follower.target.Get());
        follower.referenceOffset = Vector3::zero();
    }
    for (ThresholdFollower& follower : thresholdFollowers) {
        if (!follower.target) continue;
        follower.initialReferencePos = follower.startReferencePos = ReferencePosition(follower.target.Get());
    }
    for (SpringScaleFollower& follower : springScaleFollowers) {
        // Taken once and not by RebaseFollowers, so a stretched spring does not become the new
        // unstretched size.
        if (engine::Transform* target = follower.target.Get())
            follower.startLocalScale = target->localScale();
    }
    if (engine::Transform* block = resetObject.Get()) {
        _resetObjectInitialReferencePos = ReferencePosition(block);
        _resetObjectInitialReferenceRotation = ReferenceRotation(block);
        _hasResetObjectInitialState = true;
    }
    if (engine::Collider* collider = gaugeCollider.Get()) {
        _colliderCenterSupported = ReadCenter(*collider, _colliderInitialCenter);
        _colliderStartCenter = _colliderInitialCenter;
        if (!_colliderCenterSupported)
            engine::Log::Warning("ForceGaugeController on \"" + gameObject().name() +
                                 "\": the gauge collider must be a box, sphere or capsule collider for its "
                                 "centre to follow.");
        TakeColliderFollowStart();
    }
    UpdateIndicator();
}

// Measuring in the reference space keeps displacements independent of how the whole scene is
// placed or scaled: under a space scaled by 0.5, a hook moved 0.1 in the world has moved 0.2 here.
// SetReferencePosition is the inverse.
Vector3 ForceGaugeController::ReferencePosition(const engine::Transform* t) const {
    if (t == nullptr) return Vector3::zero();
    const engine::Transform* space = referenceSpace.Get();
    return space ? space->InverseTransformPoint(t->position()) : t->position();
}

engine::Quaternion ForceGaugeController::ReferenceRotation(const engine::Transform* t) const {
    if (t == nullptr) return engine::Quaternion::identity();
    const engine::Transform* space = referenceSpace.Get();
    return space ? engine::Quaternion::Inverse(space->rotation()) * t->rotation() : t->rotation();
}

void ForceGaugeController::SetReferencePosition(engine::Transform* t, Vector3 p) const {
    if (t == nullptr) return;
    const engine::Transform* space = referenceSpace.Get();
    t->SetPosition(space ? space->TransformPoint(p) : p);
}

void ForceGaugeController::SetReferenceRotation(engine::Transform* t, engine::Quaternion q) const {
    if (t == nullptr) return;
    const engine::Transform* space = referenceSpace.Get();
    // Undoes ReferenceRotation, which multiplies by the inverse of the same rotation on the same
    // side.
    t->SetRotation(space ? space->rotation() * q : q);
}

// Applies the rotation without the scale, so a unit direction stays a unit direction.
Vector3 ForceGaugeController::DirectionToWorld(Vector3 d) const {
    const engine::Transform* space = referenceSpace.Get();
    return space ? space->rotation() * d : d;
}

void ForceGaugeController::LateUpdate() {
    if (!ReferenceUsable()) return;
    if (!_firstFrameDone) FirstFrame();
    if (!pullTransform) return;
    // The order matters: the hook is limited before it is measured, and the events go out last,
    // when followers and indicators already match the new state.
    ClampReversePull();
    Measure();
    RaiseThresholdEdges();
}

// Stops the hook from being pushed back behind the block while it is being pulled. Only the part
// of the move against the allowed direction is removed; sideways movement stays.
void ForceGaugeController::ClampReversePull() {
    if (!preventReversePull || !_isBeingPulled) return;
    engine::Transform* pull = pullTransform.Get();
    if (pull == nullptr) return;
    const Vector3 a = NormalisedOrFallback(allowedPullDirectionLocal);
    const Vector3 p = ReferencePosition(pull);
    // Starting from 0 and taking the farthest follower means the limit moves forward with the
    // sliding block and cannot drop behind the constraint start.
    float advance = 0;
    for (const ThresholdFollower& follower : thresholdFollowers) {
        if (!follower.target) continue;
        advance = std::max(
            advance, Vector3::Dot(a, ReferencePosition(follower.target.Get()) - follower.startReferencePos));
    }
    const Vector3 origin = _pullConstraintStartReferencePos + a * advance;
    const float s = Vector3::Dot(a, p - origin);
    // With a = (1, 0, 0), a constraint start at x = 0 and a block that has slid 0.3, a hook at x =
    // 0.25 gives s = -0.05 and is put back to x = 0.3.
    if (s < 0) SetReferencePosition(pull, p - a * s);
}

void ForceGaugeController::Measure() {
    const FrictionProfile& profile = ActiveProfile();
    const float k = profile.springConstant;
    const float fs = profile.staticFrictionThresholdForce;
    const float fk = profile.kineticFrictionForce;

    const Vector3 raw = ReferencePosition(pullTransform.Get()) - _pullStartReferencePos;
    const float d = raw.magnitude();
    _currentDisplacement = d;
    // For a tiny displacement the last direction is kept, which avoids dividing by zero and keeps
    // the followers' direction steady.
    if (d > kSmall) _pullDirectionReferenceNormalized = raw / d;

    // The stretch at which the spring overcomes static friction: 10 / 100 = 0.1. With a spring
    // constant near zero it is 0, so any displacement counts as past the threshold.
    const float d0 = k > kSmall ? fs / k : 0.0f;
    _isPastThreshold = d >= d0;
    const float extra = _isPastThreshold ? std::max(0.0f, d - d0) : 0.0f;
    // The peak grows until ClearRuntimeValues, so the block stays where it was dragged when the
    // hook eases back.
    _peakExtraDisplacement = std::max(_peakExtraDisplacement, extra);
    const float p = _peakExtraDisplacement;
    // The spring's visible stretch stops growing at d0, because beyond that the block moves
    // instead.
    const float e = std::min(d, d0);

    // After a slide the spring is slack by the distance slid: easing off lowers the reading in
    // proportion until the hook is back where the block now rests.
    const float slack = std::max(0.0f, d - p);
    // With k = 100, fs = 10 and fk = 8, d0 is 0.1. At d = 0.05 the force is 5. At d = 0.15 the
    // block has slid 0.05 and the force is 8. Easing back to d = 0.1 leaves a slack of 0.05, half
    // of d0, so the force is 4; at d = 0.05 it is 0.
    if (d0 > kSmall && p > 0 && slack < d0)
        _currentForce = fk * engine::Mathf::Clamp01(slack / d0);
    else if (_isPastThreshold)
        _currentForce = fk;
    else
        _currentForce = k * d;

    ApplyFollowers(raw, p, e);
    KeepColliderWithTarget();
    UpdateIndicator();
}

// Every target is placed from its stored start rather than from its present position, so nothing
// accumulates from frame to frame.
void ForceGaugeController::ApplyFollowers(Vector3 raw, float peak, float spring) {
    for (PullFollower& follower : pullFollowers) {
        if (!follower.target) continue;
        // While the hook returns, these followers are held at the peak slide instead of going back
        // with it.
        const Vector3 offset = _isReturning ? _pullDirectionReferenceNormalized * (peak * follower.multiplier)
                                            : raw * follower.multiplier;
        SetReferencePosition(follower.target.Get(), follower.startReferencePos + offset);
        follower.referenceOffset = offset;
    }
    for (const ThresholdFollower& follower : thresholdFollowers) {
        if (!follower.target) continue;
        // With a multiplier of 1 and a peak of 0.05 the target sits 0.05 from its start, and it
        // stays at 0 until the threshold has been exceeded.
        SetReferencePosition(
            follower.target.Get(),
            follower.startReferencePos + _pullDirectionReferenceNormalized * (follower.multiplier * peak));
    }
    const Vector3 worldDirection = DirectionToWorld(_pullDirectionReferenceNormalized);
    for (const SpringScaleFollower& follower : springScaleFollowers) {
        engine::Transform* target = follower.target.Get();
        if (target == nullptr) continue;
        // The pull direction is turned into the target's own axes because the scale is local.
        // Along local x, a start scale of 1, a growth of 2 and a stretch of 0.1 give an x scale of
        // 1.2.
        Vector3 local = target->InverseTransformDirection(worldDirection);
        if (local.sqrMagnitude() > kSmall) local = local.normalized();
        target->SetLocalScale(follower.startLocalScale +
                              local * (follower.growthPerUnitDisplacement * spring));
    }
}

void ForceGaugeController::KeepColliderWithTarget() {
    engine::Collider* collider = gaugeCollider.Get();
    const engine::Transform* follow = colliderFollowTarget.Get();
    if (collider == nullptr || follow == nullptr || !_colliderCenterSupported) return;
    const Vector3 local = collider->transform().InverseTransformPoint(follow->position());
    // The centre shifts by as much as the target has moved in the collider's local space since the
    // start was taken. Right after TakeColliderFollowStart that difference is zero, so the centre
    // does not jump.
    WriteCenter(*collider, _colliderStartCenter + (local - _colliderFollowTargetStartLocal));
}

void ForceGaugeController::UpdateIndicator() {
    // On the way back the display reads zero, although _currentForce is still computed underneath.
    const float shown = _isReturning ? 0.0f : _currentForce;
    // The needle and the fill stop at full scale, while the text shows the unclamped force. From
    // -90 to 90 degrees, a ratio of 0.25 puts the needle at -45.
    const float ratio = maxDisplayForce > kSmall ? engine::Mathf::Clamp01(shown / maxDisplayForce) : 0.0f;
    if (engine::Transform* needle = needleIndicator.Get())
        needle->SetLocalRotation(
            engine::Quaternion::Euler(0, 0, needleMinAngle + ratio * (needleMaxAngle - needleMinAngle)));
    if (engine::Image* fill = fillIndicator.Get()) fill->SetFillAmount(ratio);
    if (engine::Text* text = valueText.Get()) text->SetText(engine::Format(valueFormat, shown));
}

// Compares this frame's flag with the last one, so each event is raised on a crossing and not on
// each frame spent beyond it.
void ForceGaugeController::RaiseThresholdEdges() {
    if (_isPastThreshold && !_wasPastThreshold)
        onThresholdCrossed.Invoke();
    else if (!_isPastThreshold && _wasPastThreshold)
        onResetBelowThreshold.Invoke();
    _wasPastThreshold = _isPastThreshold;
}

// Starts a fresh measurement from where things now are: a block dragged by an earlier pull stays
// there and needs the full threshold again.
void ForceGaugeController::BeginPull() {
    _isBeingPulled = true;
    _isReturning = false;
    TakePullStart();
    // Goes together with clearing the peak. With the peak at 0 and the old starts kept, the next
    // Measure would throw the followers back to where the previous pull began.
    RebaseFollowers();
    ClearRuntimeValues();
    if (engine::Collider* collider = gaugeCollider.Get()) {
        Vector3 center;
        if (ReadCenter(*collider, center)) {
            _colliderStartCenter = center;
            _colliderCenterSupported = true;
        }
        TakeColliderFollowStart();
    }
    UpdateIndicator();
}

void ForceGaugeController::ReleasePull() {
    _isBeingPulled = false;
    if (returnToStartOnRelease) {
        // The start is left alone, so the displacement still shrinks towards zero as the hook
        // comes back.
        _isReturning = true;
        return;
    }
    // Without a return, the hook's present place becomes the new zero. The constraint start is not
    // moved, nor is the peak cleared.
    if (engine::Transform* pull = pullTransform.Get()) _pullStartReferencePos = ReferencePosition(pull);
}

// Puts the hook, followers, springs and block back, then takes new starts from the result. Unlike
// ResetGauge it moves objects; ResetGauge accepts them where they are.
void ForceGaugeController::ResetObject() {
    _isBeingPulled = _isReturning = false;
    SetReferencePosition(pullTransform.Get(), _pullRestReferencePos);
    for (PullFollower& follower : pullFollowers) {
        if (!follower.target) continue;
        SetReferencePosition(follower.target.Get(), follower.initialReferencePos);
        follower.startReferencePos = follower.initialReferencePos;
        follower.referenceOffset = Vector3::zero();
    }
    for (ThresholdFollower& follower : thresholdFollowers) {
        if (!follower.target) continue;
        SetReferencePosition(follower.target.Get(), follower.initialReferencePos);
        follower.startReferencePos = follower.initialReferencePos;
    }
    for (const SpringScaleFollower& follower : springScaleFollowers) {
        if (engine::Transform* target = follower.target.Get())
            target->SetLocalScale(follower.startLocalScale);
    }
    if (engine::Transform* block = resetObject.Get()) {
        // An assigned reset point takes precedence over the pose recorded in FirstFrame; with
        // neither, the block is not moved here.
        if (const engine::Transform* point = resetPoint.Get()) {
            SetReferencePosition(block, ReferencePosition(point));
            if (resetObjectRotation) SetReferenceRotation(block, ReferenceRotation(point));
        } else if (_hasResetObjectInitialState) {
            SetReferencePosition(block, _resetObjectInitialReferencePos);
            if (resetObjectRotation) SetReferenceRotation(block, _resetObjectInitialReferenceRotation);
        }
    }
    // A follower that is the block itself starts again from the reset point.
    RebaseFollowers();
    if (engine::Collider* collider = gaugeCollider.Get()) {
        if (_colliderCenterSupported) {
            // The original centre is restored before the follow start is retaken, so offsets from
            // earlier pulls do not add up.
            WriteCenter(*collider, _colliderInitialCenter);
            _colliderStartCenter = _colliderInitialCenter;
        }
        TakeColliderFollowStart();
    }
    // Read after the block has moved, so a hook parented under the block is measured from where it
    // really ended up.
    TakePullStart();
    _pullDirectionReferenceNormalized = NormalisedOrFallback(initialDirectionFallback);
    ClearRuntimeValues();
    UpdateIndicator();
    // Raised last, so listeners find the positions, values and display already reset.
    onObjectReset.Invoke();
}

// Zeroes the gauge without moving the hook or the block: their present positions become the new
// starts.
void ForceGaugeController::ResetGauge() {
    _isBeingPulled = _isReturning = false;
    TakePullStart();
    RebaseFollowers();
    if (engine::Collider* collider = gaugeCollider.Get(); collider != nullptr && colliderFollowTarget) {
        Vector3 center;
        if (ReadCenter(*collider, center)) _colliderStartCenter = center;
        TakeColliderFollowStart();
    }
    ClearRuntimeValues();
    UpdateIndicator();
}

// Leaves the initial positions alone, so ResetObject can still return to the original layout after
// many pulls.
void ForceGaugeController::RebaseFollowers() {
    for (PullFollower& follower : pullFollowers) {
        if (!follower.target) continue;
        follower.startReferencePos = ReferencePosition(follower.target.Get());
        follower.referenceOffset = Vector3::zero();
    }
    for (ThresholdFollower& follower : thresholdFollowers) {
        if (follower.target) follower.startReferencePos = ReferencePosition(follower.target.Get());
    }
}

void ForceGaugeController::TakePullStart() {
    if (engine::Transform* pull = pullTransform.Get())
        _pullStartReferencePos = _pullConstraintStartReferencePos = ReferencePosition(pull);
}

void ForceGaugeController::TakeColliderFollowStart() {
    const engine::Collider* collider = gaugeCollider.Get();
    const engine::Transform* follow = colliderFollowTarget.Get();
    if (collider == nullptr || follow == nullptr) return;
    // Stored in the collider's local space, the same space in which KeepColliderWithTarget
    // subtracts it.
    _colliderFollowTargetStartLocal = collider->transform().InverseTransformPoint(follow->position());
}

void ForceGaugeController::ClearRuntimeValues() {
    _currentDisplacement = _currentForce = _peakExtraDisplacement = 0;
    // Clearing both flags together keeps a reset from looking like a downward crossing, so
    // onResetBelowThreshold is not raised for it.
    _isPastThreshold = _wasPastThreshold = false;
}

}  // namespace lab::mechanics_pressure_heat
