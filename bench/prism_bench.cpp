// The prism tracer's two costs. Its set-up reads the face planes of a dense convex mesh once:
// 20,000 triangles making 500 flat faces, each triangle's normal checked against the faces found so
// far (goal: within 20 ms). A retrace, when the laser turns, draws three coloured beams through the
// wedge and the entry reflection (goal: within 50 us), and allocates nothing (allocs_per_frame 0:
// paths are fixed-size and the lines keep their points). Beside each, the same arithmetic on plain
// arrays.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/process_state.h"
#include "engine/core/runtime.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/testing/allocation_counter.h"
#include "experiments/electricity_optics/laser_path_renderer.h"
#include "experiments/electricity_optics/prism_optics.h"
#include "experiments/electricity_optics/prism_testing.h"

namespace {

using engine::Vector3;
using lab::electricity_optics::LaserPathRenderer;
namespace testing = lab::electricity_optics::testing;

constexpr int kFaces = 500;
constexpr int kTrianglesPerFace = 40;

void Layer_PrismFaceExtraction(benchmark::State& state) {
    const auto mesh = testing::DenseConvexSolid(kFaces, kTrianglesPerFace);
    std::size_t faces = 0;
    for (auto _ : state) {
        const auto found = lab::electricity_optics::ExtractFacesFromMesh(*mesh);
        faces = found.size();
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["triangles"] = static_cast<double>(mesh->triangles().size() / 3);
    state.counters["faces"] = static_cast<double>(faces);
}

// The same merge on plain arrays: each triangle's averaged normal against the normals kept so far.
void Bare_PrismFaceExtraction(benchmark::State& state) {
    const auto mesh = testing::DenseConvexSolid(kFaces, kTrianglesPerFace);
    const std::vector<int> triangles = mesh->triangles();
    const std::vector<Vector3>& normals = mesh->normals();
    std::vector<std::array<float, 3>> kept;
    kept.reserve(kFaces);
    for (auto _ : state) {
        kept.clear();
        for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
            const Vector3 n =
                (normals[triangles[t]] + normals[triangles[t + 1]] + normals[triangles[t + 2]]) / 3.0f;
            const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
            const std::array<float, 3> u{n.x / length, n.y / length, n.z / length};
            bool known = false;
            for (const auto& k : kept) {
                if (k[0] * u[0] + k[1] * u[1] + k[2] * u[2] > 0.995f) {
                    known = true;
                    break;
                }
            }
            if (!known) kept.push_back(u);
        }
        benchmark::DoNotOptimize(kept.data());
    }
    state.counters["faces"] = static_cast<double>(kept.size());
}

// The lesson's tracer with dispersion and the entry reflection, the laser left of the wedge.
LaserPathRenderer& DispersingTracer() {
    engine::Log::SetConsoleEnabled(false);
    engine::ResetProcessState();
    auto& prism = engine::GameObject::Create("Prism").AddComponent<engine::MeshFilter>();
    prism.SetSharedMesh(testing::WedgePrism());
    auto& laser = engine::GameObject::Create("Laser").transform();
    laser.SetPosition({-3, 0.3f, 0});
    auto& object = engine::GameObject::Create("Beam");
    object.SetActive(false);
    object.AddComponent<engine::LineRenderer>();
    auto& tracer = object.AddComponent<LaserPathRenderer>();
    tracer.laser = &laser;
    tracer.laserDirectionAxis = lab::electricity_optics::LaserAxis::Right;
    tracer.prismMesh = &prism;
    tracer.simulateDispersion = true;
    object.SetActive(true);
    engine::Runtime::Get().RunFrames(2);
    return tracer;
}

// Half a degree a frame across 20 degrees, then back to the start: every update retraces.
engine::Quaternion TurnAt(std::int64_t frame) {
    return engine::Quaternion::Euler(0, 0, -10.0f + 0.5f * static_cast<float>(frame % 40));
}

void Layer_PrismRetrace(benchmark::State& state) {
    LaserPathRenderer& tracer = DispersingTracer();
    engine::Transform& laser = *tracer.laser;
    const long long before = engine::testing::AllocationCount();
    std::int64_t frames = 0;
    for (auto _ : state) {
        laser.SetRotation(TurnAt(frames));
        tracer.Update();
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        frames > 0
            ? static_cast<double>(engine::testing::AllocationCount() - before) / static_cast<double>(frames)
            : 0.0;
    state.counters["points"] = static_cast<double>(tracer.redLine->positionCount());
    state.SetItemsProcessed(frames);
    engine::ResetProcessState();
}

// The three beams and the reflection traced straight from the faces, without the lines.
void Bare_PrismRetrace(benchmark::State& state) {
    const auto mesh = testing::WedgePrism();
    const auto faces = lab::electricity_optics::ExtractFacesFromMesh(*mesh);
    const lab::electricity_optics::PrismPlacement wedge{faces};
    std::int64_t frames = 0;
    for (auto _ : state) {
        const Vector3 direction = TurnAt(frames) * Vector3::right();
        int points = 0;
        for (const float ior : {1.51f, 1.52f, 1.53f})
            points += lab::electricity_optics::ComputePath(wedge, {-3, 0.3f, 0}, direction, ior, 30).count;
        points +=
            lab::electricity_optics::ComputeEntryReflectionPath(wedge, {-3, 0.3f, 0}, direction, 15).count;
        benchmark::DoNotOptimize(points);
        ++frames;
    }
    state.SetItemsProcessed(frames);
}

}  // namespace

BENCHMARK(Layer_PrismFaceExtraction)->Unit(benchmark::kMillisecond);
BENCHMARK(Bare_PrismFaceExtraction)->Unit(benchmark::kMillisecond);
BENCHMARK(Layer_PrismRetrace)->Unit(benchmark::kMicrosecond);
BENCHMARK(Bare_PrismRetrace)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
