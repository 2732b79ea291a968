// Content checks on the main thread: a downloaded or cached bundle is hashed and read before use,
// inside one frame. The size is the sample experiment's (5,767,168 bytes).
#include <benchmark/benchmark.h>

#include <string>

#include "engine/content/content_bundle.h"
#include "engine/core/log.h"
#include "engine/storage/digest.h"

namespace {

std::string ExperimentBundle(std::size_t size) {
    engine::ContentBundleWriter writer("kidney.bundle");
    writer.AddScene("Kidney", R"({"objects": [{"name": "Lab"}]})");
    writer.AddFile("quests/Quest1.json", R"({"type": "Quest", "fields": {}})");
    return writer.Build(size);
}

void BM_CheckAndReadBundle(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    const std::string bytes = ExperimentBundle(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine::Sha256Hex(bytes));
        auto bundle = engine::ContentBundle::LoadFromMemory(bytes);
        benchmark::DoNotOptimize(bundle);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_CheckAndReadBundle)->Arg(5767168)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
