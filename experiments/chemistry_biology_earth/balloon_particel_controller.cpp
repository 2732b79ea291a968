/*
 * Simulates gas molecules in a flask and a balloon and inflates the balloon model, driven by one
 * value, master, from 0 to 1. The controls mostly set targets and flags; Update advances and snaps
 * master, derives the balloon's size, alpha and molecule counts from it, then moves molecules,
 * starts transfers and builds an instance matrix per live molecule. Each group sits in arrays
 * whose first slots are the live ones, so a count change shows or hides molecules without
 * allocating. OnEnable must first prepare the mesh, the slots and the starting state. The blend
 * and alpha tweens write to the same state from outside Update.
 */
#include "experiments/chemistry_biology_earth/balloon_particel_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/mathf.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/number_format.h"
#include "engine/tween/tween_value.h"

namespace lab::chemistry_biology_earth {
namespace {

using engine::Mathf;
using engine::Vector3;

constexpr float kTwoPi = 6.2831855f;
constexpr float kPi = 3.14159265f;

// Signs are dropped so that a mirrored axis counts by its size: (-2, 2, 2) gives 2, not 0.67.
float MeanAbsoluteScale(Vector3 s) {
    return (std::fabs(s.x) + std::fabs(s.y) + std::fabs(s.z)) / 3.0f;
}

// The master's value at both ends of the snapping band.
bool Folded(float snappedMaster) {
    return snappedMaster <= BalloonParticelController::MasterSnapEpsilon;
}

}  // namespace

// OnEnable and ResetScatter seed the generator again, so a randomSeed set after construction still
// takes effect.
BalloonParticelController::BalloonParticelController() : _rng(static_cast<int>(randomSeed)) {}

// Values closer to an end than MasterSnapEpsilon become exactly 0 or 1, which lets Update test for
// 0 with ==. A value equal to the epsilon passes through unchanged, and Folded still counts it as
// folded.
float BalloonParticelController::SnapMaster(float v) {
    if (v < MasterSnapEpsilon) return 0.0f;
    if (v > 1.0f - MasterSnapEpsilon) return 1.0f;
    return Mathf::Clamp01(v);
}

// Negative capacities count as zero, as in AllocateSlots, so the total matches the slots really
// allocated.
int BalloonParticelController::totalCapacity() const {
    return std::max(flaskParticleCapacity, 0) + std::max(balloonParticleCapacity, 0) +
           std::max(transferParticleCapacity, 0);
}

// Records the change only; Update carries it out. It starts from the current master, so a call in
// the middle of another change continues from the value reached. A negative duration becomes zero,
// which makes the next Update jump straight to the target.
void BalloonParticelController::ChangeMaster(float toValue, float duration) {
    _masterAnimating = true;
    _masterStart = master;
    _masterTarget = SnapMaster(Mathf::Clamp01(toValue));
    _masterDuration = std::max(0.0f, duration);
    _masterElapsed = 0.0f;
}

// Master stays at the value reached so far; the target is not applied.
void BalloonParticelController::StopMasterChange() {
    _masterAnimating = false;
}

// Active fades alphaMaster toward 0, which AlphaValue maps to alphaMin; inactive fades it toward 1
// and alphaMax. The running tween is killed first so that two never write the same field.
void BalloonParticelController::ToggleAlpha(bool active) {
    _tweenAlpha.Kill();
    const engine::Ref<BalloonParticelController> self(this);
    // The callbacks hold a Ref instead of a raw pointer and test it at each use, so a late tween
    // step does nothing once the component is gone.
    _tweenAlpha = engine::TweenTo([self] { return self ? self->alphaMaster : 0.0f; },
                                  [self](float v) {
                                      if (self) self->alphaMaster = v;
                                  },
                                  active ? 0.0f : 1.0f, 0.5f)
                      .SetTarget(this);
}

// Only the submit at the end of Update reads this flag. Hidden molecules go on moving, so showing
// them does not restart the simulation.
void BalloonParticelController::ToggleParticlesVisibility() {
    _particlesVisible = !_particlesVisible;
}

// Seeding again makes the same sequence of draws repeat. The matrices are rebuilt here so that
// they match the new positions before the next Update.
void BalloonParticelController::ResetScatter() {
    _rng.InitState(static_cast<int>(randomSeed));
    RandomizeAllParticles();
    BuildMatrices();
}

// Interpolates between inflateMin and inflateMax by master, then optionally cancels any scaling
// the reference object has had since OnEnable.
float BalloonParticelController::InflateValue() const {
    const float m = Mathf::Clamp01(master);
    float i = inflateMin + (inflateMax - inflateMin) * m;
    if (compensateInflateScale && _inflateBaseScaleInitialized) {
        const float s0 = MeanAbsoluteScale(_inflateBaseScale);
        const float s = MeanAbsoluteScale(InflateScaleObject().lossyScale());
        // If the object is now twice as large as at enable, s / s0 is 2 and the value is halved.
        // Both checks keep near-zero scales out of the divisions.
        if (s0 > 0.0001f && s / s0 > 0.0001f) i /= s / s0;
    }
    return i;
}

float BalloonParticelController::AlphaValue() const {
    return alphaMin + (alphaMax - alphaMin) * Mathf::Clamp01(alphaMaster);
}

// The explicit reference wins, then the balloon renderer, then this component's own transform.
// OnEnable and InflateValue both ask here, so the base scale and the current scale come from the
// same object as long as the references stay the same.
const engine::Transform& BalloonParticelController::InflateScaleObject() const {
    if (const engine::GameObject* reference = inflateScaleReference.Get()) return reference->transform();
    if (const engine::Renderer* renderer = balloonRenderer.Get()) return renderer->transform();
    return transform();
}

// A missing mesh or material logs a warning and disables the component before anything is
// allocated. After that the order matters: slots before scattering, base scale before the first
// inflate value, counts before matrices.
void BalloonParticelController::OnEnable() {
    if (!moleculeMesh) {
        engine::Log::Warning("Assign Molecule Mesh.");
        SetEnabled(false);
        return;
    }
    if (!material) {
        engine::Log::Warning("Assign Material for molecules (enable GPU Instancing).");
        SetEnabled(false);
        return;
    }
    material->SetEnableInstancing(true);
    _effectiveMaterial = material;
    cloneMeshAndExpandBounds = expandMeshBounds;
    usedSubmesh = 0;
    PrepareMesh(moleculeMesh, Vector3::zero(), 0.0f);

    AllocateSlots();
    _rng.InitState(static_cast<int>(randomSeed));

    // Both previous values start equal to the snapped master, so the first Update sees no change
    // and starts neither an unfold nor a return transfer for a scene that opens with a filled
    // balloon.
    master = SnapMaster(master);
    _prevSnappedMaster = master;
    _prevMasterForTransfer = master;
    _masterAnimating = false;
    _masterElapsed = 0.0f;
    _particlesVisible = false;
    ClearBalloonDelay();

    // Taken before ApplyMasterImmediate, whose InflateValue compares against it; at this moment
    // the ratio is 1 and nothing is compensated.
    _inflateBaseScale = InflateScaleObject().lossyScale();
    _inflateBaseScaleInitialized = true;

    RandomizeAllParticles();
    ApplyMasterImmediate();
    ApplyAlpha();
    // The weight is set directly, without a tween, because the balloon opens in this state and has
    // not crossed into it.
    SetBlendWeight(Folded(master) ? blendshapeWeightAtMasterZero : blendshapeWeightAtMasterOne);
    UpdateCounts();
    BuildMatrices();
}

// Sizes the arrays of each group from its own capacity, so one index addresses the same molecule
// in all arrays of that group.
void BalloonParticelController::AllocateSlots() {
    const auto flask = static_cast<std::size_t>(std::max(flaskParticleCapacity, 0));
    const auto balloon = static_cast<std::size_t>(std::max(balloonParticleCapacity, 0));
    const auto transfer = static_cast<std::size_t>(std::max(transferParticleCapacity, 0));
    _flaskPosLocal.assign(flask, Vector3::zero());
    _flaskVelLocal.assign(flask, Vector3::zero());
    _balloonPosLocal.assign(balloon, Vector3::zero());
    _balloonVelLocal.assign(balloon, Vector3::zero());
    _transferPosLocal.assign(transfer, Vector3::zero());
    _transferStartLocal.assign(transfer, Vector3::zero());
    _transferEndLocal.assign(transfer, Vector3::zero());
    _transferProgress.assign(transfer, 0.0f);
    _transferLifetime.assign(transfer, 0.0f);
    // The fresh slots hold no molecules yet. UpdateCounts sets the flask and balloon counts again,
    // while transfers only begin in SpawnTransfers.
    _flaskActive = _balloonActive = _transferActive = 0;
    // The scaffold's matrices hold all three groups.
    maxCount = totalCapacity();
    matrices.assign(static_cast<std::size_t>(maxCount), engine::Matrix4x4::identity());
    PrepareArrays();
}

// Pairs with PrepareMesh in OnEnable, which prepares the mesh again on the next enable.
void BalloonParticelController::OnDisable() {
    ReleaseMesh(moleculeMesh);
}

void BalloonParticelController::OnDestroy() {
    // The tweens write into this component and the balloon model: they end with the component.
    _tweenAlpha.Kill();
    _blendTween.Kill();
}

// Random draws, each a double in [0, 1) from the seeded generator, used as a float.

float BalloonParticelController::RandomValue() {
    return static_cast<float>(_rng.NextDouble());
}

// Draws the cosine of theta evenly from -1 to 1 instead of theta itself, which would crowd
// directions around the poles. The separate statements also fix the order of the two draws, so a
// seed gives repeatable directions.
Vector3 BalloonParticelController::RandomOnUnitSphere() {
    const float phi = kTwoPi * RandomValue();
    const float theta = std::acos(2.0f * RandomValue() - 1.0f);
    return {std::cos(phi) * std::sin(theta), std::sin(phi) * std::sin(theta), std::cos(theta)};
}

Vector3 BalloonParticelController::RandomInsideUnitSphere() {
    const Vector3 direction = RandomOnUnitSphere();
    // Volume grows with the cube of the radius, so the cube root spreads points evenly: a draw of
    // 0.125 gives radius 0.5, and that inner ball holds one eighth of the volume.
    return direction * std::cbrt(RandomValue());
}

// Linear between the two ends: y = -coneHeight gives coneBaseRadius and y = 0 gives neckRadius, so
// cone and neck meet without a step. Heights outside that span are clamped to the nearer end.
float BalloonParticelController::ConeRadiusAt(float y) const {
    return coneBaseRadius + (neckRadius - coneBaseRadius) * Mathf::Clamp01((y + coneHeight) / coneHeight);
}

// Works in flask coordinates with y = 0 where the cone meets the neck, the cone below and the neck
// above. It picks a part by weight, then a height in it, then a point on the disc at that height.
Vector3 BalloonParticelController::RandomInsideFlask() {
    const float coneVolume = coneHeight * coneBaseRadius * coneBaseRadius * kPi / 3.0f;
    const float neckVolume = neckHeight * kPi * neckRadius * neckRadius;
    float y = 0.0f;
    float radius = 0.0f;
    // With weights 3 for the cone and 1 for the neck, draws below 0.75 choose the cone.
    if (coneVolume > (coneVolume + neckVolume) * RandomValue()) {
        y = -coneHeight * RandomValue();
        radius = ConeRadiusAt(y);
    } else {
        y = neckHeight * RandomValue();
        radius = neckRadius;
    }
    // The square root spreads points evenly over the disc: a draw of 0.25 gives half the radius,
    // which encloses a quarter of the area.
    const float s = std::sqrt(RandomValue());
    const float angle = kTwoPi * RandomValue();
    return {radius * s * std::cos(angle), y, radius * s * std::sin(angle)};
}

// Tests the molecule's centre against the bare walls, without moleculeRadius. The point must
// already be relative to flaskOffsetLocal.
bool BalloonParticelController::InsideFlask(Vector3 q) const {
    const float d = std::sqrt(q.x * q.x + q.z * q.z);
    if (q.y >= 0.0f && q.y <= neckHeight) return d <= neckRadius;
    if (q.y >= -coneHeight && q.y < 0.0f) return d <= ConeRadiusAt(q.y);
    return false;
}

// Returns the nearest allowed height and pulls the point straight toward the axis if it is too far
// out. The three flags are reset on entry and tell MoveMolecules which velocity parts to reverse.
Vector3 BalloonParticelController::ClampInsideFlask(Vector3 q, bool& hitBottom, bool& hitTop,
                                                    bool& hitSide) const {
    hitBottom = hitTop = hitSide = false;
    if (q.y <= -coneHeight) {
        q.y = -coneHeight;
        hitBottom = true;
    } else if (q.y >= neckHeight) {
        q.y = neckHeight;
        hitTop = true;
    }
    // Read after the height is clamped, because the allowed radius depends on the final y.
    const float allowed = q.y >= 0.0f ? neckRadius : ConeRadiusAt(q.y);
    // Leaves room for the molecule's own radius. One wider than the neck gets a limit of 0 and is
    // placed on the axis.
    const float limit = std::max(0.0f, allowed - moleculeRadius);
    const float d = std::sqrt(q.x * q.x + q.z * q.z);
    // The first test avoids dividing by a near-zero distance. Scaling x and z alike keeps the
    // direction: d = 0.5 with limit 0.4 multiplies both by 0.8.
    if (d > 0.000001f && d > limit) {
        q.x *= limit / d;
        q.z *= limit / d;
        hitSide = true;
    }
    return q;
}

// Fills the whole capacity, not just the live slots, so molecules that appear when a count grows
// already have a position and a velocity.
void BalloonParticelController::RandomizeAllParticles() {
    for (std::size_t i = 0; i < _flaskPosLocal.size(); ++i) {
        _flaskPosLocal[i] = flaskOffsetLocal + RandomInsideFlask();
        _flaskVelLocal[i] = RandomOnUnitSphere() * speedMin;
    }
    for (std::size_t i = 0; i < _balloonPosLocal.size(); ++i) {
        _balloonPosLocal[i] = balloonCenterLocal + RandomInsideUnitSphere() * balloonRadiusMin;
        _balloonVelLocal[i] = RandomOnUnitSphere() * speedMin;
    }
    // Transfers under way are dropped, since their end points belong to the earlier scatter.
    _transferActive = 0;
    UpdateCounts();
}

// Writes one value to two independent targets, the shared material and the renderer's property
// block. An empty property name or a missing target skips just that side.
void BalloonParticelController::WriteBalloonValue(const std::string& materialProperty,
                                                  const std::string& rendererProperty, float value) {
    if (balloonMaterial && !materialProperty.empty() && balloonMaterial->HasProperty(materialProperty))
        balloonMaterial->SetFloat(materialProperty, value);
    engine::Renderer* renderer = balloonRenderer.Get();
    if (renderer == nullptr || rendererProperty.empty()) return;
    // Reading the renderer's current block first keeps values already set on it, such as the
    // inflate value when alpha is written next.
    renderer->GetPropertyBlock(_rendererBlock);
    _rendererBlock.SetFloat(rendererProperty, value);
    renderer->SetPropertyBlock(_rendererBlock);
}

// Derives the inflate value, the balloon's centre height and its radius from master. It has to run
// before MoveMolecules and SpawnTransfers, which read the centre and the cached radius.
void BalloonParticelController::ApplyMasterImmediate() {
    const float m = Mathf::Clamp01(master);
    WriteBalloonValue(balloonInflateProperty, balloonRendererInflateProperty, InflateValue());
    balloonCenterLocal.y = positionYMin + (positionYMax - positionYMin) * m;
    balloonRadiusCache = balloonRadiusMin + (balloonRadiusMax - balloonRadiusMin) * m;
    // Bounds are changed only on a separate runtime mesh, so the assigned molecule mesh keeps its
    // own.
    if (expandMeshBounds && runtimeMesh && runtimeMesh != moleculeMesh) {
        const float rMax = std::max({balloonRadiusCache, neckRadius, coneBaseRadius});
        // The cube covers the wider of the largest diameter and the flask's height, plus one
        // molecule and a small margin: radius 0.05, rMax 1 and height 1.5 give 0.1 + 2 + 0.05 =
        // 2.15.
        const float side = 2.0f * moleculeRadius + std::max(2.0f * rMax, neckHeight + coneHeight) + 0.05f;
        SetRuntimeBounds(Vector3(side, side, side));
    }
}

void BalloonParticelController::ApplyAlpha() {
    WriteBalloonValue(balloonAlphaProperty, balloonRendererAlphaProperty, AlphaValue());
}

// Back to the state in which BalloonShare returns m directly.
void BalloonParticelController::ClearBalloonDelay() {
    _balloonDelayActive = false;
    _balloonDelayTimer = 0.0f;
    _balloonSpawning = false;
    _balloonSpawnRamp = 0.0f;
}

// Gives the share of balloon molecules to show: nothing during the first-spawn delay, then a ramp,
// then m itself. It advances its timers by the last frame's delta on each call, so it is not a
// plain getter.
float BalloonParticelController::BalloonShare(float m) {
    const float dt = _lastDeltaTime;
    if (_balloonDelayActive && balloonFirstSpawnDelay > 0.0f) {
        _balloonDelayTimer += dt;
        if (_balloonDelayTimer < balloonFirstSpawnDelay) return 0.0f;
        // The frame the delay runs out shows the full share; the ramp starts with the next one.
        _balloonDelayActive = false;
        _balloonSpawning = true;
        _balloonSpawnRamp = 0.0f;
        return m;
    }
    if (_balloonSpawning) {
        if (balloonSpawnRampDuration <= 0.0f) {
            _balloonSpawning = false;
            return m;
        }
        // With a ramp of 1 s and frames of 0.02 s, ten frames bring the ramp to 0.2, so at m = 1 a
        // fifth of the molecules show.
        _balloonSpawnRamp += dt / balloonSpawnRampDuration;
        if (_balloonSpawnRamp >= 1.0f) {
            _balloonSpawning = false;
            _balloonSpawnRamp = 1.0f;
        }
        return m * Mathf::Clamp01(_balloonSpawnRamp);
    }
    return m;
}

// Turns master into live counts. The capacities must still be those AllocateSlots saw, because the
// counts index arrays of that size.
void BalloonParticelController::UpdateCounts() {
    const float m = Mathf::Clamp01(master);
    const int flaskCapacity = std::max(flaskParticleCapacity, 0);
    const int balloonCapacity = std::max(balloonParticleCapacity, 0);
    // Falls from 1 at master 0 to the configured fraction at master 1: with a fraction of 0.2 and
    // m = 0.5 it is 0.6, so 120 of 200 molecules stay.
    const float flaskShare = 1.0f + (Mathf::Clamp01(flaskFractionAtMaxMaster) - 1.0f) * m;
    _flaskActive =
        std::clamp(Mathf::RoundToInt(flaskShare * static_cast<float>(flaskCapacity)), 0, flaskCapacity);
    const int ceiling =
        std::clamp(Mathf::RoundToInt(balloonFractionAtMaxMaster * static_cast<float>(balloonCapacity)), 0,
                   balloonCapacity);
    const float b = BalloonShare(m);
    int n = Mathf::RoundToInt(b * static_cast<float>(ceiling));
    // A share above zero shows at least one molecule: 0.002 of 120 is 0.24 and would round to
    // none.
    if (b > 0.0f && n == 0 && ceiling >= 1) n = 1;
    _balloonActive = std::clamp(n, 0, ceiling);
}

// Only crossing the folded limit starts anything; changes within the open range do not. The spawn
// delay starts here too, so without a skinned mesh or an unfold duration the molecules follow
// master at once.
void BalloonParticelController::OnSnappedMasterChanged(float previous, float current) {
    const engine::SkinnedMeshRenderer* skinned = balloonSkinnedRenderer.Get();
    if (skinned == nullptr || !skinned->sharedMesh() || unfoldDuration <= 0.0001f) return;
    if (Folded(previous) && !Folded(current)) {
        StartBlendTween(blendshapeWeightAtMasterZero, blendshapeWeightAtMasterOne);
        if (balloonFirstSpawnDelay > 0.0f) {
            // Resets the timer and any running ramp first, so that the new delay counts its full
            // length.
            ClearBalloonDelay();
            _balloonDelayActive = true;
        }
        return;
    }
    if (!Folded(previous) && Folded(current)) {
        StartBlendTween(blendshapeWeightAtMasterOne, blendshapeWeightAtMasterZero);
        ClearBalloonDelay();
    }
}

// Runs between two fixed end weights rather than from the weight reached so far. The old tween is
// killed first so that only one writes the shape.
void BalloonParticelController::StartBlendTween(float from, float to) {
    _blendTween.Kill();
    SetBlendWeight(from);
    const engine::Ref<BalloonParticelController> self(this);
    _blendTween = engine::TweenTo([from] { return from; },
                                  [self](float weight) {
                                      if (self) self->SetBlendWeight(weight);
                                  },
                                  to, unfoldDuration)
                      .SetTarget(this);
}

void BalloonParticelController::SetBlendWeight(float weight) {
    engine::SkinnedMeshRenderer* skinned = balloonSkinnedRenderer.Get();
    if (skinned == nullptr || !skinned->sharedMesh()) return;
    const int count = skinned->sharedMesh()->blendShapeCount();
    // The index comes from scene data and may not fit the mesh; a bad one logs a warning on each
    // call and leaves the weights alone.
    if (unfoldBlendshapeIndex < 0 || unfoldBlendshapeIndex >= count) {
        engine::Log::Warning("Blendshape index " + engine::ToString(unfoldBlendshapeIndex) +
                             " out of range (count=" + engine::ToString(count) + ") on " + skinned->name());
        return;
    }
    skinned->SetBlendShapeWeight(unfoldBlendshapeIndex, weight);
}

// The order carries the frame: master first, then the values derived from it, then movement,
// transfers and matrices.
void BalloonParticelController::Update() {
    if (!_effectiveMaterial || !runtimeMesh) return;
    const float dt = engine::Time::deltaTime();
    _lastDeltaTime = dt;

    if (_masterAnimating) {
        // Handled apart because the other branch divides by the duration.
        if (_masterDuration <= 0.0f) {
            master = _masterTarget;
            _masterAnimating = false;
        } else {
            _masterElapsed += dt;
            const float t = Mathf::Clamp01(_masterElapsed / _masterDuration);
            // Computed from the start value and total elapsed time, so errors do not add up: from
            // 0 to 1 over 2 s, 0.5 s gives 0.25.
            master = _masterStart + (_masterTarget - _masterStart) * t;
            if (t >= 1.0f) _masterAnimating = false;
        }
    }

    const float snapped = SnapMaster(master);
    if (!Mathf::Approximately(snapped, _prevSnappedMaster)) {
        OnSnappedMasterChanged(_prevSnappedMaster, snapped);
        _prevSnappedMaster = snapped;
    }
    // Writing the snapped value back cannot hold a running change at 0, since the next step is
    // computed from _masterStart and not from master.
    master = snapped;
    // A folded balloon keeps no delay or ramp left over from an interrupted inflation.
    if (snapped == 0.0f) ClearBalloonDelay();

    // Saved before UpdateCounts overwrites it; the difference tells SpawnTransfers how many
    // molecules the balloon gained or lost.
    const int balloonBefore = _balloonActive;
    ApplyMasterImmediate();
    ApplyAlpha();
    UpdateCounts();

    MoveMolecules(dt);
    // Comes after the movement, so new transfers are drawn at their start point this frame.
    SpawnTransfers(_balloonActive - balloonBefore);

    // Updated after SpawnTransfers, which compares master with the previous frame's value to
    // recognise deflating.
    _prevMasterForTransfer = master;
    BuildMatrices();
    if (_particlesVisible)
        SubmitMatrices(_flaskActive + _balloonActive + _transferActive, *_effectiveMaterial, nullptr, 0,
                       engine::LightProbeUsage::BlendProbes);
}

void BalloonParticelController::MoveMolecules(float dt) {
    // A paused frame leaves the velocities alone too, so no jitter builds up.
    if (dt <= 0.0f) return;
    const float m = Mathf::Clamp01(master);
    const float speed = speedMin + (speedMax - speedMin) * m;
    const float jitter = jitterMin + (jitterStrength - jitterMin) * m;
    // Rescales the velocity to the speed for the current master, then adds jitter. Rescaling each
    // step keeps the jitter from building up speed: at speed 2 a velocity of length 4 is halved
    // first. Near-zero vectors become zero instead of being divided by their length.
    const auto settle = [&](Vector3& v) {
        if (speed > 0.0001f) {
            const float length = v.magnitude();
            v = length <= 0.00001f ? Vector3::zero() : v * (speed / length);
        }
        v += RandomInsideUnitSphere() * jitter;
    };

    for (int i = 0; i < _flaskActive; ++i) {
        Vector3& p = _flaskPosLocal[static_cast<std::size_t>(i)];
        Vector3& v = _flaskVelLocal[static_cast<std::size_t>(i)];
        Vector3 next = p + v * dt;
        const Vector3 q = next - flaskOffsetLocal;
        if (!InsideFlask(q)) {
            bool hitBottom = false, hitTop = false, hitSide = false;
            const Vector3 clamped = ClampInsideFlask(q, hitBottom, hitTop, hitSide);
            if (hitBottom || hitTop) v.y = -v.y;
            // A reversal of the horizontal velocity, not a mirror on the wall.
            if (hitSide && v.x * v.x + v.z * v.z > 0.000001f) {
                v.x = -v.x;
                v.z = -v.z;
            }
            next = clamped + flaskOffsetLocal;
        }
        p = next;
        settle(v);
    }

    // Keeps the molecule's centre one radius inside the balloon; the small minimum covers a
    // balloon no larger than a molecule.
    const float reach = std::max(0.0001f, balloonRadiusCache - moleculeRadius);
    for (int i = 0; i < _balloonActive; ++i) {
        Vector3& p = _balloonPosLocal[static_cast<std::size_t>(i)];
        Vector3& v = _balloonVelLocal[static_cast<std::size_t>(i)];
        Vector3 next = p + v * dt;
        const Vector3 offset = next - balloonCenterLocal;
        const float distance = offset.magnitude();
        // Also catches molecules left outside when the balloon shrinks or its centre moves, and
        // puts them back on the sphere.
        if (distance > reach) {
            const Vector3 n = distance <= 0.00001f ? Vector3::zero() : offset / distance;
            // Mirrors the velocity on the surface normal: (3, 1, 0) with normal (1, 0, 0) becomes
            // (-3, 1, 0).
            v = v - n * (2.0f * Vector3::Dot(v, n));
            next = balloonCenterLocal + n * reach;
        }
        p = next;
        settle(v);
    }

    if (transferDuration <= 0.0f) return;
    for (int i = 0; i < _transferActive;) {
        const auto at = static_cast<std::size_t>(i);
        _transferProgress[at] += dt / _transferLifetime[at];
        if (_transferProgress[at] >= 1.0f) {
            // The last live slot moves into this one and is handled in this same pass.
            const auto last = static_cast<std::size_t>(--_transferActive);
            // If the finished slot is itself the last, these copy it onto itself and the loop
            // ends, because i now equals _transferActive.
            _transferPosLocal[at] = _transferPosLocal[last];
            _transferStartLocal[at] = _transferStartLocal[last];
            _transferEndLocal[at] = _transferEndLocal[last];
            _transferProgress[at] = _transferProgress[last];
            _transferLifetime[at] = _transferLifetime[last];
            continue;
        }
        _transferPosLocal[at] = _transferStartLocal[at] +
                                (_transferEndLocal[at] - _transferStartLocal[at]) * _transferProgress[at];
        ++i;
    }
}

// Turns a change in the balloon count into molecules travelling through the neck: 0.5 per balloon
// molecule and a gain of 6 start 3. Nothing starts while master is below the threshold.
void BalloonParticelController::SpawnTransfers(int balloonDelta) {
    if (transferParticleCapacity <= 0 || SnapMaster(master) < transferMasterThreshold) return;
    const float perBalloon = std::max(0.0f, transferPerBalloon);
    int wanted = 0;
    bool towardBalloon = true;
    if (balloonDelta > 0) {
        wanted = Mathf::RoundToInt(perBalloon * static_cast<float>(balloonDelta));
    } else if (balloonDelta < 0 && transferOnDeflate && SnapMaster(master) < _prevMasterForTransfer) {
        wanted = Mathf::RoundToInt(perBalloon * static_cast<float>(-balloonDelta));
        towardBalloon = false;
    }
    const int room = static_cast<int>(_transferPosLocal.size()) - _transferActive;
    // Transfers beyond the free slots are dropped, not queued for later.
    wanted = std::min(wanted, room);
    for (int k = 0; k < wanted; ++k) SpawnTransfer(towardBalloon);
}

// A random point on the disc at the top of the neck, spread evenly by the square root as in
// RandomInsideFlask.
Vector3 BalloonParticelController::NeckEnd() {
    const float angle = kTwoPi * RandomValue();
    const float radius = neckRadius * std::sqrt(RandomValue());
    Vector3 end(flaskOffsetLocal.x + radius * std::cos(angle),
                flaskOffsetLocal.y + neckHeight + transferStartYOffset,
                flaskOffsetLocal.z + radius * std::sin(angle));
    if (transferSpawnJitter > 0.0f) end += RandomInsideUnitSphere() * transferSpawnJitter;
    return end;
}

// A random point on a flat disc around the balloon's centre, sized by its current radius. A
// multiplier of zero or less puts it on the axis.
Vector3 BalloonParticelController::BalloonEnd() {
    const float angle = kTwoPi * RandomValue();
    const float radius =
        balloonRadiusCache * std::max(0.0f, transferEndRadiusMultiplier) * std::sqrt(RandomValue());
    Vector3 end(balloonCenterLocal.x + radius * std::cos(angle), balloonCenterLocal.y + transferEndYOffset,
                balloonCenterLocal.z + radius * std::sin(angle));
    if (transferEndJitter > 0.0f) end += RandomInsideUnitSphere() * transferEndJitter;
    return end;
}

// The caller must have checked for a free slot, as SpawnTransfers does. Both ends are fixed here,
// so a transfer does not follow a balloon that grows or moves later.
void BalloonParticelController::SpawnTransfer(bool towardBalloon) {
    const auto at = static_cast<std::size_t>(_transferActive++);
    if (towardBalloon) {
        _transferStartLocal[at] = NeckEnd();
        _transferEndLocal[at] = BalloonEnd();
    } else {
        _transferStartLocal[at] = BalloonEnd();
        _transferEndLocal[at] = NeckEnd();
    }
    _transferProgress[at] = 0.0f;
    // The minimum keeps the division by lifetime in MoveMolecules away from zero.
    _transferLifetime[at] = std::max(0.01f, transferDuration);
    _transferPosLocal[at] = _transferStartLocal[at];
}

// Packs flask, balloon and transfer molecules one after another from index 0, so the sum of the
// three counts that Update submits covers exactly the filled matrices.
void BalloonParticelController::BuildMatrices() {
    const int live = _flaskActive + _balloonActive + _transferActive;
    if (live <= 0 || matrices.size() < static_cast<std::size_t>(live)) return;
    const engine::Matrix4x4 toWorld = transform().localToWorldMatrix();
    // The scale is the diameter, so a mesh one unit across comes out with moleculeRadius.
    const float size = 2.0f * moleculeRadius;
    const float transferSize = size * std::max(transferScaleMultiplier, 0.0001f);
    // local-to-world x translate(p) x scale(s): the rotation and scale columns times s, the
    // translation column the molecule's world position.
    const engine::Vector4 c0 = toWorld.GetColumn(0), c1 = toWorld.GetColumn(1), c2 = toWorld.GetColumn(2);
    std::size_t out = 0;
    const auto place = [&](Vector3 p, float s) {
        engine::Matrix4x4& m = matrices[out++];
        m.SetColumn(0, c0 * s);
        m.SetColumn(1, c1 * s);
        m.SetColumn(2, c2 * s);
        m.SetColumn(3, toWorld * engine::Vector4(p.x, p.y, p.z, 1.0f));
    };
    for (int i = 0; i < _flaskActive; ++i) place(_flaskPosLocal[static_cast<std::size_t>(i)], size);
    for (int i = 0; i < _balloonActive; ++i) place(_balloonPosLocal[static_cast<std::size_t>(i)], size);
    for (int i = 0; i < _transferActive; ++i)
        place(_transferPosLocal[static_cast<std::size_t>(i)], transferSize);
}

// Binds names to members for scene data. Renaming a member is harmless here, but changing a string
// cuts the link to scenes that use it.
void BalloonParticelController::Describe(engine::Fields<BalloonParticelController>& f) {
    using B = BalloonParticelController;
    f.Field("moleculeMesh", &B::moleculeMesh);
    // The scaffold's own field, under the name the scenes give it.
    f.Field("material", static_cast<std::shared_ptr<engine::Material> B::*>(&B::material));
    f.Field("balloonMaterial", &B::balloonMaterial);
    f.Field("balloonInflateProperty", &B::balloonInflateProperty);
    f.Field("inflateMin", &B::inflateMin);
    f.Field("inflateMax", &B::inflateMax);
    f.Field("balloonAlphaProperty", &B::balloonAlphaProperty);
    f.Field("alphaMin", &B::alphaMin);
    f.Field("alphaMax", &B::alphaMax);
    f.Field("alphaMaster", &B::alphaMaster);
    f.Field("balloonRenderer", &B::balloonRenderer);
    f.Field("balloonRendererInflateProperty", &B::balloonRendererInflateProperty);
    f.Field("balloonRendererAlphaProperty", &B::balloonRendererAlphaProperty);
    f.Field("compensateInflateScale", &B::compensateInflateScale);
    f.Field("inflateScaleReference", &B::inflateScaleReference);
    f.Field("balloonSkinnedRenderer", &B::balloonSkinnedRenderer);
    f.Field("unfoldBlendshapeIndex", &B::unfoldBlendshapeIndex);
    f.Field("unfoldDuration", &B::unfoldDuration);
    f.Field("blendshapeWeightAtMasterZero", &B::blendshapeWeightAtMasterZero);
    f.Field("blendshapeWeightAtMasterOne", &B::blendshapeWeightAtMasterOne);
    f.Field("balloonCenterLocal", &B::balloonCenterLocal);
    f.Field("balloonRadiusMin", &B::balloonRadiusMin);
    f.Field("balloonRadiusMax", &B::balloonRadiusMax);
    f.Field("balloonParticleCapacity", &B::balloonParticleCapacity);
    f.Field("flaskOffsetLocal", &B::flaskOffsetLocal);
    f.Field("neckRadius", &B::neckRadius);
    f.Field("neckHeight", &B::neckHeight);
    f.Field("coneBaseRadius", &B::coneBaseRadius);
    f.Field("coneHeight", &B::coneHeight);
    f.Field("flaskParticleCapacity", &B::flaskParticleCapacity);
    f.Field("flaskFractionAtMaxMaster", &B::flaskFractionAtMaxMaster);
    f.Field("balloonFractionAtMaxMaster", &B::balloonFractionAtMaxMaster);
    f.Field("balloonFirstSpawnDelay", &B::balloonFirstSpawnDelay);
    f.Field("balloonSpawnRampDuration", &B::balloonSpawnRampDuration);
    f.Field("transferParticleCapacity", &B::transferParticleCapacity);
    f.Field("transferDuration", &B::transferDuration);
    f.Field("transferSpawnJitter", &B::transferSpawnJitter);
    f.Field("transferEndJitter", &B::transferEndJitter);
    f.Field("transferPerBalloon", &B::transferPerBalloon);
    f.Field("transferMasterThreshold", &B::transferMasterThreshold);
    f.Field("transferStartYOffset", &B::transferStartYOffset);
    f.Field("transferEndYOffset", &B::transferEndYOffset);
    f.Field("transferEndRadiusMultiplier", &B::transferEndRadiusMultiplier);
    f.Field("transferScaleMultiplier", &B::transferScaleMultiplier);
    f.Field("transferOnDeflate", &B::transferOnDeflate);
    f.Field("moleculeRadius", &B::moleculeRadius);
    f.Field("speedMin", &B::speedMin);
    f.Field("speedMax", &B::speedMax);
    f.Field("jitterMin", &B::jitterMin);
    f.Field("jitterStrength", &B::jitterStrength);
    f.Field("randomSeed", &B::randomSeed);
    f.Field("positionYMin", &B::positionYMin);
    f.Field("positionYMax", &B::positionYMax);
    f.Field("master", &B::master);
    f.Field("expandMeshBounds", &B::expandMeshBounds);
    // The name ChangeMaster leads to ChangeMasterTo, not to the ChangeMaster above that takes a
    // duration.
    f.Operation("ChangeMaster", &B::ChangeMasterTo);
    f.Operation("StopMasterChange", &B::StopMasterChange);
    f.Operation("ToggleAlpha", &B::ToggleAlpha);
    f.Operation("ToggleParticlesVisibility", &B::ToggleParticlesVisibility);
    f.Operation("ResetScatter", &B::ResetScatter);
}

}  // namespace lab::chemistry_biology_earth
