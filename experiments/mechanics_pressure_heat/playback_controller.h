// The engine cycle's hand-driven playback: a timeline player that never advances by itself, moved
// every frame by the frame time unaffected by the engine's time scale times this controller's speed,
// and particle systems kept exactly in step with it.
//
// Rules it keeps:
// - The player is prepared (manual time update, hold at the end, stopped at time 0 and evaluated
//   once) at creation and at every enable; the particles only at creation (stopped and cleared,
//   local space, automatic seed off, the fixed seed).
// - A seek re-simulates every controlled system that is active in the scene from time 0 with the
//   fixed seed, in steps of at most maxSimStep, so a time shows the same particles however it was
//   reached. At most kMaxResimulatedSeconds are re-simulated (with a warning): a timeline of
//   infinite duration must not stall the frame. A maxSimStep of 0 or less is taken as the default
//   step, with one warning.
// - Paused, nothing advances; inactive systems are neither paused, advanced nor re-simulated.
// - Past the end without looping the player holds its last frame while the particles simulate on.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/render/particle_system.h"
#include "engine/render/playable_director.h"
#include "engine/serial/type_registry.h"

namespace lab::mechanics_pressure_heat {

class PlaybackController : public engine::Component {
  public:
    static constexpr float kDefaultSimStep = 0.05f;
    static constexpr double kMaxResimulatedSeconds = 600.0;

    engine::Ref<engine::PlayableDirector> director;
    float playbackSpeed = 1;
    bool playOnStart = true;
    bool loopTimeline = false;
    double endEpsilon = 0.02;
    bool forceRestartOnEnable = true;
    bool forceRestartNextFrame = true;
    std::vector<engine::Ref<engine::ParticleSystem>> controlledParticles;
    float maxSimStep = kDefaultSimStep;
    std::uint32_t fixedRandomSeed = 123456;

    bool _paused = false;

    bool IsPaused() const { return _paused; }
    // 0 without a player.
    double PlaybackTime() const;

    void Play();
    void Pause();
    void TogglePause();
    // Never below 0.
    void SetSpeed(float speed);
    void Restart();
    void Seek(double newTime);

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;

    static void Describe(engine::Fields<PlaybackController>& f);

  private:
    void TakeDirector();
    void PreparePlayer();
    void PrepareParticles();
    void ResetParticlesTo(double t);
    void AdvanceParticles(double seconds);
    void SimulateInSteps(engine::ParticleSystem& system, double seconds);
    float SimStep();
    engine::Routine RestartAfterFirstFrame();
    static bool Controlled(const engine::Ref<engine::ParticleSystem>& system);

    bool _warnedSimStep = false;
};

}  // namespace lab::mechanics_pressure_heat
