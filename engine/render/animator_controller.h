// AnimatorController: the state graph an Animator runs (an asset shared by every animator using it).
//
// - Parameters: float, int, bool and trigger, each with a name and a default.
// - Layers, each with states and a default state (the first state when none is named). States have a
//   name, an optional clip (motion), a speed, an optional float parameter multiplying the speed, an
//   optional float parameter giving the normalised time directly (motion time; the time then does not
//   advance by itself), a cycle offset, transitions and behaviours.
// - Transitions go from a state or from any state (checked first) to a destination state; all
//   conditions must hold; with an exit time the transition also waits for that normalised time (below
//   1: in every loop; 1 or more: once passed). A transition with neither conditions nor exit time never
//   fires. Durations are kept but transitions are instant headless. Triggers a firing transition uses
//   are consumed.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/animation_clip.h"
#include "engine/render/state_machine_behaviour.h"
#include "engine/serial/data_asset.h"

namespace engine {

enum class AnimatorControllerParameterType { Float = 1, Int = 3, Bool = 4, Trigger = 9 };
enum class AnimatorConditionMode { If = 1, IfNot = 2, Greater = 3, Less = 4, Equals = 6, NotEqual = 7 };

void Describe(EnumValues<AnimatorControllerParameterType>& e);
void Describe(EnumValues<AnimatorConditionMode>& e);

struct AnimatorControllerParameter {
    std::string name;
    AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
    float defaultFloat = 0.0f;
    int defaultInt = 0;
    bool defaultBool = false;

    int nameHash() const;
    static void Describe(Fields<AnimatorControllerParameter>& f);
};

struct AnimatorCondition {
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    std::string parameter;
    float threshold = 0.0f;

    static void Describe(Fields<AnimatorCondition>& f);
};

struct AnimatorStateTransition {
    std::string destinationState;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1.0f;
    float duration = 0.0f;
    // Normalised time the destination starts at.
    float offset = 0.0f;
    // Any-state transitions only: whether it may fire while already in the destination.
    bool canTransitionToSelf = true;
    bool mute = false;

    AnimatorStateTransition& AddCondition(AnimatorConditionMode mode, float threshold, std::string parameter);
    static void Describe(Fields<AnimatorStateTransition>& f);
};

struct AnimatorState {
    std::string name;
    std::string tag;
    std::shared_ptr<AnimationClip> motion;
    float speed = 1.0f;
    // Empty: not used.
    std::string speedParameter;
    std::string timeParameter;
    float cycleOffset = 0.0f;
    std::vector<AnimatorStateTransition> transitions;
    std::vector<StateMachineBehaviourPrototype> behaviours;

    int nameHash() const;
    AnimatorStateTransition& AddTransition(std::string destination);
    // Each animator gets a copy of `prototype`.
    template <class T>
    void AddStateMachineBehaviour(T prototype = T{}) {
        behaviours.push_back(StateMachineBehaviourPrototype::Of(std::move(prototype)));
    }

    static void Describe(Fields<AnimatorState>& f);
};

struct AnimatorControllerLayer {
    std::string name = "Base Layer";
    float defaultWeight = 1.0f;
    std::string defaultState;
    std::vector<AnimatorState> states;
    std::vector<AnimatorStateTransition> anyStateTransitions;

    AnimatorState& AddState(std::string stateName, std::shared_ptr<AnimationClip> motion = nullptr);
    AnimatorStateTransition& AddAnyStateTransition(std::string destination);
    // -1 when absent; by name or by short name hash.
    int FindState(std::string_view stateName) const;
    int FindState(int nameHash) const;
    // The default state's index, -1 without states.
    int DefaultStateIndex() const;

    static void Describe(Fields<AnimatorControllerLayer>& f);
};

class AnimatorController final : public DataAsset, public std::enable_shared_from_this<AnimatorController> {
  public:
    AnimatorController() = default;

    const std::string& name() const { return _name.empty() ? DataAsset::name() : _name; }
    void SetName(std::string name) { _name = std::move(name); }

    std::vector<AnimatorControllerParameter> parameters;
    std::vector<AnimatorControllerLayer> layers;

    AnimatorControllerParameter& AddParameter(std::string parameterName,
                                              AnimatorControllerParameterType type);
    AnimatorControllerLayer& AddLayer(std::string layerName);
    // The first layer, made when there is none.
    AnimatorControllerLayer& baseLayer();

    static void Describe(Fields<AnimatorController>& f);

  private:
    std::string _name;
};

}  // namespace engine
