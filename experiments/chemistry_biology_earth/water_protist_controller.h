// Water samples looked at under the microscope, any number of them, in any order: the sample placed
// on the stage is shown there and its dragged slide put away (its volume off), every other slide
// comes back to the table, and the magnifier shrinks away in 0.25 s and grows back in 0.5 s with
// the placed sample's picture. Each sample reports the shared objective (in order) the first time
// it is placed.
//
// Rules it keeps:
// - A slide that is in no entry of the list is ignored.
// - Picking a slide up stops the camera from moving.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/serial/type_registry.h"
#include "experiment_framework/interaction/draggable.h"
#include "experiment_framework/quest/quest_data.h"

namespace lab::chemistry_biology_earth::NinthGrade {

struct WaterSampleGlassData {
    engine::Ref<framework::Draggable> Glass;
    engine::Ref<engine::GameObject> CanvasImage;
    bool QuestIsDone = false;

    static void Describe(engine::Fields<WaterSampleGlassData>& f);
};

class WaterProtistController : public engine::Component {
  public:
    static constexpr float kShrinkSeconds = 0.25f;
    static constexpr float kGrowSeconds = 0.5f;

    engine::Ref<engine::GameObject> _magnifierCanvas;
    std::vector<WaterSampleGlassData> _waterSampleGlassesDataList;
    engine::Ref<engine::GameObject> _microscopeGlass;
    std::shared_ptr<framework::ObjectiveID> _observeWatersObjectiveID;

    void PlaceWaterSampleGlass(framework::Draggable* glass);
    void OnSampleGlassPickup();
    void ActivateProperCanvasImage(framework::Draggable* glass);

    static void Describe(engine::Fields<WaterProtistController>& f);

  private:
    WaterSampleGlassData* EntryOf(const framework::Draggable* glass);
};

}  // namespace lab::chemistry_biology_earth::NinthGrade
