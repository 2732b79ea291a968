// What the two layer experiments share (the membrane's three species and the single species): the
// motion box, the manager-local heights of the reference objects, the scale factor of the reference
// and the spawn point of a particle. Particles are children of their manager; every position here
// is in the manager's local space.
#pragma once

#include <optional>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/math/bounds.h"
#include "engine/math/vector.h"
#include "engine/render/renderer.h"
#include "engine/serial/type_registry.h"

namespace lab::chemistry_biology_earth {

// The box centred on the centre object's local position (the origin without one), of `size`.
engine::Bounds MotionBox(const engine::Transform* areaCenter, engine::Vector3 size);

// x and z clamped into the box's x and z extent; y unchanged.
engine::Vector3 ClampXZ(const engine::Bounds& box, engine::Vector3 p);

// A spawn point at height `y`: x and z uniform in the box, the whole point moved by a random point
// of the unit sphere times `jitter` (x and z not clamped back).
engine::Vector3 SpawnPoint(const engine::Bounds& box, float y, float jitter);

// The x of a reference scale, a scale near 0 counting as 1 (no factor can be taken from it).
float ReferenceScaleX(engine::Vector3 localScale);

// Noise about 0 in [-0.5, 0.5].
float CentredNoise(float seed, float t);

// The lowest and highest manager-local heights of the reference objects.
struct LayerSpan {
    float low = 0.0f;
    float high = 0.0f;
    void Include(float lowY, float highY);
};

// The renderer's world box in the manager's local heights: its lower and its upper corner.
void IncludeRendererBox(const engine::Transform& manager, const engine::Renderer& renderer,
                        std::optional<LayerSpan>& span);

// Enabled, on an object active in the hierarchy.
bool ActiveRenderer(const engine::Renderer& renderer);

// The layout both managers share: the motion box, the two layers and the model scale they follow.
// Scaling always starts from the values taken when the manager was made.
class LayerParticleManager : public engine::Component {
  public:
    engine::Ref<engine::Transform> scaleReference;
    bool followScaleAtRuntime = true;
    float scaleChangeThreshold = 0.01f;
    engine::Ref<engine::Transform> areaCenter;
    engine::Vector3 areaSize{12, 4, 12};
    bool autoFromBlueObjects = true;
    engine::Ref<engine::Transform> blueRoot;
    float topOffset = 0.6f;
    float bottomOffset = 0.6f;
    float topLayerY = 2.0f;
    float bottomLayerY = -2.0f;
    float spawnJitter = 0.25f;

    float TopY = 0.0f;
    float BottomY = 0.0f;
    float lastScaleFactor = 1.0f;
    engine::Vector3 initialRefScale{1, 1, 1};
    engine::Vector3 initialAreaSize;
    float initialTopOffset = 0.0f;
    float initialBottomOffset = 0.0f;
    float initialTopLayerY = 0.0f;
    float initialBottomLayerY = 0.0f;
    float initialSpawnJitter = 0.0f;

    engine::Bounds MotionBoundsLocal() const { return MotionBox(areaCenter.Get(), areaSize); }

    static void Describe(engine::Fields<LayerParticleManager>& f);

  protected:
    LayerParticleManager() = default;

    void CopyInitialLayout();
    // The reference's scale factor when it has moved at least the threshold from the last one.
    std::optional<float> ScaleChange() const;
    // lastScaleFactor, the box, the offsets, the manual layers and the jitter at factor `f`.
    void ScaleLayout(float f);
    // A spawn point on the layer at height `y`, with this manager's jitter.
    engine::Vector3 SpawnPointAt(float y) const { return SpawnPoint(MotionBoundsLocal(), y, spawnJitter); }
};

}  // namespace lab::chemistry_biology_earth
