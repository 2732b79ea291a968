// The prism lesson's two sliders: one moves the laser up and down from where the scene put it, the
// other tilts it about its own right axis. Moving either past its middle the first time reports the
// lesson's objective (once per slider).
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/serial/type_registry.h"
#include "experiment_framework/quest/quest_data.h"

namespace lab::electricity_optics {

class PrismController : public engine::Component {
  public:
    // Unset: this component's own object.
    engine::Ref<engine::Transform> _laser;
    float _minOffsetY = -1.0f;
    float _maxOffsetY = 1.0f;
    float _minAngle = -45.0f;
    float _maxAngle = 45.0f;
    std::shared_ptr<framework::ObjectiveID> _changePosAndRotObjectiveID;
    bool _posSliderQuestIsDone = false;
    bool _rotationSliderQuestIsDone = false;
    engine::Vector3 _basePosition;
    engine::Quaternion _baseRotation;

    // Slider values 0..1; values outside are clamped.
    void SetMovement(float sliderValue);
    void SetRotation(float sliderValue);

    void Awake() override;

    static void Describe(engine::Fields<PrismController>& f);
};

}  // namespace lab::electricity_optics
