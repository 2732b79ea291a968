/*
 * Runs an experiment on one item in two forms that share a base: one plays an animator state, the
 * other pushes a rigid body. The base raises the button events, fires the progression events and
 * scales the item into view. Both forms follow the same cycle: the item appears and play is
 * offered, a start hides both buttons, the run ends after timerToReset and offers reset, and a
 * reset restores the starting pose and shows the item again. The physics form also switches the
 * engine's global automatic simulation off and on, so it has to turn it back on when it goes away.
 */
#include "experiments/mechanics_pressure_heat/mechanical_energy_controller.h"

#include <algorithm>
#include <utility>

#include "engine/core/object.h"
#include "engine/physics/physics.h"
#include "engine/tween/transform_tweens.h"
#include "experiments/common/timed_run.h"

namespace lab::mechanics_pressure_heat {

namespace {

constexpr float kItemScale = 3.7f;
constexpr float kShowSeconds = 0.2f;
constexpr float kResetDelay = 0.5f;
// The same text names the animator state to play and, in IsActiveHash, the bool parameter. The
// animator must have both under this exact spelling.
constexpr const char* kRunState = "ISActive";

// The hash is computed on the first call and kept for the later ones.
int IsActiveHash() {
    static const int hash = engine::Animator::StringToHash("ISActive");
    return hash;
}
int PlayHash() {
    static const int hash = engine::Animator::StringToHash("Play");
    return hash;
}

// Shortens a vector to length max and keeps its direction: (3, 4, 0) with max 2.5 has length 5 and
// becomes (1.5, 2, 0). A shorter vector comes back unchanged, and with max at 0 or above a zero
// vector never reaches the division.
engine::Vector3 Capped(engine::Vector3 v, float max) {
    const float size = v.magnitude();
    return size > max ? v * (max / size) : v;
}

}  // namespace

void MechanicalEnergyRun::Describe(engine::Fields<MechanicalEnergyRun>& f) {
    f.Field("item", &MechanicalEnergyRun::item);
    f.Field("runAnimation", &MechanicalEnergyRun::runAnimation);
    f.Field("timerToReset", &MechanicalEnergyRun::timerToReset);
    f.Field("delayToStart", &MechanicalEnergyRun::delayToStart);
    f.Field("setPlayButtonActiveEvent", &MechanicalEnergyRun::setPlayButtonActiveEvent);
    f.Field("setResetButtonActiveEvent", &MechanicalEnergyRun::setResetButtonActiveEvent);
    f.Field("StartProgression", &MechanicalEnergyRun::StartProgression);
    f.Field("EndProgression", &MechanicalEnergyRun::EndProgression);
}

void MechanicalEnergyRun::SetButtons(bool reset, bool play) {
    experiments::Raise(setResetButtonActiveEvent, reset);
    experiments::Raise(setPlayButtonActiveEvent, play);
}

// Hides both buttons for the length of the run, so neither a second start nor a reset is offered
// until EndRun.
void MechanicalEnergyRun::BeginRun() {
    StartProgression.Invoke();
    SetButtons(false, false);
}

// Offers only reset. The play button stays hidden since BeginRun, so the next run is reached
// through ResetExperiment.
void MechanicalEnergyRun::EndRun() {
    experiments::Raise(setResetButtonActiveEvent, true);
    EndProgression.Invoke();
}

void MechanicalEnergyRun::ShrinkFlags(const std::vector<engine::Ref<engine::Transform>>& flags) {
    for (const auto& flag : flags)
        if (engine::Transform* shown = flag.Get()) experiments::BounceFlag(*shown, 0);
}

// Scales the item into view and calls done when the tween completes. The callers use done to offer
// the play button, so play appears only once the item has finished growing. With no item there is
// no tween and done is not called.
void MechanicalEnergyRun::ShowItem(bool fromPopInScale, std::function<void()> done) {
    engine::Transform* shown = item.Get();
    if (shown == nullptr) return;
    engine::Tweener tween =
        fromPopInScale
            ? experiments::PopIn(*shown, kItemScale)
            : engine::TweenScale(*shown, kItemScale, kShowSeconds).SetEase(engine::Ease::InOutBounce);
    // The tween may complete after this component is gone. Callers' callbacks capture a bare this,
    // so the reference is checked before done runs.
    tween.OnComplete([self = engine::Ref<MechanicalEnergyRun>(this), done = std::move(done)] {
        if (self) done();
    });
}

// The animated form.

void MechanicalEnergyControllerAnimation::Describe(engine::Fields<MechanicalEnergyControllerAnimation>& f) {
    f.Base<MechanicalEnergyRun>();
    f.Field("flags", &MechanicalEnergyControllerAnimation::flags);
    f.Field("slowSpeed", &MechanicalEnergyControllerAnimation::slowSpeed);
    f.Field("normalSpeed", &MechanicalEnergyControllerAnimation::normalSpeed);
    f.Field("fastSpeed", &MechanicalEnergyControllerAnimation::fastSpeed);
    f.Operation("StartExperiment", &MechanicalEnergyControllerAnimation::StartExperiment);
    f.Operation("ResetExperiment", &MechanicalEnergyControllerAnimation::ResetExperiment);
    f.Operation("SetSlowSpeed", &MechanicalEnergyControllerAnimation::SetSlowSpeed);
    f.Operation("SetNormalSpeed", &MechanicalEnergyControllerAnimation::SetNormalSpeed);
    f.Operation("SetFastSpeed", &MechanicalEnergyControllerAnimation::SetFastSpeed);
    f.Operation("SetAnimationSpeed", &MechanicalEnergyControllerAnimation::SetAnimationSpeed);
    f.Operation("PauseAnimation", &MechanicalEnergyControllerAnimation::PauseAnimation);
    f.Operation("ResumeAnimation", &MechanicalEnergyControllerAnimation::ResumeAnimation);
    f.Operation("GetAnimationSpeed", &MechanicalEnergyControllerAnimation::GetAnimationSpeed);
}

void MechanicalEnergyControllerAnimation::Awake() {
    if (engine::Transform* shown = item.Get()) {
        // Local position and local angles are stored, and ResetExperiment writes them back through
        // the matching local setters.
        initialPosition = shown->localPosition();
        initialRotation = shown->localEulerAngles();
    }
    SetNormalSpeed();
    if (engine::Animator* run = runAnimation.Get()) run->SetBool(IsActiveHash(), false);
    ShowItem(true, [this] { SetButtons(false, true); });
}

float MechanicalEnergyControllerAnimation::GetAnimationSpeed() const {
    const engine::Animator* run = runAnimation.Get();
    return run ? run->speed() : 0.0f;
}

void MechanicalEnergyControllerAnimation::SetAnimationSpeed(float speed) {
    // Negative speeds are raised to 0, so the animation can stand still but not be made to run
    // backwards from here.
    if (engine::Animator* run = runAnimation.Get()) run->SetSpeed(std::max(0.0f, speed));
}

void MechanicalEnergyControllerAnimation::StartExperiment() {
    // Ends a run still in progress; otherwise its coroutine would go on to call EndRun in the
    // middle of the new one.
    StopRoutine(_experimentRun);
    BeginRun();
    // A speed chosen before play does not carry into the run.
    SetNormalSpeed();
    if (engine::Animator* run = runAnimation.Get()) run->SetBool(IsActiveHash(), true);
    _experimentRun = StartRoutine(Run());
}

engine::Routine MechanicalEnergyControllerAnimation::Run() {
    co_await engine::WaitForSeconds{delayToStart};
    if (engine::Animator* run = runAnimation.Get()) run->Play(kRunState, 0, 0);
    // The wait counts seconds, not animation progress, so changing the animator's speed does not
    // move the end of the run.
    co_await engine::WaitForSeconds{timerToReset};
    EndRun();
    // The run is over, so its handle is dropped and later StopRoutine calls get an empty one.
    _experimentRun = {};
}

void MechanicalEnergyControllerAnimation::ResetExperiment() {
    StopRoutine(_experimentRun);
    _experimentRun = {};
    // Holds the animator still while the item is put back and grows; the callback at the end
    // restores the normal speed.
    SetAnimationSpeed(0);
    if (engine::Animator* run = runAnimation.Get()) {
        run->SetBool(IsActiveHash(), false);
        // The run's first pose applies at once, not at the next evaluation.
        run->Play(kRunState, 0, 0);
        run->Update(0);
    }
    // Comes after the animator's forced update, so the stored pose has the last word if the
    // animation also moves the item.
    if (engine::Transform* shown = item.Get()) {
        shown->SetLocalPosition(initialPosition);
        shown->SetLocalEulerAngles(initialRotation);
    }
    SetButtons(false, false);
    ShrinkFlags(flags);
    // Speed and play button return together, once the item has popped in.
    ShowItem(true, [this] {
        SetNormalSpeed();
        SetButtons(false, true);
    });
}

// The physics form.

void MechanicalEnergyControllern::Describe(engine::Fields<MechanicalEnergyControllern>& f) {
    f.Base<MechanicalEnergyRun>();
    f.Field("_flags", &MechanicalEnergyControllern::_flags);
    f.Field("forceAmount", &MechanicalEnergyControllern::forceAmount);
    f.Field("maxVelocity", &MechanicalEnergyControllern::maxVelocity);
    f.Field("maxAngularVelocity", &MechanicalEnergyControllern::maxAngularVelocity);
    f.Operation("StartExperiment", &MechanicalEnergyControllern::StartExperiment);
    f.Operation("ResetExperiment", &MechanicalEnergyControllern::ResetExperiment);
}

void MechanicalEnergyControllern::Awake() {
    engine::Transform* shown = item.Get();
    if (shown == nullptr) return;
    _itemBody = shown->gameObject().GetComponent<engine::Rigidbody>();
    // The position is stored in local space and the rotation in world space. ResetExperiment
    // restores each in the same space, so a change to one side needs the same change to the other.
    _position = shown->localPosition();
    _rotation = shown->eulerAngles();
    if (engine::Rigidbody* body = _itemBody.Get()) {
        body->SetVelocity(engine::Vector3::zero());
        body->SetAngularVelocity(engine::Vector3::zero());
    }
    ShowItem(false, [this] { SetButtons(false, true); });
}

void MechanicalEnergyControllern::StartExperiment() {
    BeginRun();
    // Stops the physics of the whole scene, not just of this item, until SetGoing turns it on
    // again after delayToStart.
    engine::Physics::SetAutoSimulation(false);
    if (engine::Animator* run = runAnimation.Get()) run->SetBool(PlayHash(), true);
    StartRoutine(experiments::DelayCallBack([this] { SetGoing(); }, delayToStart));
}

void MechanicalEnergyControllern::SetGoing() {
    if (engine::Rigidbody* body = _itemBody.Get()) {
        // Must come before the impulses, because forces do not move a kinematic body. Clearing
        // both velocities then makes each run start from rest.
        body->SetIsKinematic(false);
        body->SetVelocity(engine::Vector3::zero());
        body->SetAngularVelocity(engine::Vector3::zero());
        // One vector serves as both torque and force, so the item is pushed along its forward axis
        // and spun about that same axis.
        const engine::Vector3 push = item->forward() * forceAmount;
        body->AddTorque(push, engine::ForceMode::Impulse);
        body->AddForce(push, engine::ForceMode::Impulse);
    }
    engine::Physics::SetAutoSimulation(true);
    // The run's length is counted from the push, not from the press of the play button, so
    // delayToStart comes on top of it.
    StartRoutine(experiments::DelayCallBack([this] { EndRun(); }, timerToReset));
}

// Caps linear and angular speed on every physics step while the body is free. A kinematic body is
// left alone, which covers the time after a reset until the next push.
void MechanicalEnergyControllern::FixedUpdate() {
    engine::Rigidbody* body = _itemBody.Get();
    if (body == nullptr || body->isKinematic()) return;
    body->SetVelocity(Capped(body->velocity(), maxVelocity));
    body->SetAngularVelocity(Capped(body->angularVelocity(), maxAngularVelocity));
}

void MechanicalEnergyControllern::ResetExperiment() {
    // Simulation stays off after a reset until the next SetGoing, or until this component is
    // disabled or destroyed.
    engine::Physics::SetAutoSimulation(false);
    // Hidden first, so the jump back to the starting pose is not seen; the delayed callback shows
    // the item again.
    if (engine::Transform* shown = item.Get()) shown->gameObject().SetActive(false);
    if (engine::Rigidbody* body = _itemBody.Get()) {
        body->SetIsKinematic(true);
        body->SetVelocity(engine::Vector3::zero());
        body->SetAngularVelocity(engine::Vector3::zero());
    }
    SetButtons(false, false);
    if (engine::Animator* run = runAnimation.Get()) run->SetBool(PlayHash(), false);
    StartRoutine(experiments::DelayCallBack(
        [this] {
            if (engine::Transform* shown = item.Get()) {
                // Activated before the pop-in, which would otherwise play on a hidden object. The
                // pose is restored in the same callback.
                shown->gameObject().SetActive(true);
                shown->SetLocalPosition(_position);
                shown->SetRotation(engine::Quaternion::Euler(_rotation));
            }
            ShowItem(true, [this] { SetButtons(false, true); });
        },
        kResetDelay));
    ShrinkFlags(_flags);
}

// The simulation switch is global, so leaving it off would freeze physics for everything else once
// this component is disabled.
void MechanicalEnergyControllern::OnDisable() {
    engine::Physics::SetAutoSimulation(true);
}

void MechanicalEnergyControllern::OnDestroy() {
    engine::Physics::SetAutoSimulation(true);
}

}  // namespace lab::mechanics_pressure_heat
