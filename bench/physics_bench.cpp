// Time per fixed physics step of the layer (PhysicsWorld::Simulate: syncing transforms in, the
// Bullet step, writing poses back, contact events) beside bare Bullet stepping the same scene,
// built the same way (same broadphase, solver, shapes, masses, friction, sleep thresholds) and
// reading back the poses of its awake bodies as any user of it must.
// - Spheres: 1,000 dropped into an open box. Settling is the first 10 s after the drop; "at rest"
//   is after 30 s, when the pile has stopped falling but its spheres, free to roll, still move a
//   little, so few or none are asleep (the "asleep" counter says how many).
// - Boxes: a stack of 500 resting on the floor, measured once every box has fallen asleep.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <vector>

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
constexpr int kSettleSteps = 500;
constexpr int kRestAfterSteps = 1500;
constexpr int kRestSteps = 200;

constexpr int kBoxes = 500;

// The layer averages two colliders' frictions (0.6 each by default) where Bullet multiplies them:
// each bare object carries the square root so both scenes slide with the same 0.6. The layer's
// bodies also have an angular drag of 0.05 by default, which Bullet's damping matches closely.
const float kBareFriction = std::sqrt(0.6f);
constexpr float kAngularDrag = 0.05f;
constexpr int kBoxRestAfterSteps = 600;

struct Wall {
    Vector3 position;
    Vector3 size;
};
const Wall kFloor[] = {{{0, -0.5f, 0}, {40, 1, 40}}};
const Wall kWalls[] = {
    {{0, 0, 0}, {8, 0, 8}},      {{-4, 5, 0}, {0.2f, 10, 8}}, {{4, 5, 0}, {0.2f, 10, 8}},
    {{0, 5, -4}, {8, 10, 0.2f}}, {{0, 5, 4}, {8, 10, 0.2f}},
};

// Ten by ten columns, five boxes high, a hair apart so the stack settles without pushing.
Vector3 BoxPosition(int i) {
    const int x = i % 10, z = (i / 10) % 10, y = i / 100;
    return {-5.0f + 1.05f * x, 0.5f + 1.001f * y, -5.0f + 1.05f * z};
}

Vector3 BallPosition(int i) {
    const int x = i % kSide, z = (i / kSide) % kSide, y = i / (kSide * kSide);
    // A slight stagger per layer so the stack does not balance on itself.
    const float shift = (y % 2) * 0.1f;
    return {-2.7f + 0.6f * x + shift, 1.0f + 0.6f * y, -2.7f + 0.6f * z + shift};
}

// ---- the layer ----

template <std::size_t N>
void LayerWalls(const Wall (&walls)[N]) {
    for (const Wall& w : walls) {
        GameObject& o = GameObject::Create("Wall");
        o.transform().SetPosition(w.position);
        o.AddComponent<BoxCollider>().SetSize(w.size);
    }
}

PhysicsWorld& BuildLayerScene() {
    ResetProcessState();
    Runtime::Get();
    LayerWalls(kWalls);
    for (int i = 0; i < kSide * kSide * kSide; ++i) {
        GameObject& ball = GameObject::Create("Ball");
        ball.transform().SetPosition(BallPosition(i));
        ball.AddComponent<SphereCollider>().SetRadius(kRadius);
        ball.AddComponent<Rigidbody>();
    }
    return PhysicsWorld::Of(SceneManager::GetActiveScene());
}

PhysicsWorld& BuildLayerBoxes() {
    ResetProcessState();
    Runtime::Get();
    LayerWalls(kFloor);
    for (int i = 0; i < kBoxes; ++i) {
        GameObject& box = GameObject::Create("Box");
        box.transform().SetPosition(BoxPosition(i));
        box.AddComponent<BoxCollider>();
        box.AddComponent<Rigidbody>();
    }
    return PhysicsWorld::Of(SceneManager::GetActiveScene());
}

int LayerAsleep() {
    int asleep = 0;
    for (Rigidbody* body : FindObjectsOfType<Rigidbody>()) asleep += body->IsSleeping() ? 1 : 0;
    return asleep;
}

void Layer_PhysicsSettling(benchmark::State& state) {
    PhysicsWorld& world = BuildLayerScene();
    for (auto _ : state) world.Simulate(kStep);
    state.counters["bodies"] = static_cast<double>(world.bodyCount());
}
BENCHMARK(Layer_PhysicsSettling)->Unit(benchmark::kMillisecond)->Iterations(kSettleSteps);

// Steps timed once the scene has run `after` steps untimed.
void LayerAfter(benchmark::State& state, PhysicsWorld& world, int after) {
    for (int i = 0; i < after; ++i) world.Simulate(kStep);
    for (auto _ : state) world.Simulate(kStep);
    state.counters["asleep"] = LayerAsleep();
}

void Layer_PhysicsAtRest(benchmark::State& state) {
    LayerAfter(state, BuildLayerScene(), kRestAfterSteps);
}
BENCHMARK(Layer_PhysicsAtRest)->Unit(benchmark::kMillisecond)->Iterations(kRestSteps);

void Layer_PhysicsBoxesAsleep(benchmark::State& state) {
    LayerAfter(state, BuildLayerBoxes(), kBoxRestAfterSteps);
}
BENCHMARK(Layer_PhysicsBoxesAsleep)->Unit(benchmark::kMicrosecond)->Iterations(kRestSteps);

// ---- bare Bullet ----

// The layer's world settings, without the layer.
class BareScene {
  public:
    enum class Kind { Spheres, Boxes };

    explicit BareScene(Kind kind)
        : _dispatcher(&_configuration), _world(&_dispatcher, &_broadphase, &_solver, &_configuration) {
        _world.setGravity(btVector3(0, -9.81f, 0));
        _world.setForceUpdateAllAabbs(false);
        _world.getSolverInfo().m_restitutionVelocityThreshold = 1.0f;
        if (kind == Kind::Spheres) {
            AddWalls(kWalls);
            _shape = std::make_unique<btSphereShape>(kRadius);
            for (int i = 0; i < kSide * kSide * kSide; ++i) AddBody(BallPosition(i));
        } else {
            AddWalls(kFloor);
            _shape = std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f));
            for (int i = 0; i < kBoxes; ++i) AddBody(BoxPosition(i));
        }
        _poses.resize(_bodies.size());
    }

    template <std::size_t N>
    void AddWalls(const Wall (&walls)[N]) {
        for (const Wall& w : walls) {
            auto& shape = _shapes.emplace_back(
                std::make_unique<btBoxShape>(btVector3(w.size.x * 0.5f, w.size.y * 0.5f, w.size.z * 0.5f)));
            auto object = std::make_unique<btCollisionObject>();
            object->setCollisionShape(shape.get());
            object->setWorldTransform(btTransform(btQuaternion::getIdentity(),
                                                  btVector3(w.position.x, w.position.y, w.position.z)));
            object->setFriction(kBareFriction);
            object->setRestitution(0.0f);
            _world.addCollisionObject(object.get());
            _statics.push_back(std::move(object));
        }
    }

    void AddBody(Vector3 p) {
        btVector3 inertia;
        _shape->calculateLocalInertia(1.0f, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, _shape.get(), inertia);
        info.m_friction = kBareFriction;
        info.m_angularDamping = kAngularDrag;
        info.m_restitution = 0.0f;
        info.m_linearSleepingThreshold = 0.15f;
        info.m_angularSleepingThreshold = 0.15f;
        info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z));
        auto body = std::make_unique<btRigidBody>(info);
        _world.addRigidBody(body.get());
        _bodies.push_back(std::move(body));
    }

    ~BareScene() {
        for (auto& body : _bodies) _world.removeRigidBody(body.get());
        for (auto& object : _statics) _world.removeCollisionObject(object.get());
    }

    // One step, then the poses of the bodies that moved, as a user copies them to its objects.
    void Step() {
        _world.stepSimulation(kStep, 0, kStep);
        for (std::size_t i = 0; i < _bodies.size(); ++i)
            if (_bodies[i]->isActive()) _poses[i] = _bodies[i]->getWorldTransform();
        benchmark::DoNotOptimize(_poses.data());
    }

    int Asleep() const {
        int asleep = 0;
        for (const auto& body : _bodies) asleep += body->getActivationState() == ISLAND_SLEEPING ? 1 : 0;
        return asleep;
    }

  private:
    btDefaultCollisionConfiguration _configuration;
    btCollisionDispatcher _dispatcher;
    btDbvtBroadphase _broadphase;
    btSequentialImpulseConstraintSolver _solver;
    btDiscreteDynamicsWorld _world;
    std::vector<std::unique_ptr<btCollisionShape>> _shapes;
    std::unique_ptr<btCollisionShape> _shape;
    std::vector<std::unique_ptr<btCollisionObject>> _statics;
    std::vector<std::unique_ptr<btRigidBody>> _bodies;
    std::vector<btTransform> _poses;
};

void Bare_PhysicsSettling(benchmark::State& state) {
    BareScene scene(BareScene::Kind::Spheres);
    for (auto _ : state) scene.Step();
    state.counters["bodies"] = kSide * kSide * kSide;
}
BENCHMARK(Bare_PhysicsSettling)->Unit(benchmark::kMillisecond)->Iterations(kSettleSteps);

void BareAfter(benchmark::State& state, BareScene& scene, int after) {
    for (int i = 0; i < after; ++i) scene.Step();
    for (auto _ : state) scene.Step();
    state.counters["asleep"] = scene.Asleep();
}

void Bare_PhysicsAtRest(benchmark::State& state) {
    BareScene scene(BareScene::Kind::Spheres);
    BareAfter(state, scene, kRestAfterSteps);
}
BENCHMARK(Bare_PhysicsAtRest)->Unit(benchmark::kMillisecond)->Iterations(kRestSteps);

void Bare_PhysicsBoxesAsleep(benchmark::State& state) {
    BareScene scene(BareScene::Kind::Boxes);
    BareAfter(state, scene, kBoxRestAfterSteps);
}
BENCHMARK(Bare_PhysicsBoxesAsleep)->Unit(benchmark::kMicrosecond)->Iterations(kRestSteps);

}  // namespace

BENCHMARK_MAIN();
