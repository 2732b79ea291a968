/*
 * Plays a timeline asset on scene objects by keeping a time and applying the asset's tracks at
 * that time. Starting or evaluating builds a graph: a private copy of each clip behaviour plus the
 * prior state of activated objects. Each evaluation then drives activation and animation tracks
 * first and clip behaviours after them. Teardown pauses and stops the behaviours, then settles the
 * activated objects. Callbacks may call back into the player, so _applying counts the passes in
 * progress and a teardown asked for during one is put off through _teardownRequested.
 */
#include "engine/render/playable_director.h"

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/contain.h"
#include "engine/core/log.h"
#include "engine/render/render_loop.h"
#include "engine/serial/engine_codecs.h"

namespace engine {

void Describe(EnumValues<DirectorUpdateMode>& e) {
    e.Value("GameTime", DirectorUpdateMode::GameTime)
        .Value("UnscaledGameTime", DirectorUpdateMode::UnscaledGameTime)
        .Value("Manual", DirectorUpdateMode::Manual);
}

void Describe(EnumValues<DirectorWrapMode>& e) {
    e.Value("Hold", DirectorWrapMode::Hold)
        .Value("Loop", DirectorWrapMode::Loop)
        .Value("None", DirectorWrapMode::None);
}

void TimelineBinding::Describe(Fields<TimelineBinding>& f) {
    f.Field("track", &TimelineBinding::track).Field("object", &TimelineBinding::object);
}

void ExposedReferenceValue::Describe(Fields<ExposedReferenceValue>& f) {
    f.Field("name", &ExposedReferenceValue::name).Field("object", &ExposedReferenceValue::object);
}

// Copies settings and bindings but nothing of a run: the graph, its behaviours, the play state and
// the event handlers are left out. The copy's time is the initial time, not the other's current
// one.
PlayableDirector::PlayableDirector(const PlayableDirector& other)
    : Component(other),
      playOnAwake(other.playOnAwake),
      initialTime(other.initialTime),
      _asset(other._asset),
      _updateMode(other._updateMode),
      _wrapMode(other._wrapMode),
      _time(other.initialTime),
      _bindings(other._bindings),
      _references(other._references) {}

PlayableDirector::~PlayableDirector() {
    // OnDisable removes the player too, and one that was never enabled was never added, so Remove
    // has to accept a player that is not in the list.
    detail::RenderLoop::Get().directors.Remove(this);
}

void PlayableDirector::OnEnable() {
    auto& loop = detail::RenderLoop::Get();
    loop.EnsureHooked();
    loop.directors.Add(this);
    // The asset is checked here so that a player without one stays quiet instead of logging Play's
    // warning on every enable.
    if (playOnAwake && _asset) Play();
}

void PlayableDirector::OnDisable() {
    detail::RenderLoop::Get().directors.Remove(this);
    Stop();
}

// Play state and time are kept. A player that was playing goes on with the new asset, whose graph
// is built by the next evaluation. Setting the same asset again leaves the running graph alone.
void PlayableDirector::SetPlayableAsset(std::shared_ptr<TimelineAsset> asset) {
    if (asset == _asset) return;
    if (_graphBuilt) TearDownGraph();
    _asset = std::move(asset);
}

void PlayableDirector::Play() {
    if (!_asset) {
        Log::Warning("PlayableDirector.Play: " + name() + " has no timeline asset");
        return;
    }
    // Built before the state changes, so OnGraphStart runs before the player counts as playing. A
    // Play while already playing ends at the next line and does not raise `played` again.
    if (!_graphBuilt) BuildGraph();
    if (_state == PlayState::Playing) return;
    _state = PlayState::Playing;
    played.Invoke(*this);
}

void PlayableDirector::Play(std::shared_ptr<TimelineAsset> asset) {
    SetPlayableAsset(std::move(asset));
    Play();
}

// The graph stays built, so Play resumes with the same behaviours. Clips marked as not playing
// here get OnBehaviourPlay again at the next evaluation that finds the time inside them.
void PlayableDirector::Pause() {
    if (_state != PlayState::Playing) return;
    _state = PlayState::Paused;
    PauseClips();
    paused.Invoke(*this);
}

void PlayableDirector::Stop() {
    // Read before anything changes: `stopped` is raised only if there was a graph or a running
    // state to end, so stopping an idle player just rewinds it.
    const bool active = _graphBuilt || _state == PlayState::Playing;
    // Before the teardown, so a stop reached again from inside it reports nothing twice.
    _state = PlayState::Paused;
    if (_graphBuilt) TearDownGraph();
    _time = initialTime;
    if (active) stopped.Invoke(*this);
}

// Replaces the behaviours with fresh copies while time and play state stay as they are.
void PlayableDirector::RebuildGraph() {
    if (_graphBuilt) TearDownGraph();
    // Asked from a clip callback the teardown waits, and the next evaluation builds afresh.
    if (_asset && !_graphBuilt) BuildGraph();
}

// Shows the current time without moving it, whether playing or not. Under Hold only the local `t`
// is clamped: with a duration of 5 and a time of 7, the frame at 5 is shown and _time remains 7.
void PlayableDirector::Evaluate() {
    if (!_asset) return;
    if (!_graphBuilt) BuildGraph();
    double t = _time;
    const double d = duration();
    if (_wrapMode == DirectorWrapMode::Hold && std::isfinite(d) && t > d) t = d;
    Apply(t, 0.0);
}

void PlayableDirector::EvaluateGraph(double deltaTime) {
    if (!_asset) return;
    if (!_graphBuilt) BuildGraph();
    if (_state == PlayState::Playing) {
        _time += deltaTime;
        const double d = duration();
        // An infinite duration has no end to reach, so no wrap mode applies to it.
        if (std::isfinite(d) && _time >= d) {
            switch (_wrapMode) {
                case DirectorWrapMode::Hold:
                    _time = d;
                    break;
                case DirectorWrapMode::Loop:
                    // The remainder keeps the overshoot: with a duration of 4, a time of 4.1
                    // becomes 0.1 and 9 becomes 1. The test for zero avoids fmod by zero, which
                    // gives NaN.
                    _time = d > 0.0 ? std::fmod(_time, d) : 0.0;
                    break;
                case DirectorWrapMode::None:
                    // The last frame shows, then the player stops.
                    Apply(d, deltaTime);
                    // Stop rewinds _time and ends the graph, so this step must return before the
                    // shared Apply below.
                    Stop();
                    return;
            }
        }
    } else {
        // Evaluating while not playing still refreshes the frame, but behaviours are told that no
        // time has passed.
        deltaTime = 0.0;
    }
    double t = _time;
    const double d = duration();
    if (_wrapMode == DirectorWrapMode::Hold && std::isfinite(d) && t > d) t = d;
    Apply(t, deltaTime);
}

void PlayableDirector::AdvanceFrame(float scaledDelta, float unscaledDelta) {
    // A Manual player is not moved by frames; its time advances only when EvaluateGraph is called
    // directly.
    if (_state != PlayState::Playing || _updateMode == DirectorUpdateMode::Manual) return;
    EvaluateGraph(_updateMode == DirectorUpdateMode::UnscaledGameTime ? unscaledDelta : scaledDelta);
}

void PlayableDirector::BuildGraph() {
    // The graph holds its own reference to the asset. Clip and activation states store indexes
    // into its tracks, which must keep matching even if _asset is replaced.
    _graphAsset = _asset;
    _clips.clear();
    _activations.clear();
    const auto& tracks = _graphAsset->tracks;
    for (std::size_t ti = 0; ti < tracks.size(); ++ti) {
        const auto& track = tracks[ti];
        if (track.type == TimelineTrackType::Activation) {
            // The object's state is recorded before any clip has touched it, because Revert
            // restores this value at teardown.
            GameObject* bound = GetGenericBinding(track.name);
            _activations.push_back(ActivationState{static_cast<int>(ti), Ref<GameObject>(bound),
                                                   bound != nullptr && bound->activeSelf()});
        }
        if (track.type != TimelineTrackType::Playable) continue;
        for (std::size_t ci = 0; ci < track.clips.size(); ++ci) {
            auto behaviour = track.clips[ci].behaviour.Create();
            if (!behaviour) continue;
            _clips.push_back(
                ClipState{static_cast<int>(ti), static_cast<int>(ci), std::move(behaviour), false});
        }
    }
    // Set before the callbacks, so an OnGraphStart that evaluates or plays this director does not
    // build a second graph inside the first.
    _graphBuilt = true;
    ++_applying;
    for (std::size_t i = 0; i < _clips.size(); ++i)
        Contain("PlayableBehaviour.OnGraphStart", [&] { _clips[i].behaviour->OnGraphStart(*this); });
    --_applying;
    if (_applying == 0 && _teardownRequested) TearDownGraph();
}

void PlayableDirector::PauseClips() {
    if (!_graphAsset) return;
    ++_applying;
    for (std::size_t i = 0; i < _clips.size(); ++i) {
        if (!_clips[i].playing) continue;
        // Cleared before the callback, so a pause reached again from inside it does not report
        // this clip twice.
        _clips[i].playing = false;
        const FrameData info = FrameOf(_clips[i], _time, 0.0);
        Contain("PlayableBehaviour.OnBehaviourPause",
                [&] { _clips[i].behaviour->OnBehaviourPause(*this, info); });
    }
    --_applying;
}

void PlayableDirector::TearDownGraph() {
    // A callback is running over _clips, and clearing the list now would destroy the behaviour
    // being called. The request is remembered for a later pass to carry out.
    if (_applying > 0) {
        _teardownRequested = true;
        return;
    }
    _teardownRequested = false;
    if (!_graphBuilt) return;
    PauseClips();
    ++_applying;
    for (std::size_t i = 0; i < _clips.size(); ++i)
        Contain("PlayableBehaviour.OnGraphStop", [&] { _clips[i].behaviour->OnGraphStop(*this); });
    --_applying;
    // Activation changes run OnEnable and OnDisable elsewhere, and hiding this player's own object
    // stops it again: the graph is gone before they run.
    const std::vector<ActivationState> activations = std::move(_activations);
    // Moving leaves _graphAsset null, which makes Apply return at once if an activation change
    // calls it. The local reference keeps the tracks readable for the loop below.
    const std::shared_ptr<TimelineAsset> asset = std::move(_graphAsset);
    _clips.clear();
    _activations.clear();
    _graphBuilt = false;
    for (const auto& a : activations) {
        GameObject* object = a.object.Get();
        // The object was unbound when the graph was built or has been destroyed since.
        if (object == nullptr) continue;
        switch (asset->tracks[static_cast<std::size_t>(a.track)].postPlaybackState) {
            case ActivationPostPlayback::Active:
                object->SetActive(true);
                break;
            case ActivationPostPlayback::Inactive:
                object->SetActive(false);
                break;
            case ActivationPostPlayback::Revert:
                object->SetActive(a.wasActive);
                break;
            case ActivationPostPlayback::LeaveAsIs:
                break;
        }
    }
}

// Clips cover their start but not their end, so neighbours do not overlap. The exception is a clip
// reaching the end of the timeline. With clips 0 to 2 and 2 to 5, time 2 belongs to the second
// alone, and time 5 still belongs to it, so Hold and None can show the last frame.
bool PlayableDirector::Covers(const TimelineClip& clip, double time) const {
    if (time < clip.start) return false;
    if (time < clip.end()) return true;
    const double d = _graphAsset ? _graphAsset->duration() : 0.0;
    return time <= clip.end() && clip.end() >= d;
}

FrameData PlayableDirector::FrameOf(const ClipState& state, double time, double deltaTime) const {
    const auto& clip = _graphAsset->tracks[static_cast<std::size_t>(state.track)]
                           .clips[static_cast<std::size_t>(state.clip)];
    FrameData info;
    // A clip starting at 2 with a clip-in of 0.5 gives 1.5 at time 3. The value is not clamped, so
    // on a pause after leaving the clip it can lie outside the clip's range.
    info.time = time - clip.start + clip.clipIn;
    info.deltaTime = deltaTime;
    info.clipDuration = clip.duration;
    info.clip = &clip;
    return info;
}

void PlayableDirector::Apply(double time, double deltaTime) {
    // Keeps the tracks alive through this pass, since SetActive and the callbacks can run code
    // that stops the player or changes its asset.
    const std::shared_ptr<TimelineAsset> asset = _graphAsset;
    if (!asset) return;
    ++_applying;
    for (const auto& track : asset->tracks) {
        // A muted or empty track leaves its object as it is; an empty activation track does not
        // hide it.
        if (track.muted || track.clips.empty()) continue;
        GameObject* bound = GetGenericBinding(track.name);
        if (bound == nullptr) continue;
        if (track.type == TimelineTrackType::Activation) {
            bool active = false;
            for (const auto& clip : track.clips) active = active || Covers(clip, time);
            bound->SetActive(active);
            continue;
        }
        if (track.type != TimelineTrackType::Animation) continue;
        // The clip under the time, else the last one that ended before it, else the first one.
        const TimelineClip* chosen = nullptr;
        // No early exit, so where clips overlap the later one in the list wins.
        for (const auto& clip : track.clips)
            if (clip.animationClip && Covers(clip, time)) chosen = &clip;
        if (chosen == nullptr) {
            for (const auto& clip : track.clips)
                if (clip.animationClip && clip.end() <= time && (!chosen || clip.end() > chosen->end()))
                    chosen = &clip;
        }
        if (chosen == nullptr) {
            for (const auto& clip : track.clips)
                if (clip.animationClip && (!chosen || clip.start < chosen->start)) chosen = &clip;
        }
        if (chosen == nullptr) continue;
        // The clamp makes gaps hold a pose. With clips 0 to 2 and 4 to 6, time 3 picks the first
        // and samples its end at 2; a time before the first clip samples that clip's beginning.
        double local = std::clamp(time - chosen->start, 0.0, chosen->duration) + chosen->clipIn;
        const double length = chosen->animationClip->length();
        // A looping animation repeats inside a longer clip: with a length of 1, a local time of
        // 2.5 samples 0.5.
        if (chosen->animationClip->isLooping() && length > 0.0) local = std::fmod(local, length);
        chosen->animationClip->SampleAnimation(*bound, static_cast<float>(local));
    }
    // Goes by index over a list that stays put while _applying is above zero. Once a teardown is
    // requested the remaining clips are skipped, and those still playing get their pause from the
    // teardown.
    for (std::size_t i = 0; i < _clips.size() && !_teardownRequested; ++i) {
        ClipState& state = _clips[i];
        const auto& track = asset->tracks[static_cast<std::size_t>(state.track)];
        const auto& clip = track.clips[static_cast<std::size_t>(state.clip)];
        // Muting counts as being outside, so a track muted during play gets OnBehaviourPause at
        // the next evaluation.
        const bool inside = !track.muted && Covers(clip, time);
        const FrameData info = FrameOf(state, time, deltaTime);
        if (inside && !state.playing) {
            state.playing = true;
            Contain("PlayableBehaviour.OnBehaviourPlay",
                    [&] { state.behaviour->OnBehaviourPlay(*this, info); });
        }
        // Not an else of the block above: the evaluation that enters a clip sends OnBehaviourPlay
        // and then its first ProcessFrame. An unbound track still gets the call, with a null
        // binding.
        if (inside) {
            GameObject* bound = GetGenericBinding(track.name);
            Contain("PlayableBehaviour.ProcessFrame",
                    [&] { state.behaviour->ProcessFrame(*this, info, bound); });
        } else if (state.playing) {
            state.playing = false;
            Contain("PlayableBehaviour.OnBehaviourPause",
                    [&] { state.behaviour->OnBehaviourPause(*this, info); });
        }
    }
    --_applying;
    // Only the outermost pass carries out a waiting teardown; an Apply nested in a callback leaves
    // it to its caller.
    if (_applying == 0 && _teardownRequested) TearDownGraph();
}

// Keeps one entry per track name, as lookups stop at the first match. Passing null empties the
// entry but leaves it in the list.
void PlayableDirector::SetGenericBinding(std::string_view trackName, GameObject* object) {
    for (auto& b : _bindings) {
        if (b.track == trackName) {
            b.object = object;
            return;
        }
    }
    _bindings.push_back(TimelineBinding{std::string(trackName), Ref<GameObject>(object)});
}

// Null has two meanings here: no entry for the track, or an entry whose object is not alive.
GameObject* PlayableDirector::GetGenericBinding(std::string_view trackName) const {
    for (const auto& b : _bindings)
        if (b.track == trackName) return b.object.Get();
    return nullptr;
}

void PlayableDirector::SetReferenceValue(std::string_view name, GameObject* object) {
    for (auto& r : _references) {
        if (r.name == name) {
            r.object = object;
            return;
        }
    }
    _references.push_back(ExposedReferenceValue{std::string(name), Ref<GameObject>(object)});
}

// Removes the entry itself, whereas SetReferenceValue with null keeps the name with no object.
void PlayableDirector::ClearReferenceValue(std::string_view name) {
    std::erase_if(_references, [&](const ExposedReferenceValue& r) { return r.name == name; });
}

GameObject* PlayableDirector::GetReferenceValue(std::string_view name) const {
    for (const auto& r : _references)
        if (r.name == name) return r.object.Get();
    return nullptr;
}

// Some field names differ from their members, such as extrapolationMode for _wrapMode, so renaming
// a member need not change the described name. Current time, play state and graph are not
// described.
void PlayableDirector::Describe(Fields<PlayableDirector>& f) {
    f.Field("playableAsset", &PlayableDirector::_asset)
        .Field("timeUpdateMode", &PlayableDirector::_updateMode)
        .Field("extrapolationMode", &PlayableDirector::_wrapMode)
        .Field("playOnAwake", &PlayableDirector::playOnAwake)
        .Field("initialTime", &PlayableDirector::initialTime)
        .Field("bindings", &PlayableDirector::_bindings)
        .Field("references", &PlayableDirector::_references);
}

}  // namespace engine
