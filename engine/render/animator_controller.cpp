/*
 * Builds and searches the state graph that an Animator runs, and lists the graph's fields for the
 * Describe mechanism. The graph is nested vectors held by value: a controller holds parameters and
 * layers, a layer holds states and any-state transitions, and a state holds its own transitions.
 * The Add methods append an element and return a reference for the caller to fill in; a later
 * append to the same vector may reallocate it and leave that reference dangling. Transitions and
 * conditions refer to states and parameters by name, so these may be added in any order, and
 * lookups turn names or hashes into indices.
 */
#include "engine/render/animator_controller.h"

#include "engine/render/animator.h"
#include "engine/serial/engine_codecs.h"

namespace engine {

void Describe(EnumValues<AnimatorControllerParameterType>& e) {
    e.Value("Float", AnimatorControllerParameterType::Float)
        .Value("Int", AnimatorControllerParameterType::Int)
        .Value("Bool", AnimatorControllerParameterType::Bool)
        .Value("Trigger", AnimatorControllerParameterType::Trigger);
}

void Describe(EnumValues<AnimatorConditionMode>& e) {
    e.Value("If", AnimatorConditionMode::If)
        .Value("IfNot", AnimatorConditionMode::IfNot)
        .Value("Greater", AnimatorConditionMode::Greater)
        .Value("Less", AnimatorConditionMode::Less)
        .Value("Equals", AnimatorConditionMode::Equals)
        .Value("NotEqual", AnimatorConditionMode::NotEqual);
}

// Hashed afresh on each call, so the result follows a changed name at the cost of rehashing the
// text.
int AnimatorControllerParameter::nameHash() const {
    return Animator::StringToHash(name);
}

void AnimatorControllerParameter::Describe(Fields<AnimatorControllerParameter>& f) {
    f.Field("name", &AnimatorControllerParameter::name)
        .Field("type", &AnimatorControllerParameter::type)
        .Field("defaultFloat", &AnimatorControllerParameter::defaultFloat)
        .Field("defaultInt", &AnimatorControllerParameter::defaultInt)
        .Field("defaultBool", &AnimatorControllerParameter::defaultBool);
}

void AnimatorCondition::Describe(Fields<AnimatorCondition>& f) {
    f.Field("mode", &AnimatorCondition::mode)
        .Field("parameter", &AnimatorCondition::parameter)
        .Field("threshold", &AnimatorCondition::threshold);
}

AnimatorStateTransition& AnimatorStateTransition::AddCondition(AnimatorConditionMode mode, float threshold,
                                                               std::string parameter) {
    // The braces follow the member order of AnimatorCondition (mode, parameter, threshold), not
    // the argument order, so reordering those members would break this line.
    conditions.push_back(AnimatorCondition{mode, std::move(parameter), threshold});
    // Returning the transition itself lets several conditions be chained in one expression.
    return *this;
}

void AnimatorStateTransition::Describe(Fields<AnimatorStateTransition>& f) {
    f.Field("destinationState", &AnimatorStateTransition::destinationState)
        .Field("conditions", &AnimatorStateTransition::conditions)
        .Field("hasExitTime", &AnimatorStateTransition::hasExitTime)
        .Field("exitTime", &AnimatorStateTransition::exitTime)
        .Field("duration", &AnimatorStateTransition::duration)
        .Field("offset", &AnimatorStateTransition::offset)
        .Field("canTransitionToSelf", &AnimatorStateTransition::canTransitionToSelf)
        .Field("mute", &AnimatorStateTransition::mute);
}

int AnimatorState::nameHash() const {
    return Animator::StringToHash(name);
}

AnimatorStateTransition& AnimatorState::AddTransition(std::string destination) {
    auto& t = transitions.emplace_back();
    // The name is stored unchecked. The new transition has no conditions and hasExitTime false, so
    // it cannot fire until the caller sets one of them.
    t.destinationState = std::move(destination);
    return t;
}

void AnimatorState::Describe(Fields<AnimatorState>& f) {
    f.Field("name", &AnimatorState::name)
        .Field("tag", &AnimatorState::tag)
        .Field("motion", &AnimatorState::motion)
        .Field("speed", &AnimatorState::speed)
        .Field("speedParameter", &AnimatorState::speedParameter)
        .Field("timeParameter", &AnimatorState::timeParameter)
        .Field("cycleOffset", &AnimatorState::cycleOffset)
        .Field("transitions", &AnimatorState::transitions)
        .Field("behaviours", &AnimatorState::behaviours);
}

AnimatorState& AnimatorControllerLayer::AddState(std::string stateName,
                                                 std::shared_ptr<AnimationClip> motion) {
    // Duplicate names are not rejected; both FindState overloads then return the earlier state. A
    // null motion is valid and means a state without a clip.
    auto& s = states.emplace_back();
    s.name = std::move(stateName);
    s.motion = std::move(motion);
    return s;
}

AnimatorStateTransition& AnimatorControllerLayer::AddAnyStateTransition(std::string destination) {
    auto& t = anyStateTransitions.emplace_back();
    t.destinationState = std::move(destination);
    return t;
}

int AnimatorControllerLayer::FindState(std::string_view stateName) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == stateName) return static_cast<int>(i);
    return -1;
}

int AnimatorControllerLayer::FindState(int nameHash) const {
    for (std::size_t i = 0; i < states.size(); ++i) {
        // Either the short or the full path hash matches: in layer "Base Layer", state "Run" is
        // found by the hash of "Run" or of "Base Layer.Run". The path is built and hashed for each
        // state whose short hash differs.
        if (states[i].nameHash() == nameHash ||
            Animator::StringToHash(name + "." + states[i].name) == nameHash)
            return static_cast<int>(i);
    }
    return -1;
}

int AnimatorControllerLayer::DefaultStateIndex() const {
    if (states.empty()) return -1;
    const int named = defaultState.empty() ? -1 : FindState(std::string_view(defaultState));
    // A default name that matches no state falls back to the first one. With states Idle and Run,
    // "Run" gives 1, while "Jump" or an empty name gives 0.
    return named >= 0 ? named : 0;
}

void AnimatorControllerLayer::Describe(Fields<AnimatorControllerLayer>& f) {
    f.Field("name", &AnimatorControllerLayer::name)
        .Field("defaultWeight", &AnimatorControllerLayer::defaultWeight)
        .Field("defaultState", &AnimatorControllerLayer::defaultState)
        .Field("states", &AnimatorControllerLayer::states)
        .Field("anyStateTransitions", &AnimatorControllerLayer::anyStateTransitions);
}

AnimatorControllerParameter& AnimatorController::AddParameter(std::string parameterName,
                                                              AnimatorControllerParameterType type) {
    // The default values start at zero and false; the caller sets the one that fits the type
    // through the returned reference.
    auto& p = parameters.emplace_back();
    p.name = std::move(parameterName);
    p.type = type;
    return p;
}

AnimatorControllerLayer& AnimatorController::AddLayer(std::string layerName) {
    auto& l = layers.emplace_back();
    l.name = std::move(layerName);
    return l;
}

AnimatorControllerLayer& AnimatorController::baseLayer() {
    // The layer made here keeps the struct's defaults, the name "Base Layer" and weight 1. If
    // AddLayer ran first, its layer is the base and nothing is added.
    if (layers.empty()) layers.emplace_back();
    return layers.front();
}

void AnimatorController::Describe(Fields<AnimatorController>& f) {
    f.Field("parameters", &AnimatorController::parameters).Field("layers", &AnimatorController::layers);
}

}  // namespace engine
