// 1,000 dynamic spheres dropped into an open box: time per fixed physics step while they fall and
// settle, and once they have come to rest.
#include <benchmark/benchmark.h>

#include "engine/core/object.h"
#include "engine/core/process_state.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"

namespace {

using namespace engine;

constexpr int kSide = 10;
constexpr float kRadius = 0.25f;
constexpr float kStep = 0.02f;

PhysicsWorld& BuildBox() {
    ResetProcessState();
    Runtime::Get();
    auto wall = [](Vector3 position, Vector3 size) {
        GameObject& o = GameObject::Create("Wall");
        o.transform().SetPosition(position);
        o.AddComponent<BoxCollider>().SetSize(size);
    };
    wall({0, 0, 0}, {8, 0, 8});
    wall({-4, 5, 0}, {0.2f, 10, 8});
    wall({4, 5, 0}, {0.2f, 10, 8});
    wall({0, 5, -4}, {8, 10, 0.2f});
    wall({0, 5, 4}, {8, 10, 0.2f});
    for (int i = 0; i < kSide * kSide * kSide; ++i) {
        const int x = i % kSide, z = (i / kSide) % kSide, y = i / (kSide * kSide);
        GameObject& ball = GameObject::Create("Ball");
        // A slight stagger per layer so the stack does not balance on itself.
        const float shift = (y % 2) * 0.1f;
        ball.transform().SetPosition({-2.7f + 0.6f * x + shift, 1.0f + 0.6f * y, -2.7f + 0.6f * z + shift});
        ball.AddComponent<SphereCollider>().SetRadius(kRadius);
        ball.AddComponent<Rigidbody>();
    }
    return PhysicsWorld::Of(SceneManager::GetActiveScene());
}

// From the drop until the pile has mostly settled (10 s of simulated time).
void BM_ThousandSpheresSettling(benchmark::State& state) {
    PhysicsWorld& world = BuildBox();
    for (auto _ : state) world.Simulate(kStep);
    state.counters["bodies"] = static_cast<double>(world.bodyCount());
}
BENCHMARK(BM_ThousandSpheresSettling)->Unit(benchmark::kMillisecond)->Iterations(500);

// The same pile at rest, most bodies asleep.
void BM_ThousandSpheresAtRest(benchmark::State& state) {
    PhysicsWorld& world = BuildBox();
    for (int i = 0; i < 1500; ++i) world.Simulate(kStep);
    for (auto _ : state) world.Simulate(kStep);
    int asleep = 0;
    for (Rigidbody* body : FindObjectsOfType<Rigidbody>()) asleep += body->IsSleeping() ? 1 : 0;
    state.counters["asleep"] = asleep;
}
BENCHMARK(BM_ThousandSpheresAtRest)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
