/*
 * Steers the ink and flame experiment from button presses and a per-frame update. The press
 * handlers change state, start delayed callbacks and report objectives; Update eases the
 * circulation speed toward the side and state of the fire. The two paths meet in _dropingIsEnded,
 * which a callback of StartMovement sets and which lets Update pass the speed to the animation
 * and, after a further delay, change the colour. Awake must run first, since WriteColor relies on
 * the renderer and property id it looks up.
 */
#include "experiments/mechanics_pressure_heat/convection_controller.h"

#include <algorithm>

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/render/shader.h"
#include "engine/tween/transform_tweens.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "experiments/common/timed_run.h"

namespace lab::mechanics_pressure_heat {

namespace {

using experiments::DelayCallBack;
using experiments::Raise;
using framework::QuestEventManager;

// An empty reference is skipped, so a scene lacking one of the animators still runs the rest of
// the sequence.
void SetStart(const engine::Ref<engine::Animator>& animator, bool start) {
    if (engine::Animator* a = animator.Get()) a->SetBool("Start", start);
}

}  // namespace

void ConvectionController::Describe(engine::Fields<ConvectionController>& f) {
    using C = ConvectionController;
    f.Field("DropAnimatorController", &C::DropAnimatorController);
    f.Field("AnimatorController", &C::AnimatorController);
    f.Field("setPlayButtonActiveEvent", &C::setPlayButtonActiveEvent);
    f.Field("setResetButtonActiveEvent", &C::setResetButtonActiveEvent);
    f.Field("AnimatorParameterOverTime", &C::AnimatorParameterOverTime);
    f.Field("dropObject", &C::dropObject);
    f.Field("shaderObj", &C::shaderObj);
    f.Field("FirePlace", &C::FirePlace);
    f.Field("Fire", &C::Fire);
    f.Field("fireLeftPosition", &C::fireLeftPosition);
    f.Field("fireRightPosition", &C::fireRightPosition);
    f.Field("startColor", &C::startColor);
    f.Field("targetColor", &C::targetColor);
    f.Field("changeColorCurve", &C::changeColorCurve);
    f.Field("inkButtonQuestID", &C::inkButtonQuestID);
    f.Field("fireOnQuestID", &C::fireOnQuestID);
    f.Field("fireReplacementToggleQuestID", &C::fireReplacementToggleQuestID);
    f.Field("observeChanges1ID", &C::observeChanges1ID);
    f.Field("observeChanges2ID", &C::observeChanges2ID);
    f.Field("observeChanges1Duration", &C::observeChanges1Duration);
    f.Field("observeChanges2Duration", &C::observeChanges2Duration);
    f.Field("colorDelay", &C::colorDelay);
    f.Operation("StartMovement", &C::StartMovement);
    f.Operation("FireOn", &C::FireOn);
    f.Operation("ChangeFlamePos", &C::ChangeFlamePos);
    f.Operation("ResetMovement", &C::ResetMovement);
}

void ConvectionController::Awake() {
    // Without a liquid object _renderer stays empty, and WriteColor then returns without doing
    // anything.
    if (engine::GameObject* liquid = shaderObj.Get()) _renderer = liquid->GetComponent<engine::Renderer>();
    _overlayColor = engine::Shader::PropertyToID("_OverlayColor");
    ResetMovement();
}

// Play is held off for half a second after the drop is shown; Awake uses the same path for the
// opening state.
void ConvectionController::ResetMovement() {
    if (engine::GameObject* drop = dropObject.Get()) drop->SetActive(true);
    Raise(setResetButtonActiveEvent, false);
    Raise(setPlayButtonActiveEvent, false);
    StartRoutine(DelayCallBack(
        [this] {
            Raise(setResetButtonActiveEvent, false);
            Raise(setPlayButtonActiveEvent, true);
        },
        0.5f));
}

void ConvectionController::StartMovement() {
    Raise(setResetButtonActiveEvent, false);
    Raise(setPlayButtonActiveEvent, false);
    SetStart(DropAnimatorController, true);
    // The drop's parameter is a pulse of 0.1 s, whereas the circulation's, set below, is left
    // true.
    StartRoutine(DelayCallBack([this] { SetStart(DropAnimatorController, false); }, 0.1f));
    StartRoutine(DelayCallBack([this] { SetStart(AnimatorController, true); }, 3.5f));
    StartRoutine(DelayCallBack(
        [this] {
            // All the delays count from the press, not from one another: the circulation starts at
            // 3.5 s and the drop disappears 4.5 s after that, at 8 s.
            if (engine::GameObject* drop = dropObject.Get()) drop->SetActive(false);
            _dropingIsEnded = true;
        },
        3.5f + 4.5f));
    QuestEventManager::InvokeDoneTheQuestObjective(inkButtonQuestID);
}

void ConvectionController::FireOn() {
    if (engine::GameObject* flame = Fire.Get()) {
        flame->SetActive(!flame->activeSelf());
        // Read back from the flame, so the flag matches what is shown even if something else had
        // switched the flame.
        fireIsOn = flame->activeSelf();
    } else {
        fireIsOn = !fireIsOn;
    }
    QuestEventManager::InvokeDoneObjectiveWithoutOrder(fireOnQuestID);
    QuestEventManager::InvokeDoneTheObjectiveWithDelay(observeChanges1ID, observeChanges1Duration);
}

void ConvectionController::ChangeFlamePos(bool value) {
    // The incoming value means right, the stored flag means left, hence the negation.
    toggleIsleft = !value;
    const engine::Ref<engine::Transform>& place = toggleIsleft ? fireLeftPosition : fireRightPosition;
    engine::Transform* burner = FirePlace.Get();
    // Only the burner's picture takes 0.2 s; Update sees the new side from its next run, even with
    // no burner or place set.
    if (burner != nullptr && place) engine::TweenMove(*burner, place->position(), 0.2f);
    QuestEventManager::InvokeDoneTheQuestObjective(fireReplacementToggleQuestID);
    QuestEventManager::InvokeDoneTheObjectiveWithDelay(observeChanges2ID, observeChanges2Duration);
}

void ConvectionController::Update() {
    const float dt = engine::Time::deltaTime();
    const float target = fireIsOn ? (toggleIsleft ? 1.0f : -1.0f) : 0.0f;
    const float pace = fireIsOn ? 20.0f : 10.0f;
    // At 60 frames a second the share is 1/1200 with the fire on and 1/600 with it off. From rest
    // the speed needs about 14 s to reach 0.5 and 92 s to reach 0.99. The clamp on the share stops
    // a very long frame from overshooting the target.
    float speed = conventionSpeed + (target - conventionSpeed) * std::clamp(dt / pace, 0.0f, 1.0f);
    // The snap lands a rising speed on 1; it must not hold a speed that is leaving 1 (the flame moved to
    // the right or the fire put out), which one frame's step from 1 never takes below 0.99.
    if (target == 1.0f && speed > 0.99f) speed = 1.0f;
    conventionSpeed = std::clamp(speed, -1.0f, 1.0f);

    // The speed is eased before this return, so a fire lit early has already built up circulation
    // when the drop is gone.
    if (!_dropingIsEnded) return;
    if (auto* rate = AnimatorParameterOverTime.Get()) rate->multiplier = conventionSpeed;
    if (!delayFinished) {
        colorDelayTimer += dt;
        // The frame that completes the delay still returns, so the first colour is written one
        // frame later.
        if (colorDelayTimer >= colorDelay) delayFinished = true;
        return;
    }
    // Time counts in either direction of flow but not at exactly 0.5 or below, where the colour
    // simply holds.
    if (conventionSpeed > 0.5f || conventionSpeed < -0.5f) _elapsedTime += dt;
    // The inner clamp keeps the time within the curve's 0 to 1, the outer one keeps its result a
    // valid blend. After 5 s the curve is read at 0.25.
    const float blend = std::clamp(
        changeColorCurve.Evaluate(std::clamp(_elapsedTime / kColorSeconds, 0.0f, 1.0f)), 0.0f, 1.0f);
    currentColor = startColor + (targetColor - startColor) * blend;
    WriteColor();
}

void ConvectionController::WriteColor() {
    engine::Renderer* liquid = _renderer.Get();
    if (liquid == nullptr) return;
    // The current block is fetched first so that other properties set on the renderer survive the
    // write.
    liquid->GetPropertyBlock(_block);
    _block.SetColor(_overlayColor, currentColor);
    liquid->SetPropertyBlock(_block);
}

}  // namespace lab::mechanics_pressure_heat
