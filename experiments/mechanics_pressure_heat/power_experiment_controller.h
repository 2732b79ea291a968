// The power experiment: motors of different power lift the same load. The student picks a motor on
// a slider (its index is the slider value truncated), presses play and watches the lift, whose
// animation runs at the motor's speed while a counter shows the time; at the end the work, the power
// and the lifting time are shown. Every value comes from the scene's per-motor lists; nothing is
// computed. Each motor has its own objective, reported on every run it makes.
//
// Rules it keeps:
// - The run follows the shared timed pattern: at play the slider, play and reset go away; at the
//   motor's run length the results appear and the controller resets itself (the slider back at
//   once, play 0.5 s later, reset never shown). The results stay until the next play.
// - The counter counts whole tenths of a second, so a run of 1 s ends on "1.0" and never shows more
//   than the run length.
// - A motor index outside the scene's lists is ignored with one error line.
//
// StateSpeedChanger rides on a state of the lift's animation: while the state runs, the animator's
// speed is the float parameter "StateSpeed"; leaving it restores the speed from before.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_event.h"
#include "engine/core/transform.h"
#include "engine/render/animator.h"
#include "engine/render/state_machine_behaviour.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/text.h"
#include "experiment_framework/channels/scriptable_event.h"
#include "experiment_framework/quest/quest_data.h"

namespace lab::mechanics_pressure_heat {

class PowerExperimentController : public engine::Component {
  public:
    using Channel = std::shared_ptr<framework::BoolScriptableEvent>;
    using ObjectiveRef = std::shared_ptr<framework::ObjectiveID>;

    // Per motor: the lift's animation speed, the run's length in seconds, the power in watts and the
    // work in joules shown, and the motor's model.
    std::vector<float> PowerDatas;
    std::vector<float> ResetTimeDatas;
    std::vector<float> MotorPowerDatas;
    std::vector<float> WorkData;
    std::vector<engine::Ref<engine::GameObject>> MotorModels;
    std::string _tempMototrText;
    std::string _worTemp;
    engine::Ref<engine::Animator> AnimatorController;
    engine::Ref<engine::Transform> WorkObj;
    engine::Ref<engine::Text> workText;
    engine::Ref<engine::Text> timeCounter;
    engine::Ref<engine::Text> motorPowerText;
    engine::Ref<engine::Text> textNumberWork;
    engine::Ref<engine::Text> textNumberPower;
    engine::Ref<engine::Text> textNumberTime;
    Channel setPlayButtonActiveEvent;
    Channel setResetButtonActiveEvent;
    Channel setForceSliderInteractableEvent;
    int forceIndex = 0;
    ObjectiveRef lowPowerQuestID;
    ObjectiveRef midPowerQuestID;
    ObjectiveRef highPowerQuestID;
    bool canDoneLowPowerQuest = false;
    bool canDoneMidPowerQuest = false;
    bool canDoneHighPowerQuest = false;
    engine::SceneEvent<> StartProgress;
    engine::SceneEvent<> EndProgress;

    PowerExperimentController();

    void OnForceSliderValueChanged(float value);
    void StartMovement();
    void ResetMovement();
    void SetQuestProperQuestBool(int index);

    void Awake() override;

    static void Describe(engine::Fields<PowerExperimentController>& f);

  private:
    // Whether `index` has an entry in every per-motor list; logs once when not.
    bool HasMotor(int index) const;
    engine::Routine CountTime(float runLength);
    void EndRun(int motor);
};

class StateSpeedChanger : public engine::StateMachineBehaviour {
  public:
    std::string speedParameter = "StateSpeed";
    float previousSpeed = 1.0f;

    void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& stateInfo,
                      int layerIndex) override;
    void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& stateInfo,
                       int layerIndex) override;
    void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& stateInfo,
                     int layerIndex) override;

    static void Describe(engine::Fields<StateSpeedChanger>& f);
};

}  // namespace lab::mechanics_pressure_heat
