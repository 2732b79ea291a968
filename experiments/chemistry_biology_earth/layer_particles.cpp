/*
 * Works out where layer particles may be and how their layout follows a reference object's scale.
 * The free functions give the motion box, spawn points, noise and the height span of renderers.
 * The manager's methods form a sequence: CopyInitialLayout records the starting values,
 * ScaleChange compares the reference with them, and ScaleLayout applies the factor it returned.
 * CopyInitialLayout has to run before any scaling, since both later steps read its copies.
 */
#include "experiments/chemistry_biology_earth/layer_particles.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/math/mathf.h"
#include "engine/math/random.h"

namespace lab::chemistry_biology_earth {

engine::Bounds MotionBox(const engine::Transform* areaCenter, engine::Vector3 size) {
    const engine::Vector3 centre =
        areaCenter != nullptr ? areaCenter->localPosition() : engine::Vector3::zero();
    return engine::Bounds(centre, size);
}

engine::Vector3 ClampXZ(const engine::Bounds& box, engine::Vector3 p) {
    const engine::Vector3 low = box.min();
    const engine::Vector3 high = box.max();
    p.x = engine::Mathf::Clamp(p.x, low.x, high.x);
    p.z = engine::Mathf::Clamp(p.z, low.z, high.z);
    return p;
}

engine::Vector3 SpawnPoint(const engine::Bounds& box, float y, float jitter) {
    const engine::Vector3 low = box.min();
    const engine::Vector3 high = box.max();
    const float x = engine::Random::Range(low.x, high.x);
    const float z = engine::Random::Range(low.z, high.z);
    // The jitter also shifts the height. With a jitter of 0.3, a point drawn at the box edge x = 6
    // can end up as far out as 6.3.
    const engine::Vector3 j = engine::Random::insideUnitSphere();
    return {x + j.x * jitter, y + j.y * jitter, z + j.z * jitter};
}

// ScaleChange divides by this value, so a near-zero scale must not reach it. A negative scale
// keeps its sign.
float ReferenceScaleX(engine::Vector3 localScale) {
    return std::fabs(localScale.x) < 1e-6f ? 1.0f : localScale.x;
}

float CentredNoise(float seed, float t) {
    return engine::Mathf::PerlinNoise(seed, t) - 0.5f;
}

void LayerSpan::Include(float lowY, float highY) {
    low = std::min(low, lowY);
    high = std::max(high, highY);
}

void IncludeRendererBox(const engine::Transform& manager, const engine::Renderer& renderer,
                        std::optional<LayerSpan>& span) {
    const engine::Bounds box = renderer.bounds();
    const float lowY = manager.InverseTransformPoint(box.min()).y;
    const float highY = manager.InverseTransformPoint(box.max()).y;
    // The first box sets the span instead of widening a zero one; otherwise height 0 would count
    // as part of the objects even when they all lie above it.
    if (!span) {
        span = LayerSpan{lowY, highY};
        return;
    }
    span->Include(lowY, highY);
}

bool ActiveRenderer(const engine::Renderer& renderer) {
    return renderer.enabled() && renderer.gameObject().activeInHierarchy();
}

void LayerParticleManager::CopyInitialLayout() {
    initialRefScale = scaleReference ? scaleReference->localScale() : engine::Vector3(1, 1, 1);
    initialAreaSize = areaSize;
    initialTopOffset = topOffset;
    initialBottomOffset = bottomOffset;
    initialTopLayerY = topLayerY;
    initialBottomLayerY = bottomLayerY;
    initialSpawnJitter = spawnJitter;
}

std::optional<float> LayerParticleManager::ScaleChange() const {
    if (!followScaleAtRuntime || !scaleReference) return std::nullopt;
    // Only x is read. A reference that began at x = 2 and is now 3 gives 1.5. The threshold is
    // measured from the last applied factor, so slow growth adds up over frames until it is large
    // enough to report.
    const float f = scaleReference->localScale().x / ReferenceScaleX(initialRefScale);
    if (std::fabs(f - lastScaleFactor) < scaleChangeThreshold) return std::nullopt;
    return f;
}

void LayerParticleManager::ScaleLayout(float f) {
    // Recording the factor makes ScaleChange quiet until the next move. Because each value comes
    // from its initial copy, factors do not multiply: 2 and then 3 take a top layer of 2 to 4 and
    // then 6, not 12. TopY and BottomY are left as they are.
    lastScaleFactor = f;
    areaSize = initialAreaSize * f;
    topOffset = initialTopOffset * f;
    bottomOffset = initialBottomOffset * f;
    topLayerY = initialTopLayerY * f;
    bottomLayerY = initialBottomLayerY * f;
    spawnJitter = initialSpawnJitter * f;
}

void LayerParticleManager::Describe(engine::Fields<LayerParticleManager>& f) {
    using M = LayerParticleManager;
    f.Field("scaleReference", &M::scaleReference);
    f.Field("followScaleAtRuntime", &M::followScaleAtRuntime);
    f.Field("scaleChangeThreshold", &M::scaleChangeThreshold);
    f.Field("areaCenter", &M::areaCenter);
    f.Field("areaSize", &M::areaSize);
    f.Field("autoFromBlueObjects", &M::autoFromBlueObjects);
    f.Field("blueRoot", &M::blueRoot);
    f.Field("topOffset", &M::topOffset);
    f.Field("bottomOffset", &M::bottomOffset);
    f.Field("topLayerY", &M::topLayerY);
    f.Field("bottomLayerY", &M::bottomLayerY);
    f.Field("spawnJitter", &M::spawnJitter);
}

}  // namespace lab::chemistry_biology_earth
