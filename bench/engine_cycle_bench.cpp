// The engine cycle's playback: a seek re-simulates every controlled particle system from time 0 in
// steps of 0.05 s, and play at 3x advances each by one such step a frame. Seeks to 5, 10 and 30 s
// over 1, 4 and 8 systems of 200 and 1000 particles, and the played frame through the frame loop;
// beside them, the same simulation called on the systems directly, without the playback. Goals: a
// seek to 30 s costs at most 3.3 times one to 10 s (it grows with the time, no faster); a seek to
// 10 s over four systems of 500 fits one 16.7 ms frame on one core; a frame at 3x takes under 1 ms
// and allocates nothing (allocs_per_frame 0).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/process_state.h"
#include "engine/core/runtime.h"
#include "engine/render/particle_system.h"
#include "engine/render/playable_director.h"
#include "engine/render/timeline_asset.h"
#include "engine/testing/allocation_counter.h"
#include "experiments/mechanics_pressure_heat/playback_controller.h"

namespace {

using lab::mechanics_pressure_heat::PlaybackController;

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kSimStep = 0.05f;

// A looping emitter that keeps about `particles` alive: each lives a second, `particles` a second
// are born.
engine::ParticleSystem& Emitter(int index, int particles) {
    auto& system =
        engine::GameObject::Create("Emitter" + std::to_string(index)).AddComponent<engine::ParticleSystem>();
    system.Stop(true, engine::ParticleSystemStopBehavior::StopEmittingAndClear);
    auto& main = system.main();
    main.duration = 1;
    main.loop = true;
    main.playOnAwake = false;
    main.maxParticles = particles;
    main.startLifetime = 1.0f;
    main.startSpeed = engine::MinMaxCurve(1.0f, 3.0f);
    main.gravityModifier = 0.3f;
    system.emission().rateOverTime = static_cast<float>(particles);
    system.SetUseAutoRandomSeed(false);
    system.SetRandomSeed(123456);
    return system;
}

std::vector<engine::ParticleSystem*> Emitters(int systems, int particles) {
    std::vector<engine::ParticleSystem*> made;
    for (int i = 0; i < systems; ++i) made.push_back(&Emitter(i, particles));
    return made;
}

// The engine object of the scene: a minute-long timeline and its playback over the systems.
PlaybackController& Cycle(int systems, int particles) {
    engine::Log::SetConsoleEnabled(false);
    engine::ResetProcessState();
    const auto emitters = Emitters(systems, particles);
    auto timeline = std::make_shared<engine::TimelineAsset>();
    timeline->durationMode = engine::TimelineDurationMode::FixedLength;
    timeline->fixedDuration = 60;
    auto& object = engine::GameObject::Create("Engine");
    object.SetActive(false);
    auto& player = object.AddComponent<engine::PlayableDirector>();
    player.playOnAwake = false;
    player.SetPlayableAsset(timeline);
    auto& playback = object.AddComponent<PlaybackController>();
    for (engine::ParticleSystem* system : emitters) playback.controlledParticles.emplace_back(system);
    object.SetActive(true);
    engine::Runtime::Get().RunFrames(3, kFrame);
    return playback;
}

int Alive(const PlaybackController& playback) {
    int alive = 0;
    for (const auto& system : playback.controlledParticles) alive += system->particleCount();
    return alive;
}

void Layer_Seek(benchmark::State& state) {
    const auto seconds = static_cast<double>(state.range(0));
    PlaybackController& playback = Cycle(static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
    for (auto _ : state) {
        playback.Seek(seconds);
        benchmark::ClobberMemory();
    }
    state.counters["particles"] = Alive(playback);
    engine::ResetProcessState();
}

// The same re-simulation on the systems themselves: clear, seed, play, then steps of 0.05 s.
void Bare_Seek(benchmark::State& state) {
    const auto seconds = static_cast<float>(state.range(0));
    engine::Log::SetConsoleEnabled(false);
    engine::ResetProcessState();
    const auto systems = Emitters(static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
    for (auto _ : state) {
        for (engine::ParticleSystem* system : systems) {
            system->Stop(false, engine::ParticleSystemStopBehavior::StopEmittingAndClear);
            system->Play(false);
            for (float left = seconds; left > 0; left -= kSimStep) system->Simulate(kSimStep, false);
        }
        benchmark::ClobberMemory();
    }
    int alive = 0;
    for (const engine::ParticleSystem* system : systems) alive += system->particleCount();
    state.counters["particles"] = alive;
    engine::ResetProcessState();
}

void Report(benchmark::State& state, long long allocations, std::int64_t frames) {
    state.counters["allocs_per_frame"] =
        frames > 0 ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
    state.SetItemsProcessed(frames);
}

// A whole frame at 3x through the frame loop: the playback advances the timeline and each system by
// 0.05 s.
void Layer_Play3x(benchmark::State& state) {
    PlaybackController& playback = Cycle(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    playback.SetSpeed(3);
    engine::Runtime& runtime = engine::Runtime::Get();
    // Into the steady state: every system at its full count, its storage grown.
    runtime.RunFrames(120, kFrame);
    const long long before = engine::testing::AllocationCount();
    std::int64_t frames = 0;
    for (auto _ : state) {
        runtime.Step(kFrame);
        ++frames;
    }
    Report(state, engine::testing::AllocationCount() - before, frames);
    state.counters["particles"] = Alive(playback);
    engine::ResetProcessState();
}

void Bare_Play3x(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    engine::ResetProcessState();
    const auto systems = Emitters(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (engine::ParticleSystem* system : systems) system->Simulate(2, false);
    const long long before = engine::testing::AllocationCount();
    std::int64_t frames = 0;
    for (auto _ : state) {
        for (engine::ParticleSystem* system : systems) system->Simulate(3 * kFrame, false);
        benchmark::ClobberMemory();
        ++frames;
    }
    Report(state, engine::testing::AllocationCount() - before, frames);
    engine::ResetProcessState();
}

void SeekCases(benchmark::internal::Benchmark* b) {
    b->ArgNames({"seconds", "systems", "particles"});
    for (int particles : {200, 1000})
        for (int systems : {1, 4, 8})
            for (int seconds : {5, 10, 30}) b->Args({seconds, systems, particles});
    b->Args({10, 4, 500});
    b->Unit(benchmark::kMillisecond);
}

void PlayCases(benchmark::internal::Benchmark* b) {
    b->ArgNames({"systems", "particles"});
    for (int particles : {200, 1000})
        for (int systems : {1, 4, 8}) b->Args({systems, particles});
    b->Args({4, 500});
    b->Unit(benchmark::kMicrosecond);
}

}  // namespace

BENCHMARK(Layer_Seek)->Apply(SeekCases);
BENCHMARK(Bare_Seek)->Apply(SeekCases);
BENCHMARK(Layer_Play3x)->Apply(PlayCases);
BENCHMARK(Bare_Play3x)->Apply(PlayCases);

BENCHMARK_MAIN();
