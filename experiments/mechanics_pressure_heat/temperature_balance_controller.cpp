/*
 * Runs one thermal-equilibrium case at a time by changing a few plain numbers that the labels copy
 * every frame. Choosing a case resets the scene and loads the starting numbers; asking for the
 * result waits, then starts tweens that drive the numbers, the water level and the ice's size
 * towards the final values. The chosen index links these steps, and the stored routine handle lets
 * a reset or a repeated request cancel the wait.
 */
#include "experiments/mechanics_pressure_heat/temperature_balance_controller.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/math/mathf.h"
#include "engine/math/number_format.h"
#include "engine/tween/transform_tweens.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_value.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "experiments/common/timed_run.h"

namespace lab::mechanics_pressure_heat {

namespace {

using experiments::DelayCallBack;
using experiments::InSceneList;

void Write(const engine::Ref<engine::TextMesh>& label, std::string text) {
    if (engine::TextMesh* t = label.Get()) t->SetText(std::move(text));
}

// Switches the label's whole object on or off, leaving its text alone, so a hidden label goes on
// receiving values.
void Show(const engine::Ref<engine::TextMesh>& label, bool shown) {
    if (engine::TextMesh* t = label.Get()) t->gameObject().SetActive(shown);
}

}  // namespace

void TemperatureBalanceController::TempBalanceExpMode::Describe(engine::Fields<TempBalanceExpMode>& f) {
    using M = TempBalanceExpMode;
    f.Field("waterInitialTemp", &M::waterInitialTemp);
    f.Field("waterFinalTemp", &M::waterFinalTemp);
    f.Field("waterInitialWeight", &M::waterInitialWeight);
    f.Field("waterFinalWeight", &M::waterFinalWeight);
    f.Field("waterFinalHeight", &M::waterFinalHeight);
    f.Field("iceInitialTemp", &M::iceInitialTemp);
    f.Field("iceFinalTemp", &M::iceFinalTemp);
    f.Field("iceInitialWeight", &M::iceInitialWeight);
    f.Field("iceFinalWeight", &M::iceFinalWeight);
    f.Field("iceFinalScale", &M::iceFinalScale);
}

// Only the scene's settings and three operations are listed. The running values, such as modeIndex
// and waterTemp, are set by the code below.
void TemperatureBalanceController::Describe(engine::Fields<TemperatureBalanceController>& f) {
    using T = TemperatureBalanceController;
    f.Field("experimentModes", &T::experimentModes);
    f.Field("waterTempTxt", &T::waterTempTxt);
    f.Field("waterWeightTxt", &T::waterWeightTxt);
    f.Field("iceTempTxt", &T::iceTempTxt);
    f.Field("iceWeightTxt", &T::iceWeightTxt);
    f.Field("iceInitialTempTxt", &T::iceInitialTempTxt);
    f.Field("water", &T::water);
    f.Field("icePiece", &T::icePiece);
    f.Field("icePieceDraggable", &T::icePieceDraggable);
    f.Field("moveIce1ObjetiveId", &T::moveIce1ObjetiveId);
    f.Field("moveIce2ObjetiveId", &T::moveIce2ObjetiveId);
    f.Field("moveIce3ObjetiveId", &T::moveIce3ObjetiveId);
    f.Field("moveIce4ObjetiveId", &T::moveIce4ObjetiveId);
    f.Operation("ChangeExperimentMode", &T::ChangeExperimentMode);
    f.Operation("RestartExperiment", &T::RestartExperiment);
    f.Operation("ShowResult", &T::ShowResult);
}

void TemperatureBalanceController::Start() {
    // Remembers the resting level that every restart returns to, so it has to run before anything
    // moves the water.
    if (engine::Transform* surface = water.Get()) waterInitialHeight = surface->localPosition().y;
}

void TemperatureBalanceController::Update() {
    Write(waterTempTxt, engine::ToString(waterTemp, "#.0"));
    Write(waterWeightTxt, engine::ToString(waterWeight));
    Write(iceTempTxt, engine::ToString(iceTemp, "#.0"));
    Write(iceWeightTxt, engine::ToString(iceWeight));
    // The rounded mass decides, so in a glide from 100 to 0 the labels disappear once the value
    // reaches 0.5, which rounds to 0, slightly before the tween ends.
    Show(iceTempTxt, iceWeight > 0);
    Show(iceWeightTxt, iceWeight > 0);
}

void TemperatureBalanceController::RestartExperiment() {
    if (engine::GameObject* ice = icePieceDraggable.Get()) ice->SetActive(true);
    // Tweens have to stop before the scale and position are reset below; a running one would
    // overwrite them on its next update.
    engine::Tweens::KillAll();
    StopRoutine(_result);
    _result = {};
    if (engine::Transform* ice = icePiece.Get()) ice->SetLocalScale(engine::Vector3::one());
    // Only the height is restored from the start of the scene; x and z become 0 whatever they
    // were.
    if (engine::Transform* surface = water.Get()) surface->SetLocalPosition({0, waterInitialHeight, 0});
}

void TemperatureBalanceController::ChangeExperimentMode(int mode) {
    RestartExperiment();
    // A refused index leaves modeIndex and the numbers alone, so a later ShowResult still plays
    // the case chosen before.
    if (!InSceneList(experimentModes, mode)) {
        engine::Log::Error(
            engine::Format("TemperatureBalanceController: case {0} is not in the scene's {1} cases", mode,
                           experimentModes.size()));
        return;
    }
    modeIndex = mode;
    const TempBalanceExpMode& c = experimentModes[mode];
    waterTemp = c.waterInitialTemp;
    waterWeight = c.waterInitialWeight;
    iceTemp = c.iceInitialTemp;
    iceWeight = c.iceInitialWeight;
    // Written once per case, not every frame, and without the one-decimal format: -10 reads "-10"
    // here but "-10.0" on the running label.
    Write(iceInitialTempTxt, engine::ToString(iceTemp));
}

void TemperatureBalanceController::ShowResult() {
    // modeIndex starts at 0, which is outside an empty list, so without cases this returns before
    // the draggable ice is hidden.
    if (!InSceneList(experimentModes, modeIndex)) return;
    if (engine::GameObject* ice = icePieceDraggable.Get()) ice->SetActive(false);
    // Stopping first matters because the handle holds one routine: overwriting it would leave the
    // earlier wait running, and the result would start twice.
    StopRoutine(_result);
    _result = StartRoutine(DelayCallBack([this] { RunResult(); }, kResultDelay));
}

void TemperatureBalanceController::RunResult() {
    // The wait is over, so the handle is cleared; from here on only KillAll stops the glide.
    _result = {};
    const TempBalanceExpMode c = experimentModes[modeIndex];
    // The masses glide as decimals and show as whole numbers, halves to the even neighbour.
    const auto glide = [this](auto get, auto set, float to) {
        // The callbacks write to this component's members, so each tween is linked to its object.
        // In-out sine is symmetric: 40 to 20 passes 30 after 5 of the 10 s.
        engine::TweenTo(get, set, to, kResultSeconds).SetEase(engine::Ease::InOutSine).SetLink(gameObject());
    };
    glide([this] { return waterTemp; }, [this](float v) { waterTemp = v; }, c.waterFinalTemp);
    glide([this] { return static_cast<float>(waterWeight); },
          [this](float v) { waterWeight = engine::Mathf::RoundToInt(v); },
          static_cast<float>(c.waterFinalWeight));
    glide([this] { return iceTemp; }, [this](float v) { iceTemp = v; }, c.iceFinalTemp);
    glide([this] { return static_cast<float>(iceWeight); },
          [this](float v) { iceWeight = engine::Mathf::RoundToInt(v); },
          static_cast<float>(c.iceFinalWeight));
    // Only the height moves, from wherever the surface is now; x and z keep their values.
    if (engine::Transform* surface = water.Get())
        engine::TweenLocalMoveY(*surface, c.waterFinalHeight, kResultSeconds)
            .SetEase(engine::Ease::InOutSine);
    if (engine::Transform* ice = icePiece.Get())
        engine::TweenScale(*ice, c.iceFinalScale, kResultSeconds).SetEase(engine::Ease::InOutSine);

    const std::shared_ptr<framework::ObjectiveID> objectives[] = {moveIce1ObjetiveId, moveIce2ObjetiveId,
                                                                  moveIce3ObjetiveId, moveIce4ObjetiveId};
    // The scene may list more than four cases. A fifth one glides like the others but has no
    // objective, and the check keeps the index inside the array.
    if (modeIndex >= 0 && modeIndex < 4)
        framework::QuestEventManager::InvokeDoneObjectiveWithoutOrder(objectives[modeIndex]);
}

}  // namespace lab::mechanics_pressure_heat
