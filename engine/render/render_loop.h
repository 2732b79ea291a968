// The render module's place in the frame loop (internal).
//
// At frame step 10 (Animators): enabled animators, then clip players, then timeline players updated by game
// time, then particle systems, then visual effects, each in the order they were enabled. At step 12 (end of
// frame): trails take their new points, then the draw log closes the frame. Each update is contained.
// The hooks install themselves on first use and again after a process-state reset.
#pragma once

#include "engine/core/active_list.h"

namespace engine {

class Animator;
class Animation;
class PlayableDirector;
class ParticleSystem;
class VisualEffect;
class TrailRenderer;

namespace detail {

class RenderLoop {
  public:
    static RenderLoop& Get();

    void EnsureHooked();

    ActiveList<Animator> animators;
    ActiveList<Animation> clipPlayers;
    ActiveList<PlayableDirector> directors;
    ActiveList<ParticleSystem> particleSystems;
    ActiveList<VisualEffect> visualEffects;
    ActiveList<TrailRenderer> trails;

  private:
    void Animate(float deltaTime);
    void EndFrame();
    void Reset();

    bool _hooked = false;
};

}  // namespace detail
}  // namespace engine
