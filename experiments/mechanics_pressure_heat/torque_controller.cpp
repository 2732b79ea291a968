/*
 * Switches the lever's weights by count and reports an objective step when the indicator hits its
 * limit. The two entry points meet in _currentWeightCount: the first stores it and the second
 * reads it, so a limit reached before any count was chosen finds 0 and does nothing.
 */
#include "experiments/mechanics_pressure_heat/torque_controller.h"

#include "experiment_framework/hubs/quest_event_manager.h"

namespace lab::mechanics_pressure_heat {

void TorqueController::Describe(engine::Fields<TorqueController>& f) {
    using T = TorqueController;
    f.Field("_weights", &T::_weights);
    f.Field("_indicatorDragObject", &T::_indicatorDragObject);
    f.Field("_cloudParticle", &T::_cloudParticle);
    f.Field("_observeEachTorqueObjectiveID", &T::_observeEachTorqueObjectiveID);
    f.Operation("ActivateWeightObject", &T::ActivateWeightObject);
    f.Operation("OnIndicatorValueReachedLimit", &T::OnIndicatorValueReachedLimit);
}

void TorqueController::ActivateWeightObject(int count) {
    _currentWeightCount = count;
    if (framework::DragObject* indicator = _indicatorDragObject.Get()) indicator->canDrag = true;
    // Hiding the whole list first means going from 3 to 1 needs no knowledge of what was shown
    // before.
    for (const auto& weight : _weights)
        if (engine::GameObject* object = weight.Get()) object->SetActive(false);
    for (int i = 0; i < count && i < static_cast<int>(_weights.size()); ++i)
        if (engine::GameObject* object = _weights[i].Get()) object->SetActive(true);
    if (engine::ParticleSystem* puff = _cloudParticle.Get()) puff->Play();
}

void TorqueController::OnIndicatorValueReachedLimit() {
    // Keeps the flag index within 0 to 2; a count of 2 uses entry 1.
    if (_currentWeightCount < 1 || _currentWeightCount > 3) return;
    const int flag = _currentWeightCount - 1;
    if (_questIsDoneList[flag]) return;
    framework::QuestEventManager::InvokeDoneTheQuestObjective(_observeEachTorqueObjectiveID);
    _questIsDoneList[flag] = true;
}

}  // namespace lab::mechanics_pressure_heat
