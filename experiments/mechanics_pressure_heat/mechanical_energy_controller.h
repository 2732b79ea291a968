// The mechanical-energy run: an object set going after a delay and left to run its course, in one
// of two interchangeable forms a scene chooses. The animated form plays the run's animation at slow,
// normal or fast speed, with pause and resume; the physics form gives the object one impulse and caps
// its speeds every physics step.
//
// Rules they keep:
// - Play raises StartProgression and hides both buttons; delayToStart later the object is set going;
//   timerToReset after that the reset button shows and EndProgression is raised. Reset hides both
//   buttons, shrinks the flags away, returns the object to its first pose and pops it in; play shows
//   again when the pop-in completes.
// - The animated form holds its run as one routine, so a second play or a reset cancels what the
//   previous run still had to do. The physics form's delayed steps are never cancelled.
// - The physics form switches the scene-wide automatic simulation off at play (nothing moves during
//   the delay) and after a reset (every body stays frozen until the next play); it switches it back on
//   when the object is set going, and whenever the form is disabled or destroyed, so a deactivation
//   during the delay cannot leave the scene without physics.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_event.h"
#include "engine/math/vector.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/animator.h"
#include "engine/serial/type_registry.h"
#include "experiment_framework/channels/scriptable_event.h"

namespace lab::mechanics_pressure_heat {

// What both forms share: the object, its animation, the flags, the timings, the buttons and the
// run events.
class MechanicalEnergyRun : public engine::Component {
  public:
    engine::Ref<engine::Transform> item;
    engine::Ref<engine::Animator> runAnimation;
    float timerToReset = 3;
    float delayToStart = 2;
    std::shared_ptr<framework::BoolScriptableEvent> setPlayButtonActiveEvent;
    std::shared_ptr<framework::BoolScriptableEvent> setResetButtonActiveEvent;
    engine::SceneEvent<> StartProgression;
    engine::SceneEvent<> EndProgression;

    static void Describe(engine::Fields<MechanicalEnergyRun>& f);

  protected:
    void SetButtons(bool reset, bool play);
    // Raises StartProgression and hides both buttons.
    void BeginRun();
    void EndRun();
    void ShrinkFlags(const std::vector<engine::Ref<engine::Transform>>& flags);
    // Bounces the object to its run scale, from the pop-in's 0.2 or from where it stands, and once
    // there runs `done` if this component still exists.
    void ShowItem(bool fromPopInScale, std::function<void()> done);
};

class MechanicalEnergyControllerAnimation : public MechanicalEnergyRun {
  public:
    std::vector<engine::Ref<engine::Transform>> flags;
    float slowSpeed = 0.5f;
    float normalSpeed = 1;
    float fastSpeed = 2;
    engine::Vector3 initialPosition;
    engine::Vector3 initialRotation;
    engine::RoutineHandle _experimentRun;

    void StartExperiment();
    void ResetExperiment();
    void SetSlowSpeed() { SetAnimationSpeed(slowSpeed); }
    void SetNormalSpeed() { SetAnimationSpeed(normalSpeed); }
    void SetFastSpeed() { SetAnimationSpeed(fastSpeed); }
    // Negative speeds are taken as 0.
    void SetAnimationSpeed(float speed);
    void PauseAnimation() { SetAnimationSpeed(0); }
    // Back to the normal speed, whatever the speed before the pause.
    void ResumeAnimation() { SetAnimationSpeed(normalSpeed); }
    float GetAnimationSpeed() const;

    void Awake() override;

    static void Describe(engine::Fields<MechanicalEnergyControllerAnimation>& f);

  private:
    engine::Routine Run();
};

class MechanicalEnergyControllern : public MechanicalEnergyRun {
  public:
    std::vector<engine::Ref<engine::Transform>> _flags;
    float forceAmount = 10;
    float maxVelocity = 0.5f;
    float maxAngularVelocity = 0.5f;
    engine::Vector3 _position;
    engine::Vector3 _rotation;
    engine::Ref<engine::Rigidbody> _itemBody;

    void StartExperiment();
    void ResetExperiment();

    void Awake() override;
    void FixedUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void Describe(engine::Fields<MechanicalEnergyControllern>& f);

  private:
    void SetGoing();
};

}  // namespace lab::mechanics_pressure_heat
