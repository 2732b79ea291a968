/*
 * Keeps one entry of experimentModes on show and ties that choice to the quest hub. Start shows
 * entry 0 through DoneEarthQuest; after that ChangeMode does the work, reading two values that
 * other calls leave behind: the objective last stored by OnCurrentObjectiveChanged and the weight
 * flag. The hub subscription lasts from OnEnable to OnDisable, so currentObjective can be out of
 * date after a spell disabled.
 */
#include "experiments/mechanics_pressure_heat/dynamometer_controller.h"

#include "engine/core/log.h"
#include "engine/math/number_format.h"
#include "engine/tween/ease.h"
#include "engine/tween/transform_tweens.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "experiments/common/timed_run.h"

namespace lab::mechanics_pressure_heat {

using framework::QuestEventManager;

namespace {

void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* o = object.Get()) o->SetActive(shown);
}

}  // namespace

// relateQuestIsDone is not registered here: it is run-time state that DoneEarthQuest and
// ChangeMode set.
void DynamometerController::DynanometerExpMode::Describe(engine::Fields<DynanometerExpMode>& f) {
    f.Field("groundObj", &DynanometerExpMode::groundObj);
    f.Field("planetObj", &DynanometerExpMode::planetObj);
    f.Field("dynanometerFinalScale", &DynanometerExpMode::dynanometerFinalScale);
    f.Field("dynanometerAmount", &DynanometerExpMode::dynanometerAmount);
}

void DynamometerController::Describe(engine::Fields<DynamometerController>& f) {
    using D = DynamometerController;
    f.Field("experimentModes", &D::experimentModes);
    f.Field("changeModeParticle", &D::changeModeParticle);
    f.Field("balanceDuration", &D::balanceDuration);
    f.Field("dynanometerSpring", &D::dynanometerSpring);
    f.Field("dynanometerTxt", &D::dynanometerTxt);
    f.Field("changePlanetQuestID", &D::changePlanetQuestID);
    f.Operation("ChangeMode", &D::ChangeMode);
    f.Operation("IsWeightOnDynanometer", &D::SetIsWeightOnDynanometer);
}

void DynamometerController::OnEnable() {
    QuestEventManager::CurrentObjectiveChanged.Add(this, &DynamometerController::OnCurrentObjectiveChanged);
}

void DynamometerController::OnDisable() {
    QuestEventManager::CurrentObjectiveChanged.Remove(this,
                                                      &DynamometerController::OnCurrentObjectiveChanged);
}

void DynamometerController::OnCurrentObjectiveChanged(
    std::shared_ptr<framework::QuestObjectiveSO> objective) {
    currentObjective = std::move(objective);
}

void DynamometerController::Start() {
    DoneEarthQuest();
}

void DynamometerController::ShowOnly(int mode) {
    // Hiding the whole list before showing one entry means the order of entries does not matter,
    // and an object shared by two entries still ends up shown.
    for (const DynanometerExpMode& m : experimentModes) {
        SetShown(m.groundObj, false);
        SetShown(m.planetObj, false);
    }
    // The index is not checked here; both callers make sure that the entry exists first.
    SetShown(experimentModes[mode].groundObj, true);
    SetShown(experimentModes[mode].planetObj, true);
}

void DynamometerController::DoneEarthQuest() {
    if (experimentModes.empty()) {
        engine::Log::Error("DynamometerController: the scene lists no planets, not even the Earth");
        return;
    }
    modeIndex = 0;
    ShowOnly(0);
    DynanometerExpMode& earth = experimentModes[0];
    if (earth.relateQuestIsDone) return;
    // Unlike ChangeMode, this does not look at currentObjective, so the step counts even when no
    // objective has been announced yet.
    QuestEventManager::InvokeDoneObjectiveWithoutOrder(changePlanetQuestID);
    earth.relateQuestIsDone = true;
}

void DynamometerController::ChangeMode(int selectedMode) {
    // Checked before anything is touched, so a refused index leaves the puff, modeIndex and the
    // scenery as they were.
    if (!experiments::InSceneList(experimentModes, selectedMode)) {
        engine::Log::Error(
            engine::Format("DynamometerController: planet {0} is not in the scene's {1} planets",
                           selectedMode, experimentModes.size()));
        return;
    }
    if (engine::ParticleSystem* puff = changeModeParticle.Get()) puff->Play();
    modeIndex = selectedMode;
    ShowOnly(selectedMode);

    DynanometerExpMode& mode = experimentModes[selectedMode];
    // The ids are compared as pointers: the objective must hold the same ObjectiveID object as
    // changePlanetQuestID, not merely an equal one.
    if (!mode.relateQuestIsDone && currentObjective != nullptr &&
        currentObjective->ObjectiveId == changePlanetQuestID) {
        QuestEventManager::InvokeDoneTheQuestObjective(changePlanetQuestID);
        mode.relateQuestIsDone = true;
    }

    // The scenery and the quest step are settled by now; the weight decides just the spring and
    // the reading. The reading jumps to its value at once while the spring is still moving.
    if (!isWeightOnDynanometer) return;
    if (engine::Transform* spring = dynanometerSpring.Get())
        engine::TweenScaleY(*spring, mode.dynanometerFinalScale, balanceDuration)
            .SetEase(engine::Ease::OutElastic);
    if (engine::TextMesh* reading = dynanometerTxt.Get())
        reading->SetText(engine::ToString(mode.dynanometerAmount));
}

}  // namespace lab::mechanics_pressure_heat
