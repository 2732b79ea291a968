// PlayableBehaviour: script attached to a clip of a timeline's playable track. Every timeline player
// gets its own copy of each clip's behaviour when it builds its graph (see behaviour_types.h).
//
// Callbacks, from the player (playable_director.h): OnGraphStart when the graph is built (Play or the
// first Evaluate), OnBehaviourPlay when an evaluation finds the time inside the clip and the clip was
// not playing, ProcessFrame on every evaluation inside the clip, OnBehaviourPause when the time leaves
// the clip or the player pauses or stops, OnGraphStop when the graph is torn down (Stop, a new asset,
// the player disabled). Each call is contained.
#pragma once

#include <string>

#include "engine/core/object.h"
#include "engine/render/behaviour_types.h"

namespace engine {

class PlayableDirector;
struct TimelineClip;

struct FrameData {
    // Time inside the clip (seconds from its start, plus its clip-in).
    double time = 0.0;
    double deltaTime = 0.0;
    double clipDuration = 0.0;
    const TimelineClip* clip = nullptr;
};

class PlayableBehaviour {
  public:
    virtual ~PlayableBehaviour() = default;

    virtual void OnGraphStart(PlayableDirector& director) { (void)director; }
    virtual void OnGraphStop(PlayableDirector& director) { (void)director; }
    virtual void OnBehaviourPlay(PlayableDirector& director, const FrameData& info) {
        (void)director, (void)info;
    }
    virtual void OnBehaviourPause(PlayableDirector& director, const FrameData& info) {
        (void)director, (void)info;
    }
    // `binding` is the object bound to the clip's track (null when none).
    virtual void ProcessFrame(PlayableDirector& director, const FrameData& info, GameObject* binding) {
        (void)director, (void)info, (void)binding;
    }
};

using PlayableBehaviourPrototype = BehaviourPrototype<PlayableBehaviour>;

template <class T>
void RegisterPlayableBehaviour(std::string name) {
    BehaviourTypes<PlayableBehaviour>::Get().Register<T>(std::move(name));
}

// A scene object a clip behaviour refers to: assets cannot hold scene references, so the behaviour
// keeps a name and the player resolves it (PlayableDirector::SetReferenceValue).
template <class T>
struct ExposedReference {
    std::string exposedName;

    // Null when the player has no live object of type T under the name.
    T* Resolve(const PlayableDirector& director) const;

    static void Describe(Fields<ExposedReference>& f) {
        f.Field("exposedName", &ExposedReference::exposedName);
    }
};

}  // namespace engine
