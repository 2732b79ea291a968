// The single-species layer transfer: particles jiggle about fixed anchors in a top and a bottom
// layer above and below the reference objects; after a delay, particles drop one after another
// straight from the top layer to the bottom one. No pipes, no approach, nothing rises. The system
// follows the model's scale like the membrane's.
//
// Rules it keeps:
// - A particle never leaves its anchor's neighbourhood while it jiggles (at most 0.025 x its
//   amplitude to either side); a falling particle stays in the top list until it lands.
// - One drop schedule and one pending delayed start at a time, each by its handle; a rebuild stops
//   both before it destroys the particles.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "engine/math/bounds.h"
#include "engine/math/vector.h"
#include "engine/serial/asset_database.h"
#include "engine/serial/type_registry.h"
#include "experiments/chemistry_biology_earth/layer_particles.h"

namespace lab::chemistry_biology_earth {

class GreenParticle;

class GreenLayersManager : public LayerParticleManager {
  public:
    GreenLayersManager() { spawnJitter = 0.3f; }

    std::shared_ptr<engine::Template> particleTemplate;
    int topCount = 40;
    int bottomCount = 30;
    float wanderAmplitude = 1.0f;
    float wanderFrequency = 0.6f;
    float verticalJitter = 0.08f;
    bool startTransferOnPlay = true;
    float transferDelay = 1.5f;
    float transferInterval = 1.2f;
    int totalToTransfer = 20;
    float transferMoveSpeed = 2.5f;

    std::vector<engine::Ref<GreenParticle>> topParticles;
    std::vector<engine::Ref<GreenParticle>> bottomParticles;
    engine::RoutineHandle runningTransfer;
    engine::RoutineHandle delayedTransfer;
    float initialWanderAmplitude = 0.0f;
    float initialVerticalJitter = 0.0f;

    engine::Bounds MotionBounds() const { return MotionBoundsLocal(); }

    // Stops a running drop schedule and starts one of `total` drops, the first at once.
    void StartTransfer(int total);

    void Awake() override;
    void Start() override;
    void Update() override;

    void ComputeLayerHeights();
    void ApplyScaleAndRebuild(float f);

    static void Describe(engine::Fields<GreenLayersManager>& f);

  private:
    void SpawnAll();
    void SpawnParticle(int layer);
    void StartDelayedTransfer();
    engine::Routine DelayedStart();
    engine::Routine DropSchedule(int total);

    bool _warnedNoCollider = false;
};

class GreenParticle : public engine::Component {
  public:
    enum class Layer : int { Top = 0, Bottom = 1 };

    engine::Ref<GreenLayersManager> mgr;
    float wanderAmp = 0.0f;
    float wanderFreq = 0.0f;
    float vJitter = 0.0f;
    Layer CurrentLayer = Layer::Top;
    bool transferring = false;
    engine::Vector3 transferTargetLocal;
    float transferSpeed = 2.5f;
    engine::Vector2 transferXZLocal;
    std::function<void()> onArriveCallback;
    float seedX = 0.0f;
    float seedZ = 0.0f;
    float seedJ = 0.0f;
    engine::Vector3 anchorLocalPos;

    // Whether the particle had a collider to switch to trigger mode.
    bool Init(GreenLayersManager& manager, Layer layer, float amplitude, float frequency, float jitter);
    void SetLayer(Layer layer);
    void TransferToBottom(engine::Vector3 localTarget, float moveSpeed, std::function<void()> onArrive);

    void Update() override;

    static void Describe(engine::Fields<GreenParticle>& f);

  private:
    float LayerHeight(Layer layer) const;
};

void Describe(engine::EnumValues<GreenParticle::Layer>& e);

}  // namespace lab::chemistry_biology_earth
