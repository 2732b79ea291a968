/*
 * Runs the friction demonstration from start to reset through delayed callbacks, and pushes bodies
 * that stay inside a force zone. Awake records the pose of each item with a rigid body,
 * StartFriction plays the stage animation and hands the bodies to physics, and ResetFriction hides
 * them and then restores the recorded poses. The button events keep the two operations apart: once
 * a run starts, reset is offered when its timer ends, and play when a reset has finished. The
 * zones work from trigger callbacks alone and share no state with the controller.
 */
#include "experiments/mechanics_pressure_heat/friction_controller.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/physics/rigidbody.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "experiments/common/timed_run.h"

namespace lab::mechanics_pressure_heat {

namespace {

constexpr float kItemScale = 100;
constexpr float kFlagsHideDelay = 0.2f;
constexpr float kReleaseDelay = 0.6f;
constexpr float kStageStopDelay = 0.8f;
constexpr float kResetDelay = 0.5f;

// The name is hashed once, on the first call, and the result is reused.
int MoveHash() {
    static const int hash = engine::Animator::StringToHash("move");
    return hash;
}
int BackToStartHash() {
    static const int hash = engine::Animator::StringToHash("backToStart");
    return hash;
}

}  // namespace

void FrictionController::Describe(engine::Fields<FrictionController>& f) {
    f.Field("items", &FrictionController::items);
    f.Field("_flags", &FrictionController::_flags);
    f.Field("timerToReset", &FrictionController::timerToReset);
    f.Field("stageAnimation", &FrictionController::stageAnimation);
    f.Field("stageCollider", &FrictionController::stageCollider);
    f.Field("startButtonObjectiveID", &FrictionController::startButtonObjectiveID);
    f.Field("StartEvent", &FrictionController::StartEvent);
    f.Field("setPlayButtonActiveEvent", &FrictionController::setPlayButtonActiveEvent);
    f.Field("setResetButtonActiveEvent", &FrictionController::setResetButtonActiveEvent);
    f.Operation("StartFriction", &FrictionController::StartFriction);
    f.Operation("ResetFriction", &FrictionController::ResetFriction);
}

// Passes the item's index in the full list, so skipped entries do not shift the others and `i`
// stays valid for _positions and _rotations. Inactive items are not filtered out.
template <class Visit>
void FrictionController::ForEachBody(Visit&& visit) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        engine::GameObject* item = items[i].Get();
        if (item == nullptr) continue;
        if (auto* body = item->GetComponent<engine::Rigidbody>()) visit(i, *item, *body);
    }
}

void FrictionController::Awake() {
    const auto bodiless = std::count_if(items.begin(), items.end(), [](const auto& item) {
        return !item || item->template GetComponent<engine::Rigidbody>() == nullptr;
    });
    const auto emptyFlags =
        std::count_if(_flags.begin(), _flags.end(), [](const auto& flag) { return !flag; });
    if (bodiless > 0 || emptyFlags > 0)
        engine::Log::Warning("FrictionController on \"" + gameObject().name() +
                             "\": " + std::to_string(bodiless) + " item(s) without a rigid body and " +
                             std::to_string(emptyFlags) + " empty flag entr(ies) are skipped.");
    // Sized to the whole list; slots of skipped items stay zero and are not read.
    _positions.assign(items.size(), engine::Vector3::zero());
    _rotations.assign(items.size(), engine::Vector3::zero());
    ForEachBody([this](std::size_t i, engine::GameObject& item, engine::Rigidbody&) {
        // The position is local but the rotation is in world angles, so ResetFriction must write
        // them back through the matching setters.
        _positions[i] = item.transform().localPosition();
        _rotations[i] = item.transform().eulerAngles();
        experiments::PopIn(item.transform(), kItemScale);
    });
}

void FrictionController::Start() {
    StartRoutine(experiments::DelayCallBack(
        [this] {
            // The references are looked up when the delay ends, so a flag that is gone by then is
            // skipped.
            for (const auto& flag : _flags)
                if (framework::Flag* f = flag.Get()) f->Activate(false);
        },
        kFlagsHideDelay));
}

void FrictionController::SetButtons(bool reset, bool play) {
    experiments::Raise(setResetButtonActiveEvent, reset);
    experiments::Raise(setPlayButtonActiveEvent, play);
}

void FrictionController::SetStageCollider(bool on) {
    if (engine::Collider* collider = stageCollider.Get()) collider->SetEnabled(on);
}

// The delays all count from this call, so the code order is not the time order: the stage starts
// moving at once, the bodies are released at 0.6, and the stage stops and its collider goes off at
// 0.8. The collider and the reset button come back after timerToReset.
void FrictionController::StartFriction() {
    if (engine::Animator* stage = stageAnimation.Get()) stage->SetBool(MoveHash(), true);
    StartRoutine(experiments::DelayCallBack(
        [this] {
            if (engine::Animator* stage = stageAnimation.Get()) stage->SetBool(MoveHash(), false);
            SetStageCollider(false);
            // ResetFriction sets this flag and leaves it set; it is cleared here, during the next
            // run.
            if (engine::Animator* stage = stageAnimation.Get()) stage->SetBool(BackToStartHash(), false);
        },
        kStageStopDelay));
    StartRoutine(experiments::DelayCallBack(
        [this] {
            ForEachBody([](std::size_t, engine::GameObject&, engine::Rigidbody& body) {
                body.SetIsKinematic(false);
            });
        },
        kReleaseDelay));
    SetButtons(false, false);
    StartRoutine(experiments::DelayCallBack(
        [this] {
            experiments::Raise(setResetButtonActiveEvent, true);
            SetStageCollider(true);
        },
        timerToReset));
    // The objective is reported as soon as the run starts, before any of the delayed steps, and
    // only if an ID is assigned.
    if (startButtonObjectiveID)
        framework::QuestEventManager::InvokeDoneTheQuestObjective(startButtonObjectiveID);
    StartEvent.Invoke();
}

void FrictionController::ResetFriction() {
    ForEachBody([](std::size_t, engine::GameObject& item, engine::Rigidbody& body) {
        item.SetActive(false);
        body.SetIsKinematic(true);
    });
    if (engine::Animator* stage = stageAnimation.Get()) stage->SetBool(BackToStartHash(), true);
    SetButtons(false, false);
    StartRoutine(experiments::DelayCallBack(
        [this] {
            ForEachBody([this](std::size_t i, engine::GameObject& item, engine::Rigidbody&) {
                item.SetActive(true);
                item.transform().SetLocalPosition(_positions[i]);
                item.transform().SetRotation(engine::Quaternion::Euler(_rotations[i]));
                experiments::PopIn(item.transform(), kItemScale);
            });
            SetButtons(false, true);
        },
        kResetDelay));
}

void AddForceZone::Describe(engine::Fields<AddForceZone>& f) {
    f.Field("force", &AddForceZone::force);
    f.Field("torque", &AddForceZone::torque);
    f.Field("flag", &AddForceZone::flag);
    f.Field("stay", &AddForceZone::stay);
    f.Field("StartEvent", &AddForceZone::StartEvent);
}

// The scale must be read before it is zeroed, since OnTriggerEnter bounces the flag back to it.
// Only x is kept, so one number stands for all three axes.
void AddForceZone::Awake() {
    engine::Transform* shown = flag.Get();
    if (shown == nullptr) return;
    scale = shown->localScale().x;
    shown->SetLocalScale(engine::Vector3::zero());
}

// Without a flag the zone raises no StartEvent either. With one, each entry bounces it and raises
// the event again.
void AddForceZone::OnTriggerEnter(engine::Collider&) {
    engine::Transform* shown = flag.Get();
    if (shown == nullptr) return;
    experiments::BounceFlag(*shown, scale);
    StartEvent.Invoke();
}

// The impulse is applied on each callback and is not scaled by time, so the push grows with the
// length of the stay: a force of 2 over 50 callbacks adds up to 100. It acts along the zone's own
// forward axis, and the torque turns the body about that same axis.
void AddForceZone::OnTriggerStay(engine::Collider& other) {
    if (!stay) return;
    engine::Rigidbody* body = other.attachedRigidbody();
    if (body == nullptr) return;
    const engine::Vector3 forward = transform().forward();
    body->AddForce(forward * force, engine::ForceMode::Impulse);
    body->AddTorque(forward * torque, engine::ForceMode::Impulse);
}

}  // namespace lab::mechanics_pressure_heat
