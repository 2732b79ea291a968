// The neutral electroscope with a charged rod swinging in and out of range above its disk, so the
// blade swings every frame, every blade slot moves and every electron's path is rebuilt: its own
// update at 40 electrons on the plain stem and at 400 electrons through 6 waypoints, and the 40
// through the whole frame loop. Beside them, a bare loop building and walking the same splines in
// plain arrays. Goals: 40 electrons within 0.1 ms a frame, 400 with 6 waypoints within 1 ms, and a
// steady frame allocates nothing (allocs_per_frame 0: paths, control points and candidate lists
// reuse their arrays).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/process_state.h"
#include "engine/core/runtime.h"
#include "engine/math/random.h"
#include "engine/math/vector.h"
#include "engine/testing/allocation_counter.h"
#include "experiments/electricity_optics/electroscope_neutral.h"
#include "experiments/electricity_optics/electroscope_testing.h"

namespace {

using engine::Vector3;
using lab::electricity_optics::ElectroscopeNeutral;
namespace testing = lab::electricity_optics::testing;

constexpr float kFrame = 1.0f / 60.0f;

struct Swinging {
    ElectroscopeNeutral* scope = nullptr;
    engine::Transform* rod = nullptr;
};

// The electroscope settled for a few frames with the rod near.
Swinging SwingingElectroscope(int electrons, int waypoints) {
    engine::Log::SetConsoleEnabled(false);
    engine::ResetProcessState();
    engine::Random::InitState(3);
    testing::ElectroscopeParts parts;
    auto& scope = testing::BuildElectroscope<ElectroscopeNeutral>(parts, waypoints);
    scope.holeTemplate = testing::ObjectTemplate("Hole", false);
    scope.electronCount = electrons;
    // A bare rod: a collider moved every frame costs the physics step allocations of its own, which
    // are not the electroscope's.
    engine::Transform& rod = testing::Rod("Rod", {0, 1.5f, 0}, true);
    scope.movers = {testing::Mover(rod, -1)};
    parts.root->SetActive(true);
    engine::Runtime::Get().RunFrames(5, kFrame);
    return {&scope, &rod};
}

// From touching the disk to beyond the range and back, over about four seconds.
Vector3 RodAt(std::int64_t frame) {
    return {0, 1.05f + 3.0f * (1.0f + std::sin(static_cast<float>(frame) * 0.025f)), 0};
}

void Report(benchmark::State& state, long long allocations, std::int64_t frames) {
    state.counters["allocs_per_frame"] =
        frames > 0 ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
    state.SetItemsProcessed(frames);
}

void Layer_ElectroscopeUpdate(benchmark::State& state) {
    const Swinging s =
        SwingingElectroscope(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const long long before = engine::testing::AllocationCount();
    std::int64_t frames = 0;
    for (auto _ : state) {
        s.rod->SetPosition(RodAt(frames));
        s.scope->Update();
        ++frames;
    }
    Report(state, engine::testing::AllocationCount() - before, frames);
    state.counters["path_points"] = static_cast<double>(s.scope->electrons.front().path.size());
    engine::ResetProcessState();
}

// The whole frame as the app runs it: the frame loop and the electroscope's update.
void Layer_ElectroscopeFrame(benchmark::State& state) {
    const Swinging s =
        SwingingElectroscope(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    engine::Runtime& runtime = engine::Runtime::Get();
    const long long before = engine::testing::AllocationCount();
    std::int64_t frames = 0;
    for (auto _ : state) {
        s.rod->SetPosition(RodAt(frames));
        runtime.Step(kFrame);
        ++frames;
    }
    Report(state, engine::testing::AllocationCount() - before, frames);
    engine::ResetProcessState();
}

// The same splines on plain values: per electron, a moved blade slot, the Catmull-Rom points, the
// segment lengths and three arc-length walks (position, and the tangent's two samples).
void Bare_ElectroscopeUpdate(benchmark::State& state) {
    const int electrons = static_cast<int>(state.range(0));
    const int controlCount = 2 + static_cast<int>(state.range(1));
    constexpr int kResolution = 20;
    const int points = (controlCount - 1) * kResolution + 1;
    std::vector<Vector3> control(static_cast<std::size_t>(controlCount));
    std::vector<Vector3> path(static_cast<std::size_t>(points));
    std::vector<float> lengths(static_cast<std::size_t>(points - 1));
    const auto walk = [&](float total, float p) {
        const float target = total * p;
        float accumulated = 0;
        for (int i = 0; i + 1 < points; ++i) {
            if (accumulated + lengths[i] >= target)
                return Vector3::Lerp(path[i], path[i + 1],
                                     (target - accumulated) / std::max(lengths[i], 0.0001f));
            accumulated += lengths[i];
        }
        return path.back();
    };
    const long long before = engine::testing::AllocationCount();
    std::int64_t frames = 0;
    Vector3 sum;
    for (auto _ : state) {
        const float swing = std::sin(static_cast<float>(frames) * 0.025f) * 0.1f;
        for (int e = 0; e < electrons; ++e) {
            for (int c = 0; c < controlCount; ++c)
                control[c] = {swing * static_cast<float>(controlCount - c),
                              static_cast<float>(c) / (controlCount - 1), 0.001f * static_cast<float>(e)};
            int n = 0;
            for (int k = 0; k + 1 < controlCount; ++k) {
                const Vector3 p0 = k == 0 ? control[0] * 2.0f - control[1] : control[k - 1];
                const Vector3 p3 = k + 2 < controlCount ? control[k + 2] : control[k + 1] * 2.0f - control[k];
                for (int s = 0; s < kResolution; ++s)
                    path[n++] = ElectroscopeNeutral::CatmullRom(p0, control[k], control[k + 1], p3,
                                                                static_cast<float>(s) / kResolution);
            }
            path[n] = control.back();
            float total = 0;
            for (int i = 0; i + 1 < points; ++i)
                total += lengths[i] = Vector3::Distance(path[i], path[i + 1]);
            const float p = 0.5f + 0.4f * swing;
            sum = sum + walk(total, p) + walk(total, p + 0.01f) - walk(total, p - 0.01f);
        }
        benchmark::DoNotOptimize(sum);
        benchmark::ClobberMemory();
        ++frames;
    }
    Report(state, engine::testing::AllocationCount() - before, frames);
}

}  // namespace

BENCHMARK(Layer_ElectroscopeUpdate)->Args({40, 0})->Args({400, 6});
BENCHMARK(Layer_ElectroscopeFrame)->Args({40, 0});
BENCHMARK(Bare_ElectroscopeUpdate)->Args({40, 0})->Args({400, 6});

BENCHMARK_MAIN();
