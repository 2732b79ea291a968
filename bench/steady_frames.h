// The frame loop run as a benchmark's iterations, one frame each, with the heap allocations those
// frames made: what the benchmarks of a steady frame share.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

#include "engine/core/runtime.h"
#include "engine/testing/allocation_counter.h"

namespace lab::bench {

struct SteadyFrames {
    long long allocations = 0;
    std::int64_t frames = 0;

    double AllocationsPerFrame() const {
        return frames > 0 ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
    }
};

inline SteadyFrames StepFrames(benchmark::State& state, float frameSeconds) {
    engine::Runtime& runtime = engine::Runtime::Get();
    const long long before = engine::testing::AllocationCount();
    SteadyFrames run;
    for (auto _ : state) {
        runtime.Step(frameSeconds);
        ++run.frames;
    }
    run.allocations = engine::testing::AllocationCount() - before;
    return run;
}

}  // namespace lab::bench
