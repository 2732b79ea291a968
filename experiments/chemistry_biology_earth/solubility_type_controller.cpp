/*
 * Lets a powder be chosen and poured up to four times, showing how much has dissolved and what the
 * balance reads. Choosing a powder resets the bench and the pour count; each pour then moves the
 * heap one stage on and derives the readings from that count and the powder's data. The fourth
 * pour also closes the powder: it switches the button off, shows the remainder and reports the
 * objective once per powder. The current index and the pour count are the state the methods share,
 * and the readings are written after the count has changed.
 */
#include "experiments/chemistry_biology_earth/solubility_type_controller.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/math/number_format.h"
#include "engine/tween/transform_tweens.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "experiments/common/timed_run.h"

namespace lab::chemistry_biology_earth::EighthGrade {

namespace {

// Must match the number of heap stages set in Awake, because PourPowder uses the pour count as an
// index into them.
constexpr int kPours = 4;
// PowderChanged writes the same reading as the text "100", so the two have to change together.
constexpr float kEmptyBalance = 100.0f;
constexpr float kFlagShown = 0.7f;
constexpr float kFlagInSeconds = 0.5f;
constexpr float kFlagOutSeconds = 0.3f;

std::string Grams(float value) {
    return engine::ToString(value) + "gr";
}

}  // namespace

// dropPowderQuestIsDone is registered like the other fields, so a powder whose data sets it to
// true reports no objective.
void PowderData::Describe(engine::Fields<PowderData>& f) {
    f.Field("powdersPouringAmountOnEachClick", &PowderData::powdersPouringAmountOnEachClick);
    f.Field("powderSolved", &PowderData::powderSolved);
    f.Field("powdersRemainingInTheEnd", &PowderData::powdersRemainingInTheEnd);
    f.Field("remainingScaleStage", &PowderData::remainingScaleStage);
    f.Field("ShowRemainingPowderBound", &PowderData::ShowRemainingPowderBound);
    f.Field("dropPowderQuestIsDone", &PowderData::dropPowderQuestIsDone);
}

void SolubilityTypeController::Describe(engine::Fields<SolubilityTypeController>& f) {
    using S = SolubilityTypeController;
    f.Field("powderBlendShapeController", &S::powderBlendShapeController);
    f.Field("stageScaler", &S::stageScaler);
    f.Field("blendingParticle", &S::blendingParticle);
    f.Field("setPowderAmountScriptableEvent", &S::setPowderAmountScriptableEvent);
    f.Field("setPouringButtonInteractable", &S::setPouringButtonInteractable);
    f.Field("scaleText", &S::scaleText);
    f.Field("remainingPowderText", &S::remainingPowderText);
    f.Field("solvedPowderText", &S::solvedPowderText);
    f.Field("remainingValueFlag", &S::remainingValueFlag);
    f.Field("powderDatas", &S::powderDatas);
    f.Field("powderDropObjectiveID", &S::powderDropObjectiveID);
    f.Operation("PowderChanged", &S::PowderChanged);
    f.Operation("PourPowder", &S::PourPowder);
}

void SolubilityTypeController::Awake() {
    // Each entry looks the heap controller up when it is called, not when the table is built, so a
    // missing reference turns the stage into a no-op.
    const auto heap = [this](void (PowderBlendShapeController::*stage)()) {
        return [this, stage] {
            if (PowderBlendShapeController* h = powderBlendShapeController.Get()) (h->*stage)();
        };
    };
    stages = {heap(&PowderBlendShapeController::SetStageOne), heap(&PowderBlendShapeController::SetStageTwo),
              heap(&PowderBlendShapeController::SetStageThree),
              heap(&PowderBlendShapeController::SetStageFour)};
}

// Choosing the first powder goes through the same reset as a later choice, so the starting texts
// and button state need no code of their own.
void SolubilityTypeController::Start() {
    PowderChanged(0);
}

// An index outside the list is refused before anything changes, leaving the current powder and its
// pours as they were.
void SolubilityTypeController::PowderChanged(int powderIndex) {
    if (!experiments::InSceneList(powderDatas, powderIndex)) {
        engine::Log::Warning("SolubilityTypeController: no powder " + std::to_string(powderIndex) +
                             " in the scene's list; the choice is ignored.");
        return;
    }
    currentPowderIndex = powderIndex;
    if (PowderBlendShapeController* h = powderBlendShapeController.Get()) h->ResetPowder();
    // Has to come before ShowDissolved below, which would otherwise show the new powder's amount
    // for the old number of pours.
    powderPouringCount = 0;
    const PowderData& powder = powderDatas[static_cast<std::size_t>(powderIndex)];
    if (setPowderAmountScriptableEvent)
        setPowderAmountScriptableEvent->Raise(engine::ToString(powder.powdersPouringAmountOnEachClick) +
                                              " gr ");
    experiments::Raise(setPouringButtonInteractable, true);
    if (engine::ParticleSystem* p = blendingParticle.Get())
        p->Stop(true, engine::ParticleSystemStopBehavior::StopEmittingAndClear);
    experiments::WriteText(scaleText, "100");
    experiments::WriteText(remainingPowderText, Grams(0));
    if (StageScaler* s = stageScaler.Get()) s->ResetScaleToZero();
    if (engine::Transform* flag = remainingValueFlag.Get()) engine::TweenScale(*flag, 0.0f, kFlagOutSeconds);
    ShowDissolved();
}

// Takes a powder with 10 g per pour, 36 g soluble and 4 g remaining as follows: the fourth pour
// finds poured = 3, shows 4gr remaining and 36gr dissolved, and sets the balance to 100 + 10 × 4 =
// 140. Further calls return at once until a powder is chosen again.
void SolubilityTypeController::PourPowder() {
    const int poured = powderPouringCount;
    if (poured >= kPours || !experiments::InSceneList(powderDatas, currentPowderIndex)) return;
    // A reference, not a copy: the done mark set below must stay in the list, so that choosing the
    // same powder again does not report it twice.
    PowderData& powder = powderDatas[static_cast<std::size_t>(currentPowderIndex)];
    if (poured == kPours - 1) {
        experiments::Raise(setPouringButtonInteractable, false);
        if (engine::Transform* flag = remainingValueFlag.Get())
            engine::TweenScale(*flag, kFlagShown, kFlagInSeconds);
        // The remainder is read from the powder's data and not computed, so that data must agree
        // with the solubility and the pour size.
        experiments::WriteText(remainingPowderText, Grams(powder.powdersRemainingInTheEnd));
        if (!powder.dropPowderQuestIsDone) {
            framework::QuestEventManager::InvokeDoneObjectiveWithoutOrder(powderDropObjectiveID);
            powder.dropPowderQuestIsDone = true;
        }
    }
    // The bound counts pours from 1: a bound of 4 brings the undissolved powder into view on the
    // fourth pour, and a bound of 0 matches none.
    if (powder.ShowRemainingPowderBound == poured + 1)
        if (StageScaler* s = stageScaler.Get()) s->GoToStage(powder.remainingScaleStage);
    // Indexed by the count before this pour, so the first pour runs stage one and the fourth runs
    // stage four.
    stages[static_cast<std::size_t>(poured)]();
    if (engine::ParticleSystem* p = blendingParticle.Get(); p != nullptr && !p->isPlaying()) p->Play();
    // Raised before the two readings below, which both include the pour just made.
    powderPouringCount = poured + 1;
    ShowDissolved();
    experiments::WriteText(scaleText,
                           engine::ToString(kEmptyBalance + powder.powdersPouringAmountOnEachClick *
                                                                static_cast<float>(powderPouringCount)));
}

float SolubilityTypeController::DissolvedAmount() const {
    if (powderPouringCount == 0 || !experiments::InSceneList(powderDatas, currentPowderIndex)) return 0.0f;
    const PowderData& powder = powderDatas[static_cast<std::size_t>(currentPowderIndex)];
    // The solubility caps the amount poured: with 36 g soluble and 10 g pours it gives 10, 20, 30
    // and 36, and with 0.2 g soluble it gives 0.2 from the first pour on.
    return std::min(powder.powderSolved,
                    powder.powdersPouringAmountOnEachClick * static_cast<float>(powderPouringCount));
}

void SolubilityTypeController::ShowDissolved() {
    experiments::WriteText(solvedPowderText, Grams(DissolvedAmount()));
}

}  // namespace lab::chemistry_biology_earth::EighthGrade
