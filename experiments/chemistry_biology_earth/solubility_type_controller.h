// The solubility of different solutes: the student chooses a powder and pours it into a beaker of
// water on a balance, one portion per press, four times at most. The bench shows how much of it has
// dissolved, what the balance reads and, after the fourth pour, how much stays undissolved; the heap
// shrinks a stage per pour and the undissolved powder grows to its stage at its pour. The first
// complete run of each powder reports the objective.
//
// Rules it keeps:
// - Numbers are shown in the general float form: 12.5 stays 12.5, 100 shows as 100.
// - A fifth pour changes nothing; choosing a powder resets the bench but not the powders' objective
//   flags, which live as long as the scene.
// - A powder index outside the list is ignored with a warning.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/render/particle_system.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/text.h"
#include "experiment_framework/channels/scriptable_event.h"
#include "experiment_framework/quest/quest_data.h"
#include "experiments/chemistry_biology_earth/powder_blend_shape_controller.h"
#include "experiments/chemistry_biology_earth/stage_scaler.h"

namespace lab::chemistry_biology_earth::EighthGrade {

struct PowderData {
    float powdersPouringAmountOnEachClick = 0.0f;
    float powderSolved = 0.0f;
    float powdersRemainingInTheEnd = 0.0f;
    int remainingScaleStage = 0;
    // The pour, counted from 1, at which the undissolved powder starts growing.
    int ShowRemainingPowderBound = 0;
    bool dropPowderQuestIsDone = false;

    static void Describe(engine::Fields<PowderData>& f);
};

class SolubilityTypeController : public engine::Component {
  public:
    engine::Ref<PowderBlendShapeController> powderBlendShapeController;
    engine::Ref<StageScaler> stageScaler;
    engine::Ref<engine::ParticleSystem> blendingParticle;
    std::shared_ptr<framework::StringScriptableEvent> setPowderAmountScriptableEvent;
    std::shared_ptr<framework::BoolScriptableEvent> setPouringButtonInteractable;
    engine::Ref<engine::Text> scaleText;
    engine::Ref<engine::Text> remainingPowderText;
    engine::Ref<engine::Text> solvedPowderText;
    engine::Ref<engine::Transform> remainingValueFlag;
    std::vector<PowderData> powderDatas;
    std::shared_ptr<framework::ObjectiveID> powderDropObjectiveID;
    int powderPouringCount = 0;
    int currentPowderIndex = 0;

    void PowderChanged(int powderIndex);
    void PourPowder();
    // What has dissolved so far, in grams.
    float DissolvedAmount() const;

    void Awake() override;
    void Start() override;

    static void Describe(engine::Fields<SolubilityTypeController>& f);

  private:
    void ShowDissolved();

    // The heap's four stages, one per pour.
    std::array<std::function<void()>, 4> stages;
};

}  // namespace lab::chemistry_biology_earth::EighthGrade
