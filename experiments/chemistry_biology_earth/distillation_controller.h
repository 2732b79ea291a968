// The steps of the liquid-air distillation: four step buttons in a fixed order (air flow on,
// compress, freeze, move the liquid into the column), then a heat slider raised through levels 1, 2
// and 3. Each step switches scene items on and off and plays clips at their delays, enables the next
// button and reports its objective; each level turns the heaters on, warms the column to the level's
// temperature, switches one more steam column on and lowers the liquid, and at the last level the
// remaining gas leaves. The molecule stages (DistillationMainController) are pressed by the same
// buttons; the liquid level hears each accepted level on `setWaterLevelControllerSliderValue`.
//
// Rules it keeps:
// - Every delay of a step is its own routine started with the step (0: the next frame), so the
//   entries of one step are independent of each other; none is cancelled.
// - The heat level never goes down, never skips one and never passes the last temperature: a refused
//   value is pushed back into the slider with the level it stays at.
// - The scene's lists are checked when the scene starts: 7 objectives, 4 temperatures, 3 heaters and
//   an exit plume for every steam column, else one error and the component switches off.
// - The temperature eases towards the level's value and snaps within 0.1, so a steam column comes on
//   once its whole degrees equal the level's; the label is written only when its text changes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"
#include "engine/render/animation.h"
#include "engine/render/animation_clip.h"
#include "engine/render/animator.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "experiment_framework/channels/scriptable_event.h"
#include "experiment_framework/quest/quest_data.h"

namespace lab::chemistry_biology_earth::Distillation {

// An object switched on or off `delay` seconds after its step starts.
struct Step {
    engine::Ref<engine::GameObject> item;
    float delay = 0.0f;

    static void Describe(engine::Fields<Step>& f);
};

// A clip played on the controller's clip player `delay` seconds after its step starts.
struct AnimStep {
    std::shared_ptr<engine::AnimationClip> Animation;
    float delay = 0.0f;

    static void Describe(engine::Fields<AnimStep>& f);
};

struct ExperimentSteps {
    bool isActivated = false;
    float delayToComplete = 0.0f;
    std::vector<Step> ActiveItems;
    std::vector<Step> DeActiveItems;
    std::vector<AnimStep> Animations;

    static void Describe(engine::Fields<ExperimentSteps>& f);
};

class DistillationController : public engine::Component {
  public:
    using BoolChannel = std::shared_ptr<framework::BoolScriptableEvent>;
    using FloatChannel = std::shared_ptr<framework::FloatScriptableEvent>;

    engine::Ref<engine::Animation> anim;
    engine::Ref<engine::Image> disableSLider;
    // The three heaters, each with the bool parameter "IsOn".
    std::vector<engine::Ref<engine::Animator>> animationController;
    // The liquid column; its scale along z is the water height.
    engine::Ref<engine::Transform> water;
    engine::Ref<engine::Text> waterTemperature;
    // Degrees Celsius of heat levels 0, 1, 2 and 3.
    std::vector<int> waterTemperatureList;
    std::vector<engine::Ref<engine::GameObject>> gasSteamParticles;
    std::vector<engine::Ref<engine::GameObject>> exitGasSteamParticles;
    int lastWaterHeatLevel = 0;
    float currentTemp = 0.0f;
    float temSpeed = 2.0f;
    float waterTimeSpeed = 2.0f;
    // y is the full water height.
    engine::Vector2 minMaxWater;
    float currentWaterHeight = 0.0f;
    float targetWaterHeight = 0.0f;
    ExperimentSteps TurnOnAirFlow;
    ExperimentSteps AirCompress;
    ExperimentSteps AirFreezing;
    ExperimentSteps WaterMoving;
    ExperimentSteps ExitGas;
    ExperimentSteps ResetExpStep;
    // 0-3 the four steps, 4-6 heat levels 1-3 (3 is also the level-0 entry).
    std::vector<std::shared_ptr<framework::ObjectiveID>> questObjectives;
    bool gasExited = false;
    BoolChannel setFirstButtonActiveEvent;
    BoolChannel setSecondButtonActiveEvent;
    BoolChannel setThirdButtonActiveEvent;
    BoolChannel setFourthButtonActiveEvent;
    BoolChannel setSliderActive;
    FloatChannel setSliderValue;
    FloatChannel setWaterLevelControllerSliderValue;

    void StartAirFlow();
    void StartAirCompress();
    void StartFreezing();
    void StartMovingWater();
    void OnSliderValueChanged(float heatLevel);
    void ResetExperiment();

    void RunStep(ExperimentSteps& step);
    void ResetStep(ExperimentSteps& step);

    void Start() override;
    void Update() override;

    static void Describe(engine::Fields<DistillationController>& f);

  private:
    bool ListsFit() const;
    void PressButton(const BoolChannel& own, const BoolChannel& next, float nextAfter, int objective);
    void ShowTemperature();

    // Set when the scene's lists do not fit: every operation is then passed over.
    bool _off = false;
    int _shownDegrees = 0;
    bool _temperatureShown = false;
};

}  // namespace lab::chemistry_biology_earth::Distillation
