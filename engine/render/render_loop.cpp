/*
 * Advances the registered render components once per frame and closes the frame's trails and draw
 * log. EnsureHooked ties Animate and EndFrame to two runtime stages, and Reset empties the lists
 * and allows hooking again.
 */
#include "engine/render/render_loop.h"

#include "engine/core/process_state.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/render/animation.h"
#include "engine/render/animator.h"
#include "engine/render/graphics.h"
#include "engine/render/particle_system.h"
#include "engine/render/playable_director.h"
#include "engine/render/trail_renderer.h"
#include "engine/render/visual_effect.h"

namespace engine::detail {

RenderLoop& RenderLoop::Get() {
    // Never destroyed: components unregister from their destructors, which may run at exit.
    static RenderLoop* loop = [] {
        // Runs on first use only; the callback calls Get later, once the pointer is set.
        AddProcessStateReset("engine.render.loop", [] { Get().Reset(); });
        return new RenderLoop();
    }();
    return *loop;
}

// The flag keeps repeated calls from adding the hooks twice, which would advance everything twice
// per frame.
void RenderLoop::EnsureHooked() {
    if (_hooked) return;
    _hooked = true;
    Runtime::AddStageHook(FrameStage::Animators, "Render.Animators", [this](float dt) { Animate(dt); });
    Runtime::AddStageHook(FrameStage::EndOfFrame, "Render.EndOfFrame", [this](float) { EndFrame(); });
}

void RenderLoop::Reset() {
    animators.Clear();
    clipPlayers.Clear();
    directors.Clear();
    particleSystems.Clear();
    visualEffects.Clear();
    trails.Clear();
    // The runtime drops its hooks on the same reset; the next user hooks in again.
    _hooked = false;
}

void RenderLoop::Animate(float deltaTime) {
    const float unscaled = Time::unscaledDeltaTime();
    animators.Visit("Animator.Update", [&](Animator& a) {
        // Animators get their delta chosen here, while directors and particle systems receive both
        // and choose themselves.
        a.Update(a.updateMode == AnimatorUpdateMode::UnscaledTime ? unscaled : deltaTime);
    });
    clipPlayers.Visit("Animation.Update", [&](Animation& a) { a.AdvanceFrame(deltaTime); });
    directors.Visit("PlayableDirector.Evaluate",
                    [&](PlayableDirector& d) { d.AdvanceFrame(deltaTime, unscaled); });
    particleSystems.Visit("ParticleSystem.Simulate",
                          [&](ParticleSystem& p) { p.AdvanceFrame(deltaTime, unscaled); });
    visualEffects.Visit("VisualEffect.Update", [&](VisualEffect& v) { v.AdvanceFrame(deltaTime); });
}

void RenderLoop::EndFrame() {
    // Read once, so all trails sample the same instant.
    const double now = Time::timeAsDouble();
    trails.Visit("TrailRenderer.Sample", [&](TrailRenderer& t) { t.Sample(now); });
    DrawLog::Get().EndFrame();
}

}  // namespace engine::detail
