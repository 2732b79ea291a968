// Animator: runs an AnimatorController on its object, headless but complete: parameters, states,
// transitions, state behaviours and clip poses.
//
// Rules it keeps:
// - Enabled animators are evaluated at frame step 10 (Animators) with the frame's scaled delta (the
//   unscaled one in UnscaledTime mode), times speed. Update(dt) evaluates by hand (an animator whose
//   object is inactive or that is disabled ignores it); Update(0) applies the current pose at once.
// - One evaluation, per layer: a pending Play takes effect (exit old, enter new at its time); on the
//   first evaluation the default state is entered; the time advances (not in the evaluation that
//   entered the state; a motion-time parameter sets it instead); OnStateUpdate; at most one transition
//   fires (any-state transitions first); the state's clip is sampled. Instant transitions headless.
// - Parameters are looked up by name or by StringToHash(name); an unknown name or a type mismatch is a
//   warning and changes nothing. A trigger stays set until a firing transition consumes it (or
//   ResetTrigger).
// - Play(state, layer, normalizedTime) takes effect at the next evaluation. Layer -1 searches every
//   layer; normalizedTime -infinity keeps the time when the state is already current, else starts at
//   0. An unknown state is a warning.
// - Disabling the animator (or its object) resets it, unless keepAnimatorStateOnDisable: parameters
//   back to their defaults and the next evaluation starts from the default states.
// - Every animator has its own copies of the states' behaviours; each callback is contained.
// - Layers apply in order (a later layer's curves win); a layer of weight 0 above the base is skipped.
#pragma once

#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/animator_controller.h"
#include "engine/render/state_machine_behaviour.h"

namespace engine {

enum class AnimatorUpdateMode { Normal, UnscaledTime };

void Describe(EnumValues<AnimatorUpdateMode>& e);

struct AnimatorStateInfo {
    // StringToHash of the state's name.
    int shortNameHash = 0;
    // StringToHash of "<layer name>.<state name>".
    int fullPathHash = 0;
    int tagHash = 0;
    // 0 at the start; 1 at the end of the first pass, growing on with each loop.
    float normalizedTime = 0.0f;
    // Seconds of one pass (the clip's length; 1 for a state without a clip).
    float length = 0.0f;
    float speed = 1.0f;
    float speedMultiplier = 1.0f;
    bool loop = false;

    int nameHash() const { return fullPathHash; }
    bool IsName(std::string_view name) const;
    bool IsTag(std::string_view tag) const;
};

class Animator final : public Component {
  public:
    Animator() = default;
    Animator(const Animator& other);
    ~Animator() override;

    // CRC-32 of the UTF-8 text, as a signed int.
    static int StringToHash(std::string_view name);

    const std::shared_ptr<AnimatorController>& runtimeAnimatorController() const { return _controller; }
    void SetRuntimeAnimatorController(std::shared_ptr<AnimatorController> controller);

    float speed() const { return _speed; }
    void SetSpeed(float speed) { _speed = speed; }
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
    bool keepAnimatorStateOnDisable = false;

    void SetFloat(std::string_view name, float value);
    void SetFloat(int id, float value);
    float GetFloat(std::string_view name);
    float GetFloat(int id);
    void SetInteger(std::string_view name, int value);
    void SetInteger(int id, int value);
    int GetInteger(std::string_view name);
    int GetInteger(int id);
    void SetBool(std::string_view name, bool value);
    void SetBool(int id, bool value);
    bool GetBool(std::string_view name);
    bool GetBool(int id);
    void SetTrigger(std::string_view name);
    void SetTrigger(int id);
    void ResetTrigger(std::string_view name);
    void ResetTrigger(int id);
    // Whether a trigger is set and not yet consumed.
    bool IsTriggerSet(std::string_view name);

    int parameterCount();
    const AnimatorControllerParameter* GetParameter(int index) const;

    void Play(std::string_view stateName, int layer = -1,
              float normalizedTime = -std::numeric_limits<float>::infinity());
    void Play(int stateNameHash, int layer = -1,
              float normalizedTime = -std::numeric_limits<float>::infinity());

    void Update(float deltaTime);
    // Back to the controller's defaults: parameters, and the default states on the next evaluation.
    void Rebind();

    // The zero state info for a layer out of range or before the first evaluation.
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layerIndex) const;
    bool IsInTransition(int layerIndex) const {
        (void)layerIndex;
        return false;
    }
    bool HasState(int layerIndex, int stateNameHash) const;

    int layerCount() const;
    std::string GetLayerName(int layerIndex) const;
    int GetLayerIndex(std::string_view layerName) const;
    float GetLayerWeight(int layerIndex) const;
    void SetLayerWeight(int layerIndex, float weight);

    // This animator's copy of a behaviour of the given type (first found, layer and state order).
    template <class T>
    T* GetBehaviour() {
        EnsureBound();
        for (auto& layer : _layers)
            for (auto& list : layer.behaviours)
                for (auto& b : list)
                    if (auto* t = dynamic_cast<T*>(b.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetBehaviours() {
        EnsureBound();
        std::vector<T*> found;
        for (auto& layer : _layers)
            for (auto& list : layer.behaviours)
                for (auto& b : list)
                    if (auto* t = dynamic_cast<T*>(b.get())) found.push_back(t);
        return found;
    }

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(Fields<Animator>& f);

  private:
    struct Parameter {
        std::string name;
        int hash = 0;
        AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
        float f = 0.0f;
        int i = 0;
        bool b = false;
    };
    struct Layer {
        int state = -1;
        float time = 0.0f;
        float weight = 1.0f;
        bool hasPending = false;
        int pendingState = -1;
        float pendingTime = 0.0f;
        std::vector<std::vector<std::unique_ptr<StateMachineBehaviour>>> behaviours;
        // The same behaviours as plain pointers, for iteration.
        std::vector<std::vector<StateMachineBehaviour*>> views;
    };

    void EnsureBound();
    void Bind();
    Parameter* FindParameter(int hash, AnimatorControllerParameterType type, std::string_view name);
    Parameter* FindParameter(int hash);
    float ParameterFloat(const std::string& name);
    bool ConditionsHold(const AnimatorStateTransition& t);
    void ConsumeTriggers(const AnimatorStateTransition& t);
    bool ExitTimeReached(const AnimatorStateTransition& t, float previous, float current) const;
    const AnimatorStateTransition* FindTransition(int layerIndex, float previous, float current);
    AnimatorStateInfo InfoOf(int layerIndex, int stateIndex, float time) const;
    std::span<StateMachineBehaviour* const> BehavioursOf(Layer& layer, int stateIndex);
    void Enter(int layerIndex, int stateIndex, float time);
    void Exit(int layerIndex);
    float StateLength(const AnimatorState& state) const;
    void Sample(int layerIndex);
    void QueuePlay(int layerIndex, int stateIndex, float normalizedTime);

    std::shared_ptr<AnimatorController> _controller;
    float _speed = 1.0f;
    bool _bound = false;
    int _updating = 0;
    bool _rebindRequested = false;
    std::vector<Parameter> _parameters;
    std::vector<Layer> _layers;
};

}  // namespace engine
