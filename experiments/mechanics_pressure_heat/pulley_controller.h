// The pulley experiment's scene controller: the mode buttons switch the rig (with a puff), put the
// new rig's handle to its start and let only that handle be dragged; a handle that reaches its limit
// reports one step of the observation objective, once per rig.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/render/particle_system.h"
#include "engine/serial/type_registry.h"
#include "experiment_framework/interaction/drag_object.h"
#include "experiment_framework/quest/quest_data.h"
#include "experiments/mechanics_pressure_heat/pulley_system_controller.h"

namespace lab::mechanics_pressure_heat {

class PulleyController : public engine::Component {
  public:
    engine::Ref<PulleySystemController> _pulleySystemController;
    // One per rig: fixed, movable, compound.
    std::vector<engine::Ref<framework::DragObject>> _handlerDragObjectList;
    engine::Ref<engine::ParticleSystem> _cloudParticle;
    std::shared_ptr<framework::ObjectiveID> _observeEachPullyObjectiveID;
    // Whether each rig (fixed, movable, compound) has reported its step.
    std::vector<bool> _questIsDoneList = std::vector<bool>(3, false);

    // Scene-bound: 1 fixed, 2 movable, 3 compound.
    void SetPulleyMode(int mode);
    // Scene-bound, the rig numbered from 0: 0 fixed, 1 movable, 2 compound.
    void OnPulleyValueReachedLimit(int mode);

    static void Describe(engine::Fields<PulleyController>& f);
};

}  // namespace lab::mechanics_pressure_heat
