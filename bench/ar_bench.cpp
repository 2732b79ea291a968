// The AR stage of a frame with many image-target observers (a marker sheet of targets), and proof
// that a steady AR frame makes no heap allocation (every operator new in the process is counted).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "engine/ar/ar_camera.h"
#include "engine/ar/ar_simulator.h"
#include "engine/ar/image_target_observer.h"
#include "engine/ar/surface_finder.h"
#include "engine/core/log.h"
#include "engine/core/process_state.h"
#include "engine/core/runtime.h"

namespace {
std::atomic<long long> g_allocations{0};
}  // namespace

// The replacements below pair malloc with free on purpose; GCC cannot see that they match.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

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

    const long long before = g_allocations.load();
    for (auto _ : state) runtime.Step();
    state.counters["allocs/frame"] =
        static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations());
    ResetProcessState();
}
BENCHMARK(BM_ARFrame)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
