/*
 * Both placement operations forward to one shared routine, passing the placed sample's parts first
 * and the other sample's second, so swapping the arguments is all that tells them apart. No record
 * is kept of which slide is on the stage: each call sets both sides anew, whatever came before.
 */
#include "experiments/chemistry_biology_earth/moss_controller.h"

#include "experiment_framework/hubs/event_manager.h"
#include "experiment_framework/hubs/quest_event_manager.h"

namespace lab::chemistry_biology_earth::NinthGradeP {

using framework::EventManager;

void MossController::Describe(engine::Fields<MossController>& f) {
    using M = MossController;
    f.Field("_moss1Canvas", &M::_moss1Canvas);
    f.Field("_moss2Canvas", &M::_moss2Canvas);
    f.Field("_moss1DraggableGlass", &M::_moss1DraggableGlass);
    f.Field("_moss2DraggableGlass", &M::_moss2DraggableGlass);
    f.Field("_microscopeGlass", &M::_microscopeGlass);
    f.Field("_moss1ObjectiveID", &M::_moss1ObjectiveID);
    f.Field("_moss2ObjectiveID", &M::_moss2ObjectiveID);
    f.Operation("Moss1GlassPlaced", &M::Moss1GlassPlaced);
    f.Operation("Moss2GlassPlaced", &M::Moss2GlassPlaced);
}

void MossController::Moss1GlassPlaced() {
    GlassPlaced(_moss1Canvas.Get(), _moss2Canvas.Get(), _moss1DraggableGlass.Get(),
                _moss2DraggableGlass.Get(), _moss1ObjectiveID);
}

void MossController::Moss2GlassPlaced() {
    GlassPlaced(_moss2Canvas.Get(), _moss1Canvas.Get(), _moss2DraggableGlass.Get(),
                _moss1DraggableGlass.Get(), _moss2ObjectiveID);
}

// Each part is checked for null by itself, so a missing one skips its own step and the rest still
// runs. The objective is passed on without a check.
void MossController::GlassPlaced(framework::ObjectScaler* picture, framework::ObjectScaler* otherPicture,
                                 framework::Draggable* glass, framework::Draggable* otherGlass,
                                 const std::shared_ptr<framework::ObjectiveID>& objective) {
    if (picture != nullptr) picture->RunUP();
    if (otherPicture != nullptr) otherPicture->RunDown();
    // One stage object serves both samples, so it is switched on here and not switched off for the
    // other slide.
    if (auto* stage = _microscopeGlass.Get()) stage->SetActive(true);
    if (glass != nullptr) {
        // The glass is dropped while its object is still active, and only then put away.
        glass->Drop();
        glass->gameObject().SetActive(false);
    }
    if (otherGlass != nullptr) otherGlass->gameObject().SetActive(true);
    EventManager::InvokeCameraCanDrag(true);
    EventManager::InvokeCooldownTriggerExit();
    framework::QuestEventManager::InvokeDoneObjectiveWithoutOrder(objective);
}

}  // namespace lab::chemistry_biology_earth::NinthGradeP
