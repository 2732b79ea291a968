// The balloon on the conical flask: the gas molecules of the flask (a cone under a narrow neck), of
// the balloon (a sphere above the neck) and in transit through the neck, all driven by one value,
// `master`, from 0 (balloon crumpled, every molecule in the flask) to 1 (balloon unfolded and
// inflated, a fifth of the flask's molecules left, 120 in the balloon). The same value drives the
// balloon's shader values, its height and size, the molecules' speed and jitter and the unfolding
// blend shape of the balloon model. Drawn through the shared instanced scaffold.
//
// Rules it keeps:
// - Every position is in the component's local space; a molecule's matrix is the local-to-world
//   matrix times its own translation and scale, so the object's rotation and scale reach the
//   molecules. Matrices are built every frame, submitted only while the molecules are shown.
// - Slots are allocated when the component is enabled, never per frame; the counts only choose
//   which slots are live, and a slot that leaves the live range keeps its state for its return.
// - Every random draw comes from one generator seeded with randomSeed, in a fixed order, so a
//   scatter and a run repeat for the same seed.
// - The master snaps to 0 below 0.05 and to 1 above 0.95. With the skinned balloon model, passing
//   0.05 unfolds or folds the balloon, and the balloon's molecules appear only after a delay and a
//   ramp; without it the balloon count follows the master at once.
// - The blend-shape and alpha tweens outlive a disable but not the component.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/math/random.h"
#include "engine/math/vector.h"
#include "engine/render/material.h"
#include "engine/render/material_property_block.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/serial/type_registry.h"
#include "engine/tween/tween.h"
#include "experiments/common/instanced_molecule_batches.h"

namespace lab::chemistry_biology_earth {

class BalloonParticelController : public experiments::InstancedMoleculeBatches {
  public:
    static constexpr int MaxBatch = MAX_BATCH;
    static constexpr float MasterSnapEpsilon = 0.05f;

    std::shared_ptr<engine::Mesh> moleculeMesh;
    // `material` (the molecules' material) comes from the scaffold.
    std::shared_ptr<engine::Material> balloonMaterial;
    std::string balloonInflateProperty = "_Inflate";
    float inflateMin = 0.0f;
    float inflateMax = 0.5f;
    std::string balloonAlphaProperty = "_Alpha";
    float alphaMin = 1.0f;
    float alphaMax = 1.0f;
    float alphaMaster = 1.0f;
    engine::Ref<engine::Renderer> balloonRenderer;
    std::string balloonRendererInflateProperty = "_Inflate";
    std::string balloonRendererAlphaProperty = "_Alpha";
    bool compensateInflateScale = false;
    engine::Ref<engine::GameObject> inflateScaleReference;
    engine::Ref<engine::SkinnedMeshRenderer> balloonSkinnedRenderer;
    int unfoldBlendshapeIndex = 0;
    float unfoldDuration = 0.7f;
    float blendshapeWeightAtMasterZero = 100.0f;
    float blendshapeWeightAtMasterOne = 0.0f;
    engine::Vector3 balloonCenterLocal{0, 0, 0};
    float balloonRadiusMin = 0.013f;
    float balloonRadiusMax = 0.04f;
    int balloonParticleCapacity = 200;
    engine::Vector3 flaskOffsetLocal{0, 0, 0};
    float neckRadius = 0.004f;
    float neckHeight = 0.02f;
    float coneBaseRadius = 0.025f;
    float coneHeight = 0.07f;
    int flaskParticleCapacity = 200;
    float flaskFractionAtMaxMaster = 0.2f;
    float balloonFractionAtMaxMaster = 0.6f;
    float balloonFirstSpawnDelay = 1.0f;
    float balloonSpawnRampDuration = 0.4f;
    int transferParticleCapacity = 60;
    float transferDuration = 0.7f;
    float transferSpawnJitter = 0.003f;
    float transferEndJitter = 0.008f;
    float transferPerBalloon = 1.0f;
    float transferMasterThreshold = 0.05f;
    float transferStartYOffset = 0.0f;
    float transferEndYOffset = 0.0f;
    float transferEndRadiusMultiplier = 0.25f;
    float transferScaleMultiplier = 1.0f;
    bool transferOnDeflate = true;
    float moleculeRadius = 0.008f;
    float speedMin = 0.15f;
    float speedMax = 0.6f;
    float jitterMin = 0.01f;
    float jitterStrength = 0.04f;
    unsigned int randomSeed = 12345;
    float positionYMin = 0.03f;
    float positionYMax = 0.03f;
    float master = 0.0f;
    bool expandMeshBounds = true;

    // Runtime state, in local space; slots 0 .. count-1 of each group are the live ones.
    std::vector<engine::Vector3> _flaskPosLocal, _flaskVelLocal;
    std::vector<engine::Vector3> _balloonPosLocal, _balloonVelLocal;
    std::vector<engine::Vector3> _transferPosLocal, _transferStartLocal, _transferEndLocal;
    std::vector<float> _transferProgress, _transferLifetime;
    int _flaskActive = 0;
    int _balloonActive = 0;
    int _transferActive = 0;
    bool _masterAnimating = false;
    float _masterStart = 0.0f;
    float _masterTarget = 0.0f;
    float _masterDuration = 0.0f;
    float _masterElapsed = 0.0f;
    float _prevSnappedMaster = 0.0f;
    float _prevMasterForTransfer = 0.0f;
    bool _balloonDelayActive = false;
    float _balloonDelayTimer = 0.0f;
    bool _balloonSpawning = false;
    float _balloonSpawnRamp = 0.0f;
    float _lastDeltaTime = 0.0f;
    bool _particlesVisible = false;
    engine::Vector3 _inflateBaseScale{1, 1, 1};
    bool _inflateBaseScaleInitialized = false;
    float balloonRadiusCache = 0.02f;
    engine::Tweener _tweenAlpha;
    engine::Tweener _blendTween;
    std::shared_ptr<engine::Material> _effectiveMaterial;

    BalloonParticelController();

    // v < 0.05 gives 0, v > 0.95 gives 1, otherwise clamp01(v).
    static float SnapMaster(float v);

    // Bound to the scene's controls. The scene binds ChangeMaster with (toValue, duration) as a
    // two-number argument.
    void ChangeMaster(float toValue, float duration);
    void ChangeMasterTo(engine::Vector2 toValueAndDuration) {
        ChangeMaster(toValueAndDuration.x, toValueAndDuration.y);
    }
    void StopMasterChange();
    void ToggleAlpha(bool active);
    void ToggleParticlesVisibility();
    void ResetScatter();

    bool particlesVisible() const { return _particlesVisible; }
    int totalCapacity() const;
    // The balloon's inflate and alpha values of this frame.
    float InflateValue() const;
    float AlphaValue() const;

    void OnEnable() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void Describe(engine::Fields<BalloonParticelController>& f);

  private:
    void AllocateSlots();
    void RandomizeAllParticles();
    void ApplyMasterImmediate();
    void ApplyAlpha();
    void WriteBalloonValue(const std::string& materialProperty, const std::string& rendererProperty,
                           float value);
    void UpdateCounts();
    float BalloonShare(float m);
    void ClearBalloonDelay();
    void OnSnappedMasterChanged(float previous, float current);
    void StartBlendTween(float from, float to);
    void SetBlendWeight(float weight);
    void MoveMolecules(float dt);
    void SpawnTransfers(int balloonDelta);
    void SpawnTransfer(bool towardBalloon);
    void BuildMatrices();
    engine::Vector3 NeckEnd();
    engine::Vector3 BalloonEnd();
    const engine::Transform& InflateScaleObject() const;
    float RandomValue();
    engine::Vector3 RandomOnUnitSphere();
    engine::Vector3 RandomInsideUnitSphere();
    engine::Vector3 RandomInsideFlask();
    float ConeRadiusAt(float y) const;
    bool InsideFlask(engine::Vector3 q) const;
    engine::Vector3 ClampInsideFlask(engine::Vector3 q, bool& hitBottom, bool& hitTop, bool& hitSide) const;

    engine::RandomGenerator _rng;
    engine::MaterialPropertyBlock _rendererBlock;
};

}  // namespace lab::chemistry_biology_earth
