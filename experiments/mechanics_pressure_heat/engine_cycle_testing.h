// Fixtures of the engine-cycle tests: a hand-driven timeline of a chosen length with its playback,
// and looping particle systems it keeps in step.
#pragma once

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/render/particle_system.h"
#include "engine/render/playable_director.h"
#include "engine/render/timeline_asset.h"
#include "engine/testing/particle_digest.h"
#include "experiments/mechanics_pressure_heat/playback_controller.h"

namespace lab::testing {

constexpr double kEndless = std::numeric_limits<double>::infinity();

// A timeline that lasts `seconds` (0: no clip at all; kEndless: for ever).
inline std::shared_ptr<engine::TimelineAsset> TimelineOf(double seconds) {
    auto timeline = std::make_shared<engine::TimelineAsset>();
    if (seconds > 0) {
        timeline->durationMode = engine::TimelineDurationMode::FixedLength;
        timeline->fixedDuration = seconds;
    }
    return timeline;
}

// A looping emitter whose particles differ in speed and lifetime, so a digest tells runs apart.
inline engine::ParticleSystem& Emitter(const std::string& name, float rate = 40) {
    auto& system = engine::GameObject::Create(name).AddComponent<engine::ParticleSystem>();
    system.Stop(true, engine::ParticleSystemStopBehavior::StopEmittingAndClear);
    auto& main = system.main();
    main.duration = 1.5f;
    main.loop = true;
    main.playOnAwake = false;
    main.startLifetime = engine::MinMaxCurve(0.8f, 1.6f);
    main.startSpeed = engine::MinMaxCurve(1.0f, 3.0f);
    main.gravityModifier = 0.3f;
    main.simulationSpace = engine::ParticleSystemSimulationSpace::World;
    system.emission().rateOverTime = rate;
    system.emission().bursts = {engine::Burst(0.5f, 12.0f)};
    return system;
}

using engine::testing::ParticleDigest;

// The engine object: a player of `timeline` and its playback over `particles`, created and
// enabled as a scene builds them (the player does not play by itself).
inline mechanics_pressure_heat::PlaybackController& EngineCycle(
    std::shared_ptr<engine::TimelineAsset> timeline,
    const std::vector<engine::ParticleSystem*>& particles = {}, bool loop = false) {
    auto& object = engine::GameObject::Create("Engine");
    object.SetActive(false);
    auto& player = object.AddComponent<engine::PlayableDirector>();
    player.playOnAwake = false;
    player.SetPlayableAsset(std::move(timeline));
    auto& playback = object.AddComponent<mechanics_pressure_heat::PlaybackController>();
    playback.loopTimeline = loop;
    for (engine::ParticleSystem* system : particles) playback.controlledParticles.emplace_back(system);
    object.SetActive(true);
    return playback;
}

}  // namespace lab::testing
