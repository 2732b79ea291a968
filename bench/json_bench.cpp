// Parse and mask time of bodies from outside, against member count (one flat object) and body size (a
// list of small records), each beside the library's own sorted-tree parse of the same text in the same
// run. Both should grow linearly: each family ends with its linear fit (_BigO) and how far the
// measurements stray from it (_RMS), and bytes_per_second stays flat across the sizes.
// Run from a release build: build/release/bench/json_bench
#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/serial/json_masker.h"
#include "engine/serial/json_model.h"

namespace {

// {"m0":"v0","m1":"v1",...,"token":"t"}: one object of `count` members.
std::string FlatObject(std::int64_t count) {
    std::string text = "{";
    for (std::int64_t i = 0; i < count; ++i)
        text += "\"m" + std::to_string(i) + "\":\"v" + std::to_string(i) + "\",";
    text += "\"token\":\"t\"}";
    return text;
}

// [{"id":0,"name":"...","code":"1234","items":[1,2,3]},...]: `count` records of about 70 bytes.
std::string RecordList(std::int64_t count) {
    std::string text = "[";
    for (std::int64_t i = 0; i < count; ++i) {
        if (i > 0) text += ',';
        text += R"({"id":)" + std::to_string(i) + R"(,"name":"record name","code":"1234","items":[1,2,3]})";
    }
    text += "]";
    return text;
}

engine::Json ParseOurs(const std::string& text) {
    return engine::JsonModel::ParseText(text);
}

std::optional<std::string> MaskOurs(const std::string& text) {
    static const engine::JsonMasker masker;
    return masker.MaskText(text);
}

// Baseline: the library's default tree (members sorted, no order kept).
nlohmann::json ParseLibrary(const std::string& text) {
    return nlohmann::json::parse(text);
}

using Body = std::string (*)(std::int64_t);

template <Body Make, auto Work>
void Time(benchmark::State& state) {
    const std::string text = Make(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(Work(text));
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

constexpr std::int64_t kFrom = 1 << 10;
constexpr std::int64_t kTo = 1 << 16;

using Run = void (*)(benchmark::State&);

// Parse, mask and the library's parse of one family of bodies, over the same sizes.
template <Body Make>
void RegisterFamily(const std::string& family) {
    const std::pair<const char*, Run> runs[] = {{"Parse/", &Time<Make, ParseOurs>},
                                                {"Mask/", &Time<Make, MaskOurs>},
                                                {"LibraryParse/", &Time<Make, ParseLibrary>}};
    for (const auto& [name, run] : runs) {
        benchmark::RegisterBenchmark((name + family).c_str(), run)
            ->RangeMultiplier(4)
            ->Range(kFrom, kTo)
            ->Complexity(benchmark::oN);
    }
}

}  // namespace

int main(int argc, char** argv) {
    RegisterFamily<FlatObject>("members");
    RegisterFamily<RecordList>("records");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
