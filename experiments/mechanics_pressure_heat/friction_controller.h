// The friction bench: bodies rest on surfaces of different roughness; play starts the stage's
// animation and hands the bodies to the physics simulation, which slides them as their surfaces
// allow; reset puts them back where they started. Beside it, the force zone of the energy run: a
// trigger volume that pops up its flag when something enters and can keep pushing what stays.
//
// Rules they keep:
// - The run's steps are delayed steps of the controller (experiments/common/timed_run.h): 0 s
//   animation, buttons, objective and StartEvent; 0.6 s bodies released; 0.8 s the stage's flags
//   cleared and its collider off; timerToReset the reset button shown and the collider on. A reset
//   hides the bodies at once and shows them again popped in at their first poses 0.5 s later.
// - Items without a rigid body and empty flag entries are skipped, with one warning.
// - The zone pushes in the physics step, once per step for each collider inside that has a body.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_event.h"
#include "engine/math/vector.h"
#include "engine/physics/collider.h"
#include "engine/render/animator.h"
#include "engine/serial/type_registry.h"
#include "experiment_framework/channels/scriptable_event.h"
#include "experiment_framework/flags/flag.h"
#include "experiment_framework/quest/quest_data.h"

namespace lab::mechanics_pressure_heat {

class FrictionController : public engine::Component {
  public:
    std::vector<engine::Ref<engine::GameObject>> items;
    std::vector<engine::Vector3> _positions;
    std::vector<engine::Vector3> _rotations;
    std::vector<engine::Ref<framework::Flag>> _flags;
    float timerToReset = 3;
    engine::Ref<engine::Animator> stageAnimation;
    engine::Ref<engine::Collider> stageCollider;
    std::shared_ptr<framework::ObjectiveID> startButtonObjectiveID;
    engine::SceneEvent<> StartEvent;
    std::shared_ptr<framework::BoolScriptableEvent> setPlayButtonActiveEvent;
    std::shared_ptr<framework::BoolScriptableEvent> setResetButtonActiveEvent;

    void StartFriction();
    void ResetFriction();

    void Awake() override;
    void Start() override;

    static void Describe(engine::Fields<FrictionController>& f);

  private:
    // Each item that has a rigid body, with its index in `items`.
    template <class Visit>
    void ForEachBody(Visit&& visit);
    void SetButtons(bool reset, bool play);
    void SetStageCollider(bool on);
};

class AddForceZone : public engine::Component {
  public:
    float force = 0;
    float torque = 0;
    engine::Ref<engine::Transform> flag;
    bool stay = false;
    engine::SceneEvent<> StartEvent;
    float scale = 0;

    void Awake() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;

    static void Describe(engine::Fields<AddForceZone>& f);
};

}  // namespace lab::mechanics_pressure_heat
