// Two moss slides that take turns on the microscope's stage: the slide placed is shown on the stage
// and its dragged copy put away, the other slide comes back to the table, the placed sample's
// magnified picture grows while the other's shrinks, and the placed sample's objective is reported.
//
// Rules it keeps:
// - Every placement reports its objective again (unordered); the quest counts it once.
// - The drop zone's ring is emptied and the camera may move again after each placement.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/serial/type_registry.h"
#include "experiment_framework/interaction/draggable.h"
#include "experiment_framework/quest/quest_data.h"
#include "experiment_framework/spawning/object_runner.h"

namespace lab::chemistry_biology_earth::NinthGradeP {

class MossController : public engine::Component {
  public:
    engine::Ref<framework::ObjectScaler> _moss1Canvas;
    engine::Ref<framework::ObjectScaler> _moss2Canvas;
    engine::Ref<framework::Draggable> _moss1DraggableGlass;
    engine::Ref<framework::Draggable> _moss2DraggableGlass;
    engine::Ref<engine::GameObject> _microscopeGlass;
    std::shared_ptr<framework::ObjectiveID> _moss1ObjectiveID;
    std::shared_ptr<framework::ObjectiveID> _moss2ObjectiveID;

    void Moss1GlassPlaced();
    void Moss2GlassPlaced();

    static void Describe(engine::Fields<MossController>& f);

  private:
    void GlassPlaced(framework::ObjectScaler* picture, framework::ObjectScaler* otherPicture,
                     framework::Draggable* glass, framework::Draggable* otherGlass,
                     const std::shared_ptr<framework::ObjectiveID>& objective);
};

}  // namespace lab::chemistry_biology_earth::NinthGradeP
