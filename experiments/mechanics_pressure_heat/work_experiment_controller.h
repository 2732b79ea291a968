// The work experiment: a force pulls a load through a rope over a pulley set at an angle. The student
// picks a force and an angle on two sliders, presses play, watches the two movers travel, and reads
// the work W = 2 x F x cos(theta) as a formula and a result. During a run the free pulley is swapped
// for a locked one and the rope-angle readout stands still.
//
// Rules it keeps:
// - The run follows the shared timed pattern: at play the sliders, play and reset go away; the
//   movers leave 1 s later; tTrain + 1 s after play the reset comes back, the readout follows the
//   rope again, the result pops in and EndProgression is raised. A reset brings the movers back in
//   0.5 s, then play comes back and the result shrinks away. The scene's channels keep the buttons
//   in step, so the controller does not check the state itself.
// - W is truncated to a whole number, with a mathematically whole product kept whole (10 N at 60
//   degrees gives 10, not 9).
// - A slider index outside the scene's lists is ignored with one error line.
// - The objective is reported on the first DoneQuestObjective and then only after a slider changed.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_event.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/text.h"
#include "experiment_framework/channels/scriptable_event.h"
#include "experiment_framework/quest/quest_data.h"
#include "experiments/mechanics_pressure_heat/rope_components.h"

namespace lab::mechanics_pressure_heat {

// One force choice; the lists hold one entry per angle index.
struct ForceData {
    engine::Ref<engine::GameObject> engineObj;
    // How far both movers travel along their local z.
    std::vector<float> movement;
    std::vector<float> mainMovementTime;
    std::vector<float> trainMainMovementTime;
    float force = 0.0f;

    static void Describe(engine::Fields<ForceData>& f);
};

// One angle choice: the height of the pulley's holder that gives it.
struct AngleData {
    float yPos = 0.0f;

    static void Describe(engine::Fields<AngleData>& f);
};

class WorkExperimentController : public engine::Component {
  public:
    using Channel = std::shared_ptr<framework::BoolScriptableEvent>;

    std::vector<ForceData> ForceDatas;
    std::vector<AngleData> AngleDatas;
    // Degrees, one per angle index: the angle in the formula.
    std::vector<float> angleTeta;
    engine::Ref<engine::Transform> GergereParent;
    engine::Ref<engine::GameObject> Gergere;
    engine::Ref<engine::GameObject> LockGergere;
    engine::Ref<engine::Transform> MainMover;
    engine::Ref<engine::Transform> TrainMover;
    // Named as the scene names it, after its type.
    engine::Ref<lab::mechanics_pressure_heat::RopeAngle> RopeAngle;
    engine::Ref<engine::Text> forceText;
    engine::Ref<engine::Text> workText;
    engine::Ref<engine::Text> textWork;
    engine::Ref<engine::Transform> workTextParent;
    std::shared_ptr<framework::ObjectiveID> questObjectiveID;
    Channel setAngleSliderInteractableEvent;
    Channel setForceSliderInteractableEvent;
    Channel setPlayButtonActiveEvent;
    Channel setResetButtonActiveEvent;
    engine::SceneEvent<> EndProgression;

    engine::Vector3 trainPos;
    engine::Vector3 mainPos;
    int angleIndex = 0;
    int forceIndex = 0;
    bool angleValueChanged = true;
    bool forceValueChanged = true;

    // 2 x F x cos(theta) for the current choice, truncated toward zero; 0 for a choice outside the lists.
    int WorkValue() const;
    // The same for any force and angle in degrees.
    static int WorkOf(float force, float degrees);

    void OnAngleSliderChanged(int index);
    void OnForceSliderChanged(int index);
    void StartMovement();
    void ResetMovement();
    void DoneQuestObjective();

    void Awake() override;

    static void Describe(engine::Fields<WorkExperimentController>& f);

  private:
    bool HasAngle(int index) const;
    bool HasForce(int index) const;
    // Whether the current choice has an entry in every list a run reads; logs once when not.
    bool CanRun() const;
    void ShowForce();
};

}  // namespace lab::mechanics_pressure_heat
