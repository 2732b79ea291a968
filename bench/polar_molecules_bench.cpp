// The polar-molecule box at 5000 molecules, field off (drifting and tumbling), field on with a
// polar kind (held and turning toward the field) and field on with a non-polar kind: the
// simulation (readouts, ramps and every molecule's motion) and the submission (one matrix per
// molecule, in batches of at most 1023, then the key and the bolts' progress set by name) timed
// apart, and the whole frame through the frame loop. Beside them, 100 lightning bolts at 8
// generations each redrawn once (511 segments, 257 points) as one frame. Each beside a bare loop
// doing the same arithmetic on plain arrays. Goals: 5000 molecules within 1.5 ms a frame on one
// core, 100 bolts within 2 ms, and a steady frame allocates nothing (allocs_per_frame 0).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/process_state.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "engine/math/random.h"
#include "engine/render/graphics.h"
#include "engine/render/line_renderer.h"
#include "engine/render/shader.h"
#include "engine/testing/allocation_counter.h"
#include "engine/ui/text.h"
#include "experiments/electricity_optics/lightning_bolt_script.h"
#include "experiments/electricity_optics/polar_system_instanced.h"

namespace {

using engine::Quaternion;
using engine::Vector3;
using lab::electricity_optics::LightningBoltScript;
using lab::electricity_optics::PolarSystem_Instanced;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kMolecules = 5000;
constexpr int kBolts = 100;

// The numbers double as benchmark arguments: state.range(0) is cast straight back to a Variant, so
// each registered argument must be one of these.
enum Variant { FieldOff = 0, PolarOn = 1, NonPolarOn = 2 };

// Seeds after the reset, so each benchmark that calls this sets out from the same seed whatever
// ran before it.
void Quiet() {
    engine::Log::SetConsoleEnabled(false);
    engine::ResetProcessState();
    engine::Random::InitState(5);
}

// The box between its plates with two bolts, settled for a second in its variant.
PolarSystem_Instanced& Box(Variant variant) {
    Quiet();
    auto& base = engine::GameObject::Create("Base");
    auto& object = engine::GameObject::Create("Box");
    // Kept inactive while the component is added and its fields are filled in, so the box only
    // becomes active once its material, plates, text and bolts are in place.
    object.SetActive(false);
    auto& box = object.AddComponent<PolarSystem_Instanced>();
    box.instancedMaterial =
        std::make_shared<engine::Material>(engine::Shader::Find(engine::Shader::kInstancedName));
    box.shaderScaleProperty = "_Scale";
    box.visibleCount = kMolecules;
    PolarSystem_Instanced::MoleculeType kind;
    kind.name = "Water";
    kind.mesh = engine::Mesh::CreateCube();
    kind.mesh->SetName("Water");
    // True for FieldOff as well, so FieldOff and PolarOn differ only in the field switch and the
    // slider, while NonPolarOn changes the kind of molecule.
    kind.isPolar = variant != NonPolarOn;
    // The vector receives a copy, so the kind must be complete by this point; later changes to the
    // local would not reach the box.
    box.moleculeTypes.push_back(kind);
    box.parentBase = &base.transform();
    box.positivePanel = &engine::GameObject::Create("Positive").transform();
    // The plates face each other along x, which makes +x the direction from the positive to the
    // negative one. BareBox aligns its polar molecules to the same axis.
    box.positivePanel->SetPosition({-6, 0, 0});
    box.negativePanel = &engine::GameObject::Create("Negative").transform();
    box.negativePanel->SetPosition({6, 0, 0});
    box.voltageText = &engine::GameObject::Create("Voltage").AddComponent<engine::TextMesh>();
    box.keyObject = &engine::GameObject::Create("Key");
    for (int i = 0; i < 2; ++i) {
        auto& bolt = engine::GameObject::Create("Bolt");
        bolt.AddComponent<engine::LineRenderer>();
        auto& script = bolt.AddComponent<LightningBoltScript>();
        script.lightingMaterial = std::make_shared<engine::Material>();
        box.lightningBoltScript.emplace_back(&script);
    }
    box.electricFieldOn = variant != FieldOff;
    box.voltageSlider = variant != FieldOff ? 0.6f : 0.0f;
    object.SetActive(true);
    // 60 steps of 1/60 s, run before the callers read the allocation counter, so start-up work
    // falls outside both the timing and the count.
    engine::Runtime::Get().RunFrames(60, kFrame);
    return box;
}

// Items are whatever the caller redraws per frame: molecules for the box, bolts for the lightning.
// With no frames the ratio is reported as 0, avoiding a division by zero.
void Report(benchmark::State& state, long long allocations, std::int64_t frames, int items) {
    state.counters["allocs_per_frame"] =
        frames > 0 ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
    state.SetItemsProcessed(frames * items);
}

void Layer_PolarSimulation(benchmark::State& state) {
    auto& box = Box(static_cast<Variant>(state.range(0)));
    // Continues from the clock reached while settling. The loop calls Simulate directly and does
    // not step the runtime, so it has to advance the time itself.
    float time = engine::Time::time();
    const long long before = engine::testing::AllocationCount();
    std::int64_t frames = 0;
    for (auto _ : state) {
        time += kFrame;
        box.Simulate(kFrame, time);
        ++frames;
    }
    Report(state, engine::testing::AllocationCount() - before, frames, kMolecules);
    engine::ResetProcessState();
}

void Layer_PolarSubmission(benchmark::State& state) {
    auto& box = Box(static_cast<Variant>(state.range(0)));
    auto& log = engine::DrawLog::Get();
    const long long before = engine::testing::AllocationCount();
    std::int64_t frames = 0;
    for (auto _ : state) {
        // Nothing moves the molecules between iterations, so the same poses are submitted each
        // time and only submission is measured.
        box.Draw(kFrame);
        log.EndFrame();
        ++frames;
    }
    Report(state, engine::testing::AllocationCount() - before, frames, kMolecules);
    state.counters["calls"] = log.callCount();
    // The log is expected to hold a single frame, so the total must equal the molecule count
    // however many iterations ran. A mismatch marks the run as failed.
    if (log.instanceCount() != kMolecules) state.SkipWithError("the draw log lost molecules");
    engine::ResetProcessState();
}

void Layer_PolarFrame(benchmark::State& state) {
    // Called for its effect: the box it creates is driven by the runtime's Step below, so the
    // reference is dropped.
    Box(static_cast<Variant>(state.range(0)));
    engine::Runtime& runtime = engine::Runtime::Get();
    const long long before = engine::testing::AllocationCount();
    std::int64_t frames = 0;
    for (auto _ : state) {
        runtime.Step(kFrame);
        ++frames;
    }
    Report(state, engine::testing::AllocationCount() - before, frames, kMolecules);
    engine::ResetProcessState();
}

// The same per-molecule arithmetic on plain arrays: no component, no frame loop, no draw log.
struct BareBox {
    // Index i is one molecule across these arrays. homes, directions, phases, spins and axes feed
    // the drifting branch of Simulate; held is the point a polar molecule jitters around.
    std::vector<Vector3> positions, homes, directions, held, axes;
    std::vector<Quaternion> rotations;
    std::vector<float> phases, spins;
    std::vector<engine::Matrix4x4> matrices;
    engine::Matrix4x4 staging[1023];
    // One generator serves both the constructor and every Simulate call, so the sequence of frames
    // is repeatable from the fixed seed.
    engine::RandomGenerator random{5};
    Variant variant;

    explicit BareBox(Variant v)
        : positions(kMolecules),
          homes(kMolecules),
          directions(kMolecules),
          held(kMolecules),
          axes(kMolecules),
          rotations(kMolecules),
          phases(kMolecules),
          spins(kMolecules),
          matrices(kMolecules),
          variant(v) {
        for (int i = 0; i < kMolecules; ++i) {
            homes[i] = Vector3(random.Range(-5.f, 5.f), random.Range(-3.f, 3.f), random.Range(-5.f, 5.f));
            // Positions and held points begin at home, so the first Lerp in Simulate has no gap to
            // close.
            positions[i] = held[i] = homes[i];
            rotations[i] = random.rotation();
            directions[i] = random.insideUnitSphere().normalized();
            // A wide spread of phases keeps the molecules from swinging in step.
            phases[i] = random.Range(0.f, 1000.f);
            axes[i] = random.onUnitSphere();
            spins[i] = random.Range(0.5f, 1.5f);
        }
    }

    // Only PolarOn takes the first branch; FieldOff and NonPolarOn share the drifting one and so
    // do the same arithmetic here.
    void Simulate(float dt, float t) {
        const bool on = variant != FieldOff;
        const bool polar = variant == PolarOn;
        // Built once per call because every molecule turns toward the same orientation, looking
        // along +x.
        const Quaternion aligned = Quaternion::LookRotation(Vector3::right(), Vector3::up());
        for (int i = 0; i < kMolecules; ++i) {
            // With a step of 1/60 s the weight is 1/6, so the held point closes a sixth of its gap
            // to the last position. It runs for the drifting variants too, though only the polar
            // branch reads the result.
            held[i] = Vector3::Lerp(held[i], positions[i], dt * 10);
            if (polar) {
                positions[i] = held[i] + random.insideUnitSphere() * 0.003f;
                // Covers 1/60 of the remaining angle per frame: a molecule 90 degrees off turns
                // 1.5 degrees first, then a little less each time. After 60 frames about 36% of
                // the angle is left.
                rotations[i] = Quaternion::Slerp(rotations[i], aligned, dt);
            } else {
                const Vector3 d = directions[i];
                const float o = phases[i];
                // Measured from home rather than from the previous position, so drift cannot
                // accumulate. The direction has length 1 at most, so the swing stays within 0.5
                // and the jitter adds up to 0.02. The differing rates of 1, 0.9 and 1.1 keep the
                // three components from repeating together.
                positions[i] = homes[i] +
                               Vector3(d.x * std::sin((t + o) * 0.5f), d.y * std::sin((0.9f * t + o) * 0.5f),
                                       d.z * std::cos((1.1f * t + o) * 0.5f)) *
                                   0.5f +
                               random.insideUnitSphere() * 0.02f;
                // A spin of 1 turns 45 / 60 = 0.75 degrees per frame; the range 0.5 to 1.5 gives
                // 0.375 to 1.125. Multiplying on the left applies the new turn after the existing
                // rotation.
                rotations[i] = Quaternion::AngleAxis(45 * spins[i] * dt, axes[i].normalized()) * rotations[i];
                // Tilts the spin axis by up to about 0.17 degrees around a random direction, so
                // the tumbling wanders. Normalizing keeps rounding from changing its length.
                axes[i] = (Quaternion::AngleAxis(10 * dt, random.onUnitSphere()) * axes[i]).normalized();
            }
            // Rotations are built from their own previous value each frame, so rounding would
            // slowly pull them away from unit length without this.
            rotations[i] = Quaternion::Normalize(rotations[i]);
        }
        benchmark::DoNotOptimize(on);
    }

    void Submit() {
        const engine::Vector3 s(0.1f, 0.1f, 0.1f);
        for (int i = 0; i < kMolecules; ++i)
            matrices[i] = engine::Matrix4x4::TRS(positions[i], rotations[i], s);
        // 5000 matrices go out as four batches of 1023 and one of 908, each overwriting the same
        // staging array.
        for (int start = 0; start < kMolecules; start += 1023) {
            const int k = std::min(kMolecules - start, 1023);
            std::copy_n(matrices.begin() + start, k, staging);
            benchmark::DoNotOptimize(staging[k - 1]);
        }
    }
};

void Bare_PolarSimulation(benchmark::State& state) {
    BareBox box(static_cast<Variant>(state.range(0)));
    float t = 0;
    for (auto _ : state) {
        t += kFrame;
        box.Simulate(kFrame, t);
        benchmark::DoNotOptimize(box.positions.data());
    }
}

void Bare_PolarSubmission(benchmark::State& state) {
    BareBox box(static_cast<Variant>(state.range(0)));
    // Simulate is not called, so this submits the constructor's poses every time.
    for (auto _ : state) box.Submit();
}

void Bare_PolarFrame(benchmark::State& state) {
    BareBox box(static_cast<Variant>(state.range(0)));
    float t = 0;
    for (auto _ : state) {
        t += kFrame;
        box.Simulate(kFrame, t);
        box.Submit();
    }
}

// 100 standard bolts at 8 generations, each redrawn once a frame, the way their timers fire.
void Layer_LightningRedraw(benchmark::State& state) {
    Quiet();
    auto material = std::make_shared<engine::Material>();
    std::vector<LightningBoltScript*> bolts;
    for (int i = 0; i < kBolts; ++i) {
        auto& object = engine::GameObject::Create("Bolt");
        object.AddComponent<engine::LineRenderer>().SetSharedMaterial(material);
        auto& bolt = object.AddComponent<LightningBoltScript>();
        bolt.lightingMaterial = material;
        // The redraws below come from explicit Trigger calls, which keeps them at exactly one per
        // bolt per iteration.
        bolt.ManualMode = true;
        bolt.Generations = 8;
        bolt.Rows = 2;
        bolt.Columns = 2;
        // Each bolt has its own x and runs 10 units straight down, the same end points the bare
        // version uses.
        bolt.StartPosition = Vector3(static_cast<float>(i), 5, 0);
        bolt.EndPosition = Vector3(static_cast<float>(i), -5, 0);
        bolts.push_back(&bolt);
    }
    engine::Runtime::Get().RunFrames(2, kFrame);
    // One untimed redraw per bolt before the counter is read, so whatever the first redraw
    // allocates is not counted against the steady frames.
    for (auto* bolt : bolts) bolt->Trigger();
    const long long before = engine::testing::AllocationCount();
    std::int64_t frames = 0;
    for (auto _ : state) {
        for (auto* bolt : bolts) bolt->Trigger();
        ++frames;
    }
    Report(state, engine::testing::AllocationCount() - before, frames, kBolts);
    // Each generation doubles the segments, so 8 of them leave 2^8 = 256 in the finished line,
    // which need 257 points. Any other number means the work differed from the bare loop's.
    if (bolts.front()->boltLine->positionCount() != 257) state.SkipWithError("the bolt lost points");
    engine::ResetProcessState();
}

// Midpoint displacement on plain arrays: the same passes, random offsets and copy into a point list.
void Bare_LightningRedraw(benchmark::State& state) {
    engine::RandomGenerator random(5);
    std::vector<std::pair<Vector3, Vector3>> segments;
    // Room for every pass together: 1 + 2 + 4 + ... + 256 = 511. The vector is cleared, not
    // shrunk, so it does not grow inside the timed loop.
    segments.reserve(511);
    std::vector<std::vector<Vector3>> lines(kBolts, std::vector<Vector3>(257));
    for (auto _ : state) {
        for (int b = 0; b < kBolts; ++b) {
            segments.clear();
            segments.emplace_back(Vector3(static_cast<float>(b), 5, 0),
                                  Vector3(static_cast<float>(b), -5, 0));
            // Largest sideways push, 15% of the 10-unit length, so 1.5. It halves after each pass
            // and is about 0.012 in the eighth.
            float offset = 10 * 0.15f;
            // Start of the newest generation; older segments stay in front of it. The first pass
            // splits segment 0 and moves first to 1, the second splits 1 and 2 and moves it to 3,
            // and after eight passes it is 255.
            std::size_t first = 0;
            for (int pass = 0; pass < 8; ++pass) {
                const std::size_t end = segments.size();
                for (std::size_t i = first; i < end; ++i) {
                    // Copies the pair instead of binding to the element, so a and c do not depend
                    // on the vector's storage while the loop appends to it.
                    const auto [a, c] = segments[i];
                    const Vector3 dir = (c - a).normalized();
                    // A unit vector at right angles to the segment. For the first one, pointing
                    // straight down, it lies along x.
                    const Vector3 side = Vector3::Cross(dir, Vector3::forward()).normalized();
                    // The added 0.1 keeps the push from vanishing: in the first pass it lies
                    // between 0.15 and about 1.65.
                    const float distance = (static_cast<float>(random.NextDouble()) + 0.1f) * offset;
                    const float angle = static_cast<float>(random.NextDouble() * 360.0) * 0.0174532924f;
                    // Turns side around the segment by the random angle. Since side is
                    // perpendicular to dir, the rotation formula's term along the axis is zero and
                    // is left out.
                    const Vector3 turned =
                        side * std::cos(angle) + Vector3::Cross(dir, side) * std::sin(angle);
                    const Vector3 mid = (a + c) * 0.5f + turned * distance;
                    // Both halves share mid, and they are appended in order from start to end, so
                    // the generation remains one connected line.
                    segments.emplace_back(a, mid);
                    segments.emplace_back(mid, c);
                }
                first = end;
                offset *= 0.5f;
            }
            auto& line = lines[static_cast<std::size_t>(b)];
            line[0] = segments[first].first;
            // Neighbouring segments share a point, so only end points are copied after the initial
            // start. Segment 255 fills line[1] and segment 510 fills line[256], the last slot.
            for (std::size_t i = first; i < segments.size(); ++i) line[i - first + 1] = segments[i].second;
        }
        benchmark::DoNotOptimize(lines.back().data());
    }
}

// The names are the enumerators' numbers, so results are labelled variant:0, variant:1 and
// variant:2.
#define POLAR_VARIANTS \
    ArgName("variant")->Arg(FieldOff)->Arg(PolarOn)->Arg(NonPolarOn)->Unit(benchmark::kMicrosecond)
// Each Layer benchmark is registered just before its Bare counterpart, which puts the two results
// side by side in the output.
BENCHMARK(Layer_PolarSimulation)->POLAR_VARIANTS;
BENCHMARK(Bare_PolarSimulation)->POLAR_VARIANTS;
BENCHMARK(Layer_PolarSubmission)->POLAR_VARIANTS;
BENCHMARK(Bare_PolarSubmission)->POLAR_VARIANTS;
BENCHMARK(Layer_PolarFrame)->POLAR_VARIANTS;
BENCHMARK(Bare_PolarFrame)->POLAR_VARIANTS;
BENCHMARK(Layer_LightningRedraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(Bare_LightningRedraw)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
