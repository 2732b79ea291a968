/*
 * Runs the distillation lesson: four buttons each play a step of timed item switches and
 * animations, then a slider raises the heat level. Each button turns itself off and hands over to
 * the next control after a delay, the last one to the slider. The accepted heat level is the link
 * to Update, which moves the temperature toward that level's value, opens steam columns when it
 * arrives and lowers the water's goal for each. Start checks the scene's lists before any of this
 * runs, because later code indexes them directly.
 */
#include "experiments/chemistry_biology_earth/distillation_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/math/number_format.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "experiments/common/timed_run.h"

namespace lab::chemistry_biology_earth::Distillation {

namespace {

using experiments::DelayCallBack;
using framework::QuestEventManager;

// Indices 0 to 3 belong to the four buttons, and heat levels 1 to 3 report indices 4 to 6.
constexpr int kObjectives = 7;
constexpr int kTemperatures = 4;
constexpr int kHeaters = 3;
constexpr float kNextButtonAfter = 1.5f;
constexpr float kSliderAfterLastButton = 5.5f;
constexpr float kObjectiveDelay = 2.0f;
constexpr float kSliderBackAfter = 2.0f;
// Taken off the water's target height once for each steam column that opens.
constexpr float kSteamLowersWater = 0.03f;
// Within this many degrees the temperature is set to its target, which easing alone would only
// creep toward.
constexpr float kTemperatureSnap = 0.1f;
constexpr float kResetTemperature = 23.0f;

const int kIsOn = engine::Animator::StringToHash("IsOn");

// An empty reference is skipped, so a step may contain entries without an object.
void SetActive(const engine::Ref<engine::GameObject>& item, bool active) {
    if (engine::GameObject* object = item.Get()) object->SetActive(active);
}

void Raise(const DistillationController::FloatChannel& channel, float value) {
    if (channel) channel->Raise(value);
}

}  // namespace

void Step::Describe(engine::Fields<Step>& f) {
    f.Field("item", &Step::item);
    f.Field("delay", &Step::delay);
}

void AnimStep::Describe(engine::Fields<AnimStep>& f) {
    f.Field("Animation", &AnimStep::Animation);
    f.Field("delay", &AnimStep::delay);
}

void ExperimentSteps::Describe(engine::Fields<ExperimentSteps>& f) {
    f.Field("isActivated", &ExperimentSteps::isActivated);
    f.Field("delayToComplete", &ExperimentSteps::delayToComplete);
    f.Field("ActiveItems", &ExperimentSteps::ActiveItems);
    f.Field("DeActiveItems", &ExperimentSteps::DeActiveItems);
    f.Field("Animations", &ExperimentSteps::Animations);
}

// targetWaterHeight and gasExited are not registered here; they are worked out while the lesson
// runs.
void DistillationController::Describe(engine::Fields<DistillationController>& f) {
    using D = DistillationController;
    f.Field("anim", &D::anim);
    f.Field("disableSLider", &D::disableSLider);
    f.Field("animationController", &D::animationController);
    f.Field("water", &D::water);
    f.Field("waterTemperature", &D::waterTemperature);
    f.Field("waterTemperatureList", &D::waterTemperatureList);
    f.Field("gasSteamParticles", &D::gasSteamParticles);
    f.Field("exitGasSteamParticles", &D::exitGasSteamParticles);
    f.Field("lastWaterHeatLevel", &D::lastWaterHeatLevel);
    f.Field("currentTemp", &D::currentTemp);
    f.Field("temSpeed", &D::temSpeed);
    f.Field("waterTimeSpeed", &D::waterTimeSpeed);
    f.Field("minMaxWater", &D::minMaxWater);
    f.Field("currentWaterHeight", &D::currentWaterHeight);
    f.Field("TurnOnAirFlow", &D::TurnOnAirFlow);
    f.Field("AirCompress", &D::AirCompress);
    f.Field("AirFreezing", &D::AirFreezing);
    f.Field("WaterMoving", &D::WaterMoving);
    f.Field("ExitGas", &D::ExitGas);
    f.Field("ResetExpStep", &D::ResetExpStep);
    f.Field("questObjectives", &D::questObjectives);
    f.Field("setFirstButtonActiveEvent", &D::setFirstButtonActiveEvent);
    f.Field("setSecondButtonActiveEvent", &D::setSecondButtonActiveEvent);
    f.Field("setThirdButtonActiveEvent", &D::setThirdButtonActiveEvent);
    f.Field("setFourthButtonActiveEvent", &D::setFourthButtonActiveEvent);
    f.Field("setSliderActive", &D::setSliderActive);
    f.Field("setSliderValue", &D::setSliderValue);
    f.Field("setWaterLevelControllerSliderValue", &D::setWaterLevelControllerSliderValue);
    f.Operation("StartAirFlow", &D::StartAirFlow);
    f.Operation("StartAirCompress", &D::StartAirCompress);
    f.Operation("StartFreezing", &D::StartFreezing);
    f.Operation("StartMovingWater", &D::StartMovingWater);
    f.Operation("OnSliderValueChanged", &D::OnSliderValueChanged);
    f.Operation("ResetExperiment", &D::ResetExperiment);
}

// The exit plumes may outnumber the steam columns but not fall short, because Update uses a
// column's index for its plume too.
bool DistillationController::ListsFit() const {
    return questObjectives.size() == kObjectives && waterTemperatureList.size() == kTemperatures &&
           animationController.size() == kHeaters && exitGasSteamParticles.size() >= gasSteamParticles.size();
}

void DistillationController::Start() {
    // The water's goal starts at the upper value, and each opened steam column lowers it from
    // there.
    targetWaterHeight = minMaxWater.y;
    if (ListsFit()) return;
    engine::Log::Error(
        "DistillationController: the scene must give 7 quest objectives, 4 water temperatures, 3 heaters and "
        "an "
        "exit plume for every steam column; the distillation steps are off.");
    // Disabling stops Update, but the scene's controls can still call the operations, so each of
    // those checks this flag.
    _off = true;
    SetEnabled(false);
}

// Starts one routine per entry, so the delays all count from this call and not from one another.
// The step itself counts as activated after its own delay, whether or not its entries are done.
void DistillationController::RunStep(ExperimentSteps& step) {
    for (const Step& entry : step.ActiveItems)
        StartRoutine(DelayCallBack([item = entry.item] { SetActive(item, true); }, entry.delay));
    for (const Step& entry : step.DeActiveItems)
        StartRoutine(DelayCallBack([item = entry.item] { SetActive(item, false); }, entry.delay));
    for (const AnimStep& entry : step.Animations) {
        StartRoutine(DelayCallBack(
            [this, clip = entry.Animation] {
                engine::Animation* player = anim.Get();
                if (player == nullptr || !clip) return;
                // A clip is added to the player under its own name at its first use; later runs
                // find it there.
                if (player->GetClip(clip->name()) == nullptr) player->AddClip(clip, clip->name());
                player->Play(clip->name());
            },
            entry.delay));
    }
    // With no delay the step is activated within this call, so code running right after it already
    // sees the flag.
    if (step.delayToComplete == 0.0f) {
        step.isActivated = true;
        return;
    }
    // The step is a member of this controller, whose routines end with it.
    StartRoutine(DelayCallBack([&step] { step.isActivated = true; }, step.delayToComplete));
}

// Undoes a step at once, without its delays: items it showed are hidden, and items it hid are
// shown.
void DistillationController::ResetStep(ExperimentSteps& step) {
    step.isActivated = false;
    for (const Step& entry : step.ActiveItems) SetActive(entry.item, false);
    for (const Step& entry : step.DeActiveItems) SetActive(entry.item, true);
    engine::Animation* player = anim.Get();
    if (player == nullptr) return;
    for (const AnimStep& entry : step.Animations) {
        // RunStep adds a clip when it first plays, so a clip the player does not know has nothing
        // to undo.
        if (!entry.Animation || player->GetClip(entry.Animation->name()) == nullptr) continue;
        const std::string& name = entry.Animation->name();
        // Sampling comes after the rewind so that the objects take the clip's starting pose
        // instead of staying where it stopped.
        player->Stop(name);
        player->Rewind(name);
        player->Sample(name);
    }
    player->Stop();
}

// Shared ending of the four buttons. The pressed button goes off at once, so it cannot be pressed
// again while its step runs; the next control comes on after nextAfter seconds, and the objective
// is reported after its own delay.
void DistillationController::PressButton(const BoolChannel& own, const BoolChannel& next, float nextAfter,
                                         int objective) {
    experiments::Raise(own, false);
    // The channel is captured by value because the routine runs on after this call has returned.
    StartRoutine(DelayCallBack([next] { experiments::Raise(next, true); }, nextAfter));
    if (experiments::InSceneList(questObjectives, objective))
        QuestEventManager::InvokeDoneTheObjectiveWithDelay(
            questObjectives[static_cast<std::size_t>(objective)], kObjectiveDelay);
}

void DistillationController::StartAirFlow() {
    if (_off) return;
    RunStep(TurnOnAirFlow);
    PressButton(setFirstButtonActiveEvent, setSecondButtonActiveEvent, kNextButtonAfter, 0);
}

void DistillationController::StartAirCompress() {
    if (_off) return;
    RunStep(AirCompress);
    PressButton(setSecondButtonActiveEvent, setThirdButtonActiveEvent, kNextButtonAfter, 1);
}

void DistillationController::StartFreezing() {
    if (_off) return;
    RunStep(AirFreezing);
    PressButton(setThirdButtonActiveEvent, setFourthButtonActiveEvent, kNextButtonAfter, 2);
}

void DistillationController::StartMovingWater() {
    if (_off) return;
    RunStep(WaterMoving);
    // The last button hands over to the slider instead of another button, and after a longer wait
    // of 5.5 s.
    PressButton(setFourthButtonActiveEvent, setSliderActive, kSliderAfterLastButton, 3);
}

// Accepts a heat level only if it is not below the current one, at most one step above it and
// within the list. At level 1, 0.5 and 2.5 are refused and the slider is put back to 1, while 2 is
// accepted: objective 5 is reported, the first two heaters are on, and the slider rests for 2 s.
void DistillationController::OnSliderValueChanged(float heatLevel) {
    if (_off) return;
    const int level = lastWaterHeatLevel;
    const int lastLevel = static_cast<int>(waterTemperatureList.size()) - 1;
    const float lastLevelValue = static_cast<float>(lastLevel);
    if (heatLevel < static_cast<float>(level) || heatLevel - static_cast<float>(level) > 1.0f ||
        heatLevel > lastLevelValue) {
        Raise(setSliderValue, static_cast<float>(level));
        return;
    }
    // Drops the fraction: at level 1 a value of 1.5 passes the check but still counts as level 1.
    const int accepted = static_cast<int>(heatLevel);
    if (experiments::InSceneList(questObjectives, accepted + 3))
        QuestEventManager::InvokeDoneObjectiveWithoutOrder(
            questObjectives[static_cast<std::size_t>(accepted + 3)]);
    // Sets every heater, not just the new one, so the number switched on matches the accepted
    // level.
    for (std::size_t i = 0; i < animationController.size(); ++i)
        if (engine::Animator* heater = animationController[i].Get())
            heater->SetBool(kIsOn, static_cast<int>(i) < accepted);
    lastWaterHeatLevel = std::max(level, accepted);
    // The water level control gets the slider's exact value, not the whole level.
    Raise(setWaterLevelControllerSliderValue, heatLevel);
    // The slider is off for 2 s after each accepted value, which spaces out the heat steps.
    experiments::Raise(setSliderActive, false);
    StartRoutine(
        DelayCallBack([channel = setSliderActive] { experiments::Raise(channel, true); }, kSliderBackAfter));
}

void DistillationController::ResetExperiment() {
    if (_off) return;
    for (ExperimentSteps* step : {&TurnOnAirFlow, &AirCompress, &WaterMoving, &AirFreezing, &ExitGas})
        ResetStep(*step);
    // Runs after the five steps are undone, so its own items have the last word where they
    // overlap.
    RunStep(ResetExpStep);
    lastWaterHeatLevel = 0;
    // Only a starting point: Update moves on from here toward the first entry of the temperature
    // list.
    currentTemp = kResetTemperature;
    // Allows the gas exit step to run again in the next round.
    gasExited = false;
    for (const auto& steam : gasSteamParticles) SetActive(steam, false);
    for (const auto& plume : exitGasSteamParticles) SetActive(plume, false);
    currentWaterHeight = 0.0f;
    targetWaterHeight = minMaxWater.y;
}

// Writes the text only when the rounded degree changes: going from 22.6 to 23.4 stays at 23 and
// writes nothing. The first call writes in any case, as no degree has been shown yet.
void DistillationController::ShowTemperature() {
    const int degrees = static_cast<int>(std::round(currentTemp));
    if (_temperatureShown && degrees == _shownDegrees) return;
    _temperatureShown = true;
    _shownDegrees = degrees;
    experiments::WriteText(waterTemperature, engine::Format("{0:0}", currentTemp) + " درجه سلسیوس");
}

void DistillationController::Update() {
    const float dt = engine::Time::deltaTime();
    // Keeps the index inside the list even if the scene gives a level outside it; Start has made
    // sure the list is not empty.
    const int level = std::clamp(lastWaterHeatLevel, 0, static_cast<int>(waterTemperatureList.size()) - 1);
    const int levelDegrees = waterTemperatureList[static_cast<std::size_t>(level)];
    const auto target = static_cast<float>(levelDegrees);
    // Closes a share of the gap each frame: with a speed of 0.5 and a frame of 0.02 s that is 1 %.
    // The clamp keeps a long frame from overshooting the target.
    currentTemp += (target - currentTemp) * engine::Mathf::Clamp01(temSpeed * dt);
    if (std::fabs(currentTemp - target) < kTemperatureSnap) currentTemp = target;
    ShowTemperature();

    // The cast drops the fraction toward zero. Rising to 50, 49.95 would give 49 and not match
    // without the snap above; rising to -50, -50.9 already gives -50.
    const int degrees = static_cast<int>(currentTemp);
    if (level > 0 && degrees == levelDegrees) {
        // Level 2 opens columns 0 and 1; the smaller count keeps the index within the list when
        // there are fewer columns than levels.
        const std::size_t columns = std::min(static_cast<std::size_t>(level), gasSteamParticles.size());
        for (std::size_t i = 0; i < columns; ++i) {
            engine::GameObject* steam = gasSteamParticles[i].Get();
            // A column that is already active is passed over, so it lowers the water once and not
            // on every frame.
            if (steam == nullptr || steam->activeSelf()) continue;
            steam->SetActive(true);
            SetActive(exitGasSteamParticles[i], true);
            targetWaterHeight -= kSteamLowersWater;
        }
    }

    // The column stays as it is until the water step has completed its delay, though its target
    // may already be set.
    if (WaterMoving.isActivated) {
        currentWaterHeight +=
            (targetWaterHeight - currentWaterHeight) * engine::Mathf::Clamp01(waterTimeSpeed * dt);
        if (engine::Transform* column = water.Get()) {
            const engine::Vector3 scale = column->localScale();
            // The height is the local z scale; x and y are kept as the scene set them.
            column->SetLocalScale(engine::Vector3(scale.x, scale.y, currentWaterHeight));
        }
    }

    // Reaching the last temperature starts the exit step; the flag holds it to one run until a
    // reset, since this test stays true on later frames.
    if (!gasExited && degrees == waterTemperatureList[kTemperatures - 1]) {
        RunStep(ExitGas);
        gasExited = true;
    }
}

}  // namespace lab::chemistry_biology_earth::Distillation
