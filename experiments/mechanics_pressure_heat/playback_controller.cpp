/*
 * Moves a timeline and its particle systems by hand, with the _paused flag deciding whether a
 * frame advances them. Awake and OnEnable find the player and put it in manual mode, and Update
 * then feeds one and the same step to the timeline and the particles. A jump in time, whether from
 * Seek, a restart or a loop, sets the player first and then rebuilds the particles through
 * ResetParticlesTo. Both the rebuild and the normal advance end in SimulateInSteps, which cuts the
 * time into bounded slices.
 */
#include "experiments/mechanics_pressure_heat/playback_controller.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/math/number_format.h"

namespace lab::mechanics_pressure_heat {

namespace {

// Tells whether a duration can serve as an upper bound. Zero, negative, infinite and NaN durations
// all fail, so callers neither clamp to them nor loop on them.
bool LimitedAbove(double duration) {
    return duration > 0.0 && std::isfinite(duration);
}

}  // namespace

void PlaybackController::Describe(engine::Fields<PlaybackController>& f) {
    f.Field("director", &PlaybackController::director);
    f.Field("playbackSpeed", &PlaybackController::playbackSpeed);
    f.Field("playOnStart", &PlaybackController::playOnStart);
    f.Field("loopTimeline", &PlaybackController::loopTimeline);
    f.Field("endEpsilon", &PlaybackController::endEpsilon);
    f.Field("forceRestartOnEnable", &PlaybackController::forceRestartOnEnable);
    f.Field("forceRestartNextFrame", &PlaybackController::forceRestartNextFrame);
    f.Field("controlledParticles", &PlaybackController::controlledParticles);
    f.Field("maxSimStep", &PlaybackController::maxSimStep);
    f.Field("fixedRandomSeed", &PlaybackController::fixedRandomSeed);
    f.Operation("TogglePause", &PlaybackController::TogglePause);
    f.Operation("SetSpeed", &PlaybackController::SetSpeed);
    f.Operation("Restart", &PlaybackController::Restart);
}

double PlaybackController::PlaybackTime() const {
    const engine::PlayableDirector* player = director.Get();
    return player ? player->time() : 0.0;
}

// Leaves the particles alone: the next Update with a positive step resumes them in
// AdvanceParticles.
void PlaybackController::Play() {
    _paused = false;
    if (engine::PlayableDirector* player = director.Get()) player->Play();
}

void PlaybackController::Pause() {
    // Set even without a player, because Update goes by this flag and corrects the player's state
    // to match it.
    _paused = true;
    if (engine::PlayableDirector* player = director.Get()) player->Pause();
    for (const auto& system : controlledParticles)
        if (Controlled(system)) system->Pause(true);
}

void PlaybackController::TogglePause() {
    if (_paused)
        Play();
    else
        Pause();
}

void PlaybackController::SetSpeed(float speed) {
    playbackSpeed = std::max(speed, 0.0f);
}

void PlaybackController::Restart() {
    // Seek keeps the paused state it finds, so Play has to follow to lift a pause.
    Seek(0);
    Play();
}

void PlaybackController::Seek(double newTime) {
    engine::PlayableDirector* player = director.Get();
    if (player == nullptr) return;
    // With a duration of 10, -3 becomes 0 and 15 becomes 10; with a duration of 0, 15 stays 15.
    double t = std::max(newTime, 0.0);
    if (LimitedAbove(player->duration())) t = std::min(t, player->duration());
    player->SetTime(t);
    player->Evaluate();
    ResetParticlesTo(t);
    // Puts the player back in the state _paused asks for, so seeking neither starts nor stops
    // playback.
    if (_paused)
        player->Pause();
    else
        player->Play();
}

void PlaybackController::Awake() {
    TakeDirector();
    PreparePlayer();
    PrepareParticles();
}

void PlaybackController::OnEnable() {
    TakeDirector();
    PreparePlayer();
    // PreparePlayer has already rewound the timeline; this seek also rebuilds the particles at 0.
    if (forceRestartOnEnable) Seek(0);
    if (playOnStart)
        Play();
    else
        Pause();
}

void PlaybackController::Start() {
    if (forceRestartNextFrame) StartRoutine(RestartAfterFirstFrame());
}

// Waits into the following frame and then to its end, after Update has advanced the timeline, so
// the seek discards that progress. It needs forceRestartOnEnable as well as the flag tested in
// Start.
engine::Routine PlaybackController::RestartAfterFirstFrame() {
    co_await engine::NextFrame{};
    co_await engine::WaitForEndOfFrame{};
    if (director && forceRestartOnEnable) Seek(0);
}

void PlaybackController::Update() {
    engine::PlayableDirector* player = director.Get();
    if (player == nullptr) return;
    if (_paused) {
        // The player may have been started from elsewhere; the flag wins, here and in the opposite
        // case below.
        if (player->state() == engine::PlayState::Playing) player->Pause();
        return;
    }
    if (player->state() != engine::PlayState::Playing) player->Play();
    const double step = static_cast<double>(engine::Time::unscaledDeltaTime()) * playbackSpeed;
    // Tested before the step, on the time the last frame reached. With duration 10 and endEpsilon
    // 0.02, a frame starting at 9.98 or later wraps to 0 and then advances by its own full step.
    if (loopTimeline && LimitedAbove(player->duration()) &&
        player->time() >= player->duration() - endEpsilon) {
        player->SetTime(0);
        player->Evaluate();
        ResetParticlesTo(0);
    }
    player->EvaluateGraph(step);
    AdvanceParticles(step);
}

void PlaybackController::TakeDirector() {
    // A director assigned in the scene takes precedence over one on the same object.
    if (!director) director = GetComponent<engine::PlayableDirector>();
}

void PlaybackController::PreparePlayer() {
    engine::PlayableDirector* player = director.Get();
    if (player == nullptr) return;
    player->SetTimeUpdateMode(engine::DirectorUpdateMode::Manual);
    player->SetExtrapolationMode(engine::DirectorWrapMode::Hold);
    player->Stop();
    player->SetTime(0);
    player->Evaluate();
}

void PlaybackController::PrepareParticles() {
    for (const auto& ref : controlledParticles) {
        engine::ParticleSystem* system = ref.Get();
        if (system == nullptr) continue;
        system->Stop(true, engine::ParticleSystemStopBehavior::StopEmittingAndClear);
        system->main().simulationSpace = engine::ParticleSystemSimulationSpace::Local;
        system->SetUseAutoRandomSeed(false);
        system->SetRandomSeed(fixedRandomSeed);
    }
}

// Rebuilds the particles as they stand after t seconds. Clearing and reseeding before the
// simulation gives each run the same start; t = 2.5 with a step of 0.05 takes about 50 slices, and
// t = 0 leaves the systems empty.
void PlaybackController::ResetParticlesTo(double t) {
    if (t > kMaxResimulatedSeconds) {
        engine::Log::Warning("PlaybackController: a seek to " + engine::Format("{0:F1}", t) +
                             " s re-simulates the particles over the last " +
                             engine::Format("{0:F0}", kMaxResimulatedSeconds) + " s only");
    }
    const double span = std::min(t, kMaxResimulatedSeconds);
    for (const auto& ref : controlledParticles) {
        if (!Controlled(ref)) continue;
        engine::ParticleSystem& system = *ref;
        system.Stop(true, engine::ParticleSystemStopBehavior::StopEmittingAndClear);
        system.SetUseAutoRandomSeed(false);
        system.SetRandomSeed(fixedRandomSeed);
        system.Play(true);
        SimulateInSteps(system, span);
        // The reference is tested again because the system may have gone during the simulation.
        if (_paused && ref) ref->Pause(true);
    }
}

void PlaybackController::AdvanceParticles(double seconds) {
    // At speed 0 this returns before Play, so the particles stay exactly as they are.
    if (controlledParticles.empty() || seconds <= 0.0) return;
    for (const auto& ref : controlledParticles) {
        if (!Controlled(ref)) continue;
        ref->Play(true);
        SimulateInSteps(*ref, seconds);
    }
}

// Consumes the time in slices no longer than SimStep: 0.12 s at 0.05 gives 0.05, 0.05 and 0.02.
// The local reference ends the loop if the system is destroyed on the way.
void PlaybackController::SimulateInSteps(engine::ParticleSystem& system, double seconds) {
    const engine::Ref<engine::ParticleSystem> alive(&system);
    const double most = SimStep();
    for (double left = seconds; left > 0.0 && alive;) {
        const double s = std::min(left, most);
        alive->Simulate(static_cast<float>(s), true, false, true);
        left -= s;
    }
}

// Must return a value above 0, or the loop in SimulateInSteps would never use up its time. The
// flag keeps the warning from recurring on each frame.
float PlaybackController::SimStep() {
    if (maxSimStep > 0.0f) return maxSimStep;
    if (!_warnedSimStep) {
        _warnedSimStep = true;
        engine::Log::Warning("PlaybackController: maxSimStep must be above 0; the particles step by " +
                             engine::Format("{0:F2}", kDefaultSimStep) + " s");
    }
    return kDefaultSimStep;
}

bool PlaybackController::Controlled(const engine::Ref<engine::ParticleSystem>& system) {
    return system && system->gameObject().activeInHierarchy();
}

}  // namespace lab::mechanics_pressure_heat
