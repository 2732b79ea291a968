// One slide of mould and yeast: placed on the microscope's stage it is shown there, its dragged copy
// put away and its magnified picture grown; the observation is reported (unordered) 3 s later.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/serial/type_registry.h"
#include "experiment_framework/interaction/draggable.h"
#include "experiment_framework/quest/quest_data.h"
#include "experiment_framework/spawning/object_runner.h"

namespace lab::chemistry_biology_earth::EighthGrade {

class MoldAndYeastController : public engine::Component {
  public:
    static constexpr float kReportDelay = 3.0f;

    engine::Ref<framework::ObjectScaler> _relatedCanvas;
    engine::Ref<framework::Draggable> _draggableGlass;
    engine::Ref<engine::GameObject> _microscopeGlass;
    std::shared_ptr<framework::ObjectiveID> _observeObjectiveID;

    void GlassPlaced();

    static void Describe(engine::Fields<MoldAndYeastController>& f);
};

}  // namespace lab::chemistry_biology_earth::EighthGrade
