// The compound pulley rig's frame with the rope wrapped in 16 segments a wheel (36 points), its
// handle moving every frame so that the pull, both wheels, the rope and the weight change: the rig's
// own update, and the whole frame through the frame loop. Beside it, a bare loop placing the same
// pieces and computing the same rope points in a plain array. Goal: a steady frame allocates nothing
// (allocs_per_frame 0: the rope reuses its points, the force labels are formatted only when their
// value changes) and takes well under 0.1 ms on one core.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/process_state.h"
#include "engine/core/runtime.h"
#include "engine/math/vector.h"
#include "engine/testing/allocation_counter.h"
#include "engine/ui/text.h"
#include "experiments/mechanics_pressure_heat/pulley_system_controller.h"

namespace {

using engine::Vector3;
using lab::mechanics_pressure_heat::PulleySystemController;
using lab::mechanics_pressure_heat::PulleySystemType;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kSegments = 16;

engine::Transform* Piece(engine::GameObject& parent, const char* name, Vector3 at) {
    auto& piece = engine::GameObject::Create(name, parent);
    piece.transform().SetLocalPosition(at);
    return &piece.transform();
}

engine::TextMesh* Label(engine::Transform& holder) {
    return &engine::GameObject::Create("ForceLabel", holder.gameObject()).AddComponent<engine::TextMesh>();
}

// The scene's compound rig after a full reset, settled for a few frames.
PulleySystemController& CompoundRig() {
    engine::Log::SetConsoleEnabled(false);
    engine::ResetProcessState();
    auto& rig = engine::GameObject::Create("Rigs");
    rig.SetActive(false);
    auto& rigs = rig.AddComponent<PulleySystemController>();
    rigs.systemType = PulleySystemType::System3_Compound;
    rigs.wrapSegments = kSegments;
    rigs.sys3.stage = Piece(rig, "Stage", {0, 5, 0});
    rigs.sys3.pulley1 = Piece(rig, "FixedWheel", {0, 4.5f, 0});
    // Each bracket rides on its wheel, as in the scene.
    rigs.sys3.pulley1Handle = Piece(rigs.sys3.pulley1->gameObject(), "Bracket", {0, 0, 0});
    rigs.sys3.pulley2 = Piece(rig, "MovableWheel", {0, 1.5f, 0});
    rigs.sys3.pulley2Handle = Piece(rigs.sys3.pulley2->gameObject(), "Bracket", {0, 0, 0});
    rigs.sys3.weight = Piece(rig, "Weight", {0, 0.5f, 0});
    rigs.sys3.pullHandle = Piece(rig, "Handle", {0.5f, 2, 0});
    rigs.sys3.weightForceText = Label(*rigs.sys3.weight);
    rigs.sys3.handleForceText = Label(*rigs.sys3.pullHandle);
    rig.SetActive(true);
    engine::Runtime::Get().RunFrames(5, kFrame);
    return rigs;
}

// A pull that changes every frame and stays within the range.
float PullAt(std::int64_t frame) {
    return 1.0f + 0.9f * std::sin(static_cast<float>(frame) * 0.05f);
}

void Report(benchmark::State& state, long long allocations, std::int64_t frames) {
    state.counters["allocs_per_frame"] =
        frames > 0 ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
    state.SetItemsProcessed(frames);
}

void Layer_PulleyUpdate(benchmark::State& state) {
    PulleySystemController& rigs = CompoundRig();
    engine::Transform& handle = *rigs.sys3.pullHandle;
    const Vector3 rest = handle.position();
    const long long before = engine::testing::AllocationCount();
    std::int64_t frames = 0;
    for (auto _ : state) {
        handle.SetPosition(rest + Vector3(0, PullAt(frames), 0));
        rigs.Update();
        ++frames;
    }
    Report(state, engine::testing::AllocationCount() - before, frames);
    state.counters["rope_points"] = rigs.rope->positionCount();
    if (rigs.rope->positionCount() != 2 * (kSegments + 1) + 2) state.SkipWithError("the rope lost points");
    engine::ResetProcessState();
}

// The whole frame as the app runs it: the frame loop and the rig's update.
void Layer_PulleyFrame(benchmark::State& state) {
    PulleySystemController& rigs = CompoundRig();
    engine::Transform& handle = *rigs.sys3.pullHandle;
    const Vector3 rest = handle.position();
    engine::Runtime& runtime = engine::Runtime::Get();
    const long long before = engine::testing::AllocationCount();
    std::int64_t frames = 0;
    for (auto _ : state) {
        handle.SetPosition(rest + Vector3(0, PullAt(frames), 0));
        runtime.Step(kFrame);
        ++frames;
    }
    Report(state, engine::testing::AllocationCount() - before, frames);
    engine::ResetProcessState();
}

// The same placing and the same rope on plain values: no objects, no components, no line.
void Bare_PulleyFrame(benchmark::State& state) {
    const Vector3 handleRest{0.5f, 2, 0}, movableRest{0, 1.5f, 0}, fixedWheel{0, 4.5f, 0};
    const Vector3 right{-1, 0, 0}, top{0, 1, 0};
    std::vector<Vector3> rope(2 * (kSegments + 1) + 2);
    float angle1 = 0, angle2 = 0, previous = 0;
    const long long before = engine::testing::AllocationCount();
    std::int64_t frames = 0;
    for (auto _ : state) {
        const float pull = PullAt(frames);
        const Vector3 handle = handleRest + Vector3(0, pull, 0);
        const Vector3 movable = movableRest + Vector3(0, pull / 3, 0);
        angle1 += (pull - previous) / 3 / 0.5f * 57.29578f;
        angle2 += (pull - previous) / 3 / 0.5f * 57.29578f;
        previous = pull;
        std::size_t n = 0;
        rope[n++] = movable;
        for (int i = 0; i <= kSegments; ++i) {
            const float a = (180.0f - 180.0f * static_cast<float>(i) / kSegments) * 0.017453292f;
            rope[n++] = fixedWheel + right * (0.5f * std::cos(a)) + top * (0.5f * std::sin(a));
        }
        for (int i = 0; i <= kSegments; ++i) {
            const float a = (360.0f - 180.0f * static_cast<float>(i) / kSegments) * 0.017453292f;
            rope[n++] = movable + right * (0.5f * std::cos(a)) + top * (0.5f * std::sin(a));
        }
        rope[n++] = handle;
        benchmark::DoNotOptimize(rope.data());
        benchmark::DoNotOptimize(angle1);
        benchmark::DoNotOptimize(angle2);
        benchmark::ClobberMemory();
        ++frames;
    }
    Report(state, engine::testing::AllocationCount() - before, frames);
}

}  // namespace

BENCHMARK(Layer_PulleyUpdate);
BENCHMARK(Layer_PulleyFrame);
BENCHMARK(Bare_PulleyFrame);

BENCHMARK_MAIN();
