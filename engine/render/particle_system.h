// ParticleSystem: a deterministic CPU model of a particle emitter with the modules the lab's scenes
// use (main, emission, shape, collision with planes, limit velocity over lifetime) and child systems.
//
// Rules it keeps:
// - Determinism: the system advances in fixed internal steps of kSimulationStep seconds, carrying the
//   remainder, and draws every random number from its own generator seeded by randomSeed (or a fresh
//   seed per start with useAutoRandomSeed). The same seed and the same calls give the same particles
//   however a span of time is cut into frames or Simulate calls.
// - Playing systems advance at frame step 10 (Animators) by the frame's delta (unscaled with
//   useUnscaledTime) times simulationSpeed; paused and stopped ones do not.
// - States: stopped (no emission, no particles), playing (emitting, or finished emitting with particles
//   still alive), paused. isPlaying = not stopped and not paused; isEmitting = in its emission phase.
//   A playing system whose emission ended and whose last particle died becomes stopped and runs its
//   stopAction (Disable, Destroy, or the onStopped callback).
// - Play resumes a paused system and restarts emission of a stopped or stopping one (a stopped one
//   is reseeded). Stop(StopEmitting) lets live particles finish; StopEmittingAndClear empties at once.
//   Simulate(t) advances by t at once, even while paused or stopped (a stopped system starts, as Play
//   would; restart first clears and reseeds), and leaves the system paused, so the frame loop does not
//   advance it again: who simulates by hand keeps it in step.
// - withChildren applies a call to the ParticleSystems on descendant objects too (Play and Simulate
//   only to those active in the hierarchy).
// - Enabling a system with playOnAwake plays it; disabling (or deactivating its object) stops and
//   clears it without its stopAction.
// - Collision planes: each plane is a transform whose forward axis is the plane's normal, pointing to
//   the side particles stay on. World collision is not simulated (planes only).
// - Gravity is Physics::gravity() times gravityModifier.
// - Module accessors return references; modules cannot be copied out by accident (`auto& m =
//   ps.main()`), only assigned.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/delegate.h"
#include "engine/core/ref.h"
#include "engine/math/animation_curve.h"
#include "engine/math/color.h"
#include "engine/math/random.h"
#include "engine/math/vector.h"
#include "engine/serial/json_model.h"

namespace engine {

class Transform;

enum class ParticleSystemSimulationSpace { Local, World };
enum class ParticleSystemStopBehavior { StopEmittingAndClear, StopEmitting };
enum class ParticleSystemStopAction { None, Disable, Destroy, Callback };
enum class ParticleSystemShapeType { Sphere, Hemisphere, Cone, Box };
enum class ParticleSystemCurveMode { Constant, Curve, TwoCurves, TwoConstants };
enum class ParticleSystemGradientMode { Color, TwoColors };
enum class ParticleSystemCollisionType { Planes, World };
enum class ParticleSystemCollisionQuality { High, Medium, Low };

void Describe(EnumValues<ParticleSystemSimulationSpace>& e);
void Describe(EnumValues<ParticleSystemStopBehavior>& e);
void Describe(EnumValues<ParticleSystemStopAction>& e);
void Describe(EnumValues<ParticleSystemShapeType>& e);
void Describe(EnumValues<ParticleSystemCurveMode>& e);
void Describe(EnumValues<ParticleSystemGradientMode>& e);
void Describe(EnumValues<ParticleSystemCollisionType>& e);
void Describe(EnumValues<ParticleSystemCollisionQuality>& e);

// A value that is a constant, a random pick between two constants, or curves over the normalised time.
// In documents: a number (constant) or the object form.
struct MinMaxCurve {
    ParticleSystemCurveMode mode = ParticleSystemCurveMode::Constant;
    float constant = 0.0f;
    float constantMin = 0.0f;
    float constantMax = 0.0f;
    float curveMultiplier = 1.0f;
    AnimationCurve curve;
    AnimationCurve curveMin;
    AnimationCurve curveMax;

    MinMaxCurve() = default;
    MinMaxCurve(float value) : constant(value) {}
    MinMaxCurve(float min, float max)
        : mode(ParticleSystemCurveMode::TwoConstants), constantMin(min), constantMax(max) {}

    // `time` normalised (0..1), `lerp` the random pick between the two ends (0..1).
    float Evaluate(float time, float lerp = 0.5f) const;

    static void Describe(Fields<MinMaxCurve>& f);
};

template <>
struct JsonCodec<MinMaxCurve> {
    static void Read(const Json& j, MinMaxCurve& v, JsonReadContext& context);
    static void Write(const MinMaxCurve& v, Json& out);
};

// A colour or a random pick between two. In documents: a colour or the object form.
struct MinMaxGradient {
    ParticleSystemGradientMode mode = ParticleSystemGradientMode::Color;
    Color color = Color::white();
    Color colorMin = Color::white();
    Color colorMax = Color::white();

    MinMaxGradient() = default;
    MinMaxGradient(Color c) : color(c) {}
    MinMaxGradient(Color min, Color max)
        : mode(ParticleSystemGradientMode::TwoColors), colorMin(min), colorMax(max) {}

    Color Evaluate(float lerp) const;
    static void Describe(Fields<MinMaxGradient>& f);
};

template <>
struct JsonCodec<MinMaxGradient> {
    static void Read(const Json& j, MinMaxGradient& v, JsonReadContext& context);
    static void Write(const MinMaxGradient& v, Json& out);
};

struct Burst {
    float time = 0.0f;
    MinMaxCurve count = 30.0f;
    // 0 repeats for ever.
    int cycleCount = 1;
    float repeatInterval = 0.01f;
    float probability = 1.0f;

    Burst() = default;
    Burst(float time_, float count_) : time(time_), count(count_) {}
    static void Describe(Fields<Burst>& f);
};

// Copying a module out of a system would silently edit nothing; only assignment is allowed.
struct ParticleModule {
    ParticleModule() = default;
    ParticleModule(const ParticleModule&) = delete;
    ParticleModule& operator=(const ParticleModule&) = default;
};

struct MainModule : ParticleModule {
    float duration = 5.0f;
    bool loop = true;
    MinMaxCurve startDelay = 0.0f;
    MinMaxCurve startLifetime = 5.0f;
    MinMaxCurve startSpeed = 5.0f;
    MinMaxCurve startSize = 1.0f;
    // Radians. With startRotation3D the particle turns by (X, Y, startRotation).
    bool startRotation3D = false;
    MinMaxCurve startRotationX = 0.0f;
    MinMaxCurve startRotationY = 0.0f;
    MinMaxCurve startRotation = 0.0f;
    MinMaxGradient startColor;
    MinMaxCurve gravityModifier = 0.0f;
    ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
    float simulationSpeed = 1.0f;
    bool useUnscaledTime = false;
    bool playOnAwake = true;
    int maxParticles = 1000;
    ParticleSystemStopAction stopAction = ParticleSystemStopAction::None;

    static void Describe(Fields<MainModule>& f);
};

struct EmissionModule : ParticleModule {
    bool enabled = true;
    MinMaxCurve rateOverTime = 10.0f;
    std::vector<Burst> bursts;

    int burstCount() const { return static_cast<int>(bursts.size()); }
    void SetBursts(std::vector<Burst> list) { bursts = std::move(list); }
    static void Describe(Fields<EmissionModule>& f);
};

struct ShapeModule : ParticleModule {
    bool enabled = true;
    ParticleSystemShapeType shapeType = ParticleSystemShapeType::Cone;
    // Degrees, 0..90.
    float angle = 25.0f;
    float radius = 1.0f;
    // 1 emits from the whole volume, 0 from the surface only.
    float radiusThickness = 1.0f;
    // Degrees around the axis (cone).
    float arc = 360.0f;
    Vector3 position;
    // Euler degrees.
    Vector3 rotation;
    Vector3 scale = Vector3::one();

    static void Describe(Fields<ShapeModule>& f);
};

struct CollisionModule : ParticleModule {
    bool enabled = false;
    ParticleSystemCollisionType type = ParticleSystemCollisionType::Planes;
    ParticleSystemCollisionQuality quality = ParticleSystemCollisionQuality::High;
    // Fraction of speed lost at a hit.
    MinMaxCurve dampen = 0.0f;
    // Fraction of the speed into the plane kept, reversed.
    MinMaxCurve bounce = 1.0f;
    // Fraction of the start lifetime lost at a hit.
    MinMaxCurve lifetimeLoss = 0.0f;
    float radiusScale = 1.0f;
    int collidesWith = ~0;
    float minKillSpeed = 0.0f;
    float maxKillSpeed = 10000.0f;
    std::vector<Ref<Transform>> planes;

    int planeCount() const { return static_cast<int>(planes.size()); }
    // Slots beyond the end are added; a null plane empties its slot.
    void SetPlane(int index, Transform* plane);
    Transform* GetPlane(int index) const;
    void RemovePlane(int index);
    static void Describe(Fields<CollisionModule>& f);
};

struct LimitVelocityOverLifetimeModule : ParticleModule {
    bool enabled = false;
    bool separateAxes = false;
    MinMaxCurve limit = 1.0f;
    MinMaxCurve limitX = 1.0f;
    MinMaxCurve limitY = 1.0f;
    MinMaxCurve limitZ = 1.0f;
    // Fraction of the excess speed removed per simulation step.
    float dampen = 1.0f;

    static void Describe(Fields<LimitVelocityOverLifetimeModule>& f);
};

struct Particle {
    Vector3 position;
    Vector3 velocity;
    float remainingLifetime = 0.0f;
    float startLifetime = 0.0f;
    float startSize = 1.0f;
    // Degrees.
    Vector3 rotation3D;
    Color startColor = Color::white();
    std::uint32_t randomSeed = 0;

    float age() const { return startLifetime - remainingLifetime; }
};

class ParticleSystem final : public Component {
  public:
    static constexpr float kSimulationStep = 0.01f;

    ParticleSystem() = default;
    ParticleSystem(const ParticleSystem& other);
    ~ParticleSystem() override;

    MainModule& main() { return _main; }
    const MainModule& main() const { return _main; }
    EmissionModule& emission() { return _emission; }
    const EmissionModule& emission() const { return _emission; }
    ShapeModule& shape() { return _shape; }
    const ShapeModule& shape() const { return _shape; }
    CollisionModule& collision() { return _collision; }
    const CollisionModule& collision() const { return _collision; }
    LimitVelocityOverLifetimeModule& limitVelocityOverLifetime() { return _limitVelocity; }
    const LimitVelocityOverLifetimeModule& limitVelocityOverLifetime() const { return _limitVelocity; }

    bool useAutoRandomSeed() const { return _useAutoRandomSeed; }
    void SetUseAutoRandomSeed(bool value) { _useAutoRandomSeed = value; }
    // Takes effect at the next start from stopped (or Simulate with restart).
    std::uint32_t randomSeed() const { return _randomSeed; }
    void SetRandomSeed(std::uint32_t seed) { _randomSeed = seed; }

    bool isPlaying() const { return _run != Run::Stopped && !_paused; }
    bool isEmitting() const { return _run == Run::Emitting; }
    bool isStopped() const { return _run == Run::Stopped; }
    bool isPaused() const { return _paused; }
    int particleCount() const { return static_cast<int>(_particles.size()); }
    // Seconds into the current emission cycle.
    float time() const { return static_cast<float>(_time); }

    void Play(bool withChildren = true);
    void Pause(bool withChildren = true);
    void Stop(bool withChildren = true,
              ParticleSystemStopBehavior stopBehavior = ParticleSystemStopBehavior::StopEmitting);
    void Clear(bool withChildren = true);
    // fixedTimeStep is accepted for the call's shape: the model always steps by kSimulationStep.
    void Simulate(float t, bool withChildren = true, bool restart = false, bool fixedTimeStep = true);
    // Emits `count` particles now, whatever the state.
    void Emit(int count);

    // Copies up to out.size() particles; returns how many.
    int GetParticles(std::span<Particle> out) const;
    int GetParticles(std::vector<Particle>& out) const;
    const std::vector<Particle>& particles() const { return _particles; }
    // Replaces the particles with the first `size` of `particles` (all when size < 0), up to
    // maxParticles. Particles with no lifetime left are dropped.
    void SetParticles(std::span<const Particle> particles, int size = -1);

    // Raised when the system stops with stopAction Callback.
    MulticastDelegate<ParticleSystem&> onStopped;

    void OnEnable() override;
    void OnDisable() override;

    // Frame loop entry.
    void AdvanceFrame(float scaledDelta, float unscaledDelta);

    static void Describe(Fields<ParticleSystem>& f);

  private:
    enum class Run { Stopped, Emitting, Finishing };

    // The members a call reaches, as handles (a stop callback met on the way may destroy one). A
    // system alone on a leaf object, as most are, is its own family without a heap allocation, so a
    // frame that plays and simulates systems by hand allocates nothing.
    class FamilyRefs {
      public:
        explicit FamilyRefs(Ref<ParticleSystem> one) : _one(one), _single(true) {}
        explicit FamilyRefs(std::vector<Ref<ParticleSystem>> many) : _many(std::move(many)) {}
        const Ref<ParticleSystem>* begin() const { return _single ? &_one : _many.data(); }
        const Ref<ParticleSystem>* end() const { return _single ? &_one + 1 : _many.data() + _many.size(); }

      private:
        Ref<ParticleSystem> _one;
        std::vector<Ref<ParticleSystem>> _many;
        bool _single = false;
    };

    FamilyRefs Family(bool withChildren) const;
    bool AloneOnLeaf() const;
    static ParticleSystem* Member(const Ref<ParticleSystem>& ref, bool activeOnly);
    void PlaySelf();
    void StopSelf(ParticleSystemStopBehavior behavior);
    void ClearSelf();
    void StartFresh();
    void Advance(double seconds);
    void StepOnce(float h);
    void EmitOne(double cycleTime);
    void UpdateParticles(float h);
    void CheckFinished();
    void RunStopAction();

    MainModule _main;
    EmissionModule _emission;
    ShapeModule _shape;
    CollisionModule _collision;
    LimitVelocityOverLifetimeModule _limitVelocity;
    bool _useAutoRandomSeed = true;
    std::uint32_t _randomSeed = 0;

    Run _run = Run::Stopped;
    bool _paused = false;
    // Double, so long runs of fixed steps land exactly on burst times and cycle ends.
    double _time = 0.0;
    float _delayLeft = 0.0f;
    double _accumulator = 0.0;
    double _emitCarry = 0.0;
    RandomGenerator _random{0};
    std::vector<Particle> _particles;
    // Collision planes in simulation space, refreshed each step (storage reused).
    std::vector<std::pair<Vector3, Vector3>> _planeScratch;
};

}  // namespace engine
