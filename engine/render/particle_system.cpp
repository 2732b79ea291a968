/*
 * Runs a particle emitter on the CPU and maps its settings to and from JSON documents. Calls such
 * as Play, Stop and Simulate gather a family of systems and act on each member, and both
 * AdvanceFrame and Simulate feed time to Advance, which cuts it into fixed steps. Each step moves
 * and collides the live particles first, then emits new ones, then checks whether the system has
 * finished. The run state moves from Stopped to Emitting to Finishing and back to Stopped, with
 * pausing kept as a separate flag. Random draws come from one generator in a fixed order, so
 * adding, removing or reordering a draw changes the particles a given seed produces.
 */
#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/math/quaternion.h"
#include "engine/physics/physics.h"
#include "engine/render/render_loop.h"
#include "engine/serial/engine_codecs.h"

namespace engine {

// Each enumerator is paired with its name by hand here and in the functions below, so a new
// enumerator needs its own entry.
void Describe(EnumValues<ParticleSystemSimulationSpace>& e) {
    e.Value("Local", ParticleSystemSimulationSpace::Local)
        .Value("World", ParticleSystemSimulationSpace::World);
}
void Describe(EnumValues<ParticleSystemStopBehavior>& e) {
    e.Value("StopEmittingAndClear", ParticleSystemStopBehavior::StopEmittingAndClear)
        .Value("StopEmitting", ParticleSystemStopBehavior::StopEmitting);
}
void Describe(EnumValues<ParticleSystemStopAction>& e) {
    e.Value("None", ParticleSystemStopAction::None)
        .Value("Disable", ParticleSystemStopAction::Disable)
        .Value("Destroy", ParticleSystemStopAction::Destroy)
        .Value("Callback", ParticleSystemStopAction::Callback);
}
void Describe(EnumValues<ParticleSystemShapeType>& e) {
    e.Value("Sphere", ParticleSystemShapeType::Sphere)
        .Value("Hemisphere", ParticleSystemShapeType::Hemisphere)
        .Value("Cone", ParticleSystemShapeType::Cone)
        .Value("Box", ParticleSystemShapeType::Box);
}
void Describe(EnumValues<ParticleSystemCurveMode>& e) {
    e.Value("Constant", ParticleSystemCurveMode::Constant)
        .Value("Curve", ParticleSystemCurveMode::Curve)
        .Value("TwoCurves", ParticleSystemCurveMode::TwoCurves)
        .Value("TwoConstants", ParticleSystemCurveMode::TwoConstants);
}
void Describe(EnumValues<ParticleSystemGradientMode>& e) {
    e.Value("Color", ParticleSystemGradientMode::Color)
        .Value("TwoColors", ParticleSystemGradientMode::TwoColors);
}
void Describe(EnumValues<ParticleSystemCollisionType>& e) {
    e.Value("Planes", ParticleSystemCollisionType::Planes).Value("World", ParticleSystemCollisionType::World);
}
void Describe(EnumValues<ParticleSystemCollisionQuality>& e) {
    e.Value("High", ParticleSystemCollisionQuality::High)
        .Value("Medium", ParticleSystemCollisionQuality::Medium)
        .Value("Low", ParticleSystemCollisionQuality::Low);
}

// ---- values ----

float MinMaxCurve::Evaluate(float time, float lerp) const {
    // Only the fields belonging to the current mode are read. For TwoConstants of 2 and 6, a lerp
    // of 0.25 gives 2 + 4 * 0.25 = 3; time plays no part there, and lerp plays none in Curve.
    switch (mode) {
        case ParticleSystemCurveMode::Constant:
            return constant;
        case ParticleSystemCurveMode::TwoConstants:
            return constantMin + (constantMax - constantMin) * lerp;
        case ParticleSystemCurveMode::Curve:
            return curve.Evaluate(time) * curveMultiplier;
        case ParticleSystemCurveMode::TwoCurves: {
            // Both curves are sampled at the same time and blended before the multiplier applies:
            // samples 1 and 3 with lerp 0.5 and multiplier 2 give 4.
            const float a = curveMin.Evaluate(time);
            const float b = curveMax.Evaluate(time);
            return (a + (b - a) * lerp) * curveMultiplier;
        }
    }
    // Reached only when mode holds a value outside the enum.
    return constant;
}

void MinMaxCurve::Describe(Fields<MinMaxCurve>& f) {
    f.Field("mode", &MinMaxCurve::mode)
        .Field("constant", &MinMaxCurve::constant)
        .Field("constantMin", &MinMaxCurve::constantMin)
        .Field("constantMax", &MinMaxCurve::constantMax)
        .Field("curveMultiplier", &MinMaxCurve::curveMultiplier)
        .Field("curve", &MinMaxCurve::curve)
        .Field("curveMin", &MinMaxCurve::curveMin)
        .Field("curveMax", &MinMaxCurve::curveMax);
}

void JsonCodec<MinMaxCurve>::Read(const Json& j, MinMaxCurve& v, JsonReadContext& context) {
    // A null leaves the value as it was, so a default set beforehand stands.
    if (j.is_null()) return;
    if (j.is_number() || j.is_string()) {
        // The whole value is replaced, which also returns mode to Constant and empties any curves
        // it held.
        v = MinMaxCurve(static_cast<float>(json_detail::ReadDouble(j)));
        return;
    }
    if (!j.is_object()) json_detail::ThrowMismatch("a number or a curve object", j);
    json_detail::ReadDescribed(FieldsOf<MinMaxCurve>(), j, &v, context);
}

void JsonCodec<MinMaxCurve>::Write(const MinMaxCurve& v, Json& out) {
    // A constant is written as a bare number, which Read turns back into a Constant curve. The
    // two-constant and curve fields are not written in this mode.
    if (v.mode == ParticleSystemCurveMode::Constant) {
        out = json_detail::FloatToJson(v.constant);
        return;
    }
    json_detail::WriteDescribed(FieldsOf<MinMaxCurve>(), &v, out);
}

Color MinMaxGradient::Evaluate(float lerp) const {
    // The blend is unclamped, so a lerp outside 0..1 goes beyond the two colours; EmitOne passes a
    // draw from the generator.
    if (mode == ParticleSystemGradientMode::TwoColors) return Color::LerpUnclamped(colorMin, colorMax, lerp);
    return color;
}

void MinMaxGradient::Describe(Fields<MinMaxGradient>& f) {
    f.Field("mode", &MinMaxGradient::mode)
        .Field("color", &MinMaxGradient::color)
        .Field("colorMin", &MinMaxGradient::colorMin)
        .Field("colorMax", &MinMaxGradient::colorMax);
}

void JsonCodec<MinMaxGradient>::Read(const Json& j, MinMaxGradient& v, JsonReadContext& context) {
    if (j.is_null()) return;
    // The object form is recognised by its member names. Anything else, including an object with
    // none of these members, is handed to the Color codec.
    if (j.is_object() && (json_detail::FindMember(j, "mode") || json_detail::FindMember(j, "color") ||
                          json_detail::FindMember(j, "colorMin"))) {
        json_detail::ReadDescribed(FieldsOf<MinMaxGradient>(), j, &v, context);
        return;
    }
    Color c;
    JsonCodec<Color>::Read(j, c, context);
    v = MinMaxGradient(c);
}

void JsonCodec<MinMaxGradient>::Write(const MinMaxGradient& v, Json& out) {
    // Unlike a constant MinMaxCurve, a single colour is still written in the object form, mode
    // included, and Read recognises it by that member.
    json_detail::WriteDescribed(FieldsOf<MinMaxGradient>(), &v, out);
}

void Burst::Describe(Fields<Burst>& f) {
    f.Field("time", &Burst::time)
        .Field("count", &Burst::count)
        .Field("cycleCount", &Burst::cycleCount)
        .Field("repeatInterval", &Burst::repeatInterval)
        .Field("probability", &Burst::probability);
}

void MainModule::Describe(Fields<MainModule>& f) {
    f.Field("duration", &MainModule::duration)
        .Field("loop", &MainModule::loop)
        .Field("startDelay", &MainModule::startDelay)
        .Field("startLifetime", &MainModule::startLifetime)
        .Field("startSpeed", &MainModule::startSpeed)
        .Field("startSize", &MainModule::startSize)
        .Field("startRotation3D", &MainModule::startRotation3D)
        .Field("startRotationX", &MainModule::startRotationX)
        .Field("startRotationY", &MainModule::startRotationY)
        .Field("startRotation", &MainModule::startRotation)
        .Field("startColor", &MainModule::startColor)
        .Field("gravityModifier", &MainModule::gravityModifier)
        .Field("simulationSpace", &MainModule::simulationSpace)
        .Field("simulationSpeed", &MainModule::simulationSpeed)
        .Field("useUnscaledTime", &MainModule::useUnscaledTime)
        .Field("playOnAwake", &MainModule::playOnAwake)
        .Field("maxParticles", &MainModule::maxParticles)
        .Field("stopAction", &MainModule::stopAction);
}

void EmissionModule::Describe(Fields<EmissionModule>& f) {
    f.Field("enabled", &EmissionModule::enabled)
        .Field("rateOverTime", &EmissionModule::rateOverTime)
        .Field("bursts", &EmissionModule::bursts);
}

void ShapeModule::Describe(Fields<ShapeModule>& f) {
    f.Field("enabled", &ShapeModule::enabled)
        .Field("shapeType", &ShapeModule::shapeType)
        .Field("angle", &ShapeModule::angle)
        .Field("radius", &ShapeModule::radius)
        .Field("radiusThickness", &ShapeModule::radiusThickness)
        .Field("arc", &ShapeModule::arc)
        .Field("position", &ShapeModule::position)
        .Field("rotation", &ShapeModule::rotation)
        .Field("scale", &ShapeModule::scale);
}

void CollisionModule::SetPlane(int index, Transform* plane) {
    if (index < 0) return;
    // Setting index 3 on an empty list grows it to four slots and leaves 0 to 2 empty;
    // UpdateParticles skips empty slots.
    if (static_cast<std::size_t>(index) >= planes.size()) planes.resize(static_cast<std::size_t>(index) + 1);
    planes[static_cast<std::size_t>(index)] = plane;
}

Transform* CollisionModule::GetPlane(int index) const {
    // An index out of range and an empty slot give the same answer, nullptr.
    if (index < 0 || static_cast<std::size_t>(index) >= planes.size()) return nullptr;
    return planes[static_cast<std::size_t>(index)].Get();
}

void CollisionModule::RemovePlane(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= planes.size()) return;
    // Later planes move down one index, so a caller removing several by index should go from the
    // highest to the lowest.
    planes.erase(planes.begin() + index);
}

void CollisionModule::Describe(Fields<CollisionModule>& f) {
    f.Field("enabled", &CollisionModule::enabled)
        .Field("type", &CollisionModule::type)
        .Field("quality", &CollisionModule::quality)
        .Field("dampen", &CollisionModule::dampen)
        .Field("bounce", &CollisionModule::bounce)
        .Field("lifetimeLoss", &CollisionModule::lifetimeLoss)
        .Field("radiusScale", &CollisionModule::radiusScale)
        .Field("collidesWith", &CollisionModule::collidesWith)
        .Field("minKillSpeed", &CollisionModule::minKillSpeed)
        .Field("maxKillSpeed", &CollisionModule::maxKillSpeed)
        .Field("planes", &CollisionModule::planes);
}

void LimitVelocityOverLifetimeModule::Describe(Fields<LimitVelocityOverLifetimeModule>& f) {
    f.Field("enabled", &LimitVelocityOverLifetimeModule::enabled)
        .Field("separateAxes", &LimitVelocityOverLifetimeModule::separateAxes)
        .Field("limit", &LimitVelocityOverLifetimeModule::limit)
        .Field("limitX", &LimitVelocityOverLifetimeModule::limitX)
        .Field("limitY", &LimitVelocityOverLifetimeModule::limitY)
        .Field("limitZ", &LimitVelocityOverLifetimeModule::limitZ)
        .Field("dampen", &LimitVelocityOverLifetimeModule::dampen);
}

namespace {

// A particle's own random value in [0, 1) for a purpose (`salt`), stable for its life.
float ParticleRandom(std::uint32_t seed, std::uint32_t salt) {
    // A stateless hash of seed and salt, so it takes nothing from the system's generator and can
    // be asked again every step with the same answer. Salts 1 to 3 serve the velocity limits and 4
    // to 6 the collision curves; a new use needs its own salt, or its values will match an
    // existing one.
    std::uint32_t x = seed ^ (salt * 0x9E3779B9u);
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    // The top 24 bits fit a float exactly, so the largest result is 16777215 / 16777216 and never
    // rounds up to 1.
    return static_cast<float>(x >> 8) * (1.0f / 16777216.0f);
}

constexpr float kDegToRad = 0.017453292519943295f;

}  // namespace

// ---- the system ----

ParticleSystem::ParticleSystem(const ParticleSystem& other)
    : Component(other), _useAutoRandomSeed(other._useAutoRandomSeed), _randomSeed(other._randomSeed) {
    // Modules are assigned in the body because their copy constructor is deleted. Particles, run
    // state, clock and onStopped are not taken over, so the copy begins stopped and empty.
    _main = other._main;
    _emission = other._emission;
    _shape = other._shape;
    _collision = other._collision;
    _limitVelocity = other._limitVelocity;
}

ParticleSystem::~ParticleSystem() {
    // The loop holds a plain pointer to this system, so it must be gone from the list before the
    // memory is.
    detail::RenderLoop::Get().particleSystems.Remove(this);
}

void ParticleSystem::OnEnable() {
    auto& loop = detail::RenderLoop::Get();
    loop.EnsureHooked();
    loop.particleSystems.Add(this);
    // Only this system is played, not its family, as each system has its own playOnAwake.
    if (_main.playOnAwake) PlaySelf();
}

void ParticleSystem::OnDisable() {
    detail::RenderLoop::Get().particleSystems.Remove(this);
    _particles.clear();
    // The state is set directly rather than through StopSelf, which is what keeps the stop action
    // from running. The clock and generator are left alone because StartFresh resets them at the
    // next start.
    _run = Run::Stopped;
    _paused = false;
}

ParticleSystem::FamilyRefs ParticleSystem::Family(bool withChildren) const {
    auto* self = const_cast<ParticleSystem*>(this);
    // The short path must give the same family as the search below, which is why AloneOnLeaf also
    // rules out a second system on the same object.
    if (!withChildren || AloneOnLeaf()) return FamilyRefs(Ref<ParticleSystem>(self));
    std::vector<Ref<ParticleSystem>> family;
    // Inactive systems are gathered as well, since Pause, Stop and Clear act on them; Play and
    // Simulate filter them out later through Member.
    for (ParticleSystem* ps : gameObject().GetComponentsInChildren<ParticleSystem>(true))
        family.emplace_back(ps);
    return FamilyRefs(std::move(family));
}

bool ParticleSystem::AloneOnLeaf() const {
    // Any child at all rules out the short path, even one without a particle system; that costs a
    // search but does not change the result.
    if (transform().childCount() > 0) return false;
    int systems = 0;
    for (const auto& component : gameObject().components())
        systems += dynamic_cast<const ParticleSystem*>(component.get()) != nullptr ? 1 : 0;
    return systems == 1;
}

ParticleSystem* ParticleSystem::Member(const Ref<ParticleSystem>& ref, bool activeOnly) {
    // The handle is resolved when the member's turn comes, so one destroyed by an earlier member's
    // callback is skipped.
    ParticleSystem* ps = ref.Get();
    // A system the frame loop does not visit would report playing for ever without advancing.
    if (ps && activeOnly && !ps->isActiveAndEnabled()) return nullptr;
    return ps;
}

void ParticleSystem::StartFresh() {
    // The fresh seed is stored, so randomSeed() reports the one the current run uses.
    if (_useAutoRandomSeed) _randomSeed = static_cast<std::uint32_t>(RandomGenerator::NextSeed());
    _random.InitState(static_cast<int>(_randomSeed));
    _time = 0.0;
    _accumulator = 0.0;
    _emitCarry = 0.0;
    // The start delay is the first draw of a run. The draw is made whatever the curve's mode, here
    // and in the other Evaluate calls that pass _random.value(), so changing a constant to a
    // random range does not shift the later draws.
    _delayLeft = std::max(0.0f, _main.startDelay.Evaluate(0.0f, _random.value()));
}

void ParticleSystem::PlaySelf() {
    _paused = false;
    // A system already emitting is only unpaused: its clock, carry and particles go on from where
    // they were.
    if (_run == Run::Emitting) return;
    if (_run == Run::Stopped) {
        StartFresh();
    } else {
        // Finishing: emission starts again from the top of the cycle, the live particles stay.
        _time = 0.0;
        // The generator is not reseeded here and any start delay still left keeps counting; only
        // StartFresh resets those.
        _emitCarry = 0.0;
    }
    _run = Run::Emitting;
}

void ParticleSystem::Play(bool withChildren) {
    for (const Ref<ParticleSystem>& ref : Family(withChildren))
        if (ParticleSystem* ps = Member(ref, true)) ps->PlaySelf();
}

void ParticleSystem::Pause(bool withChildren) {
    // A stopped system is passed over, so the paused flag is not raised on one that has nothing to
    // resume.
    for (const Ref<ParticleSystem>& ref : Family(withChildren))
        if (ParticleSystem* ps = Member(ref, false); ps && ps->_run != Run::Stopped) ps->_paused = true;
}

void ParticleSystem::StopSelf(ParticleSystemStopBehavior behavior) {
    if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) {
        // The state is noted before it is overwritten, so clearing a system that is already
        // stopped does not run its stop action again.
        const bool wasRunning = _run != Run::Stopped;
        _particles.clear();
        _run = Run::Stopped;
        _paused = false;
        if (wasRunning) RunStopAction();
        return;
    }
    if (_run == Run::Emitting) _run = Run::Finishing;
    // With no live particles the system stops within this call instead of waiting for a step.
    CheckFinished();
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior stopBehavior) {
    for (const Ref<ParticleSystem>& ref : Family(withChildren))
        if (ParticleSystem* ps = Member(ref, false)) ps->StopSelf(stopBehavior);
}

void ParticleSystem::ClearSelf() {
    _particles.clear();
    // An emitting system carries on after losing its particles, but a finishing one has nothing
    // left to wait for, so it stops and runs its stop action here.
    CheckFinished();
}

void ParticleSystem::Clear(bool withChildren) {
    for (const Ref<ParticleSystem>& ref : Family(withChildren))
        if (ParticleSystem* ps = Member(ref, false)) ps->ClearSelf();
}

void ParticleSystem::Simulate(float t, bool withChildren, bool restart, bool fixedTimeStep) {
    (void)fixedTimeStep;
    for (const Ref<ParticleSystem>& ref : Family(withChildren)) {
        ParticleSystem* ps = Member(ref, true);
        if (!ps) continue;
        if (restart) {
            ps->_particles.clear();
            // Marking it stopped sends it through StartFresh just below; no stop action runs for
            // this restart.
            ps->_run = Run::Stopped;
        }
        if (ps->_run == Run::Stopped) {
            ps->StartFresh();
            ps->_run = Run::Emitting;
        }
        // The time goes in unscaled: simulationSpeed applies only in AdvanceFrame. With t at 0 no
        // step runs, yet a stopped system has still been started and ends up paused.
        ps->Advance(t);
        // Advance may have run a stop action that destroyed the system, so the handle is tested
        // again before ps is touched.
        if (!ref) continue;
        ps->_paused = ps->_run != Run::Stopped;
    }
}

void ParticleSystem::Emit(int count) {
    // On a stopped system the particles are added but stay still, as AdvanceFrame skips it until
    // it is started.
    for (int i = 0; i < count; ++i) EmitOne(_time);
}

void ParticleSystem::AdvanceFrame(float scaledDelta, float unscaledDelta) {
    if (_run == Run::Stopped || _paused) return;
    const float dt = _main.useUnscaledTime ? unscaledDelta : scaledDelta;
    Advance(static_cast<double>(dt) * _main.simulationSpeed);
}

void ParticleSystem::Advance(double seconds) {
    // Written as a negation so that NaN is turned away along with zero and negative time.
    if (!(seconds > 0.0)) return;
    constexpr double h = kSimulationStep;
    // Frame deltas are floats: 0.01f is a hair below 0.01, so a step is due within a microsecond.
    constexpr double tolerance = 1e-6;
    _accumulator += seconds;
    // A call of 0.025 s runs two steps and carries about 0.005 to the next. The tolerance can
    // leave the accumulator a hair below zero, which the next call makes up.
    while (_accumulator >= h - tolerance) {
        _accumulator -= h;
        StepOnce(kSimulationStep);
        if (_run == Run::Stopped) {
            // Time left over from a finished run is dropped so that it does not leak into the next
            // one.
            _accumulator = 0.0;
            break;
        }
    }
}

void ParticleSystem::StepOnce(float h) {
    // Existing particles move before new ones are emitted, so a newborn keeps its spawn position
    // and full lifetime until the next step. This also runs during the start delay.
    UpdateParticles(h);
    if (_run == Run::Emitting) {
        if (_delayLeft > 0.0f) {
            // The step that uses up the delay emits nothing. A delay of 0.015 goes to 0.005 and
            // then -0.005, and emission begins on the third step.
            _delayLeft -= h;
        } else {
            // A zero or negative duration becomes one step, which keeps the division below valid.
            const double duration = _main.duration > 0.0f ? _main.duration : h;
            const double t0 = _time;
            const double t1 = t0 + h;
            // Windows [t0 - eps, t1 - eps) tile the timeline, so each burst time falls in exactly one.
            constexpr double eps = 1e-6;
            const auto t01 = static_cast<float>(t0 / duration);
            if (_emission.enabled) {
                const double rate = std::max(0.0f, _emission.rateOverTime.Evaluate(t01, _random.value()));
                // Fractions of a particle carry over between steps: a rate of 40 adds about 0.4 a
                // step, so the third step reaches 1.2, emits one and keeps 0.2.
                _emitCarry += rate * h;
                const auto count = static_cast<int>(std::floor(_emitCarry + 1e-9));
                _emitCarry -= count;
                for (int i = 0; i < count; ++i) EmitOne(t0);
                for (const Burst& burst : _emission.bursts) {
                    // The interval must be positive, because with an unlimited cycleCount the loop
                    // ends only once the growing burst time passes the window or the cycle.
                    const double interval = burst.repeatInterval > 0.0f ? burst.repeatInterval : h;
                    for (int cycle = 0; burst.cycleCount <= 0 || cycle < burst.cycleCount; ++cycle) {
                        const double at = burst.time + interval * cycle;
                        if (at >= t1 - eps || at >= duration - eps) break;
                        // Repeats before this window have had their turn. With time 0 and interval
                        // 0.5, the window starting at 0.5 skips repeat 0, fires repeat 1 and
                        // breaks at repeat 2.
                        if (at < t0 - eps) continue;
                        // The chance is rolled for each repeat separately, and a burst with
                        // probability 1 takes no draw for it.
                        if (burst.probability < 1.0f && _random.value() > burst.probability) continue;
                        const auto n =
                            static_cast<int>(std::lround(burst.count.Evaluate(t01, _random.value())));
                        for (int i = 0; i < n; ++i) EmitOne(t0);
                    }
                }
            }
            _time = t1;
            // A looping system keeps the overshoot past the end so cycles do not drift; the clamp
            // to zero covers a cycle closed slightly early by eps. Without looping, the clock
            // stays at the end while the live particles finish.
            if (_time >= duration - eps) {
                if (_main.loop)
                    _time = std::max(0.0, _time - duration);
                else
                    _run = Run::Finishing;
            }
        }
    }
    // Checked last, so it sees both the deaths and the end of emission from this step.
    CheckFinished();
}

void ParticleSystem::EmitOne(double cycleTime) {
    // Particles over the cap are dropped rather than queued, and they take no random draws. A
    // negative maxParticles counts as 0.
    if (static_cast<int>(_particles.size()) >= std::max(_main.maxParticles, 0)) return;
    const double duration = _main.duration > 0.0f ? _main.duration : kSimulationStep;
    // The clamp matters when the clock sits at or past the end, for example when Emit is called on
    // a finishing system.
    const auto t = static_cast<float>(std::clamp(cycleTime / duration, 0.0, 1.0));
    Particle p;
    p.startLifetime = _main.startLifetime.Evaluate(t, _random.value());
    // A zero, negative or NaN lifetime yields no particle, with only the lifetime draw used up.
    if (!(p.startLifetime > 0.0f)) return;
    p.remainingLifetime = p.startLifetime;
    const float speed = _main.startSpeed.Evaluate(t, _random.value());
    p.startSize = _main.startSize.Evaluate(t, _random.value());
    const float rz = _main.startRotation.Evaluate(t, _random.value());
    if (_main.startRotation3D) {
        // Each draw has its own statement because C++ leaves the order of evaluating function
        // arguments open, and the order decides which axis gets which number.
        const float rx = _main.startRotationX.Evaluate(t, _random.value());
        const float ry = _main.startRotationY.Evaluate(t, _random.value());
        // The start rotation curves are in radians and the particle stores degrees.
        p.rotation3D = Vector3(rx, ry, rz) * (1.0f / kDegToRad);
    } else {
        p.rotation3D = Vector3(0.0f, 0.0f, rz / kDegToRad);
    }
    p.startColor = _main.startColor.Evaluate(_random.value());
    // This seed feeds ParticleRandom, which gives the particle its own steady picks in later
    // steps.
    p.randomSeed = _random.NextUInt();

    Vector3 position;
    Vector3 direction = Vector3::forward();
    if (_shape.enabled) {
        const float thickness = std::clamp(_shape.radiusThickness, 0.0f, 1.0f);
        switch (_shape.shapeType) {
            case ParticleSystemShapeType::Cone: {
                const float theta = _random.value() * _shape.arc * kDegToRad;
                // The square root spreads points evenly over the disc at full thickness: a draw of
                // 0.25 gives k = 0.5, half the radius. At thickness 0, k is 1 and every particle
                // starts on the rim.
                const float k = 1.0f - thickness * (1.0f - std::sqrt(_random.value()));
                const float radial = _shape.radius * k;
                position = Vector3(radial * std::cos(theta), radial * std::sin(theta), 0.0f);
                // The same k scales the tilt, so particles near the axis fly nearly straight and
                // those on the rim take the full angle. With angle 30 and k = 0.5 the tilt is 15
                // degrees.
                const float tilt = std::clamp(_shape.angle, 0.0f, 90.0f) * kDegToRad * k;
                direction = Vector3(std::cos(theta) * std::sin(tilt), std::sin(theta) * std::sin(tilt),
                                    std::cos(tilt));
                break;
            }
            case ParticleSystemShapeType::Sphere:
            case ParticleSystemShapeType::Hemisphere: {
                direction = _random.onUnitSphere();
                // Folding z to its positive side maps the sphere's far half onto the near one, so
                // no draw has to be repeated.
                if (_shape.shapeType == ParticleSystemShapeType::Hemisphere)
                    direction.z = std::abs(direction.z);
                // The cube root does for volume what the square root does for the cone's disc: at
                // full thickness a draw of 0.125 gives half the radius.
                const float k = 1.0f - thickness * (1.0f - std::cbrt(_random.value()));
                position = direction * (_shape.radius * k);
                break;
            }
            case ParticleSystemShapeType::Box: {
                // The box is one unit wide and centred, and takes its size from the shape's scale:
                // a scale.x of 4 spans -2 to 2. Its particles keep the forward direction set
                // above.
                const float x = _random.value() - 0.5f;
                const float y = _random.value() - 0.5f;
                const float z = _random.value() - 0.5f;
                position = Vector3(x, y, z);
                break;
            }
        }
        const Quaternion shapeRotation = Quaternion::Euler(_shape.rotation);
        // The order is scale, rotate, then offset, so the scale follows the shape's own axes. The
        // direction is rotated but not scaled.
        position = shapeRotation * Vector3::Scale(position, _shape.scale) + _shape.position;
        direction = (shapeRotation * direction).normalized();
    }
    p.position = position;
    p.velocity = direction * speed;
    // World particles are converted once, at birth, so later moves of the object leave them
    // behind; local ones keep coordinates relative to it.
    if (_main.simulationSpace == ParticleSystemSimulationSpace::World) {
        const Transform& t0 = transform();
        p.position = t0.TransformPoint(position);
        p.velocity = t0.TransformDirection(direction) * speed;
    }
    _particles.push_back(p);
}

void ParticleSystem::UpdateParticles(float h) {
    if (_particles.empty()) return;
    const bool world = _main.simulationSpace == ParticleSystemSimulationSpace::World;
    const Transform& self = transform();
    // The modifier uses a fixed lerp of 0.5, so a two-constant range gives its midpoint for all
    // particles and no draw is taken.
    Vector3 gravity = Physics::gravity() * _main.gravityModifier.Evaluate(
                                               static_cast<float>(_time / std::max(_main.duration, h)), 0.5f);
    // Velocities are kept in simulation space, so for local particles the gravity direction has to
    // be turned into the object's frame.
    if (!world) gravity = self.InverseTransformDirection(gravity);

    // Planes are converted once per step instead of once per particle, and must be rebuilt each
    // step because the transforms may have moved.
    _planeScratch.clear();
    if (_collision.enabled && _collision.type == ParticleSystemCollisionType::Planes) {
        for (const auto& plane : _collision.planes) {
            Transform* p = plane.Get();
            if (p == nullptr) continue;
            Vector3 point = p->position();
            Vector3 normal = p->forward();
            if (!world) {
                point = self.InverseTransformPoint(point);
                normal = self.InverseTransformDirection(normal);
            }
            // A normal this short has no usable direction and could not be normalised.
            if (normal.sqrMagnitude() < 1e-10f) continue;
            _planeScratch.emplace_back(point, normal.normalized());
        }
    }

    for (Particle& p : _particles) {
        p.remainingLifetime -= h;
        // Expired particles stay in the list until the erase at the end, since removing them here
        // would break the loop over it.
        if (p.remainingLifetime <= 0.0f) continue;
        const float age01 = p.startLifetime > 0.0f ? std::clamp(p.age() / p.startLifetime, 0.0f, 1.0f) : 0.0f;
        // Gravity is added before the speed limit and the move, so the limit covers this step's
        // gain and the position uses the updated velocity.
        p.velocity += gravity * h;
        if (_limitVelocity.enabled) {
            const float dampen = std::clamp(_limitVelocity.dampen, 0.0f, 1.0f);
            if (_limitVelocity.separateAxes) {
                const float limits[3] = {
                    _limitVelocity.limitX.Evaluate(age01, ParticleRandom(p.randomSeed, 1)),
                    _limitVelocity.limitY.Evaluate(age01, ParticleRandom(p.randomSeed, 2)),
                    _limitVelocity.limitZ.Evaluate(age01, ParticleRandom(p.randomSeed, 3))};
                for (int axis = 0; axis < 3; ++axis) {
                    const float v = p.velocity[axis];
                    // Only the excess over the limit is damped and the sign is kept: -10 against a
                    // limit of 4 with dampen 0.25 becomes -(4 + 6 * 0.75) = -8.5.
                    const float l = std::abs(limits[axis]);
                    if (std::abs(v) > l)
                        p.velocity[axis] = std::copysign(l + (std::abs(v) - l) * (1.0f - dampen), v);
                }
            } else {
                const float limit =
                    std::abs(_limitVelocity.limit.Evaluate(age01, ParticleRandom(p.randomSeed, 1)));
                // Here the whole vector is scaled, so its direction holds: speed 10 with limit 4
                // and dampen 0.5 drops to 7, a factor of 0.7.
                const float speed = p.velocity.magnitude();
                if (speed > limit && speed > 0.0f)
                    p.velocity *= (limit + (speed - limit) * (1.0f - dampen)) / speed;
            }
        }
        p.position += p.velocity * h;
        // Planes act one after another in list order, each on the position and velocity left by
        // the one before.
        for (const auto& [point, normal] : _planeScratch) {
            const float radius = p.startSize * 0.5f * _collision.radiusScale;
            const float d = Vector3::Dot(p.position - point, normal);
            if (d >= radius) continue;
            // The particle is moved out until it just touches the plane, even if it is already
            // leaving; the velocity change and losses below apply only when it is heading in.
            p.position += normal * (radius - d);
            const float vn = Vector3::Dot(p.velocity, normal);
            if (vn >= 0.0f) continue;
            const float dampen =
                std::clamp(_collision.dampen.Evaluate(age01, ParticleRandom(p.randomSeed, 4)), 0.0f, 1.0f);
            const float bounce =
                std::max(0.0f, _collision.bounce.Evaluate(age01, ParticleRandom(p.randomSeed, 5)));
            const Vector3 tangent = p.velocity - normal * vn;
            // For velocity (3, -4) on a floor with normal (0, 1), vn is -4, so bounce 0.5 gives
            // (3, 2), and dampen 0.5 then halves that to (1.5, 1).
            p.velocity = (tangent - normal * (vn * bounce)) * (1.0f - dampen);
            p.remainingLifetime -=
                _collision.lifetimeLoss.Evaluate(age01, ParticleRandom(p.randomSeed, 6)) * p.startLifetime;
            // The kill limits are tested on the speed after the bounce. With minKillSpeed 0, even
            // a particle at rest survives.
            const float speed = p.velocity.magnitude();
            if (speed < _collision.minKillSpeed || speed > _collision.maxKillSpeed)
                p.remainingLifetime = 0.0f;
        }
    }
    std::erase_if(_particles, [](const Particle& p) { return p.remainingLifetime <= 0.0f; });
}

void ParticleSystem::CheckFinished() {
    if (_run != Run::Finishing || !_particles.empty()) return;
    // The state changes before the action runs, so a callback that calls Play starts a fresh run,
    // and a nested check returns at once.
    _run = Run::Stopped;
    _paused = false;
    RunStopAction();
}

void ParticleSystem::RunStopAction() {
    switch (_main.stopAction) {
        case ParticleSystemStopAction::None:
            break;
        case ParticleSystemStopAction::Disable:
            // This and Destroy act on the whole game object, so its other components and children
            // are affected too.
            gameObject().SetActive(false);
            break;
        case ParticleSystemStopAction::Destroy:
            Destroy(gameObject());
            break;
        case ParticleSystemStopAction::Callback:
            onStopped.Invoke(*this);
            break;
    }
}

int ParticleSystem::GetParticles(std::span<Particle> out) const {
    // A span shorter than the list receives the first particles in list order; the rest of a
    // longer span is left untouched.
    const std::size_t n = std::min(out.size(), _particles.size());
    std::copy_n(_particles.begin(), n, out.begin());
    return static_cast<int>(n);
}

int ParticleSystem::GetParticles(std::vector<Particle>& out) const {
    out = _particles;
    return static_cast<int>(out.size());
}

void ParticleSystem::SetParticles(std::span<const Particle> particles, int size) {
    std::size_t n = size < 0 ? particles.size() : std::min(particles.size(), static_cast<std::size_t>(size));
    // The cap is applied before expired entries are filtered out, so those still use up places:
    // with maxParticles 2 and the first entry expired, only the second is kept.
    n = std::min(n, static_cast<std::size_t>(std::max(_main.maxParticles, 0)));
    _particles.clear();
    for (std::size_t i = 0; i < n; ++i)
        if (particles[i].remainingLifetime > 0.0f) _particles.push_back(particles[i]);
    // A finishing system given no live particles stops here and runs its stop action.
    CheckFinished();
}

void ParticleSystem::Describe(Fields<ParticleSystem>& f) {
    // Only settings are described; particles, clock, run state and onStopped are not part of a
    // document.
    f.Field("main", &ParticleSystem::_main)
        .Field("emission", &ParticleSystem::_emission)
        .Field("shape", &ParticleSystem::_shape)
        .Field("collision", &ParticleSystem::_collision)
        .Field("limitVelocityOverLifetime", &ParticleSystem::_limitVelocity)
        .Field("useAutoRandomSeed", &ParticleSystem::_useAutoRandomSeed)
        .Field("randomSeed", &ParticleSystem::_randomSeed);
}

}  // namespace engine
