/*
 * Exchanges the dragged slide for the one on the stage in a single call, then lets the camera drag
 * again and sends the delayed report. Each scene reference may be empty and is then skipped, while
 * the events go out regardless.
 */
#include "experiments/chemistry_biology_earth/mold_and_yeast_controller.h"

#include "experiment_framework/hubs/event_manager.h"
#include "experiment_framework/hubs/quest_event_manager.h"

namespace lab::chemistry_biology_earth::EighthGrade {

void MoldAndYeastController::Describe(engine::Fields<MoldAndYeastController>& f) {
    using M = MoldAndYeastController;
    f.Field("_relatedCanvas", &M::_relatedCanvas);
    f.Field("_draggableGlass", &M::_draggableGlass);
    f.Field("_microscopeGlass", &M::_microscopeGlass);
    f.Field("_observeObjectiveID", &M::_observeObjectiveID);
    f.Operation("GlassPlaced", &M::GlassPlaced);
}

void MoldAndYeastController::GlassPlaced() {
    if (auto* picture = _relatedCanvas.Get()) picture->RunUP();
    if (auto* stage = _microscopeGlass.Get()) stage->SetActive(true);
    if (auto* glass = _draggableGlass.Get()) {
        // The drag is ended while the glass is still active; only then is its object hidden.
        glass->Drop();
        glass->gameObject().SetActive(false);
    }
    framework::EventManager::InvokeCameraCanDrag(true);
    framework::EventManager::InvokeCooldownTriggerExit();
    // Nothing here remembers an earlier placement, so every call sends a report.
    framework::QuestEventManager::InvokeDoneTheObjectiveWithDelayWithoutOrder(_observeObjectiveID,
                                                                              kReportDelay);
}

}  // namespace lab::chemistry_biology_earth::EighthGrade
