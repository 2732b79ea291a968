// The arm-muscle animation scrubbed by a slider. The animator never advances by itself (speed 0):
// every frame the pose is set to a normalised time that follows the slider with critical damping
// and evaluated at once.
//
// Rules it keeps:
// - The damping is the plain formula in double precision, with no speed cap and no overshoot
//   guard (Mathf::SmoothDampUnguarded).
// - A slider value above 0.5 reports the objective (in order) each time; 0.5 itself does not.
#pragma once

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/render/animator.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/slider.h"
#include "experiment_framework/quest/quest_data.h"

namespace lab::chemistry_biology_earth::EighthGrade {

class ArmMuscleController : public engine::Component {
  public:
    static constexpr float kReportAbove = 0.5f;

    engine::Ref<engine::Animator> _armAnimation;
    engine::Ref<engine::Slider> _slider;
    std::string stateName = "ArmMuscleAnim";
    int layerIndex = 0;
    float smoothTime = 0.3f;
    std::shared_ptr<framework::ObjectiveID> _changeSliderValueObjectiveID;
    int stateHash = 0;
    double targetNormalizedTime = 0.0;
    double currentNormalizedTime = 0.0;
    double currentVelocity = 0.0;

    void Awake() override;
    void Update() override;

    void OnSliderChanged(float normalizedValue);

    static void Describe(engine::Fields<ArmMuscleController>& f);
};

}  // namespace lab::chemistry_biology_earth::EighthGrade
