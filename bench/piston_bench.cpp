// The gas-laws piston's frame at 150, 1023, 1024, 2500 and 5000 molecules: the simulation (flight,
// wall and piston bounces, the heating scenario's ramps) and the drawing (one matrix per molecule,
// submitted in batches of at most 1023) timed apart, and the whole frame through the frame loop.
// Each beside a bare loop doing the same arithmetic on plain arrays. Goal for 5000: a frame within
// 1 ms on one core, with no allocation (allocs_per_frame 0).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/process_state.h"
#include "engine/core/runtime.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/random.h"
#include "engine/render/graphics.h"
#include "engine/render/shader.h"
#include "engine/testing/allocation_counter.h"
#include "experiments/mechanics_pressure_heat/molecule_system_instanced.h"
#include "heated_piston.h"
#include "steady_frames.h"

namespace {

using lab::bench::HeatedPiston;
using lab::mechanics_pressure_heat::MoleculeSystemInstanced;

// Simulated seconds per frame, fixed so that a step does the same work however long the iteration
// takes on the clock.
constexpr float kFrame = 1.0f / 60.0f;

// The allocation difference is worked out in the caller's argument, before the body runs, so
// whatever storing the counters allocates stays out of the figure.
void Report(benchmark::State& state, long long allocations, std::int64_t frames, int molecules) {
    // Dividing as doubles keeps rare allocations visible: 5 over 1000 frames shows as 0.005, not
    // 0. A run with no frames reports 0 instead of dividing by zero.
    state.counters["allocs_per_frame"] =
        frames > 0 ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
    state.counters["molecules"] = molecules;
    state.SetItemsProcessed(frames * molecules);
}

void Layer_PistonSimulation(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    auto& piston = HeatedPiston(n);
    // Read after the piston is built, so its set-up is not charged to the frames.
    const long long before = engine::testing::AllocationCount();
    std::int64_t frames = 0;
    for (auto _ : state) {
        piston.Simulate(kFrame);
        ++frames;
    }
    Report(state, engine::testing::AllocationCount() - before, frames, n);
    // The items figure assumes n molecules in each frame, so a scenario that altered the count
    // would make the result misleading.
    if (piston.visibleCount != n) state.SkipWithError("the scenario changed the count");
    engine::ResetProcessState();
}

void Layer_PistonDraw(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    auto& piston = HeatedPiston(n);
    auto& log = engine::DrawLog::Get();
    const long long before = engine::testing::AllocationCount();
    std::int64_t frames = 0;
    for (auto _ : state) {
        piston.Draw();
        log.EndFrame();
        ++frames;
    }
    Report(state, engine::testing::AllocationCount() - before, frames, n);
    state.counters["calls"] = log.callCount();
    // Compared with n although many frames were drawn, so the log must hold one frame's total, the
    // last one closed by EndFrame.
    if (log.instanceCount() != n) state.SkipWithError("the draw log lost instances");
    engine::ResetProcessState();
}

// The whole frame as the app runs it: the frame loop, the piston's update, the draw log's swap.
void Layer_PistonFrame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    // The returned reference is not needed here, since the frame loop drives the piston; the call
    // only sets the scene up.
    HeatedPiston(n);
    const lab::bench::SteadyFrames run = lab::bench::StepFrames(state, kFrame);
    Report(state, run.allocations, run.frames, n);
    state.counters["calls"] = engine::DrawLog::Get().callCount();
    engine::ResetProcessState();
}

// The same arithmetic on plain arrays, with no component, no frame loop and no draw log.
struct BareGas {
    // Parallel arrays: index i is the same molecule in each one, and in matrices.
    std::vector<float> px, py, pz, vx, vy, vz;
    std::vector<engine::Matrix4x4> matrices;
    engine::Matrix4x4 staging[1023];
    float speed = 0.4f;

    // The fixed seed gives the same gas each run. Molecules start within the bounds Simulate
    // enforces: a disc of radius 2 in x and z, and heights from -2.5 to 0.5.
    explicit BareGas(int n) : px(n), py(n), pz(n), vx(n), vy(n), vz(n), matrices(n) {
        engine::RandomGenerator random(7);
        for (int i = 0; i < n; ++i) {
            const engine::Vector2 u = random.insideUnitCircle();
            const engine::Vector3 v = random.onUnitSphere() * speed;
            px[i] = u.x * 2;
            py[i] = random.Range(-2.5f, 0.5f);
            pz[i] = u.y * 2;
            vx[i] = v.x;
            vy[i] = v.y;
            vz[i] = v.z;
        }
    }

    void Simulate(float dt) {
        // Heating ramp: the first frame takes 0.4 to about 0.433, and the cap of 1000 is reached
        // after roughly 30,000 frames.
        speed = std::min(speed + 2 * dt, 1000.0f);
        const float top = 0.5f, bottom = -2.5f, r = 2, r2 = r * r;
        for (std::size_t i = 0; i < px.size(); ++i) {
            px[i] += vx[i] * dt;
            py[i] += vy[i] * dt;
            pz[i] += vz[i] * dt;
            // Reverses and pulls back to the boundary, so the next step starts inside. At height
            // 0.49 with vy 1.2, a step reaches 0.51; vy becomes -1.2 and the height 0.5.
            if (py[i] > top || py[i] < bottom) {
                vy[i] = -vy[i];
                py[i] = std::clamp(py[i], bottom, top);
            }
            const float h2 = px[i] * px[i] + pz[i] * pz[i];
            // Comparing squares spares the root for molecules inside the wall. Here len exceeds 2,
            // so the divisions are well defined.
            if (h2 > r2) {
                const float len = std::sqrt(h2);
                const float nx = px[i] / len, nz = pz[i] / len;
                // Mirrors velocity about the wall's normal. At (2.1, 0) moving (3, 1), d is 3, so
                // the velocity becomes (-3, 1) and the position (2, 0).
                const float d = vx[i] * nx + vz[i] * nz;
                vx[i] -= 2 * d * nx;
                vz[i] -= 2 * d * nz;
                px[i] = nx * r;
                pz[i] = nz * r;
            }
            const float s2 = vx[i] * vx[i] + vy[i] * vy[i] + vz[i] * vz[i];
            // Rescales to the shared speed, keeping the direction. Speeds of about 0.001 or less
            // are left alone, as dividing by nearly zero would blow up.
            if (s2 > 1e-6f) {
                const float k = speed / std::sqrt(s2);
                vx[i] *= k;
                vy[i] *= k;
                vz[i] *= k;
            }
        }
    }

    void Draw() {
        const engine::Vector3 s(0.1f, 0.1f, 0.1f);
        for (std::size_t i = 0; i < px.size(); ++i)
            matrices[i] = engine::Matrix4x4::TRS({px[i], py[i], pz[i]}, engine::Quaternion::identity(), s);
        // 1024 molecules give batches of 1023 and 1; 5000 give four full ones and 908. The loop
        // condition keeps k at least 1, so staging[k - 1] exists.
        for (std::size_t start = 0; start < matrices.size(); start += 1023) {
            const std::size_t k = std::min<std::size_t>(matrices.size() - start, 1023);
            std::copy_n(matrices.begin() + static_cast<std::ptrdiff_t>(start), k, staging);
            benchmark::DoNotOptimize(staging[k - 1]);
        }
    }
};

void Bare_PistonSimulation(benchmark::State& state) {
    BareGas gas(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        gas.Simulate(kFrame);
        benchmark::DoNotOptimize(gas.px.data());
    }
}

void Bare_PistonDraw(benchmark::State& state) {
    BareGas gas(static_cast<int>(state.range(0)));
    for (auto _ : state) gas.Draw();
}

void Bare_PistonFrame(benchmark::State& state) {
    BareGas gas(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        gas.Simulate(kFrame);
        gas.Draw();
    }
}

// Starts without an arrow because each registration supplies it. 1023 just fills one batch and
// 1024 is the first size to need a second.
#define PISTON_SIZES Arg(150)->Arg(1023)->Arg(1024)->Arg(2500)->Arg(5000)->Unit(benchmark::kMicrosecond)
BENCHMARK(Layer_PistonSimulation)->PISTON_SIZES;
BENCHMARK(Bare_PistonSimulation)->PISTON_SIZES;
BENCHMARK(Layer_PistonDraw)->PISTON_SIZES;
BENCHMARK(Bare_PistonDraw)->PISTON_SIZES;
BENCHMARK(Layer_PistonFrame)->PISTON_SIZES;
BENCHMARK(Bare_PistonFrame)->PISTON_SIZES;

}  // namespace

// Stays outside the unnamed namespace because it defines main, which must be global.
BENCHMARK_MAIN();
