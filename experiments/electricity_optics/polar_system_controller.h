// The polar-molecule lesson's controls: the voltage slider switches the box's field and, the first
// time it moves while a kind is selected, reports the slider objective for that kind; the kind
// buttons choose the molecule kind. Choosing a molecule is reported as the scene starts.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/serial/type_registry.h"
#include "experiment_framework/quest/quest_data.h"
#include "experiments/electricity_optics/polar_system_instanced.h"

namespace lab::electricity_optics {

class PolarSystemController : public engine::Component {
  public:
    // The field is on above this slider value.
    static constexpr float kFieldOnAbove = 0.01f;

    engine::Ref<PolarSystem_Instanced> polarSystem_Instanced;
    std::shared_ptr<framework::ObjectiveID> sliderQuestObjective;
    std::shared_ptr<framework::ObjectiveID> chooseMoleculeObjectiveID;

    void Start() override;

    // Bound to the voltage slider.
    void OnSliderValueChanged(float value);
    // Bound to the kind buttons; the box takes the index within its list on its next frame.
    void SetCurrentIndex(int index);

    static void Describe(engine::Fields<PolarSystemController>& f);
};

}  // namespace lab::electricity_optics
