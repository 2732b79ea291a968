// 10,000 running float tweens: time per tween per frame, and heap allocations per steady frame
// (counted by the global operator new below; the figure must be 0).
#include <benchmark/benchmark.h>

#include "engine/testing/allocation_counter.h"

#include <cstddef>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/process_state.h"
#include "engine/core/runtime.h"
#include "engine/tween/tween_value.h"

namespace {

using engine::Runtime;

// One frame of the whole loop with `count` tweens running (endless yoyo, so none ends), eased with
// the default OutQuad (arg 1 = 0) or the trigonometric InOutSine (arg 1 = 1). The empty case is the
// frame loop's own cost, to subtract.
void BM_RunningFloatTweens(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    engine::ResetProcessState();
    const int count = static_cast<int>(state.range(0));
    const engine::Ease ease = state.range(1) == 0 ? engine::kDefaultEase : engine::Ease::InOutSine;
    std::vector<float> values(static_cast<std::size_t>(count), 0.0f);
    for (int i = 0; i < count; ++i) {
        float* v = &values[static_cast<std::size_t>(i)];
        engine::TweenTo([v] { return *v; }, [v](float x) { *v = x; }, 1.0f, 0.5f + 0.0001f * i)
            .SetEase(ease)
            .SetLoops(-1, engine::LoopType::Yoyo);
    }
    Runtime& runtime = Runtime::Get();
    runtime.RunFrames(3);  // every tween has started and every buffer has its size

    const long long before = engine::testing::AllocationCount();
    for (auto _ : state) {
        runtime.Step(0.01f);
        benchmark::DoNotOptimize(values.data());
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["allocations_per_frame"] =
        static_cast<double>(engine::testing::AllocationCount() - before) / frames;
    // Seconds per tween per frame (printed with an SI prefix: "15n" is 15 ns), frame loop included.
    if (count > 0) {
        state.counters["time_per_tween"] =
            benchmark::Counter(frames * count, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
    if (!values.empty()) benchmark::DoNotOptimize(values.back());
    engine::ResetProcessState();
}
BENCHMARK(BM_RunningFloatTweens)
    ->Args({0, 0})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
