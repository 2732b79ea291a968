/*
 * Simulates a box of molecules and hands their poses to the instanced drawing of its base class.
 * OnEnable picks the kind, PrepareKind builds the mesh copy and sizes the arrays, and
 * PlaceMolecules fills them, in that order. Update then runs Simulate and Draw: Simulate repeats
 * the preparation when the selected mesh has changed, updates voltage and field blend and moves
 * the molecules; Draw also turns the key and drives the bolts. The per-molecule arrays share one
 * index, and electricFieldOn, voltageSlider and currentIndex can be set from outside between
 * frames.
 */
#include "experiments/electricity_optics/polar_system_instanced.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/math/number_format.h"
#include "engine/math/random.h"
#include "engine/serial/by_name.h"

namespace lab::electricity_optics {
namespace {

using engine::Mathf;
using engine::Quaternion;
using engine::Vector3;

constexpr float kForceShownWithin = 1e-6f;

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

void PolarSystem_Instanced::MoleculeType::Describe(engine::Fields<MoleculeType>& f) {
    f.Field("name", &MoleculeType::name);
    f.Field("mesh", &MoleculeType::mesh);
    f.Field("heroModel", &MoleculeType::heroModel);
    f.Field("isPolar", &MoleculeType::isPolar);
    f.Field("questIsDone", &MoleculeType::questIsDone);
}

void PolarSystem_Instanced::Describe(engine::Fields<PolarSystem_Instanced>& f) {
    using P = PolarSystem_Instanced;
    f.Base<InstancedMoleculeBatches>();
    f.Field("moleculeTypes", &P::moleculeTypes);
    f.Field("currentIndex", &P::currentIndex);
    f.Field("boxSize", &P::boxSize);
    f.Field("localRadius", &P::localRadius);
    f.Field("moveSpeed", &P::moveSpeed);
    f.Field("vibrationAmount", &P::vibrationAmount);
    f.Field("rotationSpeed", &P::rotationSpeed);
    f.Field("parentBase", &P::parentBase);
    f.Field("electricFieldOn", &P::electricFieldOn);
    f.Field("positivePanel", &P::positivePanel);
    f.Field("negativePanel", &P::negativePanel);
    f.Field("fieldAlignSpeed", &P::fieldAlignSpeed);
    f.Field("fieldBlendSpeed", &P::fieldBlendSpeed);
    f.Field("isPolar", &P::isPolar);
    f.Field("minVoltage", &P::minVoltage);
    f.Field("maxVoltage", &P::maxVoltage);
    f.Field("voltageSlider", &P::voltageSlider);
    f.Field("voltageText", &P::voltageText);
    f.Field("voltageUI", &P::voltageUI);
    f.Field("keyObject", &P::keyObject);
    f.Field("rotationOff", &P::rotationOff);
    f.Field("rotationOn", &P::rotationOn);
    f.Field("keyRotationSpeed", &P::keyRotationSpeed);
    f.Field("useForceControl", &P::useForceControl);
    f.Field("lightningBoltScript", &P::lightningBoltScript);
    f.Field("forceSpeed", &P::forceSpeed);
    f.Field("forceObjects", &P::forceObjects);
    f.Field("frozenSmoothSpeed", &P::frozenSmoothSpeed);
}

// Returns a unit quaternion, or identity where no direction can be had. The finite test comes
// first because a NaN length would slip past the <= comparison below; 1e-8 is a squared length, so
// quaternions of length up to 0.0001 count as zero.
Quaternion PolarSystem_Instanced::SafeNormalize(Quaternion q) {
    if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w))
        return Quaternion::identity();
    const float squared = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (squared <= 1e-8f) return Quaternion::identity();
    const float length = std::sqrt(squared);
    return {q.x / length, q.y / length, q.z / length, q.w / length};
}

const std::shared_ptr<engine::Mesh>& PolarSystem_Instanced::CubeMesh() {
    if (!_cube) _cube = engine::Mesh::CreateCube();
    return _cube;
}

// The scale is multiplied by the parent's local x scale: 0.5 under a parent of 2 draws at 1. Draw
// asks for it each frame, hence the flag that limits the warning to one.
float PolarSystem_Instanced::MoleculeScale() {
    if (parentBase) return scale * parentBase->localScale().x;
    if (!_warnedNoParentBase) {
        engine::Log::Warning("[PolarSystem_Instanced] No parentBase assigned; the molecules keep scale " +
                             engine::ToString(scale) + ".");
        _warnedNoParentBase = true;
    }
    return scale;
}

// Needs a non-empty list. The limited index is written back, so 7 with three kinds becomes 2, and
// isPolar is overwritten from the kind on each call, so setting it by hand does not last.
PolarSystem_Instanced::MoleculeType& PolarSystem_Instanced::SelectedKind() {
    currentIndex = std::clamp(currentIndex, 0, static_cast<int>(moleculeTypes.size()) - 1);
    MoleculeType& kind = moleculeTypes[static_cast<std::size_t>(currentIndex)];
    if (!kind.mesh) kind.mesh = CubeMesh();
    isPolar = kind.isPolar;
    return kind;
}

void PolarSystem_Instanced::OnEnable() {
    runtimeVibration = vibrationAmount;
    if (DrawingMaterial() == nullptr) {
        engine::Log::Warning(kNoMaterial);
        SetEnabled(false);
        return;
    }
    if (moleculeTypes.empty()) {
        MoleculeType fallback;
        fallback.name = "Default";
        fallback.mesh = CubeMesh();
        fallback.isPolar = true;
        moleculeTypes.push_back(std::move(fallback));
        currentIndex = 0;
        isPolar = true;
    } else {
        SelectedKind();
    }
    if (!PrepareKind()) return;
    PlaceMolecules();
}

bool PolarSystem_Instanced::PrepareKind() {
    MoleculeType& kind = moleculeTypes[static_cast<std::size_t>(currentIndex)];
    // The old model is hidden before the new one is shown, so a model shared by two kinds ends up
    // visible.
    if (currentHero) currentHero->SetActive(false);
    currentHero = kind.heroModel;
    if (currentHero) currentHero->SetActive(true);
    if (!kind.mesh) {
        engine::Log::Error(kNoMesh);
        SetEnabled(false);
        return false;
    }
    // The previous kind's copy goes with the change, not at the end of the scene.
    ReleaseMesh(_source);
    _source = kind.mesh;
    // boxSize holds half extents, as the ranges in PlaceMolecules show, so the full size is twice
    // that.
    PrepareMesh(_source, boxSize * 2.0f, MoleculeScale());
    usedSubmesh = PickSubmesh(runtimeMesh.get(), submeshIndex);
    PrepareArray(positions);
    PrepareArray(rotations);
    PrepareArray(startPositions);
    PrepareArray(moveDirections);
    PrepareArray(randomOffsets);
    PrepareArray(spinAxes);
    PrepareArray(spinSpeeds);
    PrepareArray(frozenPositions);
    PrepareArrays();
    return true;
}

void PolarSystem_Instanced::PlaceMolecules() {
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const float x = engine::Random::Range(-boxSize.x, boxSize.x);
        const float y = engine::Random::Range(-boxSize.y, boxSize.y);
        const float z = engine::Random::Range(-boxSize.z, boxSize.z);
        startPositions[i] = Vector3(x, y, z);
        positions[i] = startPositions[i];
        frozenPositions[i] = startPositions[i];
        rotations[i] = SafeNormalize(engine::Random::rotation());
        moveDirections[i] = engine::Random::insideUnitSphere().normalized();
        randomOffsets[i] = engine::Random::Range(0.0f, 1000.0f);
        spinAxes[i] = engine::Random::onUnitSphere().normalized();
        spinSpeeds[i] = engine::Random::Range(0.5f, 1.5f);
    }
    BuildMatrices(std::min(visibleCount, maxCount), positions, rotations, MoleculeScale());
}

void PolarSystem_Instanced::Update() {
    if (!runtimeMesh || moleculeTypes.empty()) return;
    const float deltaTime = engine::Time::deltaTime();
    Simulate(deltaTime, engine::Time::time());
    if (!runtimeMesh) return;
    Draw(deltaTime);
}

void PolarSystem_Instanced::Simulate(float deltaTime, float time) {
    const MoleculeType& kind = SelectedKind();
    // The runtime mesh is a copy whose name begins with its source's name; a mismatch means that
    // another kind was chosen.
    if (!StartsWith(runtimeMesh->name(), kind.mesh->name())) {
        if (!PrepareKind()) return;
        PlaceMolecules();
    }

    voltage = Mathf::RoundToInt(Mathf::Lerp(static_cast<float>(minVoltage), static_cast<float>(maxVoltage),
                                            Mathf::Clamp01(voltageSlider)));
    // Read after the readout: the readout shows the on-screen slider a frame late.
    if (voltageUI) voltageSlider = voltageUI->value();
    if (voltageText) {
        std::string shown = engine::ToString(voltage);
        if (voltageText->text() != shown) voltageText->SetText(std::move(shown));
    }
    // Uses the slider value read just above. A vibrationAmount of 0.2 at three quarters of the
    // slider leaves 0.05, and a full slider stills polar molecules; others ignore the voltage.
    runtimeVibration = isPolar ? vibrationAmount * (1.0f - Mathf::Clamp01(voltageSlider)) : vibrationAmount;
    fieldBlend = Mathf::MoveTowards(fieldBlend, electricFieldOn ? 1.0f : 0.0f, deltaTime * fieldBlendSpeed);
    MoveMolecules(deltaTime, time);
}

void PolarSystem_Instanced::MoveMolecules(float deltaTime, float time) {
    Vector3 field;
    const bool plates = positivePanel && negativePanel;
    if (plates) {
        const Vector3 between = negativePanel->position() - positivePanel->position();
        if (between.magnitude() > 1e-5f) field = between.normalized();
    }
    // Holding follows the switch and aligning follows the blend: when the field goes off,
    // molecules move freely at once but keep turning toward the field until the blend has sunk to
    // 0.001.
    const bool holding = isPolar && electricFieldOn;
    const bool aligning = isPolar && fieldBlend > 0.001f && plates;
    const Quaternion aligned = Quaternion::LookRotation(field, Vector3::up());
    const float alignStep = fieldBlend * fieldAlignSpeed * deltaTime;
    // With the field off, the frozen positions trail the moving ones, so switching it on holds a
    // molecule near where it is and not at its start. A frame of 0.01 seconds and a
    // frozenSmoothSpeed of 5 close a twentieth of the gap.
    const bool following = (fieldBlend > 0.0f && electricFieldOn) || (fieldBlend < 1.0f && !electricFieldOn);
    const float follow = Mathf::Clamp01(deltaTime * frozenSmoothSpeed);
    const float holdTremble = runtimeVibration * 0.3f;

    const int n = std::clamp(visibleCount, 0, std::min(maxCount, static_cast<int>(positions.size())));
    for (int index = 0; index < n; ++index) {
        const auto i = static_cast<std::size_t>(index);
        Vector3& position = positions[i];
        if (following) frozenPositions[i] = Vector3::Lerp(frozenPositions[i], position, follow);
        if (holding) {
            position = frozenPositions[i] + engine::Random::insideUnitSphere() * holdTremble;
        } else {
            const Vector3 d = moveDirections[i];
            const float o = randomOffsets[i];
            // Computed from the start position and the time instead of added up, so a molecule
            // stays within localRadius of its start, vibration aside. The rates 1, 0.9 and 1.1
            // keep the three axes from swinging together.
            const Vector3 loop(d.x * std::sin((time + o) * moveSpeed),
                               d.y * std::sin((0.9f * time + o) * moveSpeed),
                               d.z * std::cos((1.1f * time + o) * moveSpeed));
            position = startPositions[i] + loop * localRadius +
                       engine::Random::insideUnitSphere() * runtimeVibration;
        }

        Quaternion& rotation = rotations[i];
        if (aligning) {
            // Takes a share of the turn still left: a blend of 1, a fieldAlignSpeed of 2 and 0.01
            // seconds give 2 percent a frame, so the turn slows as it nears the field.
            rotation = Quaternion::Slerp(rotation, aligned, alignStep);
        } else {
            Vector3 axis = spinAxes[i];
            if (axis.sqrMagnitude() <= 1e-8f) axis = Vector3::up();
            rotation = Quaternion::AngleAxis(rotationSpeed * spinSpeeds[i] * deltaTime, axis.normalized()) *
                       rotation;
            // Each axis wanders a little, so no molecule spins the same way for ever.
            spinAxes[i] = (Quaternion::AngleAxis(10.0f * deltaTime, engine::Random::onUnitSphere()) * axis)
                              .normalized();
        }
        // Repeated products let the length drift from 1; this brings it back before the next frame
        // builds on it.
        rotation = SafeNormalize(rotation);
    }
}

void PolarSystem_Instanced::Draw(float deltaTime) {
    const int n = std::clamp(visibleCount, 0, maxCount);
    DrawMolecules(n, positions, rotations, MoleculeScale());
    if (DrawingMaterial() == nullptr) return;

    if (keyObject) {
        keyRotLerp =
            Mathf::MoveTowards(keyRotLerp, electricFieldOn ? 1.0f : 0.0f, deltaTime * keyRotationSpeed);
        // The angles are mixed one by one, so going from 0 to 270 degrees turns through 135 and
        // not the short way back.
        keyObject->transform().SetLocalRotation(
            Quaternion::Euler(Vector3::Lerp(rotationOff, rotationOn, Mathf::Clamp01(keyRotLerp))));
    }
    if (useForceControl) DriveForce(deltaTime);
}

void PolarSystem_Instanced::DriveForce(float deltaTime) {
    forceValue = Mathf::MoveTowards(forceValue, electricFieldOn ? 1.0f : 0.0f, deltaTime * forceSpeed);
    const engine::Json progress = forceValue;
    for (const auto& bolt : lightningBoltScript)
        if (bolt) engine::TrySetMember(*bolt, "travelProgress", progress);
    // The markers wait for the climb to 1 to end and are hidden as soon as the value starts to
    // fall.
    const bool shown = std::fabs(forceValue - 1.0f) <= kForceShownWithin;
    for (const auto& marker : forceObjects)
        if (marker && marker->activeSelf() != shown) marker->SetActive(shown);
}

// Releases the mesh copy and keeps the arrays; enabling again prepares the kind and places the
// molecules anew, so their poses do not carry over.
void PolarSystem_Instanced::OnDisable() {
    ReleaseMesh(_source);
}

}  // namespace lab::electricity_optics
