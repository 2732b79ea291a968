// Instanced submission: 5,000 molecule matrices a frame in batches of at most 1023, as the molecule
// scenes submit them. Reports the time per instance and the heap allocations per steady frame (a
// counting global operator new); the draw log must reuse its storage, so a steady frame allocates
// nothing.
#include <benchmark/benchmark.h>

#include "engine/testing/allocation_counter.h"

#include <vector>

#include "engine/core/log.h"
#include "engine/core/process_state.h"
#include "engine/core/runtime.h"
#include "engine/render/graphics.h"
#include "engine/render/particle_system.h"

namespace engine {
namespace {

// Builds each molecule's matrix and submits them from one reused staging array of 1023.
class MoleculeBatches : public Component {
  public:
    int count = 0;
    bool buildMatrices = true;
    std::shared_ptr<Mesh> mesh = Mesh::CreateCube();
    std::shared_ptr<Material> material = [] {
        auto m = std::make_shared<Material>(Shader::Find(Shader::kInstancedName));
        m->SetEnableInstancing(true);
        return m;
    }();
    MaterialPropertyBlock block;
    std::vector<Vector3> positions;
    std::vector<Matrix4x4> matrices;
    Matrix4x4 staging[Graphics::kMaxInstancesPerCall];

    void Prepare(int n) {
        count = n;
        positions.resize(static_cast<std::size_t>(n));
        matrices.resize(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            positions[static_cast<std::size_t>(i)] =
                Vector3(static_cast<float>(i % 17), static_cast<float>(i % 13), static_cast<float>(i % 11));
            matrices[static_cast<std::size_t>(i)] =
                Matrix4x4::Translate(positions[static_cast<std::size_t>(i)]);
        }
    }

    void Update() override {
        const Matrix4x4 parent = transform().localToWorldMatrix();
        const Quaternion spin = Quaternion::Euler(0.0f, Time::time() * 30.0f, 0.0f);
        for (int start = 0; start < count; start += Graphics::kMaxInstancesPerCall) {
            const int n = std::min(Graphics::kMaxInstancesPerCall, count - start);
            if (buildMatrices) {
                for (int i = 0; i < n; ++i) {
                    const Vector3 p = positions[static_cast<std::size_t>(start + i)];
                    staging[i] = parent * Matrix4x4::TRS(p, spin, Vector3(0.05f, 0.05f, 0.05f));
                }
            } else {
                std::copy_n(matrices.data() + start, n, staging);
            }
            Graphics::DrawMeshInstanced(*mesh, 0, *material, staging, n, &block, ShadowCastingMode::Off,
                                        false, 0);
        }
    }
};

void RunFrames(benchmark::State& state, bool buildMatrices) {
    Log::SetConsoleEnabled(false);
    ResetProcessState();
    const int n = static_cast<int>(state.range(0));
    auto& batches = GameObject::Create("molecules").AddComponent<MoleculeBatches>();
    batches.buildMatrices = buildMatrices;
    batches.Prepare(n);
    Runtime& runtime = Runtime::Get();
    runtime.RunFrames(10, 1.0f / 60.0f);  // grow the log and the loop's lists to their steady size

    const long long before = engine::testing::AllocationCount();
    std::int64_t frames = 0;
    for (auto _ : state) {
        runtime.Step(1.0f / 60.0f);
        ++frames;
    }
    const long long allocations = engine::testing::AllocationCount() - before;
    const auto& log = DrawLog::Get();
    if (log.instanceCount() != n) state.SkipWithError("the draw log lost instances");
    state.counters["calls"] = static_cast<double>(log.callCount());
    state.counters["allocs_per_frame"] =
        frames > 0 ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
    state.counters["ns_per_instance"] = benchmark::Counter(
        static_cast<double>(frames) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(frames * n);
    ResetProcessState();
}

// A whole frame: the loop, building n TRS matrices and submitting them.
void BM_InstancedFrame(benchmark::State& state) {
    RunFrames(state, true);
}
// Submission alone: copying prepared matrices into the staging array and recording the calls.
void BM_InstancedSubmission(benchmark::State& state) {
    RunFrames(state, false);
}

// A timeline seek: clear, reseed and re-simulate a system to `range(0)` seconds in steps of 0.05 s.
void BM_ParticleSeek(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    ResetProcessState();
    auto& ps = GameObject::Create("smoke").AddComponent<ParticleSystem>();
    ps.main().startLifetime = 4.0f;
    ps.main().maxParticles = 1000;
    ps.emission().rateOverTime = 150.0f;
    ps.SetUseAutoRandomSeed(false);
    const double seconds = static_cast<double>(state.range(0));
    for (auto _ : state) {
        ps.Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
        ps.SetRandomSeed(123456);
        ps.Play();
        for (double left = seconds; left > 0.0; left -= 0.05)
            ps.Simulate(static_cast<float>(std::min(left, 0.05)));
        benchmark::DoNotOptimize(ps.particleCount());
    }
    state.counters["particles"] = ps.particleCount();
    ResetProcessState();
}

BENCHMARK(BM_ParticleSeek)->Arg(5)->Arg(10)->Arg(30)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InstancedFrame)->Arg(150)->Arg(1023)->Arg(1024)->Arg(2500)->Arg(5000);
BENCHMARK(BM_InstancedSubmission)->Arg(150)->Arg(1023)->Arg(1024)->Arg(2500)->Arg(5000);

}  // namespace
}  // namespace engine

BENCHMARK_MAIN();
