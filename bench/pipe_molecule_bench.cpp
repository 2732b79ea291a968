// The molecule pipes of the liquid-air distillation, frame by frame through the frame loop:
// - the scene's nine systems of 300 molecules (two valve flows fully emitted, the compressor's gas,
//   three liquid and three gas pipes half full), about 2,700 molecules;
// - one system of 5,000 molecules bouncing in a 64-segment pipe whose reference moves and turns
//   every frame (every molecule carried, then tested against every segment);
// - one system of 5,000 molecules flowing along the same pipe with per-point speeds and jitter.
// Beside each, a bare loop doing the same molecule arithmetic on plain arrays.
// Goals per frame on one core: scene <= 1 ms, Bounce <= 4 ms, Flow <= 1 ms; allocs_per_frame 0.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/process_state.h"
#include "engine/core/runtime.h"
#include "engine/math/quaternion.h"
#include "engine/math/random.h"
#include "engine/math/vector.h"
#include "engine/render/graphics.h"
#include "engine/render/shader.h"
#include "engine/testing/allocation_counter.h"
#include "experiments/chemistry_biology_earth/pipe_molecule_instancer.h"

namespace {

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;
using lab::chemistry_biology_earth::PipeMoleculeInstancer;
using Mode = PipeMoleculeInstancer::MovementMode;

// The layer and the bare loops advance by this same fixed step, so the work of a frame does not
// depend on how fast the machine runs it.
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kSegments = 64;
constexpr int kMany = 5000;

// Called at both ends of each layer benchmark, so that no pipe of one run is still updated or
// drawn in the frames of the next. The closing call must come after the checks that read the pipes
// or the draw log.
void Fresh() {
    engine::Log::SetConsoleEnabled(false);
    engine::ResetProcessState();
}

// A zig-zag of `segments` segments of length about 0.5 under `root`.
std::vector<Vector3> ZigZag(int segments, Vector3 start) {
    std::vector<Vector3> points;
    // One point more than there are segments. Each step goes 0.4 along x and 0.3 up or down, with
    // z cycling through 0, 0.1 and 0.2: the first segment is (0.4, 0.3, 0.1), about 0.51 long. No
    // segment has zero length or stands upright, which the divisions and cross products of the
    // bare loops rely on.
    for (int i = 0; i <= segments; ++i)
        points.push_back(start + Vector3(0.4f * static_cast<float>(i), (i % 2) * 0.3f, (i % 3) * 0.1f));
    return points;
}

PipeMoleculeInstancer& MakePipe(const char* name, const std::vector<Vector3>& points, Mode mode, int count) {
    auto& holder = engine::GameObject::Create(name);
    // The holder stays inactive while its fields are filled in. Callers add their own settings and
    // then activate it, so no frame runs with a half-configured pipe.
    holder.SetActive(false);
    auto& path = engine::GameObject::Create("Path", holder);
    // The points are children of the path object, so moving pathRoot carries the whole pipe along.
    for (const Vector3& p : points) engine::GameObject::Create("Point", path).transform().SetPosition(p);
    auto& pipe = holder.AddComponent<PipeMoleculeInstancer>();
    pipe.moleculeMesh = engine::Mesh::CreateCube();
    pipe.material = std::make_shared<engine::Material>(engine::Shader::Find(engine::Shader::kInstancedName));
    pipe.pathRoot = &path.transform();
    pipe.movement = mode;
    pipe.count = count;
    pipe.radius = 0.2f;
    return pipe;
}

// The allocation figure is a mean: 3 allocations in 1,000 frames show as 0.003, so even a rare one
// keeps it off zero. Items are frames, which makes the library's item rate a frame rate.
void Report(benchmark::State& state, long long allocations, std::int64_t frames, int molecules) {
    state.counters["allocs_per_frame"] =
        frames > 0 ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
    state.counters["molecules"] = molecules;
    state.SetItemsProcessed(frames);
}

void RunFrames(benchmark::State& state, const std::function<void(std::int64_t)>& beforeFrame) {
    engine::Runtime& runtime = engine::Runtime::Get();
    // Half a second of frames (30 at 1/60 s) goes by untimed, so first-frame setup and growing
    // buffers count neither as time nor as allocations. beforeFrame is not called for these
    // frames.
    runtime.RunFrames(30, kFrame);
    const long long before = engine::testing::AllocationCount();
    std::int64_t frames = 0;
    for (auto _ : state) {
        // The callback runs inside the timed loop, so its cost is part of the frame. It gets the
        // index of the timed frame, starting at 0; nullptr means there is nothing to do.
        if (beforeFrame) beforeFrame(frames);
        runtime.Step(kFrame);
        ++frames;
    }
    // The allocation count is read before Report is entered, so what its counters allocate is left
    // out.
    Report(state, engine::testing::AllocationCount() - before, frames,
           engine::DrawLog::Get().instanceCount());
}

void Layer_DistillationScene(benchmark::State& state) {
    Fresh();
    std::vector<PipeMoleculeInstancer*> pipes;
    // Hands back the pipe itself and not a slot of the vector, so the reference stays good while
    // `pipes` grows, and a setting can be chained onto the call.
    auto add = [&](const char* name, Vector3 at, int segments, Mode mode) -> PipeMoleculeInstancer& {
        pipes.push_back(&MakePipe(name, ZigZag(segments, at), mode, 300));
        return *pipes.back();
    };
    for (const char* name : {"AirFlow", "Freezing"}) {
        auto& flow = add(name, {0, 0, 0}, 3, Mode::Flow);
        flow.flowGateByValve = true;
        flow.valveOpen = true;
        flow.spawnRate = 0;
    }
    add("Compressor", {0, 2, 0}, 1, Mode::Bounce).radius = 0.45f;
    for (const char* name : {"LiquidRed", "LiquidBlue", "LiquidYellow", "GasRed", "GasBlue", "GasYellow"})
        add(name, {0, 4, 0}, 1, Mode::Bounce).bounceFill = 0.5f;
    // Activated together, once every pipe has its final settings.
    for (auto* pipe : pipes) pipe->gameObject().SetActive(true);
    RunFrames(state, nullptr);
    // The two flows and the compressor draw 300 each and the six half-filled pipes 150 each: 900 +
    // 900 = 1,800. A smaller count would make the frame look cheaper than it is, so a mismatch
    // fails the run.
    if (engine::DrawLog::Get().instanceCount() != 3 * 300 + 6 * 150)
        state.SkipWithError("not every molecule drawn");
    Fresh();
}

void Layer_Bounce5000MovingReference(benchmark::State& state) {
    Fresh();
    auto& pipe = MakePipe("Pipe", ZigZag(kSegments, {0, 0, 0}), Mode::Bounce, kMany);
    pipe.speed = 2;
    pipe.gameObject().SetActive(true);
    engine::Transform& reference = *pipe.pathRoot;
    RunFrames(state, [&](std::int64_t frame) {
        const float t = static_cast<float>(frame) * kFrame;
        // Sines keep the reference swinging within 0.1 of its place and 5 to either side in angle,
        // however many iterations the library chooses, while it still changes from frame to frame.
        reference.SetPositionAndRotation(Vector3(0.1f * std::sin(t), 0, 0),
                                         Quaternion::Euler(0, 0, 5 * std::sin(t)));
    });
    // 65 points must give 64 segment lengths; fewer would mean that the molecules were tested
    // against a shorter pipe.
    if (pipe.segLens.size() != static_cast<std::size_t>(kSegments))
        state.SkipWithError("the path lost segments");
    Fresh();
}

void Layer_Flow5000PerPointSpeeds(benchmark::State& state) {
    Fresh();
    auto& pipe = MakePipe("Pipe", ZigZag(kSegments, {0, 0, 0}), Mode::Flow, kMany);
    pipe.flowStartAtPoint0 = false;
    pipe.usePerPointFlowSpeeds = true;
    pipe.flowSpeedInterpolation = PipeMoleculeInstancer::SpeedInterpolation::SmoothStep;
    // One speed for each of the 65 points, hence the <=. They repeat 1, 1.5, 2, 2.5, so the speed
    // changes along every segment.
    for (int i = 0; i <= kSegments; ++i)
        pipe.pointFlowSpeeds.push_back(1.0f + 0.5f * static_cast<float>(i % 4));
    pipe.flowLateralJitter = 0.5f;
    pipe.gameObject().SetActive(true);
    RunFrames(state, nullptr);
    Fresh();
}

// ---------------------------------------------------------------------------------------------
// Bare baselines: the same molecule arithmetic on plain arrays, no objects and no draw.

struct BarePath {
    // Segment k starts at a[k]. ab[k] is its full vector, so a + ab * t covers it for t from 0 to
    // 1, and dir[k] is the same direction at unit length.
    std::vector<Vector3> a, ab, dir;
    // cum[k] is the distance along the path at the end of segment k, so it rises steadily and its
    // last entry equals `total`. BareFlow's binary search depends on that order.
    std::vector<float> cum, len;
    float total = 0;

    explicit BarePath(const std::vector<Vector3>& points) {
        for (std::size_t k = 1; k < points.size(); ++k) {
            const Vector3 d = points[k] - points[k - 1];
            a.push_back(points[k - 1]);
            ab.push_back(d);
            len.push_back(d.magnitude());
            dir.push_back(d / len.back());
            total += len.back();
            cum.push_back(total);
        }
    }
};

// Molecules bouncing in a tube of radius 0.2, tested against every segment.
struct BareBounce {
    BarePath path;
    std::vector<Vector3> p, v;
    bool moving;

    BareBounce(int molecules, int segments, bool moving_)
        : path(ZigZag(segments, {0, 0, 0})),
          p(static_cast<std::size_t>(molecules)),
          v(p.size()),
          moving(moving_) {
        // The fixed seed gives every run the same molecules. They start on the centre line,
        // halfway along a random segment, at speed 2 like the moving pipe of the layer's
        // benchmark.
        engine::RandomGenerator random(7);
        for (std::size_t i = 0; i < p.size(); ++i) {
            const auto k = static_cast<std::size_t>(random.Next(segments));
            p[i] = path.a[k] + path.ab[k] * 0.5f;
            v[i] = random.onUnitSphere() * 2.0f;
        }
    }

    void Step() {
        const float radius = 0.2f;
        const Quaternion turn = Quaternion::Euler(0, 0, 0.01f);
        for (std::size_t i = 0; i < p.size(); ++i) {
            if (moving) {
                // Stands in for the moving reference: a position is turned and shifted, a velocity
                // only turned. The path itself stays where it is.
                p[i] = turn * p[i] + Vector3(0.001f, 0, 0);
                v[i] = turn * v[i];
            }
            Vector3 q = p[i] + v[i] * kFrame;
            float best = 1e30f;
            Vector3 closest;
            for (std::size_t k = 0; k < path.a.size(); ++k) {
                // Projects the molecule onto the segment as a fraction of its length and clamps it
                // to the ends. For a segment 0.5 long and a molecule 0.6 along it, 0.3 / 0.25 =
                // 1.2 becomes 1, the end point.
                const float t = std::clamp(
                    Vector3::Dot(q - path.a[k], path.ab[k]) / (path.len[k] * path.len[k]), 0.0f, 1.0f);
                const Vector3 c = path.a[k] + path.ab[k] * t;
                const float d = (q - c).sqrMagnitude();
                if (d < best) {
                    best = d;
                    closest = c;
                }
            }
            // Squared distances are compared (0.04 for the radius of 0.2), so a root is taken only
            // for molecules that left the tube. Those have their velocity mirrored about the
            // outward normal and are put back on the wall: one 0.25 from the nearest point returns
            // to 0.2.
            if (best > radius * radius) {
                const Vector3 n = (q - closest).normalized();
                v[i] = v[i] - n * (2.0f * Vector3::Dot(v[i], n));
                q = closest + n * radius;
            }
            // Restores the speed of 2, so rounding in the turns and reflections does not build up
            // over many frames.
            v[i] = v[i].normalized() * 2.0f;
            p[i] = q;
        }
        // Makes the positions count as used, so the compiler cannot drop the loop that computes
        // them.
        benchmark::DoNotOptimize(p.data());
    }
};

// Molecules flowing along the path, wandering with jitter inside the unit disc of the section.
struct BareFlow {
    BarePath path;
    // Fraction of the whole path covered, from 0 up to 1. The lateral state beside it, q and v,
    // lives in a unit disc and is scaled to the pipe's radius only when the position is built.
    std::vector<float> u;
    std::vector<Vector2> q, v;
    std::vector<Vector3> p;
    engine::RandomGenerator random{7};

    BareFlow(int molecules, int segments)
        : path(ZigZag(segments, {0, 0, 0})),
          u(static_cast<std::size_t>(molecules)),
          q(u.size()),
          v(u.size()),
          p(u.size()) {
        for (std::size_t i = 0; i < u.size(); ++i) {
            u[i] = static_cast<float>(random.NextDouble());
            v[i] = Vector2(1, 0) * 2.5f;
        }
    }

    void Step() {
        for (std::size_t i = 0; i < u.size(); ++i) {
            const float s = u[i] * path.total;
            // Finds the first segment whose end is not before s; the min keeps a rounding
            // overshoot on the last one. With segment ends near 0.51, 1.02 and 1.56, s = 0.7 falls
            // in segment 1 at t = (0.7 - 0.51) / 0.51, about 0.37.
            const auto k = static_cast<std::size_t>(std::min<std::ptrdiff_t>(
                std::lower_bound(path.cum.begin(), path.cum.end(), s) - path.cum.begin(),
                static_cast<std::ptrdiff_t>(path.cum.size()) - 1));
            const float t = (s - (k == 0 ? 0.0f : path.cum[k - 1])) / path.len[k];
            // The speed climbs from 1 to 1.5 across each segment, and dividing by the total turns
            // the distance into a fraction. A frame moves a molecule 0.025 at most, far less than
            // the path's length, so one subtraction is enough to wrap it.
            u[i] += (1.0f + 0.5f * t) * kFrame / path.total;
            if (u[i] >= 1) u[i] -= 1;
            v[i] += Vector2(random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f)) * (0.5f * kFrame);
            q[i] += v[i] * kFrame;
            const float l = q[i].magnitude();
            // Past the rim the molecule is put back on it and its velocity mirrored. The test also
            // guarantees that the division by l is never by zero.
            if (l > 1) {
                const Vector2 n = q[i] / l;
                q[i] = n;
                v[i] = v[i] - n * (2.0f * Vector2::Dot(v[i], n));
            }
            // Back to a speed of 2.5, so the jitter changes the heading and not the pace.
            v[i] = v[i].normalized() * 2.5f;
            const Vector3 d = path.dir[k];
            // b and n span the cross-section at right angles to the segment. The cross product
            // with up would vanish on a vertical segment, which ZigZag does not produce.
            const Vector3 b = Vector3::Cross(d, Vector3::up()).normalized();
            const Vector3 n = Vector3::Cross(b, d);
            p[i] = path.a[k] + path.ab[k] * t + n * (0.2f * q[i].x) + b * (0.2f * q[i].y);
        }
        benchmark::DoNotOptimize(p.data());
    }
};

// Steps each system once per iteration, in the order given. `molecules` is only reported, so the
// caller has to pass the sum over its systems. No warm-up is needed, since the systems size their
// arrays on construction.
template <class... Systems>
void RunBare(benchmark::State& state, int molecules, Systems&... systems) {
    const long long before = engine::testing::AllocationCount();
    std::int64_t frames = 0;
    for (auto _ : state) {
        (systems.Step(), ...);
        benchmark::ClobberMemory();
        ++frames;
    }
    Report(state, engine::testing::AllocationCount() - before, frames, molecules);
}

void Bare_DistillationScene(benchmark::State& state) {
    // The two flows on three segments, the compressor and the six half-full pipes on one.
    BareFlow flows(600, 3);
    // The compressor's 300 and the six half-filled pipes' 150 each make 1,200 in one system; with
    // the two flows' 600 that equals the 1,800 the layer's scene must draw.
    BareBounce bouncing(300 + 6 * 150, 1, false);
    RunBare(state, 600 + 1200, flows, bouncing);
}

void Bare_Bounce5000MovingReference(benchmark::State& state) {
    // Each step makes 5,000 x 64 = 320,000 segment tests, which is where nearly all of its
    // arithmetic goes.
    BareBounce bouncing(kMany, kSegments, true);
    RunBare(state, kMany, bouncing);
}

void Bare_Flow5000PerPointSpeeds(benchmark::State& state) {
    BareFlow flows(kMany, kSegments);
    RunBare(state, kMany, flows);
}

}  // namespace

// Each layer benchmark is registered just before its bare counterpart, so the two figures come out
// next to each other. The iteration count is left to the library.
BENCHMARK(Layer_DistillationScene)->Unit(benchmark::kMicrosecond);
BENCHMARK(Bare_DistillationScene)->Unit(benchmark::kMicrosecond);
BENCHMARK(Layer_Bounce5000MovingReference)->Unit(benchmark::kMicrosecond);
BENCHMARK(Bare_Bounce5000MovingReference)->Unit(benchmark::kMicrosecond);
BENCHMARK(Layer_Flow5000PerPointSpeeds)->Unit(benchmark::kMicrosecond);
BENCHMARK(Bare_Flow5000PerPointSpeeds)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
