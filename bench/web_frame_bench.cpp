// What the browser front end costs a frame: encoding the busiest menu screen (the consumer home
// with a world of 30 experiments and the status bar) and the gas-laws piston at 5,000 molecules
// (five instanced batches, sent as their matrices once per frame). Beside each, a baseline from the
// same run: for the menu, the element walk the encoder stands on (the terminal's snapshot walks the
// same); for the piston, writing its 5,000 matrices as JSON numbers from a plain array, the least a
// text frame of them can cost. Goals: the menu within 1 ms, the piston within 4 ms (a frame is
// sent at most 30 times a second; most of a 16 ms frame stays the app's), bytes reported per frame.
// scripts/bench runs it (release build) and prints each figure over its baseline.
#include <benchmark/benchmark.h>

#include <charconv>
#include <string>
#include <vector>

#include "app/web/web_frame_encoder.h"
#include "app/web/web_scene_encoder.h"
#include "engine/render/graphics.h"
#include "engine/ui/ui_scan.h"
#include "heated_piston.h"
#include "menu_session.h"

namespace {

using namespace lab::bench::menus;

void Layer_MenuFrame(benchmark::State& state) {
    Process process(AppVariant::Consumer);
    if (!OpenTheSettledConsumerHome(process)) {
        state.SkipWithError("the menu's first screen did not show");
        return;
    }
    lab::WebFrameEncoder encoder;
    std::string frame;
    for (auto _ : state) {
        encoder.EncodeInterface(frame);
        benchmark::DoNotOptimize(frame.data());
    }
    state.counters["bytes"] = static_cast<double>(frame.size());
    state.counters["elements"] = static_cast<double>(engine::ui_detail::ScanInterface().size());
}

void Bare_MenuFrame(benchmark::State& state) {
    Process process(AppVariant::Consumer);
    if (!OpenTheSettledConsumerHome(process)) {
        state.SkipWithError("the menu's first screen did not show");
        return;
    }
    std::size_t elements = 0;
    for (auto _ : state) {
        const auto scan = engine::ui_detail::ScanInterface();
        elements = scan.size();
        benchmark::DoNotOptimize(scan.data());
    }
    state.counters["elements"] = static_cast<double>(elements);
}

constexpr int kMolecules = 5000;

void Layer_PistonFrame(benchmark::State& state) {
    lab::bench::HeatedPiston(kMolecules);
    lab::WebSceneEncoder encoder;
    std::string frame;
    encoder.EncodeScene(frame);
    encoder.TakeNewMeshes();
    for (auto _ : state) {
        encoder.EncodeScene(frame);
        benchmark::DoNotOptimize(frame.data());
    }
    state.counters["bytes"] = static_cast<double>(frame.size());
    state.counters["instances"] = engine::DrawLog::Get().instanceCount();
    if (engine::DrawLog::Get().instanceCount() != kMolecules)
        state.SkipWithError("the draw log lost molecules");
    engine::ResetProcessState();
}

void Bare_PistonFrame(benchmark::State& state) {
    lab::bench::HeatedPiston(kMolecules);
    const auto& log = engine::DrawLog::Get();
    std::vector<float> numbers;
    for (const auto& call : log.calls())
        for (const auto& m : log.Matrices(call))
            numbers.insert(numbers.end(), std::begin(m.m), std::end(m.m));
    engine::ResetProcessState();
    std::string frame;
    for (auto _ : state) {
        frame.clear();
        frame.push_back('[');
        char buffer[32];
        for (const float v : numbers) {
            const auto end = std::to_chars(buffer, buffer + sizeof(buffer), v).ptr;
            frame.append(buffer, end);
            frame.push_back(',');
        }
        frame.back() = ']';
        benchmark::DoNotOptimize(frame.data());
    }
    state.counters["bytes"] = static_cast<double>(frame.size());
}

}  // namespace

BENCHMARK(Layer_MenuFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(Bare_MenuFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(Layer_PistonFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(Bare_PistonFrame)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
