// PlayableDirector: plays a TimelineAsset on the scene: time, play state, wrap mode, and the graph of
// the asset's tracks bound to scene objects.
//
// Rules it keeps:
// - GameTime and UnscaledGameTime players that are playing advance at frame step 10 (Animators) by the
//   frame's scaled or unscaled delta, then evaluate. Manual players never advance by themselves:
//   EvaluateGraph(dt) advances a playing one by dt and evaluates; Evaluate() applies the current time.
// - At the end (time >= duration, finite duration): Hold keeps time at the duration and goes on
//   playing (the last pose shows); Loop wraps the time; None stops the player (time back to
//   initialTime). A Hold player shows min(time, duration) after Evaluate.
// - SetTime only moves the time; the next evaluation applies it.
// - The graph is built on Play or the first evaluation (OnGraphStart to every clip behaviour), and torn
//   down by Stop, by a new asset and by disabling the player (OnGraphStop; activation tracks apply
//   their post-playback state).
// - playOnAwake plays whenever the player is enabled; disabling it stops it.
// - Tracks are bound by name to scene objects; clip behaviours find scene objects through named
//   references (ExposedReference).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/delegate.h"
#include "engine/core/object.h"
#include "engine/render/timeline_asset.h"

namespace engine {

enum class DirectorUpdateMode { GameTime, UnscaledGameTime, Manual };
enum class DirectorWrapMode { Hold, Loop, None };
enum class PlayState { Paused, Playing };

void Describe(EnumValues<DirectorUpdateMode>& e);
void Describe(EnumValues<DirectorWrapMode>& e);

struct TimelineBinding {
    std::string track;
    Ref<GameObject> object;
    static void Describe(Fields<TimelineBinding>& f);
};

struct ExposedReferenceValue {
    std::string name;
    Ref<GameObject> object;
    static void Describe(Fields<ExposedReferenceValue>& f);
};

class PlayableDirector final : public Component {
  public:
    PlayableDirector() = default;
    PlayableDirector(const PlayableDirector& other);
    ~PlayableDirector() override;

    const std::shared_ptr<TimelineAsset>& playableAsset() const { return _asset; }
    // A different asset stops the current graph first.
    void SetPlayableAsset(std::shared_ptr<TimelineAsset> asset);

    DirectorUpdateMode timeUpdateMode() const { return _updateMode; }
    void SetTimeUpdateMode(DirectorUpdateMode mode) { _updateMode = mode; }
    DirectorWrapMode extrapolationMode() const { return _wrapMode; }
    void SetExtrapolationMode(DirectorWrapMode mode) { _wrapMode = mode; }
    bool playOnAwake = true;
    double initialTime = 0.0;

    double time() const { return _time; }
    void SetTime(double time) { _time = time; }
    // The asset's duration; 0 without one.
    double duration() const { return _asset ? _asset->duration() : 0.0; }
    PlayState state() const { return _state; }
    bool isGraphValid() const { return _graphBuilt; }

    // Without an asset: a warning, nothing else.
    void Play();
    void Play(std::shared_ptr<TimelineAsset> asset);
    void Pause();
    void Resume() { Play(); }
    void Stop();
    void Evaluate();
    void EvaluateGraph(double deltaTime);
    void RebuildGraph();

    void SetGenericBinding(std::string_view trackName, GameObject* object);
    GameObject* GetGenericBinding(std::string_view trackName) const;
    void SetReferenceValue(std::string_view name, GameObject* object);
    void ClearReferenceValue(std::string_view name);
    // Null when unset or destroyed.
    GameObject* GetReferenceValue(std::string_view name) const;

    // This player's copies of its clip behaviours, in track and clip order (empty before the graph).
    template <class T>
    T* GetBehaviour() const {
        for (const auto& c : _clips)
            if (auto* t = dynamic_cast<T*>(c.behaviour.get())) return t;
        return nullptr;
    }

    MulticastDelegate<PlayableDirector&> played;
    MulticastDelegate<PlayableDirector&> paused;
    MulticastDelegate<PlayableDirector&> stopped;

    void Awake() override { _time = initialTime; }
    void OnEnable() override;
    void OnDisable() override;

    // Frame loop entry: advance by the frame's delta when playing on game time.
    void AdvanceFrame(float scaledDelta, float unscaledDelta);

    static void Describe(Fields<PlayableDirector>& f);

  private:
    struct ClipState {
        int track = 0;
        int clip = 0;
        std::unique_ptr<PlayableBehaviour> behaviour;
        bool playing = false;
    };
    struct ActivationState {
        int track = 0;
        Ref<GameObject> object;
        bool wasActive = false;
    };

    void BuildGraph();
    void TearDownGraph();
    void Apply(double time, double deltaTime);
    void PauseClips();
    bool Covers(const TimelineClip& clip, double time) const;
    FrameData FrameOf(const ClipState& state, double time, double deltaTime) const;

    std::shared_ptr<TimelineAsset> _asset;
    // Keeps the asset the graph was built from alive while the graph exists.
    std::shared_ptr<TimelineAsset> _graphAsset;
    DirectorUpdateMode _updateMode = DirectorUpdateMode::GameTime;
    DirectorWrapMode _wrapMode = DirectorWrapMode::Hold;
    double _time = 0.0;
    PlayState _state = PlayState::Paused;
    bool _graphBuilt = false;
    // Set while clip callbacks run: a teardown they ask for waits until they are done.
    int _applying = 0;
    bool _teardownRequested = false;
    std::vector<TimelineBinding> _bindings;
    std::vector<ExposedReferenceValue> _references;
    std::vector<ClipState> _clips;
    std::vector<ActivationState> _activations;
};

template <class T>
T* ExposedReference<T>::Resolve(const PlayableDirector& director) const {
    GameObject* object = director.GetReferenceValue(exposedName);
    if (object == nullptr) return nullptr;
    if constexpr (std::is_same_v<T, GameObject>) {
        return object;
    } else {
        return object->GetComponent<T>();
    }
}

}  // namespace engine
