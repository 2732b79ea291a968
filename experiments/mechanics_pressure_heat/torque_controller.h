// The lever lesson's steps: the count buttons hang one, two or three weights on the lever (with a
// puff) and let the indicator be dragged; the indicator reaching its limit completes one step of the
// observation objective for each weight count, the first time only.
//
// Rules it keeps:
// - A count shows the first `count` weights of the list, as far as it goes, and hides the rest; a
//   count of more weights than the list holds shows them all, and its limit reports nothing.
// - A scene without the puff or the indicator still switches the weights.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/render/particle_system.h"
#include "engine/serial/type_registry.h"
#include "experiment_framework/interaction/drag_object.h"
#include "experiment_framework/quest/quest_data.h"

namespace lab::mechanics_pressure_heat {

class TorqueController : public engine::Component {
  public:
    // In the order they are shown.
    std::vector<engine::Ref<engine::GameObject>> _weights;
    engine::Ref<framework::DragObject> _indicatorDragObject;
    engine::Ref<engine::ParticleSystem> _cloudParticle;
    // An objective of one step per weight count.
    std::shared_ptr<framework::ObjectiveID> _observeEachTorqueObjectiveID;
    // Entries 0 to 2: the counts 1 to 3 have reported their step.
    std::vector<bool> _questIsDoneList = std::vector<bool>(4, false);
    int _currentWeightCount = 0;

    // Scene-bound: the count buttons.
    void ActivateWeightObject(int count);
    // Scene-bound: the indicator reached its limit.
    void OnIndicatorValueReachedLimit();

    static void Describe(engine::Fields<TorqueController>& f);
};

}  // namespace lab::mechanics_pressure_heat
