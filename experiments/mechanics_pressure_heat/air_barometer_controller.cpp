/*
 * Simulates a pool of wandering molecules inside a sphere and eases an air model's z scale, height
 * and texture offset. Awake builds the pool, records the start height and applies the first
 * preset. Update compares preset with lastPreset, and on a change copies the new values into
 * current and adjusts how many molecules are shown, before anything moves. Paths and velocities
 * are kept in world space, while the sphere is tested in this component's frame and the barrier in
 * its own. The scale and height only receive new targets from a preset; their smoothing velocities
 * carry over from frame to frame.
 */
#include "experiments/mechanics_pressure_heat/air_barometer_controller.h"

#include <cmath>
#include <numbers>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/math/random.h"
#include "engine/render/shader.h"

namespace lab::mechanics_pressure_heat {

namespace {

using engine::Mathf;
using engine::Random;
using engine::Vector3;
using Altitude = AirBarometerController::AltitudePreset;

// Below this length a vector has no usable direction, so it is neither divided by its length nor
// rescaled.
constexpr float kTiny = 0.00001f;

// Mirrors v at the plane with normal n, which must have unit length or the speed changes. For v =
// (1, -2, 0) and n = (0, 1, 0) the dot product is -2 and the result is (1, 2, 0). The sign of n
// makes no difference.
Vector3 Reflect(Vector3 v, Vector3 n) {
    return v - n * (2.0f * Vector3::Dot(v, n));
}

// A speed setting of 0 or less, the default for both scale and height, means no limit for
// SmoothDamp.
float CapOf(float maxSpeed) {
    return maxSpeed > 0 ? maxSpeed : Mathf::Infinity;
}

}  // namespace

void Describe(engine::EnumValues<Altitude>& e) {
    e.Value("M0", Altitude::M0)
        .Value("M2500", Altitude::M2500)
        .Value("M4400", Altitude::M4400)
        .Value("M5610", Altitude::M5610);
}

void AirBarometerController::Preset::Describe(engine::Fields<Preset>& f) {
    f.Field("density", &Preset::density);
    f.Field("speed", &Preset::speed);
    f.Field("jitter", &Preset::jitter);
    f.Field("scaleZ", &Preset::scaleZ);
    f.Field("yDelta", &Preset::yDelta);
}

// Only settings are listed. The pool, the applied preset, the smoothing state and the noise
// offsets are left out because Awake works them out again.
void AirBarometerController::Describe(engine::Fields<AirBarometerController>& f) {
    using A = AirBarometerController;
    f.Field("sphereRadius", &A::sphereRadius);
    f.Field("padding", &A::padding);
    f.Field("barrierEnabled", &A::barrierEnabled);
    f.Field("barrierTransform", &A::barrierTransform);
    f.Field("barrierBoxSize", &A::barrierBoxSize);
    f.Field("moleculeTemplate", &A::moleculeTemplate);
    f.Field("poolSize", &A::poolSize);
    f.Field("preset", &A::preset);
    f.Field("preset_0m", &A::preset_0m);
    f.Field("preset_2500m", &A::preset_2500m);
    f.Field("preset_4400m", &A::preset_4400m);
    f.Field("preset_5610m", &A::preset_5610m);
    f.Field("scaleTarget", &A::scaleTarget);
    f.Field("snapScaleOnAwake", &A::snapScaleOnAwake);
    f.Field("scaleSmoothTime", &A::scaleSmoothTime);
    f.Field("scaleMaxSpeed", &A::scaleMaxSpeed);
    f.Field("yMoveTarget", &A::yMoveTarget);
    f.Field("yMoveLocal", &A::yMoveLocal);
    f.Field("snapYOnAwake", &A::snapYOnAwake);
    f.Field("ySmoothTime", &A::ySmoothTime);
    f.Field("yMaxSpeed", &A::yMaxSpeed);
    f.Field("materialOffsetEnabled", &A::materialOffsetEnabled);
    f.Field("targetMaterial", &A::targetMaterial);
    f.Field("textureProperty", &A::textureProperty);
    f.Field("baseOffset", &A::baseOffset);
    f.Field("offsetAmplitude", &A::offsetAmplitude);
    f.Field("offsetSpeed", &A::offsetSpeed);
    f.Field("noiseSeed", &A::noiseSeed);
    f.Field("useUnscaledTime", &A::useUnscaledTime);
    f.Field("baseSpeed", &A::baseSpeed);
    f.Field("turnRate", &A::turnRate);
    f.Field("wanderStrength", &A::wanderStrength);
    f.Field("baseJitterAmplitude", &A::baseJitterAmplitude);
    f.Field("baseJitterFrequency", &A::baseJitterFrequency);
    f.Field("jitterFreqRandomness", &A::jitterFreqRandomness);
    f.Field("moleculesParent", &A::moleculesParent);
}

// A value outside the enum falls back to the sea-level preset.
const AirBarometerController::Preset& AirBarometerController::GetPreset(AltitudePreset slot) const {
    switch (slot) {
        case Altitude::M2500:
            return preset_2500m;
        case Altitude::M4400:
            return preset_4400m;
        case Altitude::M5610:
            return preset_5610m;
        default:
            return preset_0m;
    }
}

// The order matters: the start height must be known before ApplyPreset adds the rise to it, the
// count needs both the pool and the applied density, and the two snaps read the applied preset.
void AirBarometerController::Awake() {
    BuildPool();
    CacheBaseY();
    ApplyPreset();
    AdjustActiveCount();
    InitOrSnapScale();
    InitOrSnapY();
    InitMaterialOffset();
}

// Entries whose object is already gone are skipped. The count is reset with the pool so that
// active() never spans removed entries.
void AirBarometerController::ClearPool() {
    for (Molecule& molecule : pool)
        if (engine::Transform* t = molecule.go.Get()) engine::Object::Destroy(t->gameObject());
    pool.clear();
    _activeCount = 0;
}

void AirBarometerController::BuildPool() {
    ClearPool();
    if (!moleculeTemplate) {
        engine::Log::Error("AirBarometerController: moleculeTemplate is missing; the air has no molecules");
        return;
    }
    // A negative pool size is taken as 0, since converting it directly would ask for an enormous
    // reservation.
    pool.reserve(static_cast<std::size_t>(Mathf::Max(poolSize, 0)));
    for (int i = 0; i < poolSize; ++i) {
        engine::GameObject& object = moleculeTemplate->Instantiate(&transform());
        object.SetActive(false);
        engine::Transform& t = object.transform();
        t.SetPositionAndRotation(RandomPointInsideSphere(), Random::rotationUniform());
        Molecule molecule;
        molecule.go = &t;
        molecule.basePos = t.position();
        molecule.vel = Random::insideUnitSphere() * baseSpeed;
        // A random start phase over a full turn, with a frequency of its own, keeps the molecules
        // from trembling in step. With the defaults the frequency lies between 4 x 0.7 = 2.8 and 4
        // x 1.3 = 5.2.
        molecule.jitterPhase = Random::value() * 2.0f * std::numbers::pi_v<float>;
        molecule.jitterFreq =
            baseJitterFrequency * Random::Range(1.0f - jitterFreqRandomness, 1.0f + jitterFreqRandomness);
        // The new parent is set after placing, with the world pose kept, so its own position or
        // scale does not shift the molecule out of the sphere.
        if (engine::Transform* parent = moleculesParent.Get()) t.SetParent(parent, true);
        pool.push_back(molecule);
    }
}

void AirBarometerController::CacheBaseY() {
    engine::Transform* target = yMoveTarget.Get();
    if (target == nullptr) {
        baseY = targetY = 0;
        return;
    }
    // Read in the same space that InitOrSnapY and AnimateY write in. It must happen before the
    // first move, or a raised height would be taken as the start and the rise added twice.
    baseY = targetY = yMoveLocal ? target->localPosition().y : target->position().y;
    yVel = 0;
}

// Works on a copy, so editing a preset's fields afterwards has no effect until that preset is
// applied again. For M2500 the defaults give a z scale of 0.85 and a height of baseY + 0.05.
void AirBarometerController::ApplyPreset() {
    current = GetPreset(preset);
    lastPreset = preset;
    targetScaleZ = current.scaleZ;
    targetY = baseY + current.yDelta;
}

// The count is limited by the pool's real size as well as poolSize, so an empty pool shows nothing
// and a density above 1 shows the whole pool. A density of 0.55 with 800 molecules gives 440.
void AirBarometerController::AdjustActiveCount() {
    const int size = static_cast<int>(pool.size());
    const int wanted =
        Mathf::Clamp(Mathf::RoundToInt(Mathf::Max(current.density, 0.0f) * static_cast<float>(poolSize)), 0,
                     Mathf::Min(Mathf::Max(poolSize, 0), size));
    while (static_cast<int>(_activeCount) < wanted) {
        Molecule& molecule = pool[_activeCount];
        if (engine::Transform* t = molecule.go.Get()) t->gameObject().SetActive(true);
        // Only the path point is renewed; velocity and phase stay as they were. The transform
        // follows when MoveMolecule next runs.
        molecule.basePos = RandomPointInsideSphere();
        ++_activeCount;
    }
    // Hiding from the back keeps the shown molecules at the front of the pool, which active()
    // relies on.
    while (static_cast<int>(_activeCount) > wanted) {
        --_activeCount;
        if (engine::Transform* t = pool[_activeCount].go.Get()) t->gameObject().SetActive(false);
    }
}

void AirBarometerController::InitOrSnapScale() {
    engine::Transform* target = scaleTarget.Get();
    if (target == nullptr) return;
    targetScaleZ = current.scaleZ;
    // Without the snap the model keeps its scene scale and AnimateScale eases it to the target
    // from there.
    if (!snapScaleOnAwake) return;
    Vector3 scale = target->localScale();
    scale.z = current.scaleZ;
    target->SetLocalScale(scale);
    scaleVelZ = 0;
}

void AirBarometerController::InitOrSnapY() {
    engine::Transform* target = yMoveTarget.Get();
    if (target == nullptr) return;
    targetY = baseY + current.yDelta;
    if (!snapYOnAwake) return;
    if (yMoveLocal) {
        Vector3 p = target->localPosition();
        p.y = targetY;
        target->SetLocalPosition(p);
    } else {
        Vector3 p = target->position();
        p.y = targetY;
        target->SetPosition(p);
    }
    // A snapped model starts at rest, so no leftover speed carries it past the target.
    yVel = 0;
}

void AirBarometerController::InitMaterialOffset() {
    if (!targetMaterial) return;
    std::string_view name;
    // The configured name is tried first, then the two common ones. If the material has none of
    // them, texPropId stays -1 and UpdateMaterialOffset does nothing.
    for (std::string_view candidate :
         {std::string_view(textureProperty), std::string_view("_BaseMap"), std::string_view("_MainTex")})
        if (!candidate.empty() && targetMaterial->HasProperty(candidate)) {
            name = candidate;
            break;
        }
    if (name.empty()) return;
    texPropId = engine::Shader::PropertyToID(name);
    initialOffset = targetMaterial->GetTextureOffset(texPropId);
    // A base offset shorter than about 0.00001 counts as unset and takes the material's own
    // offset, so the shimmer stays centred on where the texture already was.
    if (baseOffset.x * baseOffset.x + baseOffset.y * baseOffset.y < 1e-10f) baseOffset = initialOffset;
    // The seed picks a separate noise track for each axis, so x and y do not drift together. The
    // remainder keeps the coordinates small: 1337 gives about 164.45 and 319.62.
    noiseOffsetX = std::fmod(static_cast<float>(noiseSeed) * 0.123f, 1000.0f);
    noiseOffsetY = std::fmod(static_cast<float>(noiseSeed) * 0.987f, 1000.0f);
}

Vector3 AirBarometerController::WorldToLocal(Vector3 world) const {
    return transform().InverseTransformPoint(world);
}

Vector3 AirBarometerController::LocalToWorld(Vector3 local) const {
    return transform().TransformPoint(local);
}

Vector3 AirBarometerController::RandomPointInsideSphere() const {
    // Kept clear of the wall by the sea-level tremble, whatever the altitude.
    const float r =
        Mathf::Max(0.0f, sphereRadius - Mathf::Max(padding, baseJitterAmplitude * preset_0m.jitter + 0.001f));
    const Vector3 direction = Random::onUnitSphere();
    // The cube root spreads the points evenly through the volume; a plain random radius would
    // crowd them at the centre. A random value of 0.125 lands at half of r.
    return LocalToWorld(direction * (r * std::cbrt(Random::value())));
}

// At M5610 the default tremble is 0.05 x 0.7 = 0.035, so the margin is 0.036 rather than the
// padding of 0.02, and the radius is 0.464. At sea level it is 0.449.
float AirBarometerController::MaxRadius() const {
    const float amplitude = baseJitterAmplitude * current.jitter;
    return Mathf::Max(0.0f, sphereRadius - Mathf::Max(padding, amplitude + 0.001f));
}

Vector3 AirBarometerController::ClampToSphere(Vector3 worldPos, float maxR) const {
    const Vector3 local = WorldToLocal(worldPos);
    const float distance = local.magnitude();
    // The second test avoids dividing by zero for a point at the centre when maxR is 0.
    if (distance <= maxR || distance <= kTiny) return worldPos;
    return LocalToWorld(local * (maxR / distance));
}

// Works in the box's own frame, so a turned or scaled box needs no special care. For the default
// size the half extents are (0.175, 0.01, 0.175). A point at (0.1, 0.004, 0) is 0.075, 0.006 and
// 0.175 from the faces, so it moves to y = 0.01 with normal +y. When nothing is pushed the normal
// is zero.
bool AirBarometerController::PushOutOfBox(Vector3& worldPos, const engine::Transform* boxT, Vector3 size,
                                          Vector3& worldNormal) {
    worldNormal = Vector3::zero();
    if (boxT == nullptr) return false;
    Vector3 p = boxT->InverseTransformPoint(worldPos);
    const Vector3 h = size * 0.5f;
    const float ax = std::fabs(p.x), ay = std::fabs(p.y), az = std::fabs(p.z);
    if (ax > h.x || ay > h.y || az > h.z) return false;
    const float dx = h.x - ax, dy = h.y - ay, dz = h.z - az;
    Vector3 axis;
    // The smallest depth picks the face. On a tie x goes before y and y before z, and a coordinate
    // of exactly 0 goes to the positive side.
    if (dx <= dy && dx <= dz) {
        const float sign = p.x >= 0 ? 1.0f : -1.0f;
        p.x = sign * h.x;
        axis = {sign, 0, 0};
    } else if (dy <= dz) {
        const float sign = p.y >= 0 ? 1.0f : -1.0f;
        p.y = sign * h.y;
        axis = {0, sign, 0};
    } else {
        const float sign = p.z >= 0 ? 1.0f : -1.0f;
        p.z = sign * h.z;
        axis = {0, 0, sign};
    }
    worldNormal = boxT->TransformDirection(axis);
    worldPos = boxT->TransformPoint(p);
    return true;
}

void AirBarometerController::Update() {
    // Taken up before the values below are worked out, because they read the applied preset and
    // are shared by every shown molecule this frame.
    if (preset != lastPreset) {
        ApplyPreset();
        AdjustActiveCount();
    }
    const float dt = engine::Time::deltaTime();
    const float amplitude = baseJitterAmplitude * current.jitter;
    const float speed = baseSpeed * current.speed;
    const float maxR = MaxRadius();
    const engine::Transform* box = barrierEnabled ? barrierTransform.Get() : nullptr;
    for (Molecule& molecule : active()) MoveMolecule(molecule, dt, amplitude, speed, maxR, box);
    AnimateScale(dt);
    AnimateY(dt);
    UpdateMaterialOffset(dt);
}

void AirBarometerController::MoveMolecule(Molecule& m, float dt, float amplitude, float speed, float maxR,
                                          const engine::Transform* box) {
    // A random kick bends the current direction, and the result is rescaled to the altitude's
    // speed. The velocity then turns towards it by the fraction dt x turnRate, 0.024 for a 0.02 s
    // frame, so both heading and speed change gradually after a preset change.
    Vector3 wander = m.vel + Random::insideUnitSphere() * wanderStrength;
    const float length = wander.magnitude();
    wander = length > kTiny ? wander / length : Vector3::zero();
    m.vel = Vector3::Slerp(m.vel, wander * speed, dt * turnRate);
    m.basePos += m.vel * dt;

    const Vector3 local = WorldToLocal(m.basePos);
    const float distance = local.magnitude();
    if (distance > maxR && distance > kTiny) {
        const Vector3 direction = local / distance;
        m.basePos = LocalToWorld(direction * maxR);
        // The wall normal is found in the local frame, then turned to world space because the
        // velocity is kept there, and normalized because Reflect needs unit length.
        m.vel = Reflect(m.vel, transform().TransformDirection(direction).normalized());
    }
    Vector3 normal;
    if (box != nullptr && PushOutOfBox(m.basePos, box, barrierBoxSize, normal))
        m.vel = Reflect(m.vel, normal.normalized());

    m.jitterPhase += dt * m.jitterFreq;
    const float phase = m.jitterPhase;
    // The tremble is added to a copy and never to basePos, so it cannot build up in the path. The
    // three axes run at different rates, which keeps the motion from tracing one simple loop.
    Vector3 shown =
        m.basePos +
        Vector3(std::sin(phase), std::cos(1.1f * phase), std::sin(0.9f * phase + 1.234f)) * amplitude;
    // Each axis can reach the full amplitude, so the combined offset can be longer than the margin
    // MaxRadius leaves; the shown point is therefore clamped again. The box check follows because
    // the clamp may move the point into it. Neither step changes the velocity.
    shown = ClampToSphere(shown, maxR);
    if (box != nullptr) PushOutOfBox(shown, box, barrierBoxSize, normal);
    if (engine::Transform* t = m.go.Get()) t->SetPosition(shown);
}

void AirBarometerController::AnimateScale(float dt) {
    engine::Transform* target = scaleTarget.Get();
    if (target == nullptr) return;
    Vector3 scale = target->localScale();
    // The scale is read afresh each frame and only z is changed, so x and y set elsewhere survive.
    // The floor of 0.0001 keeps the smoothing time above zero.
    scale.z = Mathf::SmoothDamp(scale.z, targetScaleZ, scaleVelZ, Mathf::Max(scaleSmoothTime, 0.0001f),
                                CapOf(scaleMaxSpeed), dt);
    target->SetLocalScale(scale);
}

void AirBarometerController::AnimateY(float dt) {
    engine::Transform* target = yMoveTarget.Get();
    if (target == nullptr) return;
    const float smooth = Mathf::Max(ySmoothTime, 0.0001f);
    // The height is eased in the space chosen by yMoveLocal, since targetY was derived from a
    // height read in that space.
    if (yMoveLocal) {
        Vector3 p = target->localPosition();
        p.y = Mathf::SmoothDamp(p.y, targetY, yVel, smooth, CapOf(yMaxSpeed), dt);
        target->SetLocalPosition(p);
    } else {
        Vector3 p = target->position();
        p.y = Mathf::SmoothDamp(p.y, targetY, yVel, smooth, CapOf(yMaxSpeed), dt);
        target->SetPosition(p);
    }
}

void AirBarometerController::UpdateMaterialOffset(float dt) {
    (void)dt;
    if (!materialOffsetEnabled || !targetMaterial || texPropId == -1) return;
    // The noise is sampled at absolute time rather than advanced by dt, so the offset does not
    // depend on the frame rate. Unscaled time keeps the shimmer going while scaled time is slowed
    // or stopped.
    const float t = useUnscaledTime ? engine::Time::unscaledTime() : engine::Time::time();
    const float nx = Mathf::PerlinNoise(noiseOffsetX, t * Mathf::Max(offsetSpeed.x, 0.0001f));
    const float ny = Mathf::PerlinNoise(noiseOffsetY, t * Mathf::Max(offsetSpeed.y, 0.0001f));
    // Noise around 0 to 1 is stretched to -1 to 1 before the amplitude is applied. A sample of
    // 0.75 with the default x amplitude of 0.15 shifts the texture by 0.075 from its base.
    targetMaterial->SetTextureOffset(texPropId, {baseOffset.x + (nx - 0.5f) * 2.0f * offsetAmplitude.x,
                                                 baseOffset.y + (ny - 0.5f) * 2.0f * offsetAmplitude.y});
}

}  // namespace lab::mechanics_pressure_heat
