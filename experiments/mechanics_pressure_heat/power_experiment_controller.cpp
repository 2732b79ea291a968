/*
 * Runs a motor trial: the slider picks a motor, StartMovement plays the lift animation and a
 * clock, and EndRun shows the results and reports the quest objective. The index chosen by the
 * slider is shared through forceIndex and selects one entry in each of five parallel scene lists.
 * Timing rests on routines started together, with the trial's length taken from ResetTimeDatas.
 * StateSpeedChanger is the animator's side, turning a float parameter into playback speed while
 * its state is active.
 */
#include "experiments/mechanics_pressure_heat/power_experiment_controller.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/math/number_format.h"
#include "engine/tween/transform_tweens.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "experiments/common/timed_run.h"

namespace lab::mechanics_pressure_heat {

namespace {

using experiments::DelayCallBack;
using experiments::InSceneList;
using experiments::Raise;
using experiments::WriteText;

// The name is hashed on the first call and the result reused.
int StartHash() {
    static const int hash = engine::Animator::StringToHash("Start");
    return hash;
}

int StateSpeedHash() {
    static const int hash = engine::Animator::StringToHash("StateSpeed");
    return hash;
}

}  // namespace

// Default templates, which the scene can replace through the fields registered in Describe; {0}
// receives the motor's power or the work done.
PowerExperimentController::PowerExperimentController()
    : _tempMototrText("توان موتور: {0} ,وات"), _worTemp("{0} ژول") {}

void PowerExperimentController::Describe(engine::Fields<PowerExperimentController>& f) {
    using P = PowerExperimentController;
    f.Field("PowerDatas", &P::PowerDatas);
    f.Field("ResetTimeDatas", &P::ResetTimeDatas);
    f.Field("MotorPowerDatas", &P::MotorPowerDatas);
    f.Field("WorkData", &P::WorkData);
    f.Field("MotorModels", &P::MotorModels);
    f.Field("_tempMototrText", &P::_tempMototrText);
    f.Field("_worTemp", &P::_worTemp);
    f.Field("AnimatorController", &P::AnimatorController);
    f.Field("WorkObj", &P::WorkObj);
    f.Field("workText", &P::workText);
    f.Field("timeCounter", &P::timeCounter);
    f.Field("motorPowerText", &P::motorPowerText);
    f.Field("textNumberWork", &P::textNumberWork);
    f.Field("textNumberPower", &P::textNumberPower);
    f.Field("textNumberTime", &P::textNumberTime);
    f.Field("setPlayButtonActiveEvent", &P::setPlayButtonActiveEvent);
    f.Field("setResetButtonActiveEvent", &P::setResetButtonActiveEvent);
    f.Field("setForceSliderInteractableEvent", &P::setForceSliderInteractableEvent);
    f.Field("forceIndex", &P::forceIndex);
    f.Field("lowPowerQuestID", &P::lowPowerQuestID);
    f.Field("midPowerQuestID", &P::midPowerQuestID);
    f.Field("highPowerQuestID", &P::highPowerQuestID);
    f.Field("canDoneLowPowerQuest", &P::canDoneLowPowerQuest);
    f.Field("canDoneMidPowerQuest", &P::canDoneMidPowerQuest);
    f.Field("canDoneHighPowerQuest", &P::canDoneHighPowerQuest);
    f.Field("StartProgress", &P::StartProgress);
    f.Field("EndProgress", &P::EndProgress);
    f.Operation("OnForceSliderValueChanged", &P::OnForceSliderValueChanged);
    f.Operation("StartMovement", &P::StartMovement);
    f.Operation("ResetMovement", &P::ResetMovement);
}

// Sets all three flags together so that one is true: index 1 gives false, true, false. An index
// outside 0 to 2 leaves them as they were.
void PowerExperimentController::SetQuestProperQuestBool(int index) {
    if (index < 0 || index > 2) return;
    canDoneLowPowerQuest = index == 0;
    canDoneMidPowerQuest = index == 1;
    canDoneHighPowerQuest = index == 2;
}

// Guards the direct indexing done by its callers: the five lists must all hold the index, since a
// list that is too short would be read past its end.
bool PowerExperimentController::HasMotor(int index) const {
    if (InSceneList(PowerDatas, index) && InSceneList(ResetTimeDatas, index) &&
        InSceneList(MotorPowerDatas, index) && InSceneList(WorkData, index) &&
        InSceneList(MotorModels, index))
        return true;
    engine::Log::Error(
        engine::Format("PowerExperimentController: motor {0} is not in the scene's lists", index));
    return false;
}

void PowerExperimentController::Awake() {
    // Zero scale keeps the work display out of sight until EndRun grows it.
    if (engine::Transform* shown = WorkObj.Get()) shown->SetLocalScale(engine::Vector3::zero());
    ResetMovement();
    // Brings the flags in line with the motor set in the scene, before any slider event arrives.
    SetQuestProperQuestBool(forceIndex);
}

void PowerExperimentController::OnForceSliderValueChanged(float value) {
    // Fractions are dropped toward zero, so 1.9 picks motor 1.
    const int index = static_cast<int>(std::trunc(value));
    if (!HasMotor(index)) return;
    // Stored only after the check, so a rejected slider value leaves the previous motor selected.
    forceIndex = index;
    WriteText(motorPowerText, engine::Format(_tempMototrText, MotorPowerDatas[index]));
    SetQuestProperQuestBool(index);
    // Hiding all the models first means the previous choice need not be remembered.
    for (const auto& model : MotorModels)
        if (engine::GameObject* m = model.Get()) m->SetActive(false);
    if (engine::GameObject* chosen = MotorModels[index].Get()) chosen->SetActive(true);
    WriteText(timeCounter, "0 s");
}

void PowerExperimentController::StartMovement() {
    if (!HasMotor(forceIndex)) return;
    // A copy for the delayed EndRun, so the figures shown belong to the motor that was started
    // even if forceIndex changes meanwhile.
    const int motor = forceIndex;
    WriteText(textNumberWork, "کار  : 0 ژول ");
    WriteText(textNumberPower, " توان : 0 وات");
    WriteText(textNumberTime, "زمان جابجایی : 0  ثانیه");
    StartProgress.Invoke();
    Raise(setForceSliderInteractableEvent, false);
    Raise(setPlayButtonActiveEvent, false);
    Raise(setResetButtonActiveEvent, false);
    if (engine::Animator* lift = AnimatorController.Get()) {
        lift->SetBool(StartHash(), true);
        lift->SetFloat(StateSpeedHash(), PowerDatas[motor]);
    }
    // Makes the parameter a pulse of 0.1 s, so it is no longer set when the animator could next
    // respond to it. The animator is looked up again because it may be gone by then.
    StartRoutine(DelayCallBack(
        [this] {
            if (engine::Animator* lift = AnimatorController.Get()) lift->SetBool(StartHash(), false);
        },
        0.1f));
    if (engine::Transform* shown = WorkObj.Get()) shown->SetLocalScale(engine::Vector3::zero());
    // The clock and the end of the run are separate routines given the same length; the clock only
    // writes text and does not trigger the end.
    StartRoutine(CountTime(ResetTimeDatas[motor]));
    StartRoutine(DelayCallBack([this, motor] { EndRun(motor); }, ResetTimeDatas[motor]));
}

// Shows the tick count, not measured time. A run of 0.25 s shows 0.0, 0.1 and 0.2, and a run of 1
// s ends on 1.0.
engine::Routine PowerExperimentController::CountTime(float runLength) {
    // Whole ticks: ten additions of 0.1f pass 1 and would never show "1.0".
    for (int tick = 0; static_cast<float>(tick) / 10.0f <= runLength; ++tick) {
        WriteText(timeCounter, engine::ToString(static_cast<float>(tick) / 10.0f, "0.0"));
        co_await engine::WaitForSeconds{0.1f};
    }
}

void PowerExperimentController::EndRun(int motor) {
    Raise(setPlayButtonActiveEvent, false);
    Raise(setResetButtonActiveEvent, true);
    if (engine::Transform* shown = WorkObj.Get()) {
        // Back to zero first, so the one-second tween grows the display from nothing even if it
        // was already visible.
        shown->SetLocalScale(engine::Vector3::zero());
        engine::TweenScale(*shown, 1.0f, 1.0f);
    }
    WriteText(workText, engine::Format(_worTemp, WorkData[motor]));
    ResetMovement();
    // A single objective is reported per run, tested from low to high. The flags are those current
    // at the end of the run.
    if (canDoneLowPowerQuest)
        framework::QuestEventManager::InvokeDoneObjectiveWithoutOrder(lowPowerQuestID);
    else if (canDoneMidPowerQuest)
        framework::QuestEventManager::InvokeDoneObjectiveWithoutOrder(midPowerQuestID);
    else if (canDoneHighPowerQuest)
        framework::QuestEventManager::InvokeDoneObjectiveWithoutOrder(highPowerQuestID);
    EndProgress.Invoke();
    // Replaces the zero readings written by StartMovement, using the captured motor's entries,
    // after the EndProgress listeners have run.
    WriteText(textNumberWork, "کار  : " + engine::Format("{0} ", WorkData[motor]) + " زول ");
    WriteText(textNumberPower, " توان : " + engine::Format("{0} ", MotorPowerDatas[motor]) + " وات ");
    WriteText(textNumberTime, " زمان جابجایی : " + engine::Format("{0}", ResetTimeDatas[motor]) + " ثانیه ");
}

// Frees the slider at once but holds the play button back for 0.5 s. Awake and EndRun both rely on
// it to make the next run possible.
void PowerExperimentController::ResetMovement() {
    Raise(setForceSliderInteractableEvent, true);
    Raise(setPlayButtonActiveEvent, false);
    Raise(setResetButtonActiveEvent, false);
    StartRoutine(DelayCallBack(
        [this] {
            Raise(setPlayButtonActiveEvent, true);
            Raise(setResetButtonActiveEvent, false);
        },
        0.5f));
}

void StateSpeedChanger::Describe(engine::Fields<StateSpeedChanger>& f) {
    f.Field("speedParameter", &StateSpeedChanger::speedParameter);
    f.Field("previousSpeed", &StateSpeedChanger::previousSpeed);
}

void StateSpeedChanger::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&, int) {
    // Must be read before the speed is changed, as OnStateExit restores this value for the states
    // that follow.
    previousSpeed = animator.speed();
    animator.SetSpeed(animator.GetFloat(speedParameter));
}

// Reads the parameter again on each update, so a value set while the state is running takes effect
// without re-entering it.
void StateSpeedChanger::OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo&, int) {
    animator.SetSpeed(animator.GetFloat(speedParameter));
}

void StateSpeedChanger::OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo&, int) {
    animator.SetSpeed(previousSpeed);
}

}  // namespace lab::mechanics_pressure_heat
