// The saturated-solution bench: the student picks one of five powders and pours it, one portion per
// press, into a beaker of water on a balance, five times at most. Below the powder's solubility it
// dissolves in a stirred whirlpool; once the water is saturated the excess settles as a sediment
// layer and the stirring stops. The balance reading, the dissolved and the excess grams are shown
// two seconds after each pour.
//
// Rules it keeps:
// - The excess is kept to one decimal, halves to the even neighbour; each amount's panel is shown
//   only while its amount is above 0.
// - Each powder reports its choice once and its pour objective once, the latter from its own count
//   of pours (4, 5, 2, 2 and 1 for powders 0 to 4); the flags last as long as the scene.
// - A powder index outside the scene's list is ignored with a warning.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/render/material.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/text.h"
#include "experiment_framework/channels/scriptable_event.h"
#include "experiment_framework/quest/quest_data.h"
#include "experiments/chemistry_biology_earth/saturated_solution_effects.h"

namespace lab::chemistry_biology_earth {

class SolubilityController : public engine::Component {
  public:
    struct Powder {
        std::shared_ptr<engine::Material> material;
        float solubilityAmount = 0.0f;
        float pouringAmount = 50.0f;
        bool dropPowderQuestIsDone = false;
        bool changePowderQuestIsDone = false;

        static void Describe(engine::Fields<Powder>& f);
    };

    engine::Ref<E_ParticleHandler> particleHandler;
    engine::Ref<engine::Text> balanceTxt;
    engine::Ref<engine::Text> solubilityAmountTxt;
    engine::Ref<engine::Text> additionalAmountTxt;
    std::shared_ptr<framework::BoolScriptableEvent> setPowderButtonActiveEvent;
    std::shared_ptr<framework::StringScriptableEvent> setPouringAmountText;
    float balanceStart = 100.0f;
    float balanceTotal = 100.0f;
    float currentSolubilityAmount = 0.0f;
    float currentAdditionalAmount = 0.0f;
    std::vector<Powder> powders;
    std::shared_ptr<framework::ObjectiveID> powderDropObjectiveID;
    std::shared_ptr<framework::ObjectiveID> changeSliderObjectiveID;
    int powderIndex = 0;
    int numberUsePouringPoweder = 0;

    void SwitchPowders(int value);
    void PouringPowder();
    void PlayRotation(bool isOn);

    void Start() override;

    static void Describe(engine::Fields<SolubilityController>& f);

  private:
    void ShowTexts();
};

}  // namespace lab::chemistry_biology_earth
