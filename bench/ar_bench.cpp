// The AR stage of a frame with many image-target observers (a marker sheet of targets), and proof
// that a steady AR frame makes no heap allocation (every operator new in the process is counted).
#include <benchmark/benchmark.h>

#include "engine/testing/allocation_counter.h"

#include <string>

#include "engine/ar/ar_camera.h"
#include "engine/ar/ar_simulator.h"
#include "engine/ar/image_target_observer.h"
#include "engine/ar/surface_finder.h"
#include "engine/core/log.h"
#include "engine/core/process_state.h"
#include "engine/core/runtime.h"

namespace {

using namespace engine;

void BM_ARFrame(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    ResetProcessState();
    const int observers = static_cast<int>(state.range(0));
    GameObject::Create("ARCamera").AddComponent<ARCamera>();
    GameObject::Create("PlaneFinder").AddComponent<SurfaceFinder>();
    for (int i = 0; i < observers; ++i) {
        auto& observer = GameObject::Create("Target" + std::to_string(i)).AddComponent<ImageTargetObserver>();
        observer.targetName = "Target" + std::to_string(i);
        if (i % 10 == 0) ARSimulator::ShowTarget(observer.targetName);
    }
    ARSimulator::SetHitTestPoint({0, 0, 1});
    Runtime& runtime = Runtime::Get();
    runtime.RunFrames(3);

    const long long before = engine::testing::AllocationCount();
    for (auto _ : state) runtime.Step();
    state.counters["allocs/frame"] = static_cast<double>(engine::testing::AllocationCount() - before) /
                                     static_cast<double>(state.iterations());
    ResetProcessState();
}
BENCHMARK(BM_ARFrame)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
