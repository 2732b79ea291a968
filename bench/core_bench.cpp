// Frame-loop costs: per-behaviour Update dispatch (beside a bare loop making the same virtual calls
// on the same number of plain objects) and routine resumption, and proof that a steady frame makes
// no heap allocation (every operator new in the process is counted here).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/testing/allocation_counter.h"

#include "engine/core/log.h"
#include "engine/core/process_state.h"
#include "engine/core/runtime.h"

namespace {

using namespace engine;

class Spinner : public Component {
  public:
    float angle = 0;
    float speed = 1;
    void Update() override {
        angle += speed * Time::deltaTime();
        if (angle > 360.0f) angle -= 360.0f;
    }
};

class Idle : public Component {};

Routine Pulse(int& resumes) {
    while (true) {
        co_await WaitForSeconds{0.01f};
        ++resumes;
    }
}

// Runs a few frames first so every reusable buffer has reached its steady size.
void Warm(Runtime& runtime) {
    for (int i = 0; i < 8; ++i) runtime.Step(0.01f);
}

void ReportAllocations(benchmark::State& state, long long allocations) {
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
}

void Layer_FrameUpdate(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Log::SetConsoleEnabled(false);
    Runtime& runtime = Runtime::Get();
    for (int i = 0; i < count; ++i)
        GameObject::Create("spinner").AddComponent<Spinner>().speed = 1.0f + i % 7;
    Warm(runtime);
    const long long before = engine::testing::AllocationCount();
    for (auto _ : state) runtime.Step(0.01f);
    ReportAllocations(state, engine::testing::AllocationCount() - before);
    state.counters["ns_per_behaviour"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * count,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    ResetProcessState();
}
BENCHMARK(Layer_FrameUpdate)->Arg(10'000)->Unit(benchmark::kMicrosecond);

// What a frame of Updates costs without the layer: a virtual call per object with the frame's delta.
class BareBehaviour {
  public:
    virtual ~BareBehaviour() = default;
    virtual void Update(float delta) = 0;
};

class BareSpinner final : public BareBehaviour {
  public:
    float angle = 0;
    float speed = 1;
    void Update(float delta) override {
        angle += speed * delta;
        if (angle > 360.0f) angle -= 360.0f;
    }
};

void Bare_FrameUpdate(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<BareBehaviour>> behaviours;
    for (int i = 0; i < count; ++i) {
        auto spinner = std::make_unique<BareSpinner>();
        spinner->speed = 1.0f + i % 7;
        behaviours.push_back(std::move(spinner));
    }
    for (auto _ : state) {
        for (auto& behaviour : behaviours) behaviour->Update(0.01f);
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_behaviour"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * count,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(Bare_FrameUpdate)->Arg(10'000)->Unit(benchmark::kMicrosecond);

void BM_RoutineFrame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Log::SetConsoleEnabled(false);
    Runtime& runtime = Runtime::Get();
    int resumes = 0;
    for (int i = 0; i < count; ++i)
        GameObject::Create("host").AddComponent<Idle>().StartRoutine(Pulse(resumes));
    Warm(runtime);
    resumes = 0;
    const long long before = engine::testing::AllocationCount();
    for (auto _ : state) runtime.Step(0.01f);
    ReportAllocations(state, engine::testing::AllocationCount() - before);
    if (resumes != count * static_cast<long long>(state.iterations()))
        state.SkipWithError("a routine missed a frame");
    state.counters["ns_per_routine"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * count,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    ResetProcessState();
}
BENCHMARK(BM_RoutineFrame)->Arg(1'000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
