/*
 * Handles the placing of a sample slide: it finds the slide's entry, releases the drag, swaps
 * which slides are on the table and starts the magnifier's shrink. The picture changes in the
 * shrink's completion callback, so it happens later than everything else in the call. The
 * objective is reported in the same call, without waiting for the animation, and each entry's
 * QuestIsDone limits it to one report.
 */
#include "experiments/chemistry_biology_earth/water_protist_controller.h"

#include "engine/physics/collider.h"
#include "engine/tween/transform_tweens.h"
#include "experiment_framework/hubs/event_manager.h"
#include "experiment_framework/hubs/quest_event_manager.h"

namespace lab::chemistry_biology_earth::NinthGrade {

using framework::EventManager;

void WaterSampleGlassData::Describe(engine::Fields<WaterSampleGlassData>& f) {
    f.Field("Glass", &WaterSampleGlassData::Glass);
    f.Field("CanvasImage", &WaterSampleGlassData::CanvasImage);
    f.Field("QuestIsDone", &WaterSampleGlassData::QuestIsDone);
}

void WaterProtistController::Describe(engine::Fields<WaterProtistController>& f) {
    using W = WaterProtistController;
    f.Field("_magnifierCanvas", &W::_magnifierCanvas);
    f.Field("_waterSampleGlassesDataList", &W::_waterSampleGlassesDataList);
    f.Field("_microscopeGlass", &W::_microscopeGlass);
    f.Field("_observeWatersObjectiveID", &W::_observeWatersObjectiveID);
    f.Operation("PlaceWaterSampleGlass", &W::PlaceWaterSampleGlass);
    f.Operation("OnSampleGlassPickup", &W::OnSampleGlassPickup);
    f.Operation("ActivateProperCanvasImage", &W::ActivateProperCanvasImage);
}

// Returns a pointer into the list, so the caller can compare entries by address and set
// QuestIsDone on the real one; it holds only while the list is not resized. A null glass is turned
// away first because it would otherwise match an entry whose Glass is empty.
WaterSampleGlassData* WaterProtistController::EntryOf(const framework::Draggable* glass) {
    if (glass == nullptr) return nullptr;
    for (WaterSampleGlassData& entry : _waterSampleGlassesDataList)
        if (entry.Glass.Get() == glass) return &entry;
    return nullptr;
}

void WaterProtistController::PlaceWaterSampleGlass(framework::Draggable* glass) {
    WaterSampleGlassData* picked = EntryOf(glass);
    // An unknown slide is left before Drop, so it stays in the hand and nothing else changes.
    if (picked == nullptr) return;
    glass->Drop();
    EventManager::InvokeDropDragWithCamera();
    // Undoes the false that OnSampleGlassPickup sent; without it the camera would stay locked
    // after the slide is placed.
    EventManager::InvokeCameraCanDrag(true);
    EventManager::InvokeCooldownTriggerExit();
    if (auto* stage = _microscopeGlass.Get()) stage->SetActive(true);
    for (const WaterSampleGlassData& entry : _waterSampleGlassesDataList) {
        framework::Draggable* slide = entry.Glass.Get();
        if (slide == nullptr) continue;
        const bool back = &entry != picked;
        slide->gameObject().SetActive(back);
        if (auto* volume = slide->GetComponent<engine::Collider>()) volume->SetEnabled(back);
    }
    if (auto* magnifier = _magnifierCanvas.Get()) {
        // The callback runs 0.25 s later, when the controller or the slide may be gone, so it
        // holds references that are looked up again instead of raw pointers.
        const engine::Ref<WaterProtistController> self(this);
        const engine::Ref<framework::Draggable> shown(glass);
        engine::TweenScale(magnifier->transform(), engine::Vector3(0, 0, 0), kShrinkSeconds)
            .OnComplete([self, shown] {
                auto* controller = self.Get();
                if (controller == nullptr) return;
                // Swapped while the magnifier is at scale 0, so the change of picture is not seen.
                controller->ActivateProperCanvasImage(shown.Get());
                if (auto* view = controller->_magnifierCanvas.Get())
                    engine::TweenScale(view->transform(), engine::Vector3(1, 1, 1), kGrowSeconds);
            });
    }
    if (picked->QuestIsDone) return;
    // Set before the report goes out, so a listener that places the same slide again cannot cause
    // a second one.
    picked->QuestIsDone = true;
    framework::QuestEventManager::InvokeDoneTheQuestObjective(_observeWatersObjectiveID);
}

void WaterProtistController::OnSampleGlassPickup() {
    EventManager::InvokeCameraCanDrag(false);
}

// Each picture is switched on or off by its own entry's slide; a glass that no entry holds hides
// them all.
void WaterProtistController::ActivateProperCanvasImage(framework::Draggable* glass) {
    for (const WaterSampleGlassData& entry : _waterSampleGlassesDataList)
        if (auto* picture = entry.CanvasImage.Get()) picture->SetActive(entry.Glass.Get() == glass);
}

}  // namespace lab::chemistry_biology_earth::NinthGrade
