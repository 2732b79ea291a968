/*
 * Switches between pulley rigs and reports when a handle reaches its limit. SetPulleyMode turns a
 * mode counted from 1 into an index counted from 0, and uses it both for the handle list and as
 * the PulleySystemType, so the two must keep the same order. OnPulleyValueReachedLimit takes a
 * number already counted from 0.
 */
#include "experiments/mechanics_pressure_heat/pulley_controller.h"

#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "experiment_framework/hubs/quest_event_manager.h"

namespace lab::mechanics_pressure_heat {

void PulleyController::Describe(engine::Fields<PulleyController>& f) {
    using P = PulleyController;
    f.Field("_pulleySystemController", &P::_pulleySystemController);
    f.Field("_handlerDragObjectList", &P::_handlerDragObjectList);
    f.Field("_cloudParticle", &P::_cloudParticle);
    f.Field("_observeEachPullyObjectiveID", &P::_observeEachPullyObjectiveID);
    f.Operation("SetPulleyMode", &P::SetPulleyMode);
    f.Operation("OnPulleyValueReachedLimit", &P::OnPulleyValueReachedLimit);
}

void PulleyController::SetPulleyMode(int mode) {
    // A scene without the puff still switches rigs.
    if (engine::ParticleSystem* puff = _cloudParticle.Get()) puff->Play();
    const int index = mode - 1;
    // A mode with no rig or no list entry leaves the rig and handles as they are, though the puff
    // has already played.
    if (mode < 1 || mode > 3 || index >= static_cast<int>(_handlerDragObjectList.size())) return;

    if (framework::DragObject* handle = _handlerDragObjectList[index].Get()) {
        engine::Vector3 start = handle->transform().localPosition();
        // The fixed rig's handle is pulled down, so it starts at its top; the others are pulled up
        // and start at the bottom. Only y changes, so x and z keep their local values.
        start.y = mode == 1 ? handle->MaxY() : handle->MinY();
        handle->transform().SetLocalPosition(start);
    }
    if (PulleySystemController* rigs = _pulleySystemController.Get())
        rigs->systemType = static_cast<PulleySystemType>(index);

    for (int i = 0; i < static_cast<int>(_handlerDragObjectList.size()); ++i) {
        framework::DragObject* drag = _handlerDragObjectList[i].Get();
        if (drag == nullptr) continue;
        if (i == index) {
            drag->gameObject().SetActive(true);
            drag->canDrag = true;
        } else {
            drag->canDrag = false;
            drag->gameObject().SetActive(false);
        }
    }
}

void PulleyController::OnPulleyValueReachedLimit(int mode) {
    // The range test must come first, because it guards the index into _questIsDoneList.
    if (mode < 0 || mode > 2 || _questIsDoneList[mode]) return;
    framework::QuestEventManager::InvokeDoneTheQuestObjective(_observeEachPullyObjectiveID);
    _questIsDoneList[mode] = true;
}

}  // namespace lab::mechanics_pressure_heat
