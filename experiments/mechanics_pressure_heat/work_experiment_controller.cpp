/*
 * Runs the pulling-work lesson: sliders choose a force and an angle, a start moves the two movers
 * along z, and the work done is then shown. The slider handlers store checked indices that
 * StartMovement reads, and the start and reset methods each finish through delayed callbacks. Both
 * methods measure from the rest positions taken in Awake, so Awake has to run before either. The
 * interactable and button channels keep the controls in step with the stage of the run.
 */
#include "experiments/mechanics_pressure_heat/work_experiment_controller.h"

#include <cmath>
#include <numbers>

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

void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* o = object.Get()) o->SetActive(shown);
}

}  // namespace

void ForceData::Describe(engine::Fields<ForceData>& f) {
    f.Field("engineObj", &ForceData::engineObj);
    f.Field("movement", &ForceData::movement);
    f.Field("mainMovementTime", &ForceData::mainMovementTime);
    f.Field("trainMainMovementTime", &ForceData::trainMainMovementTime);
    f.Field("force", &ForceData::force);
}

void AngleData::Describe(engine::Fields<AngleData>& f) {
    f.Field("yPos", &AngleData::yPos);
}

// The two indices are described along with the lists, so a scene can set the starting choice that
// Awake applies.
void WorkExperimentController::Describe(engine::Fields<WorkExperimentController>& f) {
    using W = WorkExperimentController;
    f.Field("ForceDatas", &W::ForceDatas);
    f.Field("AngleDatas", &W::AngleDatas);
    f.Field("angleTeta", &W::angleTeta);
    f.Field("GergereParent", &W::GergereParent);
    f.Field("Gergere", &W::Gergere);
    f.Field("LockGergere", &W::LockGergere);
    f.Field("MainMover", &W::MainMover);
    f.Field("TrainMover", &W::TrainMover);
    f.Field("RopeAngle", &W::RopeAngle);
    f.Field("forceText", &W::forceText);
    f.Field("workText", &W::workText);
    f.Field("textWork", &W::textWork);
    f.Field("workTextParent", &W::workTextParent);
    f.Field("questObjectiveID", &W::questObjectiveID);
    f.Field("setAngleSliderInteractableEvent", &W::setAngleSliderInteractableEvent);
    f.Field("setForceSliderInteractableEvent", &W::setForceSliderInteractableEvent);
    f.Field("setPlayButtonActiveEvent", &W::setPlayButtonActiveEvent);
    f.Field("setResetButtonActiveEvent", &W::setResetButtonActiveEvent);
    f.Field("EndProgression", &W::EndProgression);
    f.Field("angleIndex", &W::angleIndex);
    f.Field("forceIndex", &W::forceIndex);
    f.Operation("OnAngleSliderChanged", &W::OnAngleSliderChanged);
    f.Operation("OnForceSliderChanged", &W::OnForceSliderChanged);
    f.Operation("StartMovement", &W::StartMovement);
    f.Operation("ResetMovement", &W::ResetMovement);
    f.Operation("DoneQuestObjective", &W::DoneQuestObjective);
}

// The factor 2 is fixed here and in the displayed formula; the movement distances of the scene do
// not enter the result. A force of 10 at 30 degrees gives 17.32 and reads 17, and negative work is
// cut toward zero too.
int WorkExperimentController::WorkOf(float force, float degrees) {
    const double work = 2.0 * force * std::cos(degrees * std::numbers::pi / 180.0);
    // cos(60 degrees) is not exactly 0.5 in binary: a product within rounding of a whole number is
    // that whole number, anything else is truncated as the readout says.
    const double whole = std::round(work);
    // The tolerance is 1e-6 up to a work of 1 and grows with it beyond: at 100 it is 0.0001, so
    // 99.99995 reads 100 while 99.9 reads 99.
    if (std::fabs(work - whole) <= 1e-6 * std::fmax(1.0, std::fabs(work))) return static_cast<int>(whole);
    return static_cast<int>(std::trunc(work));
}

// Follows the current slider choice, so it can differ from the result of a run already started,
// which keeps its own copies.
int WorkExperimentController::WorkValue() const {
    if (!HasForce(forceIndex) || !InSceneList(angleTeta, angleIndex)) return 0;
    return WorkOf(ForceDatas[forceIndex].force, angleTeta[angleIndex]);
}

// Both lists must reach the index, because the holder's height comes from one and the degrees from
// the other.
bool WorkExperimentController::HasAngle(int index) const {
    return InSceneList(AngleDatas, index) && InSceneList(angleTeta, index);
}

bool WorkExperimentController::HasForce(int index) const {
    return InSceneList(ForceDatas, index);
}

// Each force carries its own three lists with one entry per angle, and a short one makes only that
// combination unrunnable. StartMovement indexes all of them without further checks, so a list it
// newly reads has to be tested here as well.
bool WorkExperimentController::CanRun() const {
    if (HasForce(forceIndex) && HasAngle(angleIndex)) {
        const ForceData& data = ForceDatas[forceIndex];
        if (InSceneList(data.movement, angleIndex) && InSceneList(data.mainMovementTime, angleIndex) &&
            InSceneList(data.trainMainMovementTime, angleIndex))
            return true;
    }
    engine::Log::Error(
        engine::Format("WorkExperimentController: no run for force {0} at angle {1} in the scene's lists",
                       forceIndex, angleIndex));
    return false;
}

void WorkExperimentController::Awake() {
    if (engine::Transform* parent = workTextParent.Get()) parent->SetLocalScale(engine::Vector3::zero());
    // Taken once, before any run moves them. Targets are computed as rest plus distance, so
    // repeated runs do not add up.
    if (TrainMover) trainPos = TrainMover->localPosition();
    if (MainMover) mainPos = MainMover->localPosition();
    if (engine::Transform* holder = GergereParent.Get();
        holder != nullptr && InSceneList(AngleDatas, angleIndex)) {
        // The height is set directly here, without the half-second tween the slider uses, so the
        // scene opens at the starting angle. An index outside the list leaves the holder where it
        // stands.
        engine::Vector3 at = holder->localPosition();
        at.y = AngleDatas[angleIndex].yPos;
        holder->SetLocalPosition(at);
    }
    WriteText(workText, "0 J");
    ShowForce();
}

void WorkExperimentController::ShowForce() {
    if (HasForce(forceIndex)) WriteText(forceText, engine::ToString(ForceDatas[forceIndex].force) + "N");
}

// A refused index returns before anything is stored, so the last valid angle stays in force and
// the change does not count for the objective.
void WorkExperimentController::OnAngleSliderChanged(int index) {
    if (!HasAngle(index)) {
        engine::Log::Error(
            engine::Format("WorkExperimentController: angle {0} is not in the scene's lists", index));
        return;
    }
    angleIndex = index;
    if (engine::Transform* holder = GergereParent.Get())
        engine::TweenLocalMoveY(*holder, AngleDatas[index].yPos, 0.5f);
    angleValueChanged = true;
}

void WorkExperimentController::OnForceSliderChanged(int index) {
    if (!HasForce(index)) {
        engine::Log::Error(
            engine::Format("WorkExperimentController: force {0} is not in the scene's lists", index));
        return;
    }
    forceIndex = index;
    // All are hidden before the chosen one is shown; the order matters if two forces share an
    // object.
    for (const ForceData& data : ForceDatas) Show(data.engineObj, false);
    Show(ForceDatas[index].engineObj, true);
    ShowForce();
    forceValueChanged = true;
}

void WorkExperimentController::StartMovement() {
    // Checked before anything is touched, so a run that cannot happen leaves the sliders and
    // buttons usable.
    if (!CanRun()) return;
    // The member has the same name as its type and hides it inside the class, hence the qualified
    // name.
    if (lab::mechanics_pressure_heat::RopeAngle* readout = RopeAngle.Get()) readout->SetEnabled(false);
    Raise(setAngleSliderInteractableEvent, false);
    Raise(setForceSliderInteractableEvent, false);
    Show(Gergere, false);
    Show(LockGergere, true);
    Raise(setResetButtonActiveEvent, false);
    Raise(setPlayButtonActiveEvent, false);

    const ForceData& data = ForceDatas[forceIndex];
    const float distance = data.movement[angleIndex];
    const float mainTime = data.mainMovementTime[angleIndex];
    const float trainTime = data.trainMainMovementTime[angleIndex];
    // Read now: the result is the one of the run that was started.
    const float force = data.force;
    const float degrees = angleTeta[angleIndex];
    const int work = WorkOf(force, degrees);

    // Movement begins one second after the start. The callback holds copies of the distance and
    // times, so a slider change in between cannot redirect it.
    StartRoutine(DelayCallBack(
        [this, distance, mainTime, trainTime] {
            if (MainMover) engine::TweenLocalMoveZ(*MainMover, mainPos.z + distance, mainTime);
            if (TrainMover) engine::TweenLocalMoveZ(*TrainMover, trainPos.z + distance, trainTime);
        },
        1.0f));
    // Hides the previous result at once; the callback below scales it up again.
    if (engine::Transform* parent = workTextParent.Get()) parent->SetLocalScale(engine::Vector3::zero());
    // Counted from the same moment as the first delay, so it includes that second: with a train
    // time of 3 the movers set off at 1 s and the result appears at 4 s. The main mover's time is
    // not waited for. EndProgression listeners run before the two texts are written.
    StartRoutine(DelayCallBack(
        [this, force, degrees, work] {
            Raise(setResetButtonActiveEvent, true);
            if (lab::mechanics_pressure_heat::RopeAngle* readout = RopeAngle.Get()) readout->SetEnabled(true);
            if (engine::Transform* parent = workTextParent.Get()) engine::TweenScale(*parent, 1.0f, 0.2f);
            EndProgression.Invoke();
            WriteText(textWork, engine::Format("{0} * 2 * Cos({1}) =  {2}", force, degrees, work));
            WriteText(workText, engine::Format("{0} J", work));
        },
        trainTime + 1.0f));
}

// The sliders return at once, but the play button waits half a second, the same time the movers
// need to travel back, so it reappears as they reach their rest positions. The reset button goes
// off immediately, which prevents a second press during the return.
void WorkExperimentController::ResetMovement() {
    Raise(setAngleSliderInteractableEvent, true);
    Raise(setForceSliderInteractableEvent, true);
    if (TrainMover) engine::TweenLocalMoveZ(*TrainMover, trainPos.z, 0.5f);
    if (MainMover) engine::TweenLocalMoveZ(*MainMover, mainPos.z, 0.5f);
    Show(Gergere, true);
    Show(LockGergere, false);
    Raise(setResetButtonActiveEvent, false);
    Raise(setPlayButtonActiveEvent, false);
    WriteText(textWork, "");
    // Only the formula was cleared above; the work text keeps its last value while the panel
    // shrinks away.
    StartRoutine(DelayCallBack(
        [this] {
            Raise(setResetButtonActiveEvent, false);
            Raise(setPlayButtonActiveEvent, true);
            if (engine::Transform* parent = workTextParent.Get()) engine::TweenScale(*parent, 0.0f, 0.2f);
        },
        0.5f));
}

// Moving either slider since the last report is enough, even back to the same index. Both flags
// are cleared together, so the next report needs a new slider change.
void WorkExperimentController::DoneQuestObjective() {
    if (!forceValueChanged && !angleValueChanged) return;
    framework::QuestEventManager::InvokeDoneTheQuestObjective(questObjectiveID);
    forceValueChanged = false;
    angleValueChanged = false;
}

}  // namespace lab::mechanics_pressure_heat
