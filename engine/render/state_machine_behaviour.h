// StateMachineBehaviour: script attached to an animator state. Every animator gets its own copy of
// the behaviours its controller's states list (see behaviour_types.h), so a behaviour may keep
// per-animator state in its members.
//
// Callbacks, from the animator's update: OnStateEnter in the update that enters the state,
// OnStateUpdate in each later update while it is current (before transitions are checked), and
// OnStateExit in the update that leaves it. Each call is contained.
#pragma once

#include <string>

#include "engine/render/behaviour_types.h"

namespace engine {

class Animator;
struct AnimatorStateInfo;

class StateMachineBehaviour {
  public:
    virtual ~StateMachineBehaviour() = default;

    virtual void OnStateEnter(Animator& animator, const AnimatorStateInfo& stateInfo, int layerIndex) {
        (void)animator, (void)stateInfo, (void)layerIndex;
    }
    virtual void OnStateUpdate(Animator& animator, const AnimatorStateInfo& stateInfo, int layerIndex) {
        (void)animator, (void)stateInfo, (void)layerIndex;
    }
    virtual void OnStateExit(Animator& animator, const AnimatorStateInfo& stateInfo, int layerIndex) {
        (void)animator, (void)stateInfo, (void)layerIndex;
    }
};

using StateMachineBehaviourPrototype = BehaviourPrototype<StateMachineBehaviour>;

// Makes a behaviour type attachable from controller documents under `name`.
template <class T>
void RegisterStateMachineBehaviour(std::string name) {
    BehaviourTypes<StateMachineBehaviour>::Get().Register<T>(std::move(name));
}

}  // namespace engine
