// The air scope's frame at its full 800 molecules (sea level, all shown), with and without the box
// they are kept out of: the sphere's own update, and the whole frame through the frame loop. Beside
// it, a bare loop of the same molecule arithmetic on plain arrays with the sphere's pose held in
// numbers. Goal: a frame takes at most 2 ms on one core, the box adds at most half of it, and a
// steady frame allocates nothing (allocs_per_frame 0).
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/process_state.h"
#include "engine/core/runtime.h"
#include "engine/math/quaternion.h"
#include "engine/math/random.h"
#include "engine/math/vector.h"
#include "engine/serial/asset_database.h"
#include "engine/testing/allocation_counter.h"
#include "experiments/mechanics_pressure_heat/air_barometer_controller.h"

namespace {

using engine::Quaternion;
using engine::Vector3;
using lab::mechanics_pressure_heat::AirBarometerController;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kMolecules = 800;

// The scene's sphere: turned, scaled down inside its scope, its molecules under a parent of their
// own, the box a shelf inside it; settled for a few frames.
AirBarometerController& AirSphere(bool box) {
    engine::Log::SetConsoleEnabled(false);
    engine::ResetProcessState();
    auto& scope = engine::GameObject::Create("AirScope");
    scope.transform().SetPositionAndRotation({0.35f, 0.5f, 0}, Quaternion::Euler(0, 20, 0));
    scope.transform().SetLocalScale(Vector3::one() * 0.6f);
    auto& sphere = engine::GameObject::Create("AirSphere", scope);
    sphere.SetActive(false);
    auto& air = sphere.AddComponent<AirBarometerController>();
    air.moleculeTemplate = std::make_shared<engine::Template>(
        engine::Json{{"objects", engine::Json::array({{{"name", "Molecule"}}})}});
    air.moleculesParent = &engine::GameObject::Create("Molecules", scope).transform();
    auto& shelf = engine::GameObject::Create("Shelf", scope);
    shelf.transform().SetLocalPosition({0, -0.2f, 0});
    air.barrierTransform = &shelf.transform();
    air.barrierEnabled = box;
    sphere.SetActive(true);
    engine::Runtime::Get().RunFrames(5, kFrame);
    return air;
}

void Report(benchmark::State& state, long long allocations, std::int64_t frames, std::size_t shown) {
    state.counters["allocs_per_frame"] =
        frames > 0 ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
    state.counters["molecules"] = static_cast<double>(shown);
    state.SetItemsProcessed(frames);
}

void Layer_AirSphereUpdate(benchmark::State& state) {
    AirBarometerController& air = AirSphere(state.range(0) != 0);
    if (air.active().size() != kMolecules) state.SkipWithError("not every molecule is shown");
    const long long before = engine::testing::AllocationCount();
    std::int64_t frames = 0;
    for (auto _ : state) {
        air.Update();
        ++frames;
    }
    Report(state, engine::testing::AllocationCount() - before, frames, air.active().size());
    engine::ResetProcessState();
}

// The whole frame as the app runs it: the frame loop and the sphere's update.
void Layer_AirSphereFrame(benchmark::State& state) {
    AirBarometerController& air = AirSphere(state.range(0) != 0);
    engine::Runtime& runtime = engine::Runtime::Get();
    const long long before = engine::testing::AllocationCount();
    std::int64_t frames = 0;
    for (auto _ : state) {
        runtime.Step(kFrame);
        ++frames;
    }
    Report(state, engine::testing::AllocationCount() - before, frames, air.active().size());
    engine::ResetProcessState();
}

struct BareMolecule {
    Vector3 basePos, vel, shown;
    float phase, freq;
};

// The same steps on plain values: the sphere's pose as a rotation, a scale and a position, the box
// as the shelf's offset, no objects written.
void Bare_AirSphere(benchmark::State& state) {
    const bool box = state.range(0) != 0;
    const Quaternion rotation = Quaternion::Euler(0, 20, 0);
    const Quaternion inverse = Quaternion::Inverse(rotation);
    const Vector3 origin{0.35f, 0.5f, 0};
    const float scale = 0.6f;
    const Vector3 shelf = origin + rotation * Vector3(0, -0.2f * scale, 0);
    const Vector3 half{0.175f, 0.01f, 0.175f};
    const float maxR = 0.5f - 0.051f;
    engine::RandomGenerator random(7);
    std::vector<BareMolecule> molecules(kMolecules);
    for (BareMolecule& m : molecules) {
        m.basePos = origin + rotation * (random.insideUnitSphere() * (maxR * scale));
        m.vel = random.insideUnitSphere() * 1.8f;
        m.phase = random.value() * 6.2831853f;
        m.freq = 4.0f * random.Range(0.7f, 1.3f);
    }
    const auto toLocal = [&](Vector3 p) { return inverse * (p - origin) / scale; };
    const auto toWorld = [&](Vector3 p) { return origin + rotation * (p * scale); };
    const auto push = [&](Vector3& p, Vector3& normal) {
        Vector3 q = inverse * (p - shelf) / scale;
        if (std::fabs(q.x) > half.x || std::fabs(q.y) > half.y || std::fabs(q.z) > half.z) return false;
        const float dx = half.x - std::fabs(q.x), dy = half.y - std::fabs(q.y), dz = half.z - std::fabs(q.z);
        Vector3 axis;
        if (dx <= dy && dx <= dz) {
            axis = {q.x >= 0 ? 1.0f : -1.0f, 0, 0};
            q.x = axis.x * half.x;
        } else if (dy <= dz) {
            axis = {0, q.y >= 0 ? 1.0f : -1.0f, 0};
            q.y = axis.y * half.y;
        } else {
            axis = {0, 0, q.z >= 0 ? 1.0f : -1.0f};
            q.z = axis.z * half.z;
        }
        normal = rotation * axis;
        p = shelf + rotation * (q * scale);
        return true;
    };
    const long long before = engine::testing::AllocationCount();
    std::int64_t frames = 0;
    for (auto _ : state) {
        for (BareMolecule& m : molecules) {
            Vector3 w = m.vel + random.insideUnitSphere() * 1.5f;
            const float length = w.magnitude();
            w = length > 1e-5f ? w / length : Vector3::zero();
            m.vel = Vector3::Slerp(m.vel, w * 1.8f, kFrame * 1.2f);
            m.basePos += m.vel * kFrame;
            const Vector3 l = toLocal(m.basePos);
            const float d = l.magnitude();
            if (d > maxR) {
                const Vector3 n = l / d;
                m.basePos = toWorld(n * maxR);
                const Vector3 wn = rotation * n;
                m.vel = m.vel - wn * (2.0f * Vector3::Dot(m.vel, wn));
            }
            Vector3 normal;
            if (box && push(m.basePos, normal)) m.vel = m.vel - normal * (2.0f * Vector3::Dot(m.vel, normal));
            m.phase += kFrame * m.freq;
            Vector3 shown = m.basePos + Vector3(std::sin(m.phase), std::cos(1.1f * m.phase),
                                                std::sin(0.9f * m.phase + 1.234f)) *
                                            0.05f;
            const Vector3 s = toLocal(shown);
            if (s.magnitude() > maxR) shown = toWorld(s * (maxR / s.magnitude()));
            if (box) push(shown, normal);
            m.shown = shown;
        }
        benchmark::DoNotOptimize(molecules.data());
        benchmark::ClobberMemory();
        ++frames;
    }
    Report(state, engine::testing::AllocationCount() - before, frames, molecules.size());
}

}  // namespace

BENCHMARK(Layer_AirSphereUpdate)->ArgName("box")->Arg(0)->Arg(1);
BENCHMARK(Layer_AirSphereFrame)->ArgName("box")->Arg(0)->Arg(1);
BENCHMARK(Bare_AirSphere)->ArgName("box")->Arg(0)->Arg(1);

BENCHMARK_MAIN();
