// Animation: a clip player that holds animation clips under names and plays them on its own object
// (clip paths are relative to it), for scenes that switch poses by clip rather than through an
// animator's state graph.
//
// Rules it keeps:
// - Clips listed in `clips` are held under their own names from Awake on; AddClip holds one more (or
//   replaces the one of that name).
// - Playing clips advance at frame step 10 (Animators), after the animators, by the frame's scaled
//   delta times their speed, and their pose is applied every frame they play. A clip that is not
//   looping applies its end pose once and stops there; a looping one wraps.
// - Play(name) stops every other clip; a clip that is already playing goes on from where it is, one
//   that is not starts at its current time (0 unless rewound or set). An unknown name is a warning.
// - Stop keeps the time; Rewind sets it to 0; Sample applies the pose at the current time whether or
//   not the clip plays. None of them touches a clip the player does not hold.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/animation_clip.h"
#include "engine/serial/type_registry.h"

namespace engine {

class Animation final : public Component {
  public:
    struct State {
        std::string name;
        std::shared_ptr<AnimationClip> clip;
        float time = 0.0f;
        float speed = 1.0f;
        bool playing = false;
    };

    std::vector<std::shared_ptr<AnimationClip>> clips;

    Animation() = default;
    Animation(const Animation& other);
    ~Animation() override;

    // The clip held under `name`, or null.
    AnimationClip* GetClip(std::string_view name) const;
    int GetClipCount() const { return static_cast<int>(_states.size()); }
    void AddClip(std::shared_ptr<AnimationClip> clip, std::string name);
    bool Play(std::string_view name);
    void Stop(std::string_view name);
    void Stop();
    void Rewind(std::string_view name);
    void Sample(std::string_view name);
    bool IsPlaying(std::string_view name) const;
    bool isPlaying() const;
    // Null for a name the player does not hold.
    State* GetState(std::string_view name);

    // Advances the playing clips by `deltaTime` and applies their poses (the frame loop's step).
    void AdvanceFrame(float deltaTime);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    static void Describe(Fields<Animation>& f);

  private:
    void Apply(const State& state);

    std::vector<State> _states;
};

}  // namespace engine
