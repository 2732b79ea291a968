/*
 * Holds clips as named states, moves the playing ones forward in time and writes their poses to
 * the component's own object. OnEnable puts the player in the render loop's list of clip players;
 * OnDisable and the destructor take it out, so the loop keeps no pointer to a dead player. Play,
 * Stop and Rewind change only flags and times in _states; a pose reaches the object through Apply,
 * which AdvanceFrame and Sample call.
 */
#include "engine/render/animation.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/render/render_loop.h"

namespace engine {

// The copy takes the states with their times and playing flags and shares the clip objects, but
// joins the render loop only through its own OnEnable.
Animation::Animation(const Animation& other) : Component(other), clips(other.clips), _states(other._states) {}

Animation::~Animation() {
    detail::RenderLoop::Get().clipPlayers.Remove(this);
}

void Animation::Describe(Fields<Animation>& f) {
    f.Field("clips", &Animation::clips);
    f.Operation("Stop", static_cast<void (Animation::*)()>(&Animation::Stop));
}

void Animation::Awake() {
    // Null entries are passed over; of two clips with the same name the later one replaces the
    // earlier.
    for (const auto& clip : clips)
        if (clip) AddClip(clip, clip->name());
}

void Animation::OnEnable() {
    auto& loop = detail::RenderLoop::Get();
    loop.EnsureHooked();
    loop.clipPlayers.Add(this);
}

void Animation::OnDisable() {
    detail::RenderLoop::Get().clipPlayers.Remove(this);
}

Animation::State* Animation::GetState(std::string_view name) {
    for (State& state : _states)
        if (state.name == name) return &state;
    return nullptr;
}

AnimationClip* Animation::GetClip(std::string_view name) const {
    for (const State& state : _states)
        if (state.name == name) return state.clip.get();
    return nullptr;
}

void Animation::AddClip(std::shared_ptr<AnimationClip> clip, std::string name) {
    if (!clip) return;
    if (State* held = GetState(name)) {
        // Speed and the playing flag stay as they are, so a name that is playing goes on with the
        // new clip from 0.
        held->clip = std::move(clip);
        held->time = 0.0f;
        return;
    }
    _states.push_back(State{std::move(name), std::move(clip)});
}

bool Animation::Play(std::string_view name) {
    State* state = GetState(name);
    if (state == nullptr) {
        Log::Warning("Animation: no clip named '" + std::string(name) + "' on " + gameObject().name());
        return false;
    }
    for (State& other : _states)
        if (&other != state) other.playing = false;
    state->playing = true;
    return true;
}

void Animation::Stop(std::string_view name) {
    if (State* state = GetState(name)) state->playing = false;
}

void Animation::Stop() {
    for (State& state : _states) state.playing = false;
}

void Animation::Rewind(std::string_view name) {
    if (State* state = GetState(name)) state->time = 0.0f;
}

void Animation::Sample(std::string_view name) {
    if (const State* state = GetState(name)) Apply(*state);
}

bool Animation::IsPlaying(std::string_view name) const {
    for (const State& state : _states)
        if (state.name == name) return state.playing;
    return false;
}

bool Animation::isPlaying() const {
    return std::any_of(_states.begin(), _states.end(), [](const State& s) { return s.playing; });
}

void Animation::Apply(const State& state) {
    if (state.clip) state.clip->SampleAnimation(gameObject(), state.time);
}

void Animation::AdvanceFrame(float deltaTime) {
    for (State& state : _states) {
        if (!state.playing || !state.clip) continue;
        const float length = state.clip->length();
        state.time += deltaTime * state.speed;
        if (state.clip->isLooping() && length > 0.0f) {
            // Rounding down wraps in both directions: with length 2, a time of 2.5 becomes 0.5 and
            // -0.5 becomes 1.5.
            state.time = state.time - length * std::floor(state.time / length);
        } else if (state.time >= length) {
            state.time = length;
            state.playing = false;
        }
        Apply(state);
    }
}

}  // namespace engine
