// The convection experiment: a drop of ink falls into the liquid of a vessel; a flame at the left or
// the right heats it and the liquid circulates one way or the other while its colour slowly changes.
// The circulation is an authored animation whose parameter the framework advances at the rate set
// here; the colour is an overlay colour written through the liquid renderer's property block.
//
// Rules it keeps:
// - The signed circulation speed follows its target (+1 with the flame on the left, -1 on the right,
//   0 with the fire off) by the share frame time / pace of the gap each frame (pace 20 with the fire
//   on, 10 off). Rising toward +1, above 0.99 it becomes exactly 1; there is no such snap toward -1
//   or 0, and a speed leaving 1 is not held there.
// - Nothing reaches the animation or the colour until the drop has dissolved (8 s after the ink).
//   From then the animation's rate is the speed; colorDelay seconds later the colour follows the time
//   the speed has spent beyond 0.5 either way, along changeColorCurve, to its end after 20 s of it.
// - Each press reports its objective, and its observation objective after its delay, every time.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/math/animation_curve.h"
#include "engine/math/color.h"
#include "engine/render/animator.h"
#include "engine/render/material_property_block.h"
#include "engine/render/renderer.h"
#include "engine/serial/type_registry.h"
#include "experiment_framework/channels/scriptable_event.h"
#include "experiment_framework/effects/motion_effects.h"
#include "experiment_framework/quest/quest_data.h"

namespace lab::mechanics_pressure_heat {

class ConvectionController : public engine::Component {
  public:
    using Channel = std::shared_ptr<framework::BoolScriptableEvent>;
    using Objective = std::shared_ptr<framework::ObjectiveID>;

    // Seconds of strong circulation that take the colour along its whole curve.
    static constexpr float kColorSeconds = 20.0f;

    engine::Ref<engine::Animator> DropAnimatorController;
    engine::Ref<engine::Animator> AnimatorController;
    Channel setPlayButtonActiveEvent;
    Channel setResetButtonActiveEvent;
    engine::Ref<framework::ChangeAnimatorParameterOverTime> AnimatorParameterOverTime;
    engine::Ref<engine::GameObject> dropObject;
    engine::Ref<engine::GameObject> shaderObj;
    engine::Ref<engine::Transform> FirePlace;
    engine::Ref<engine::GameObject> Fire;
    engine::Ref<engine::Transform> fireLeftPosition;
    engine::Ref<engine::Transform> fireRightPosition;
    engine::Color startColor;
    engine::Color targetColor;
    engine::AnimationCurve changeColorCurve;
    Objective inkButtonQuestID;
    Objective fireOnQuestID;
    Objective fireReplacementToggleQuestID;
    Objective observeChanges1ID;
    Objective observeChanges2ID;
    float observeChanges1Duration = 0.0f;
    float observeChanges2Duration = 0.0f;
    float colorDelay = 5.0f;

    bool fireIsOn = false;
    bool toggleIsleft = true;
    float conventionSpeed = 0.0f;
    engine::Color currentColor;
    float colorDelayTimer = 0.0f;
    bool delayFinished = false;
    float _elapsedTime = 0.0f;
    bool _dropingIsEnded = false;

    void StartMovement();
    void FireOn();
    void ChangeFlamePos(bool value);
    void ResetMovement();

    void Awake() override;
    void Update() override;

    static void Describe(engine::Fields<ConvectionController>& f);

  private:
    void WriteColor();

    engine::Ref<engine::Renderer> _renderer;
    engine::MaterialPropertyBlock _block;
    int _overlayColor = 0;
};

}  // namespace lab::mechanics_pressure_heat
