// The membrane's three species at 1000 particles in each layer (6000 particle objects, each moved
// by its own component every frame: three noise samples, the centre pull, clamps, a transform
// write) with their schedules running, through the frame loop; and the rebuild a scale change makes
// (every particle destroyed and 6000 spawned from their templates). Beside them, a bare loop doing
// the same wander on plain arrays. Goals: a frame within 3 ms and no allocation in a steady frame
// (allocs_per_frame 0); a rebuild within 50 ms. The particles' trigger colliders bring the physics
// step into the frame and its removals into the rebuild; both are the layer's, measured as the
// scene pays them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/process_state.h"
#include "engine/core/runtime.h"
#include "engine/math/mathf.h"
#include "engine/math/random.h"
#include "engine/register_engine_types.h"
#include "engine/serial/asset_database.h"
#include "engine/serial/json_model.h"
#include "experiments/chemistry_biology_earth/experiment2_manager.h"
#include "experiments/chemistry_biology_earth/register_chemistry_biology_earth_types.h"
#include "steady_frames.h"

namespace {

using lab::chemistry_biology_earth::Experiment2Manager;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kPerLayer = 1000;

std::shared_ptr<engine::Template> ParticleTemplate() {
    // As small as a scene's particles, so that their trigger volumes seldom touch.
    engine::Json root = {{"name", "Particle"},
                         {"transform", {{"scale", {0.05, 0.05, 0.05}}}},
                         {"components", engine::Json::array({engine::Json{{"type", "SphereCollider"}}})}};
    return std::make_shared<engine::Template>(engine::Json{{"objects", engine::Json::array({root})}});
}

Experiment2Manager& Membrane() {
    engine::Log::SetConsoleEnabled(false);
    engine::ResetProcessState();
    engine::RegisterEngineTypes(engine::TypeRegistry::Get());
    lab::chemistry_biology_earth::RegisterChemistryBiologyEarthTypes(engine::TypeRegistry::Get());
    auto& root = engine::GameObject::Create("Membrane");
    root.SetActive(false);
    auto& manager = root.AddComponent<Experiment2Manager>();
    manager.autoFromBlueObjects = false;
    const auto particle = ParticleTemplate();
    for (Experiment2Manager::SpeciesConfig* species : {&manager.green, &manager.orange, &manager.purple}) {
        species->particleTemplate = particle;
        species->topCount = kPerLayer;
        species->bottomCount = kPerLayer;
        // All picked during the warm-up; the timed frames see some gliding and riding among the
        // wandering ones.
        species->t2bTotal = 30;
        species->t2bInterval = 0.05f;
        auto& top = engine::GameObject::Create("TopPipe", root);
        top.transform().SetLocalPosition({0, 2, 0});
        auto& bottom = engine::GameObject::Create("BottomPipe", root);
        bottom.transform().SetLocalPosition({0, -2, 0});
        species->topPipe = &top.transform();
        species->bottomPipe = &bottom.transform();
    }
    root.SetActive(true);
    // Steady sizes of the loop's lists and the routines' pool.
    engine::Runtime::Get().RunFrames(150, kFrame);
    return manager;
}

void Layer_MembraneFrame(benchmark::State& state) {
    Experiment2Manager& manager = Membrane();
    const lab::bench::SteadyFrames run = lab::bench::StepFrames(state, kFrame);
    state.counters["allocs_per_frame"] = run.AllocationsPerFrame();
    std::size_t particles = 0;
    for (const auto& runtimeOfSpecies : manager.speciesList)
        particles += runtimeOfSpecies.top.size() + runtimeOfSpecies.bottom.size();
    state.counters["particles"] = static_cast<double>(particles);
    state.SetItemsProcessed(run.frames * static_cast<std::int64_t>(particles));
    engine::ResetProcessState();
}

// A scale change's rebuild with the frame that frees the old particles.
void Layer_MembraneRebuild(benchmark::State& state) {
    Experiment2Manager& manager = Membrane();
    engine::Runtime& runtime = engine::Runtime::Get();
    float f = 1.0f;
    for (auto _ : state) {
        f = f == 1.0f ? 1.5f : 1.0f;
        manager.Rebuild(f);
        runtime.Step(kFrame);
    }
    state.counters["particles"] = 6 * kPerLayer;
    engine::ResetProcessState();
}

// The wander on plain arrays: three noise samples, the pull to the middle, clamps.
void Bare_MembraneFrame(benchmark::State& state) {
    const int n = 6 * kPerLayer;
    std::vector<engine::Vector3> p(n);
    std::vector<float> seeds(3 * n);
    engine::RandomGenerator random(7);
    for (int i = 0; i < n; ++i) p[i] = {random.Range(-6.0f, 6.0f), 2, random.Range(-6.0f, 6.0f)};
    for (float& seed : seeds) seed = 100 * random.value();
    float t = 0;
    for (auto _ : state) {
        t += kFrame;
        for (int i = 0; i < n; ++i) {
            float vx = (engine::Mathf::PerlinNoise(seeds[3 * i], t * 0.6f) - 0.5f) * 1.2f;
            float vz = (engine::Mathf::PerlinNoise(seeds[3 * i + 1], t * 0.6f) - 0.5f) * 1.2f;
            const float dx = -p[i].x, dz = -p[i].z, length = std::sqrt(dx * dx + dz * dz);
            if (length > 1e-5f) {
                vx += dx / length * 0.15f;
                vz += dz / length * 0.15f;
            }
            p[i].x = std::clamp(p[i].x + vx * kFrame, -6.0f, 6.0f);
            p[i].z = std::clamp(p[i].z + vz * kFrame, -6.0f, 6.0f);
            p[i].y = 2 + (engine::Mathf::PerlinNoise(seeds[3 * i + 2], t * 1.02f) - 0.5f) * 0.05f;
        }
        benchmark::DoNotOptimize(p.data());
    }
}

BENCHMARK(Layer_MembraneFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(Bare_MembraneFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(Layer_MembraneRebuild)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
