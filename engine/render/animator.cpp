/*
 * Runs a controller's layered state machines for one object. Bind copies the controller's
 * parameters and makes each layer's own behaviour instances; EnsureBound does this on first use,
 * and Rebind drops it all again. Setters and Play only record values and requests, which the next
 * Update takes up: for each layer it enters or advances a state, calls the behaviours, takes at
 * most one transition and samples the state's clip. Behaviours can call back into the animator or
 * destroy it, so Update delays rebinding and checks that the animator still exists after each
 * round of calls.
 */
#include "engine/render/animator.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "engine/core/contain.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/render/render_loop.h"

namespace engine {

void Describe(EnumValues<AnimatorUpdateMode>& e) {
    e.Value("Normal", AnimatorUpdateMode::Normal).Value("UnscaledTime", AnimatorUpdateMode::UnscaledTime);
}

namespace {

// Builds the byte table for a reflected CRC-32: each entry is the result of shifting the byte i
// through eight bits, applying the polynomial whenever the bit shifted out is 1. It lets
// StringToHash handle a whole byte per lookup.
constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

constexpr auto kCrcTable = MakeCrcTable();

std::string_view TypeName(AnimatorControllerParameterType type) {
    switch (type) {
        case AnimatorControllerParameterType::Float:
            return "Float";
        case AnimatorControllerParameterType::Int:
            return "Int";
        case AnimatorControllerParameterType::Bool:
            return "Bool";
        case AnimatorControllerParameterType::Trigger:
            return "Trigger";
    }
    return "?";
}

}  // namespace

// Accepts the bare state name or the form with its layer, such as "Base.Run" for the state Run on
// the layer Base.
bool AnimatorStateInfo::IsName(std::string_view name) const {
    const int hash = Animator::StringToHash(name);
    return hash == shortNameHash || hash == fullPathHash;
}

bool AnimatorStateInfo::IsTag(std::string_view tag) const {
    return Animator::StringToHash(tag) == tagHash;
}

// The standard CRC-32 of the name's bytes, so it is case-sensitive and gives the same id on every
// run. The conversion to int can make it negative, so a negative id is still a valid one.
int Animator::StringToHash(std::string_view name) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : name) crc = kCrcTable[(crc ^ c) & 0xFFu] ^ (crc >> 8);
    return static_cast<int>(crc ^ 0xFFFFFFFFu);
}

// Copies only the setup. Parameter values, layer states and behaviour instances are left out, so
// the copy binds afresh and starts from the controller's defaults.
Animator::Animator(const Animator& other)
    : Component(other),
      updateMode(other.updateMode),
      keepAnimatorStateOnDisable(other.keepAnimatorStateOnDisable),
      _controller(other._controller),
      _speed(other._speed) {}

// The render loop holds a plain pointer to this animator, which must be gone before the object is.
Animator::~Animator() {
    detail::RenderLoop::Get().animators.Remove(this);
}

void Animator::OnEnable() {
    auto& loop = detail::RenderLoop::Get();
    loop.EnsureHooked();
    loop.animators.Add(this);
}

void Animator::OnDisable() {
    detail::RenderLoop::Get().animators.Remove(this);
    // Parameters go back to their defaults and the state machines start over when the animator is
    // next used, unless the caller asked to keep them.
    if (!keepAnimatorStateOnDisable) Rebind();
}

// Rebinds even when the same controller is set again, which makes that a way to reset all
// parameters and states.
void Animator::SetRuntimeAnimatorController(std::shared_ptr<AnimatorController> controller) {
    _controller = std::move(controller);
    Rebind();
}

// Only discards the bound data; EnsureBound builds it again at the next use. Pending Play requests
// live in the layers and are lost too.
void Animator::Rebind() {
    if (_updating > 0) {
        // The update in progress still walks the old layers and behaviours; drop them after it.
        _rebindRequested = true;
        return;
    }
    _bound = false;
    _parameters.clear();
    _layers.clear();
}

// Binds on first use and again when the controller's layer count has changed since. During an
// update the bound data stays, because Update holds references into _layers that a new Bind would
// leave dangling.
void Animator::EnsureBound() {
    if (_bound && _controller && _layers.size() == _controller->layers.size()) return;
    if (_updating > 0 && _bound) return;
    Bind();
}

// Builds the runtime copy of the controller: parameters with their default values, layers with
// their default weights. Without a controller both lists end up empty.
void Animator::Bind() {
    _parameters.clear();
    _layers.clear();
    _bound = true;
    if (!_controller) return;
    for (const auto& p : _controller->parameters) {
        Parameter value;
        value.name = p.name;
        value.hash = p.nameHash();
        value.type = p.type;
        value.f = p.defaultFloat;
        value.i = p.defaultInt;
        value.b = p.defaultBool;
        _parameters.push_back(std::move(value));
    }
    for (const auto& definition : _controller->layers) {
        Layer layer;
        layer.weight = definition.defaultWeight;
        for (const auto& state : definition.states) {
            // Gets one entry per state, even for a state without behaviours, so that a state index
            // works directly as an index into both lists. The first list owns the instances; the
            // second holds plain pointers for BehavioursOf to hand out.
            auto& list = layer.behaviours.emplace_back();
            auto& view = layer.views.emplace_back();
            for (const auto& prototype : state.behaviours) {
                if (auto behaviour = prototype.Create()) {
                    // The pointer is taken before the next line moves the ownership away.
                    view.push_back(behaviour.get());
                    list.push_back(std::move(behaviour));
                }
            }
        }
        _layers.push_back(std::move(layer));
    }
}

// Binds first, so a parameter can be set before the first Update. Null means that no parameter has
// this hash.
Animator::Parameter* Animator::FindParameter(int hash) {
    EnsureBound();
    for (auto& p : _parameters)
        if (p.hash == hash) return &p;
    return nullptr;
}

// The checked lookup behind the public accessors. A missing parameter or one of another type gives
// a warning and null, so setters then change nothing and getters return 0 or false. An empty name
// stands for a lookup by id, and the warning shows the number instead.
Animator::Parameter* Animator::FindParameter(int hash, AnimatorControllerParameterType type,
                                             std::string_view name) {
    Parameter* p = FindParameter(hash);
    if (p == nullptr) {
        Log::Warning("Animator: parameter '" + (name.empty() ? std::to_string(hash) : std::string(name)) +
                     "' does not exist on " + this->name());
        return nullptr;
    }
    if (p->type != type) {
        Log::Warning("Animator: parameter '" + p->name + "' is a " + std::string(TypeName(p->type)) +
                     ", not a " + std::string(TypeName(type)) + ", on " + this->name());
        return nullptr;
    }
    return p;
}

void Animator::SetFloat(std::string_view name, float value) {
    if (auto* p = FindParameter(StringToHash(name), AnimatorControllerParameterType::Float, name))
        p->f = value;
}
void Animator::SetFloat(int id, float value) {
    if (auto* p = FindParameter(id, AnimatorControllerParameterType::Float, {})) p->f = value;
}
float Animator::GetFloat(std::string_view name) {
    auto* p = FindParameter(StringToHash(name), AnimatorControllerParameterType::Float, name);
    return p ? p->f : 0.0f;
}
float Animator::GetFloat(int id) {
    auto* p = FindParameter(id, AnimatorControllerParameterType::Float, {});
    return p ? p->f : 0.0f;
}
void Animator::SetInteger(std::string_view name, int value) {
    if (auto* p = FindParameter(StringToHash(name), AnimatorControllerParameterType::Int, name)) p->i = value;
}
void Animator::SetInteger(int id, int value) {
    if (auto* p = FindParameter(id, AnimatorControllerParameterType::Int, {})) p->i = value;
}
int Animator::GetInteger(std::string_view name) {
    auto* p = FindParameter(StringToHash(name), AnimatorControllerParameterType::Int, name);
    return p ? p->i : 0;
}
int Animator::GetInteger(int id) {
    auto* p = FindParameter(id, AnimatorControllerParameterType::Int, {});
    return p ? p->i : 0;
}
void Animator::SetBool(std::string_view name, bool value) {
    if (auto* p = FindParameter(StringToHash(name), AnimatorControllerParameterType::Bool, name))
        p->b = value;
}
void Animator::SetBool(int id, bool value) {
    if (auto* p = FindParameter(id, AnimatorControllerParameterType::Bool, {})) p->b = value;
}
bool Animator::GetBool(std::string_view name) {
    auto* p = FindParameter(StringToHash(name), AnimatorControllerParameterType::Bool, name);
    return p != nullptr && p->b;
}
bool Animator::GetBool(int id) {
    auto* p = FindParameter(id, AnimatorControllerParameterType::Bool, {});
    return p != nullptr && p->b;
}
// A trigger is kept in the same field as a bool. It stays set across updates until a transition
// that names it is taken, ResetTrigger clears it or the animator is rebound.
void Animator::SetTrigger(std::string_view name) {
    if (auto* p = FindParameter(StringToHash(name), AnimatorControllerParameterType::Trigger, name))
        p->b = true;
}
void Animator::SetTrigger(int id) {
    if (auto* p = FindParameter(id, AnimatorControllerParameterType::Trigger, {})) p->b = true;
}
void Animator::ResetTrigger(std::string_view name) {
    if (auto* p = FindParameter(StringToHash(name), AnimatorControllerParameterType::Trigger, name))
        p->b = false;
}
void Animator::ResetTrigger(int id) {
    if (auto* p = FindParameter(id, AnimatorControllerParameterType::Trigger, {})) p->b = false;
}
bool Animator::IsTriggerSet(std::string_view name) {
    auto* p = FindParameter(StringToHash(name), AnimatorControllerParameterType::Trigger, name);
    return p != nullptr && p->b;
}

// Counts the bound copies, so it may bind, unlike GetParameter, which reads the controller.
int Animator::parameterCount() {
    EnsureBound();
    return static_cast<int>(_parameters.size());
}

// Gives the controller's definition with its default values, not the animator's current ones. The
// pointer leads into the controller's own list, so it must not outlive a change to that list.
const AnimatorControllerParameter* Animator::GetParameter(int index) const {
    if (!_controller || index < 0 || static_cast<std::size_t>(index) >= _controller->parameters.size())
        return nullptr;
    return &_controller->parameters[static_cast<std::size_t>(index)];
}

// Records a request that the next Update carries out; a later request for the same layer replaces
// it. The caller must pass indices that exist, as Play does after its search.
void Animator::QueuePlay(int layerIndex, int stateIndex, float normalizedTime) {
    Layer& layer = _layers[static_cast<std::size_t>(layerIndex)];
    float time = normalizedTime;
    // Negative infinity means "no time given". If state 1 is running at 0.4, asking for state 1
    // does nothing, while asking for state 2 queues it at 0. If the state asked for is already
    // queued, its queued time is kept.
    if (std::isinf(normalizedTime) && normalizedTime < 0.0f) {
        const bool current = (layer.hasPending ? layer.pendingState : layer.state) == stateIndex;
        time = current ? (layer.hasPending ? layer.pendingTime : layer.time) : 0.0f;
        if (current && !layer.hasPending) return;
    }
    layer.hasPending = true;
    layer.pendingState = stateIndex;
    layer.pendingTime = time;
}

// A negative layer searches the layers in order and the first one that has the state wins;
// otherwise only the given layer is tried. An unknown state leaves every layer as it was.
void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    EnsureBound();
    if (!_controller) {
        Log::Warning("Animator.Play: " + name() + " has no controller");
        return;
    }
    const auto& layers = _controller->layers;
    for (int li = 0; li < static_cast<int>(layers.size()); ++li) {
        if (layer >= 0 && li != layer) continue;
        const int state = layers[static_cast<std::size_t>(li)].FindState(stateName);
        if (state >= 0) {
            QueuePlay(li, state, normalizedTime);
            return;
        }
    }
    Log::Warning("Animator.Play: state \"" + std::string(stateName) + "\" could not be found on " + name());
}

// The same search as the overload above, by hash.
void Animator::Play(int stateNameHash, int layer, float normalizedTime) {
    EnsureBound();
    if (!_controller) {
        Log::Warning("Animator.Play: " + name() + " has no controller");
        return;
    }
    const auto& layers = _controller->layers;
    for (int li = 0; li < static_cast<int>(layers.size()); ++li) {
        if (layer >= 0 && li != layer) continue;
        const int state = layers[static_cast<std::size_t>(li)].FindState(stateNameHash);
        if (state >= 0) {
            QueuePlay(li, state, normalizedTime);
            return;
        }
    }
    Log::Warning("Animator.Play: state hash " + std::to_string(stateNameHash) + " could not be found on " +
                 name());
}

// Turns a parameter of whatever type into a number for state times and speeds: a bool or trigger
// counts as 1 or 0, and a missing parameter gives 0 without a warning.
float Animator::ParameterFloat(const std::string& name) {
    Parameter* p = FindParameter(StringToHash(name));
    if (p == nullptr) return 0.0f;
    switch (p->type) {
        case AnimatorControllerParameterType::Float:
            return p->f;
        case AnimatorControllerParameterType::Int:
            return static_cast<float>(p->i);
        default:
            return p->b ? 1.0f : 0.0f;
    }
}

// Every condition must hold, so an empty list passes and a missing parameter fails the transition.
// Comparisons use the value as a float: an Int of 3 passes Greater 2 but not Greater 3. Equals
// compares exactly, with no tolerance.
bool Animator::ConditionsHold(const AnimatorStateTransition& t) {
    for (const auto& c : t.conditions) {
        Parameter* p = FindParameter(StringToHash(c.parameter));
        if (p == nullptr) return false;
        const float value = p->type == AnimatorControllerParameterType::Float ? p->f
                            : p->type == AnimatorControllerParameterType::Int ? static_cast<float>(p->i)
                                                                              : (p->b ? 1.0f : 0.0f);
        bool holds = false;
        switch (c.mode) {
            case AnimatorConditionMode::If:
                holds = p->b;
                break;
            case AnimatorConditionMode::IfNot:
                holds = !p->b;
                break;
            case AnimatorConditionMode::Greater:
                holds = value > c.threshold;
                break;
            case AnimatorConditionMode::Less:
                holds = value < c.threshold;
                break;
            case AnimatorConditionMode::Equals:
                holds = value == c.threshold;
                break;
            case AnimatorConditionMode::NotEqual:
                holds = value != c.threshold;
                break;
        }
        if (!holds) return false;
    }
    return true;
}

// Clears just the triggers that the taken transition names; others stay set for later transitions.
void Animator::ConsumeTriggers(const AnimatorStateTransition& t) {
    for (const auto& c : t.conditions) {
        Parameter* p = FindParameter(StringToHash(c.parameter));
        if (p != nullptr && p->type == AnimatorControllerParameterType::Trigger) p->b = false;
    }
}

// Below 1 the exit time recurs in each loop. With 0.75, moving from 1.7 to 1.8 passes it, as
// floor(1.05) is greater than floor(0.95), while moving from 0.8 to 0.9 does not. From 1 on it is
// a single threshold that stays reached once the time is past it.
bool Animator::ExitTimeReached(const AnimatorStateTransition& t, float previous, float current) const {
    if (!t.hasExitTime) return true;
    const float e = t.exitTime;
    if (e >= 1.0f) return current >= e;
    // A point e + k of any loop k passed in (previous, current].
    return current > previous && std::floor(current - e) > std::floor(previous - e);
}

// Returns the first transition that can fire, trying the any-state ones before those of the
// current state, so list order sets the priority. The layer must be in a valid state. The result
// points into the controller.
const AnimatorStateTransition* Animator::FindTransition(int layerIndex, float previous, float current) {
    const auto& definition = _controller->layers[static_cast<std::size_t>(layerIndex)];
    const int currentState = _layers[static_cast<std::size_t>(layerIndex)].state;
    auto fires = [&](const AnimatorStateTransition& t, bool anyState) {
        // A transition with neither conditions nor an exit time would fire at once on each update,
        // so it is passed over like a muted one.
        if (t.mute || (t.conditions.empty() && !t.hasExitTime)) return false;
        const int destination = definition.FindState(std::string_view(t.destinationState));
        if (destination < 0) return false;
        // Without this check an any-state transition whose condition stays true would restart its
        // own destination on every update.
        if (anyState && destination == currentState && !t.canTransitionToSelf) return false;
        return ExitTimeReached(t, previous, current) && ConditionsHold(t);
    };
    for (const auto& t : definition.anyStateTransitions)
        if (fires(t, true)) return &t;
    for (const auto& t : definition.states[static_cast<std::size_t>(currentState)].transitions)
        if (fires(t, false)) return &t;
    return nullptr;
}

// A state without a clip, or with one of length 0, counts as 1 second long, which keeps Update
// from dividing by zero and lets its normalized time run on.
float Animator::StateLength(const AnimatorState& state) const {
    const float length = state.motion ? state.motion->length() : 0.0f;
    return length > 0.0f ? length : 1.0f;
}

// Describes a state at the given normalized time; an index out of range gives a
// default-constructed info. It is const and cannot bind, so it searches _parameters directly for
// the speed multiplier.
AnimatorStateInfo Animator::InfoOf(int layerIndex, int stateIndex, float time) const {
    AnimatorStateInfo info;
    if (!_controller || layerIndex < 0 || static_cast<std::size_t>(layerIndex) >= _controller->layers.size())
        return info;
    const auto& definition = _controller->layers[static_cast<std::size_t>(layerIndex)];
    if (stateIndex < 0 || static_cast<std::size_t>(stateIndex) >= definition.states.size()) return info;
    const auto& state = definition.states[static_cast<std::size_t>(stateIndex)];
    info.shortNameHash = state.nameHash();
    info.fullPathHash = StringToHash(definition.name + "." + state.name);
    info.tagHash = StringToHash(state.tag);
    info.normalizedTime = time;
    info.length = StateLength(state);
    info.speed = state.speed;
    info.loop = state.motion && state.motion->isLooping();
    if (!state.speedParameter.empty()) {
        for (const auto& p : _parameters)
            if (p.name == state.speedParameter && p.type == AnimatorControllerParameterType::Float)
                info.speedMultiplier = p.f;
    }
    return info;
}

// The span points into the layer's own list and is valid only until the layers are cleared, one
// reason why Rebind waits for a running update.
std::span<StateMachineBehaviour* const> Animator::BehavioursOf(Layer& layer, int stateIndex) {
    // A controller edited in code after binding may have states this animator made no copies for.
    if (stateIndex < 0 || static_cast<std::size_t>(stateIndex) >= layer.views.size()) return {};
    return layer.views[static_cast<std::size_t>(stateIndex)];
}

// State and time are stored before the callbacks, so a behaviour that asks for the current state
// gets the new one. The loop stops as soon as a behaviour has destroyed the animator.
void Animator::Enter(int layerIndex, int stateIndex, float time) {
    Layer& layer = _layers[static_cast<std::size_t>(layerIndex)];
    layer.state = stateIndex;
    layer.time = time;
    const AnimatorStateInfo info = InfoOf(layerIndex, stateIndex, time);
    const Ref<Animator> self(this);
    const auto behaviours = BehavioursOf(layer, stateIndex);
    for (std::size_t i = 0; i < behaviours.size() && self; ++i) {
        StateMachineBehaviour* b = behaviours[i];
        Contain("StateMachineBehaviour.OnStateEnter", [&] { b->OnStateEnter(*this, info, layerIndex); });
    }
}

// Must run before Enter replaces the state, as the info and the behaviours are those of the state
// being left. A layer that has no state yet has nothing to exit.
void Animator::Exit(int layerIndex) {
    Layer& layer = _layers[static_cast<std::size_t>(layerIndex)];
    if (layer.state < 0) return;
    const AnimatorStateInfo info = InfoOf(layerIndex, layer.state, layer.time);
    const Ref<Animator> self(this);
    const auto behaviours = BehavioursOf(layer, layer.state);
    for (std::size_t i = 0; i < behaviours.size() && self; ++i) {
        StateMachineBehaviour* b = behaviours[i];
        Contain("StateMachineBehaviour.OnStateExit", [&] { b->OnStateExit(*this, info, layerIndex); });
    }
}

// Layer 0 is sampled whatever its weight. Higher layers are skipped at weight 0 or below; at any
// other weight they write their pose in full, over what lower layers wrote to the same properties.
void Animator::Sample(int layerIndex) {
    const Layer& layer = _layers[static_cast<std::size_t>(layerIndex)];
    if (layerIndex > 0 && layer.weight <= 0.0f) return;
    const auto& state = _controller->layers[static_cast<std::size_t>(layerIndex)]
                            .states[static_cast<std::size_t>(layer.state)];
    if (!state.motion) return;
    const float length = state.motion->length();
    // Layer time counts in clip lengths and keeps growing over the loops. At 2.25 with a 2 second
    // clip, a looping state samples at 0.25 * 2 = 0.5 seconds, while one that does not loop stays
    // at its end, 2 seconds.
    float t = layer.time;
    if (state.motion->isLooping())
        t -= std::floor(t);
    else
        t = std::clamp(t, 0.0f, 1.0f);
    state.motion->SampleAnimation(gameObject(), t * length);
}

void Animator::Update(float deltaTime) {
    if (!_controller || !isActiveAndEnabled()) return;
    EnsureBound();
    // Keep the controller alive for this evaluation even if a behaviour replaces it.
    const std::shared_ptr<AnimatorController> controller = _controller;
    // A state behaviour may destroy the animator's object at once: then nothing of it is touched again.
    const Ref<Animator> self(this);
    // A counter rather than a flag, since a behaviour may call Update again from inside its
    // callback.
    ++_updating;
    const float dt = deltaTime * _speed;
    for (int li = 0; li < static_cast<int>(_layers.size()) && !_rebindRequested; ++li) {
        Layer& layer = _layers[static_cast<std::size_t>(li)];
        const auto& definition = controller->layers[static_cast<std::size_t>(li)];
        // The controller may have lost states since the last update. The layer then has no state
        // and goes on to its default one, without an exit call.
        if (layer.state >= static_cast<int>(definition.states.size())) layer.state = -1;
        bool entered = false;
        if (layer.hasPending && layer.pendingState < static_cast<int>(definition.states.size())) {
            // Cleared before the callbacks, so a Play made from one of them stays queued for the
            // next update.
            layer.hasPending = false;
            Exit(li);
            // _updating is not lowered on these early returns, because the counter is gone
            // together with the animator.
            if (!self) return;
            Enter(li, layer.pendingState, layer.pendingTime);
            if (!self) return;
            entered = true;
        } else if (layer.state < 0) {
            const int initial = definition.DefaultStateIndex();
            // A layer without a default state stays idle and writes no pose.
            if (initial < 0) continue;
            Enter(li, initial, definition.states[static_cast<std::size_t>(initial)].cycleOffset);
            if (!self) return;
            entered = true;
        }
        const AnimatorState& state = definition.states[static_cast<std::size_t>(layer.state)];
        // Taken before the time moves, as exit times are tested against the span from here to the
        // new time. On the update that enters a state both ends are normally equal, so an exit
        // time below 1 cannot fire yet.
        const float previous = layer.time;
        // A time parameter sets the normalized time outright, and speeds and delta time have no
        // effect on it.
        if (!state.timeParameter.empty()) {
            layer.time = ParameterFloat(state.timeParameter);
        } else if (!entered) {
            const float multiplier =
                state.speedParameter.empty() ? 1.0f : ParameterFloat(state.speedParameter);
            // Converts seconds to clip lengths: 0.5 seconds at speed 1 and multiplier 2 in a 4
            // second clip adds 0.25.
            layer.time += dt * state.speed * multiplier / StateLength(state);
        }
        // A state gets OnStateEnter on its first update and OnStateUpdate only from the next one
        // on.
        if (!entered) {
            const AnimatorStateInfo info = InfoOf(li, layer.state, layer.time);
            const auto behaviours = BehavioursOf(layer, layer.state);
            for (std::size_t i = 0; i < behaviours.size() && self; ++i) {
                StateMachineBehaviour* b = behaviours[i];
                Contain("StateMachineBehaviour.OnStateUpdate", [&] { b->OnStateUpdate(*this, info, li); });
            }
            if (!self) return;
        }
        // A behaviour may have set another controller. FindTransition and Sample read _controller,
        // whose states need no longer match the old layers, so the loop has to end here.
        if (_rebindRequested) break;
        if (const auto* transition = FindTransition(li, previous, layer.time)) {
            // Done before the exit and enter calls, so a trigger that a behaviour sets there is
            // kept for the next update.
            ConsumeTriggers(*transition);
            // Found for certain, as FindTransition passes over transitions whose destination does
            // not exist.
            const int destination = definition.FindState(std::string_view(transition->destinationState));
            Exit(li);
            if (!self) return;
            Enter(li, destination, transition->offset);
            if (!self) return;
        }
        if (_rebindRequested) break;
        // Comes after the transition, so the new state's pose shows in the same update that enters
        // it.
        Sample(li);
    }
    --_updating;
    // Only the outermost update carries out a delayed Rebind; an inner one would clear the layers
    // that the outer one is still using.
    if (_updating == 0 && _rebindRequested) {
        _rebindRequested = false;
        Rebind();
    }
}

// Reads the bound layers without binding, so before the first use it returns a default info. A
// queued Play does not show here until Update has entered the state.
AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layerIndex) const {
    if (layerIndex < 0 || static_cast<std::size_t>(layerIndex) >= _layers.size()) return {};
    const Layer& layer = _layers[static_cast<std::size_t>(layerIndex)];
    return InfoOf(layerIndex, layer.state, layer.time);
}

// Asks the controller itself, so it works before the animator is bound.
bool Animator::HasState(int layerIndex, int stateNameHash) const {
    if (!_controller || layerIndex < 0 || static_cast<std::size_t>(layerIndex) >= _controller->layers.size())
        return false;
    return _controller->layers[static_cast<std::size_t>(layerIndex)].FindState(stateNameHash) >= 0;
}

int Animator::layerCount() const {
    return _controller ? static_cast<int>(_controller->layers.size()) : 0;
}

std::string Animator::GetLayerName(int layerIndex) const {
    if (layerIndex < 0 || layerIndex >= layerCount()) return {};
    return _controller->layers[static_cast<std::size_t>(layerIndex)].name;
}

// Returns the first layer with this name, or -1.
int Animator::GetLayerIndex(std::string_view layerName) const {
    for (int i = 0; i < layerCount(); ++i)
        if (_controller->layers[static_cast<std::size_t>(i)].name == layerName) return i;
    return -1;
}

// Layer 0 reports full weight whatever is stored; an index without a bound layer reports 0.
float Animator::GetLayerWeight(int layerIndex) const {
    if (layerIndex < 0 || static_cast<std::size_t>(layerIndex) >= _layers.size()) return 0.0f;
    return layerIndex == 0 ? 1.0f : _layers[static_cast<std::size_t>(layerIndex)].weight;
}

// Requests for layer 0 are ignored. The weight belongs to the bound layer, so a rebind brings back
// the controller's default.
void Animator::SetLayerWeight(int layerIndex, float weight) {
    EnsureBound();
    if (layerIndex <= 0 || static_cast<std::size_t>(layerIndex) >= _layers.size()) return;
    _layers[static_cast<std::size_t>(layerIndex)].weight = weight;
}

// Parameter values and current states are not among the fields, so an animator made from a
// document starts from the controller's defaults.
void Animator::Describe(Fields<Animator>& f) {
    f.Field("runtimeAnimatorController", &Animator::_controller)
        .Field("speed", &Animator::_speed)
        .Field("updateMode", &Animator::updateMode)
        .Field("keepAnimatorStateOnDisable", &Animator::keepAnimatorStateOnDisable);
}

}  // namespace engine
