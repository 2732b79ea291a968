/*
 * Writes the slider's and the buttons' choices into the fields of the molecule box, which acts on
 * them in its own Update, and reports objectives to the quest hub. The slider handler reports at
 * most once per kind, remembering it in the kind's own questIsDone, so moving the slider after
 * going back to an earlier kind reports nothing new.
 */
#include "experiments/electricity_optics/polar_system_controller.h"

#include <algorithm>

#include "experiment_framework/hubs/quest_event_manager.h"

namespace lab::electricity_optics {

void PolarSystemController::Describe(engine::Fields<PolarSystemController>& f) {
    using C = PolarSystemController;
    f.Field("polarSystem_Instanced", &C::polarSystem_Instanced);
    f.Field("sliderQuestObjective", &C::sliderQuestObjective);
    f.Field("chooseMoleculeObjectiveID", &C::chooseMoleculeObjectiveID);
    f.Operation("OnSliderValueChanged", &C::OnSliderValueChanged);
    f.Operation("SetCurrentIndex", &C::SetCurrentIndex);
}

void PolarSystemController::Start() {
    if (chooseMoleculeObjectiveID)
        framework::QuestEventManager::InvokeDoneObjectiveWithoutOrder(chooseMoleculeObjectiveID);
}

void PolarSystemController::OnSliderValueChanged(float value) {
    if (!polarSystem_Instanced) return;
    PolarSystem_Instanced& box = *polarSystem_Instanced;
    box.electricFieldOn = value > kFieldOnAbove;
    box.voltageSlider = value;
    if (box.moleculeTypes.empty()) return;
    // The box limits its index in its own Update; until then SetCurrentIndex may have left one
    // outside the list.
    const int index = std::clamp(box.currentIndex, 0, static_cast<int>(box.moleculeTypes.size()) - 1);
    auto& kind = box.moleculeTypes[static_cast<std::size_t>(index)];
    if (kind.questIsDone) return;
    if (sliderQuestObjective)
        framework::QuestEventManager::InvokeDoneObjectiveWithoutOrder(sliderQuestObjective);
    kind.questIsDone = true;
}

void PolarSystemController::SetCurrentIndex(int index) {
    if (polarSystem_Instanced) polarSystem_Instanced->currentIndex = index;
}

}  // namespace lab::electricity_optics
