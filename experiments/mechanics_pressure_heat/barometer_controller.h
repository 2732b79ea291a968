// The mercury barometer carried to four altitudes: a slider picks the altitude, the mercury column
// shrinks to its new height, a ruler label gives the height in centimetres and a formula label the
// pressure in kilopascals; the air scope (AirBarometerController) follows the altitude.
//
// Rules it keeps:
// - A slider position counts for its objective (in order) only while the air scope is shown, once
//   per position; positions visited with the scope hidden can count later. Position 0 is counted at
//   start, its objective reported out of order a second later.
// - The previous column tween is killed, not completed, before the next starts, so fast slider
//   moves never stack.
// - The pressure is the whole part (toward zero) of height x 133280 / 100000 in double precision:
//   13600 x 9.8 with the height in centimetres (76 gives 101).
// - The air scope's toggle reports its objective on every call, on or off.
// - A position outside 0..3 or outside the scene's list is ignored; a missing air scope or model
//   spawner is passed over.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/serial/type_registry.h"
#include "engine/tween/tween.h"
#include "engine/ui/text.h"
#include "experiment_framework/quest/quest_data.h"
#include "experiment_framework/spawning/model_spawner.h"
#include "experiments/mechanics_pressure_heat/air_barometer_controller.h"

namespace lab::mechanics_pressure_heat {

// One slider position.
struct SliderObjectList {
    // Shown only at this position.
    std::vector<engine::Ref<engine::GameObject>> items;
    // Z scale of the mercury column.
    float scaleValue = 1.0f;
    float heightPos = 0.0f;
    // Column height in centimetres.
    int rulerValue = 0;
    AirBarometerController::AltitudePreset altitudePreset = AirBarometerController::AltitudePreset::M0;

    static void Describe(engine::Fields<SliderObjectList>& f);
};

class BarometerController : public engine::Component {
  public:
    static constexpr int kPositions = 4;
    static constexpr float kFirstObjectiveDelay = 1.0f;

    engine::Ref<engine::Transform> barometerObj;
    engine::Ref<engine::Transform> barometerRulerObj;
    engine::Ref<engine::Text> rulerText;
    engine::Ref<engine::Text> textNumber;
    float moveDuration = 2.0f;
    std::vector<SliderObjectList> sliderObjectList;
    std::shared_ptr<framework::ObjectiveID> sliderObjectiveID;
    engine::Ref<AirBarometerController> airBarometerController;
    engine::Ref<engine::GameObject> airScopeObject;
    std::shared_ptr<framework::ObjectiveID> airScopeObjectiveID;
    engine::Ref<framework::ModelSpawner> ModelSpawner;

    std::array<bool, kPositions> sliderIndexQuestIsDone{};
    int activeSliderIndex = 0;
    bool canDoneSliderQuest = false;

    void ChangeSlider(float height);
    void OnShowMoleculesClicked(bool value);
    void InvokeWithDelay();

    static int KiloPascals(int rulerValue);

    void Start() override;

    static void Describe(engine::Fields<BarometerController>& f);

  private:
    engine::Tweener _columnTween;
};

}  // namespace lab::mechanics_pressure_heat
