// The magnifying-glass lesson: a slider raises and lowers the lens over the paper, and the lens's
// in-focus channel drives the paper's smoke: the first yes starts it, a yes while it smokes reports
// the objective (in order, 2 s later, once), a no stops it and clears its particles. Fed every frame,
// the objective follows one frame after the smoke starts.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"
#include "engine/render/particle_system.h"
#include "engine/serial/type_registry.h"
#include "experiment_framework/quest/quest_data.h"

namespace lab::electricity_optics {

class MagnifierController : public engine::Component {
  public:
    static constexpr float kObjectiveDelay = 2.0f;

    // Unset: this component's own object.
    engine::Ref<engine::Transform> _magnifier;
    engine::Ref<engine::ParticleSystem> _smokeParticle;
    float _minOffsetY = -1.0f;
    float _maxOffsetY = 1.0f;
    std::shared_ptr<framework::ObjectiveID> _focalLengthObjectiveID;
    engine::Vector3 _basePosition;
    bool _focalLengthQuestIsDone = false;

    // Slider value 0..1; values outside are clamped.
    void SetMovement(float sliderValue);
    void HandleSmokeParticle(bool state);
    void CheckFocalLengthQuest(bool state);

    void Awake() override;
    void Start() override;

    static void Describe(engine::Fields<MagnifierController>& f);

  private:
    void ReportOnce();
    void StopSmoke();
};

}  // namespace lab::electricity_optics
