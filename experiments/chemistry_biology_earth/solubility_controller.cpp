/*
 * Keeps the amounts of the bench and drives its effects, texts and objectives. SwitchPowders
 * empties the beaker and has to succeed once before pours make sense, which Start sees to with
 * powder 0. PouringPowder updates the amounts at once, leaves the texts to a delayed ShowTexts,
 * and picks the fading or the sediment effects by whether the limit is reached. A missing effects
 * handler drops only the visuals; amounts and objectives go on.
 */
#include "experiments/chemistry_biology_earth/solubility_controller.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/math/number_format.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "experiments/common/timed_run.h"

namespace lab::chemistry_biology_earth {

namespace {

constexpr int kPours = 5;
constexpr float kTextsDelay = 2.0f;
constexpr float kStirAfterSaturation = 5.0f;
// The pours of each powder, in the scene's order, after which its objective is reported.
constexpr std::array<int, 5> kPoursForObjective = {4, 5, 2, 2, 1};

// The panel is the label's parent object; a label without a parent only gets its text.
void ShowAmount(const engine::Ref<engine::Text>& label, float amount, bool panelShown) {
    experiments::WriteText(label, engine::ToString(amount));
    if (engine::Text* text = label.Get())
        if (engine::Transform* panel = text->transform().parent()) panel->gameObject().SetActive(panelShown);
}

}  // namespace

// The two report flags are registered too, so a flag stored as true keeps that powder's report
// from being sent at all.
void SolubilityController::Powder::Describe(engine::Fields<Powder>& f) {
    f.Field("material", &Powder::material);
    f.Field("solubilityAmount", &Powder::solubilityAmount);
    f.Field("pouringAmount", &Powder::pouringAmount);
    f.Field("dropPowderQuestIsDone", &Powder::dropPowderQuestIsDone);
    f.Field("changePowderQuestIsDone", &Powder::changePowderQuestIsDone);
}

// The running amounts, powderIndex and the pour count are not registered; SwitchPowders sets them
// when the scene starts.
void SolubilityController::Describe(engine::Fields<SolubilityController>& f) {
    using S = SolubilityController;
    f.Field("particleHandler", &S::particleHandler);
    f.Field("balanceTxt", &S::balanceTxt);
    f.Field("solubilityAmountTxt", &S::solubilityAmountTxt);
    f.Field("additionalAmountTxt", &S::additionalAmountTxt);
    f.Field("setPowderButtonActiveEvent", &S::setPowderButtonActiveEvent);
    f.Field("setPouringAmountText", &S::setPouringAmountText);
    f.Field("balanceStart", &S::balanceStart);
    f.Field("powders", &S::powders);
    f.Field("powderDropObjectiveID", &S::powderDropObjectiveID);
    f.Field("changeSliderObjectiveID", &S::changeSliderObjectiveID);
    f.Operation("SwitchPowders", &S::SwitchPowders);
    f.Operation("PouringPowder", &S::PouringPowder);
    f.Operation("PlayRotation", &S::PlayRotation);
}

void SolubilityController::Start() {
    SwitchPowders(0);
}

// Choosing the current powder again is a full reset as well. The index is checked before anything
// changes, so a refused choice leaves the present pour state intact.
void SolubilityController::SwitchPowders(int value) {
    if (!experiments::InSceneList(powders, value)) {
        engine::Log::Warning("SolubilityController: no powder " + std::to_string(value) +
                             " in the scene's list; the choice is ignored.");
        return;
    }
    numberUsePouringPoweder = 0;
    experiments::Raise(setPowderButtonActiveEvent, true);
    powderIndex = value;
    Powder& powder = powders[static_cast<std::size_t>(value)];
    if (!powder.changePowderQuestIsDone) {
        framework::QuestEventManager::InvokeDoneObjectiveWithoutOrder(changeSliderObjectiveID);
        powder.changePowderQuestIsDone = true;
    }
    if (E_ParticleHandler* effects = particleHandler.Get()) {
        effects->SetPowderMaterial(powder.material);
        effects->E_AppearMethod();
        // The immediate stop also cancels a delayed stop left by the previous powder, which would
        // otherwise cut into the stirring of the new one.
        effects->StopRotation();
    }
    currentSolubilityAmount = 0.0f;
    currentAdditionalAmount = 0.0f;
    balanceTotal = balanceStart;
    ShowTexts();
}

void SolubilityController::ShowTexts() {
    experiments::WriteText(balanceTxt, engine::ToString(balanceTotal));
    ShowAmount(solubilityAmountTxt, currentSolubilityAmount, currentSolubilityAmount > 0.0f);
    ShowAmount(additionalAmountTxt, currentAdditionalAmount, currentAdditionalAmount > 0.0f);
    // powderIndex is 0 even when the list is empty, hence the range check.
    if (setPouringAmountText && experiments::InSceneList(powders, powderIndex))
        setPouringAmountText->Raise(
            engine::ToString(powders[static_cast<std::size_t>(powderIndex)].pouringAmount) + " g ");
}

void SolubilityController::PouringPowder() {
    // The button is switched off after the fifth pour, but a call can still arrive by another way.
    if (numberUsePouringPoweder >= kPours || !experiments::InSceneList(powders, powderIndex)) return;
    const int n = ++numberUsePouringPoweder;
    Powder& powder = powders[static_cast<std::size_t>(powderIndex)];
    balanceTotal += powder.pouringAmount;
    // Capped at the powder's limit: with a limit of 36 and a portion of 50, the balance goes from
    // 100 to 150, 36 dissolve and 150 - 36 - 100 = 14 are left as excess.
    currentSolubilityAmount =
        std::min(currentSolubilityAmount + powder.pouringAmount, powder.solubilityAmount);
    // Scaled by ten, rounded and scaled back: 0.25 becomes 2.5, then 2, then 0.2, while 0.75
    // becomes 0.8.
    currentAdditionalAmount =
        std::nearbyint((balanceTotal - currentSolubilityAmount - balanceStart) * 10.0f) / 10.0f;
    // ShowTexts reads the amounts when it runs, not as they were at this pour, so a second pour
    // within the delay already appears in the first update.
    StartRoutine(experiments::DelayCallBack([this] { ShowTexts(); }, kTextsDelay));
    E_ParticleHandler* effects = particleHandler.Get();
    if (effects != nullptr) {
        effects->PlayParticleFall();
        effects->PlayRotation();
        // A pour that lands exactly on the limit counts as saturated, even with no excess yet.
        if (currentSolubilityAmount < powder.solubilityAmount) {
            effects->PlayFade();
        } else {
            effects->PlayTahNeshin();
            effects->StopRotation(kStirAfterSaturation);
        }
    }
    // The table covers five powders; one further down the list pours normally but reports no pour
    // objective. The count restarts with each choice, so the pours have to come within one choice.
    if (powderIndex < static_cast<int>(kPoursForObjective.size()) &&
        n >= kPoursForObjective[static_cast<std::size_t>(powderIndex)] && !powder.dropPowderQuestIsDone) {
        framework::QuestEventManager::InvokeDoneObjectiveWithoutOrder(powderDropObjectiveID);
        powder.dropPowderQuestIsDone = true;
    }
    if (n >= kPours) experiments::Raise(setPowderButtonActiveEvent, false);
}

void SolubilityController::PlayRotation(bool isOn) {
    E_ParticleHandler* effects = particleHandler.Get();
    if (effects == nullptr) return;
    if (isOn)
        effects->PlayRotation();
    else
        effects->StopRotation();
}

}  // namespace lab::chemistry_biology_earth
