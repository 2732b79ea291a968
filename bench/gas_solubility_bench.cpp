// The gas-solubility vessel (molecule simulator, bubbles, compressor and the preset hub between them)
// under 1000 preset changes 1 to 10 frames apart at 60 frames a second, each frame timed through the
// frame loop. Beside it, a bare loop moving the same number of molecules in plain arrays, resized at
// once to each preset's counts. Goal: no frame over 1 ms on one core (max_frame_us, frames_over_1ms),
// and once settled the molecule, bubble, object and routine counts equal those one change to the same
// preset leaves (settled_* beside single_*). The molecules cannot always meet it: a rising transition
// counts only the molecules that exist, so spawns still running from the changes before it overshoot,
// and it ends at the gas target less what it dissolves, so the count depends on the road taken.
// Routines and bubbles settle to the same counts, and every object is a listed one. The settled
// vessel's frame at preset 3 is timed too.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <memory>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/process_state.h"
#include "engine/core/runtime.h"
#include "engine/math/random.h"
#include "engine/register_engine_types.h"
#include "engine/render/material.h"
#include "engine/render/shader.h"
#include "engine/serial/asset_database.h"
#include "engine/serial/json_model.h"
#include "experiments/mechanics_pressure_heat/pressure_state_manager.h"
#include "experiments/mechanics_pressure_heat/register_mechanics_pressure_heat_types.h"
#include "experiments/mechanics_pressure_heat/wander_motion.h"

namespace {

using lab::mechanics_pressure_heat::BubblePressureBubbles;
using lab::mechanics_pressure_heat::HenryLawSimulator;
using lab::mechanics_pressure_heat::ObjectVibration;
using lab::mechanics_pressure_heat::PressureStateManager;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kChanges = 1000;

std::shared_ptr<engine::Template> Body(const char* name, const char* material) {
    engine::Json renderer = {{"type", "MeshRenderer"}, {"fields", {{"sharedMaterials", {material}}}}};
    engine::Json root = {{"name", name}, {"components", engine::Json::array({renderer})}};
    return std::make_shared<engine::Template>(engine::Json{{"objects", engine::Json::array({root})}});
}

struct Vessel {
    HenryLawSimulator* henry = nullptr;
    BubblePressureBubbles* bubbles = nullptr;
    PressureStateManager* hub = nullptr;
};

// The scene's vessel, built in code after a full reset.
Vessel BuildVessel() {
    engine::Log::SetConsoleEnabled(false);
    engine::ResetProcessState();
    engine::RegisterEngineTypes(engine::TypeRegistry::Get());
    lab::mechanics_pressure_heat::RegisterMechanicsPressureHeatTypes(engine::TypeRegistry::Get());
    auto lit = std::make_shared<engine::Material>(engine::Shader::Find(engine::Shader::kLitName));
    engine::AssetDatabase::Get().Add("bench/Lit", lit);
    auto glow = std::make_shared<engine::Material>(engine::Shader::Find("Lab/Glow"));

    Vessel v;
    auto& experiment = engine::GameObject::Create("Experiment");
    v.henry = &engine::GameObject::Create("Vessel", experiment).AddComponent<HenryLawSimulator>();
    v.henry->moleculeTemplate = Body("Molecule", "bench/Lit");
    v.bubbles = &engine::GameObject::Create("Bubbles", experiment).AddComponent<BubblePressureBubbles>();
    v.bubbles->bubbleTemplate = Body("Bubble", "bench/Lit");
    v.bubbles->bottomY = -0.04f;
    auto& compressorObject = engine::GameObject::Create("Compressor", experiment);
    auto& compressor = compressorObject.AddComponent<ObjectVibration>();
    compressor.needle = &engine::GameObject::Create("Needle", compressorObject).transform();
    v.hub = &engine::GameObject::Create("Hub", experiment).AddComponent<PressureStateManager>();
    v.hub->henrySystem = v.henry;
    v.hub->bubbleSystem = v.bubbles;
    v.hub->vibrationSystem = &compressor;
    engine::Runtime::Get().RunFrames(2, kFrame);
    return v;
}

struct Counts {
    int molecules = 0;
    int bubbles = 0;
    // Child objects of the simulator and the bubbles: what is listed, and nothing orphaned.
    int objects = 0;
    std::size_t routines = 0;
};

Counts Settle(const Vessel& v) {
    engine::Runtime::Get().RunFrames(60 * 20, kFrame);
    Counts c;
    c.molecules = v.henry->Count();
    for (const auto& b : v.bubbles->bubbles()) c.bubbles += b ? 1 : 0;
    c.objects = v.henry->transform().childCount() + v.bubbles->transform().childCount();
    c.routines = engine::Runtime::Get().runningRoutineCount();
    return c;
}

// The longest and the mean of the frames it times, in this thread's processor time (so a shared
// machine's preemption does not count as the frame's), and how many took over 1 ms.
struct FrameClock {
    double worst = 0;
    double total = 0;
    std::int64_t frames = 0;
    std::int64_t over = 0;

    static double ThreadMicroseconds() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
    }

    template <class F>
    void Time(F&& frame) {
        const double begin = ThreadMicroseconds();
        frame();
        const double us = ThreadMicroseconds() - begin;
        worst = std::max(worst, us);
        total += us;
        over += us > 1000 ? 1 : 0;
        ++frames;
    }
    void Report(benchmark::State& state) const {
        state.counters["max_frame_us"] = worst;
        state.counters["mean_frame_us"] = frames > 0 ? total / static_cast<double>(frames) : 0;
        state.counters["frames_over_1ms"] = static_cast<double>(over);
        state.counters["frames"] = static_cast<double>(frames);
    }
};

// The preset changes and the frames after each: the same for the layer and the bare loop.
struct Churn {
    std::vector<int> presets;
    std::vector<int> gaps;
    Churn() {
        engine::RandomGenerator random(43);
        for (int i = 0; i < kChanges; ++i) {
            presets.push_back(random.Range(0, 4));
            gaps.push_back(random.Range(1, 11));
        }
    }
};

void Layer_VesselPresetChurn(benchmark::State& state) {
    const Churn churn;
    FrameClock clock;
    Counts settled;
    Counts single;
    for (auto _ : state) {
        const Vessel v = BuildVessel();
        engine::Runtime& runtime = engine::Runtime::Get();
        for (int i = 0; i < kChanges; ++i) {
            v.hub->SetPreset(churn.presets[static_cast<std::size_t>(i)]);
            for (int f = 0; f < churn.gaps[static_cast<std::size_t>(i)]; ++f)
                clock.Time([&] { runtime.Step(kFrame); });
        }
        state.PauseTiming();
        settled = Settle(v);
        const Vessel fresh = BuildVessel();
        fresh.hub->SetPreset(churn.presets.back());
        single = Settle(fresh);
        engine::ResetProcessState();
        state.ResumeTiming();
    }
    clock.Report(state);
    state.counters["settled_molecules"] = settled.molecules;
    state.counters["single_molecules"] = single.molecules;
    state.counters["settled_objects"] = settled.objects;
    state.counters["single_objects"] = single.objects;
    state.counters["settled_bubbles"] = settled.bubbles;
    state.counters["single_bubbles"] = single.bubbles;
    state.counters["settled_routines"] = static_cast<double>(settled.routines);
    state.counters["single_routines"] = static_cast<double>(single.routines);
}

void Layer_VesselSettledFrame(benchmark::State& state) {
    const Vessel v = BuildVessel();
    v.hub->SetPreset(3);
    Settle(v);
    engine::Runtime& runtime = engine::Runtime::Get();
    for (auto _ : state) runtime.Step(kFrame);
    state.counters["molecules"] = v.henry->Count();
    engine::ResetProcessState();
}

// Plain arrays moved by the same wandering steps, without scene objects, routines or a frame loop.
struct BareGas {
    std::vector<engine::Vector3> positions, velocities, noises;
    engine::RandomGenerator rand{5};

    void Resize(int n) {
        while (static_cast<int>(positions.size()) > n) {
            positions.pop_back();
            velocities.pop_back();
            noises.pop_back();
        }
        while (static_cast<int>(positions.size()) < n) {
            positions.push_back({0, 0.02f, 0});
            velocities.push_back(lab::mechanics_pressure_heat::RandomUnitDirection(rand) * 0.04f);
            noises.push_back(lab::mechanics_pressure_heat::RandomUnitDirection(rand));
        }
    }

    void Step(float dt) {
        for (std::size_t i = 0; i < positions.size(); ++i) {
            engine::Vector3& v = velocities[i];
            lab::mechanics_pressure_heat::SteerAndDrag(v, noises[i], rand, dt, {});
            v = lab::mechanics_pressure_heat::SpeedToward(v, 0.04f, dt * 0.05f);
            engine::Vector3& p = positions[i];
            p += v * dt;
            if (std::fabs(p.y) > 0.04f) {
                p.y = std::clamp(p.y, -0.04f, 0.04f);
                v.y = -0.9f * v.y;
            }
            const float r = std::sqrt(p.x * p.x + p.z * p.z);
            if (r > 0.04f) {
                const engine::Vector3 n(p.x / r, 0, p.z / r);
                v = (v - n * (2 * engine::Vector3::Dot(v, n))) * 0.9f;
                p.x = n.x * 0.04f;
                p.z = n.z * 0.04f;
            }
        }
    }
};

void Bare_VesselPresetChurn(benchmark::State& state) {
    const Churn churn;
    const int molecules[] = {0, 40, 70, 100};
    const int dissolved[] = {0, 5, 15, 30};
    FrameClock clock;
    for (auto _ : state) {
        BareGas gas;
        for (int i = 0; i < kChanges; ++i) {
            const int p = churn.presets[static_cast<std::size_t>(i)];
            gas.Resize(molecules[p] + dissolved[p]);
            for (int f = 0; f < churn.gaps[static_cast<std::size_t>(i)]; ++f) {
                clock.Time([&] {
                    gas.Step(kFrame);
                    benchmark::DoNotOptimize(gas.positions.data());
                });
            }
        }
    }
    clock.Report(state);
}

void Bare_VesselSettledFrame(benchmark::State& state) {
    BareGas gas;
    gas.Resize(130);
    for (auto _ : state) {
        gas.Step(kFrame);
        benchmark::DoNotOptimize(gas.positions.data());
    }
    state.counters["molecules"] = 130;
}

BENCHMARK(Layer_VesselPresetChurn)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Bare_VesselPresetChurn)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Layer_VesselSettledFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(Bare_VesselSettledFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
