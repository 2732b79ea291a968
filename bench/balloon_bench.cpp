// The balloon's frame at the scene's 200 + 200 + 60 slots (460) and at 2000 + 2000 + 500 (4500): the master
// swinging between 0.3 and 0.8 so that the counts change, transfer molecules stream through the neck
// and every group moves, bounces and jitters, with the molecules shown (one matrix each, submitted in
// batches of at most 1023). The whole frame through the frame loop, beside a bare loop doing the
// flight, the sphere bounce, the jitter and the matrices on plain arrays. Goals per frame: 460 slots
// within 0.2 ms, 4500 within 1 ms, and no allocation in a steady frame (allocs_per_frame 0).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/process_state.h"
#include "engine/core/runtime.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/random.h"
#include "engine/render/graphics.h"
#include "engine/render/shader.h"
#include "engine/testing/allocation_counter.h"
#include "experiments/chemistry_biology_earth/balloon_particel_controller.h"

namespace {

using lab::chemistry_biology_earth::BalloonParticelController;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kSwingFrames = 90;

BalloonParticelController& ShownBalloon(int flaskSlots, int balloonSlots, int transferSlots) {
    engine::Log::SetConsoleEnabled(false);
    engine::ResetProcessState();
    auto& flask = engine::GameObject::Create("Flask");
    flask.SetActive(false);
    auto& balloon = flask.AddComponent<BalloonParticelController>();
    balloon.moleculeMesh = engine::Mesh::CreateCube();
    balloon.material =
        std::make_shared<engine::Material>(engine::Shader::Find(engine::Shader::kInstancedName));
    balloon.flaskParticleCapacity = flaskSlots;
    balloon.balloonParticleCapacity = balloonSlots;
    balloon.transferParticleCapacity = transferSlots;
    balloon.master = 0.3f;
    flask.SetActive(true);
    balloon.ToggleParticlesVisibility();
    return balloon;
}

void Swing(BalloonParticelController& balloon, std::int64_t frame) {
    if (frame % kSwingFrames != 0) return;
    balloon.ChangeMaster((frame / kSwingFrames) % 2 == 0 ? 0.8f : 0.3f, 1.0f);
}

// Two whole swings, so the loop's lists and both frames of the draw log have grown to their size.
void WarmUp(BalloonParticelController& balloon) {
    for (std::int64_t frame = 0; frame < 4 * kSwingFrames; ++frame) {
        Swing(balloon, frame);
        engine::Runtime::Get().Step(kFrame);
    }
}

void Layer_BalloonFrame(benchmark::State& state) {
    BalloonParticelController& balloon = ShownBalloon(
        static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
    WarmUp(balloon);
    engine::Runtime& runtime = engine::Runtime::Get();
    const long long before = engine::testing::AllocationCount();
    std::int64_t frames = 0;
    int mostTransfers = 0;
    for (auto _ : state) {
        Swing(balloon, frames);
        runtime.Step(kFrame);
        mostTransfers = std::max(mostTransfers, balloon._transferActive);
        ++frames;
    }
    const long long allocations = engine::testing::AllocationCount() - before;
    state.counters["allocs_per_frame"] =
        frames > 0 ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
    state.counters["slots"] = balloon.totalCapacity();
    state.counters["calls"] = engine::DrawLog::Get().callCount();
    state.counters["most_transfers"] = mostTransfers;
    state.SetItemsProcessed(frames);
    if (frames > 2 * kSwingFrames && mostTransfers == 0) state.SkipWithError("no transfer ever streamed");
    engine::ResetProcessState();
}

// The flask and balloon flight on plain arrays: move, bounce off a sphere, renormalise, jitter from
// a seeded generator, one matrix each; no component, no frame loop, no draw log.
struct BareBalloon {
    std::vector<engine::Vector3> p, v;
    std::vector<engine::Matrix4x4> matrices;
    engine::Matrix4x4 staging[1023];
    engine::RandomGenerator random{12345};

    explicit BareBalloon(int n) : p(n), v(n), matrices(n) {
        for (int i = 0; i < n; ++i) {
            p[i] = random.insideUnitSphere() * 0.03f;
            v[i] = random.onUnitSphere() * 0.3f;
        }
    }

    void Frame(float dt) {
        const float radius = 0.03f, speed = 0.35f, jitter = 0.02f;
        for (std::size_t i = 0; i < p.size(); ++i) {
            engine::Vector3 next = p[i] + v[i] * dt;
            const float d = next.magnitude();
            if (d > radius) {
                const engine::Vector3 n = next / d;
                v[i] = v[i] - n * (2 * engine::Vector3::Dot(v[i], n));
                next = n * radius;
            }
            p[i] = next;
            v[i] = v[i] * (speed / std::max(v[i].magnitude(), 1e-5f));
            const float phi = 6.2831855f * static_cast<float>(random.NextDouble());
            const float theta = std::acos(2 * static_cast<float>(random.NextDouble()) - 1);
            const float r = std::cbrt(static_cast<float>(random.NextDouble()));
            v[i] += engine::Vector3(std::cos(phi) * std::sin(theta), std::sin(phi) * std::sin(theta),
                                    std::cos(theta)) *
                    (r * jitter);
            matrices[i] =
                engine::Matrix4x4::TRS(p[i], engine::Quaternion::identity(), {0.016f, 0.016f, 0.016f});
        }
        for (std::size_t start = 0; start < matrices.size(); start += 1023) {
            const std::size_t k = std::min<std::size_t>(matrices.size() - start, 1023);
            std::copy_n(matrices.begin() + static_cast<std::ptrdiff_t>(start), k, staging);
            benchmark::DoNotOptimize(staging[k - 1]);
        }
    }
};

void Bare_BalloonFrame(benchmark::State& state) {
    BareBalloon gas(static_cast<int>(state.range(0) + state.range(1) + state.range(2)));
    for (auto _ : state) gas.Frame(kFrame);
}

#define BALLOON_SIZES Args({200, 200, 60})->Args({2000, 2000, 500})->Unit(benchmark::kMicrosecond)
BENCHMARK(Layer_BalloonFrame)->BALLOON_SIZES;
BENCHMARK(Bare_BalloonFrame)->BALLOON_SIZES;

}  // namespace

BENCHMARK_MAIN();
