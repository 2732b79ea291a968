/*
 * Drives positions, blend shape weights, trails and shader values from the state of other objects,
 * one step per frame. The components are independent of one another; each resolves its references
 * anew in its frame method and skips the work that a missing one would need. Results measured
 * against a resting state use a baseline taken once beforehand: the local position in Awake, the
 * blend shape weights in Start. Glow goes out through a property block per renderer, while the
 * mask values are written into the material itself.
 */
#include "experiment_framework/effects/surface_effects.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/math/vector.h"

namespace lab::framework {

void BoundaryConstrainedFollower::Describe(engine::Fields<BoundaryConstrainedFollower>& f) {
    f.Field("boundaryCenter", &BoundaryConstrainedFollower::boundaryCenter);
    f.Field("boundaryCollider", &BoundaryConstrainedFollower::boundaryCollider);
    f.Field("followerCollider", &BoundaryConstrainedFollower::followerCollider);
    f.Field("segmentStart", &BoundaryConstrainedFollower::segmentStart);
    f.Field("segmentEnd", &BoundaryConstrainedFollower::segmentEnd);
    f.Field("returnSpeed", &BoundaryConstrainedFollower::returnSpeed);
}

void BoundaryConstrainedFollower::Awake() {
    // Kept in local space, so the place to return to moves along with the parent.
    defaultLocalPosition = transform().localPosition();
}

void BoundaryConstrainedFollower::LateUpdate() {
    auto* center = boundaryCenter.Get();
    auto* sphere = boundaryCollider.Get();
    auto* capsule = followerCollider.Get();
    auto* start = segmentStart.Get();
    auto* end = segmentEnd.Get();
    if (center == nullptr || sphere == nullptr || capsule == nullptr || start == nullptr || end == nullptr)
        return;

    const engine::Vector3 ownScale = transform().lossyScale();
    // Smallest allowed distance between the sphere's centre and the capsule's axis. Only the x
    // scale of boundaryCenter counts, so it has to be scaled uniformly; the larger of x and z fits
    // a capsule lying along its local y. Radii 0.5 at scale 2 and 0.1 at scale 1 give 1.1.
    const float limit =
        sphere->radius() * center->lossyScale().x + capsule->radius() * std::max(ownScale.x, ownScale.z);
    const engine::Vector3 centre = center->position();
    const engine::Vector3 a = start->position();
    const engine::Vector3 ab = end->position() - a;
    const float lengthSquared = ab.sqrMagnitude();
    // Share of the segment at which it comes nearest to the centre, held to the two ends. For a
    // segment from (0,0,0) to (0,2,0) and a centre at (1,3,0) it is 6 / 4 = 1.5, clamped to 1, the
    // end point. A segment of no length would divide by zero and counts as its start.
    const float t = lengthSquared > 0.0f
                        ? std::clamp(engine::Vector3::Dot(centre - a, ab) / lengthSquared, 0.0f, 1.0f)
                        : 0.0f;
    const engine::Vector3 closest = a + ab * t;
    engine::Vector3 offset = closest - centre;
    const float distance = offset.magnitude();
    if (distance >= limit) {
        // A share of the remaining way, not a fixed distance: at 60 frames per second a
        // returnSpeed of 15 covers a quarter of what is left each frame. The clamp keeps a long
        // frame from overshooting.
        const float step = engine::Mathf::Clamp01(returnSpeed * engine::Time::deltaTime());
        transform().SetLocalPosition(
            engine::Vector3::Lerp(transform().localPosition(), defaultLocalPosition, step));
        return;
    }
    if (distance < 0.0001f) {
        // The axis passes through the centre: push along the line from the centre to the object.
        offset = transform().position() - centre;
        // With the object itself on the centre there is still no direction to normalize, so world
        // z is taken.
        if (offset.sqrMagnitude() == 0.0f) offset = engine::Vector3(0, 0, 1);
    }
    // Shifts the whole object by what brings the nearest axis point out to the limit: at distance
    // 0.6 with a limit of 1.1 it moves 0.5. This works only if the segment's ends move with this
    // object.
    transform().SetPosition(transform().position() + (centre + offset.normalized() * limit - closest));
}

void BlendShapeTarget::Describe(engine::Fields<BlendShapeTarget>& f) {
    f.Field("renderer", &BlendShapeTarget::renderer);
    f.Field("blendShapeIndex", &BlendShapeTarget::blendShapeIndex);
    f.Field("initialWeight", &BlendShapeTarget::initialWeight);
}

void BlendShapeDeltaLinker::Describe(engine::Fields<BlendShapeDeltaLinker>& f) {
    f.Field("sourceRenderer", &BlendShapeDeltaLinker::sourceRenderer);
    f.Field("sourceBlendShapeIndex", &BlendShapeDeltaLinker::sourceBlendShapeIndex);
    f.Field("targets", &BlendShapeDeltaLinker::targets);
}

void BlendShapeDeltaLinker::Start() {
    auto* source = sourceRenderer.Get();
    if (source == nullptr) {
        engine::Log::Warning("BlendShapeDeltaLinker: sourceRenderer تنظیم نشده.");
        return;
    }
    initialSourceWeight = source->GetBlendShapeWeight(sourceBlendShapeIndex);
    for (auto& target : targets)
        if (auto* renderer = target.renderer.Get())
            target.initialWeight = renderer->GetBlendShapeWeight(target.blendShapeIndex);
    // Set only once the baselines exist. If the source is missing in Start, Update stays idle even
    // when one is assigned later.
    _linked = true;
}

void BlendShapeDeltaLinker::Update() {
    auto* source = sourceRenderer.Get();
    if (!_linked || source == nullptr) return;
    // Measured from the baseline, not from the last frame, so nothing accumulates. A source going
    // from 20 to 50 gives 30; a target that began at 80 is held at 100 and comes back to 80 when
    // the source returns to 20.
    const float delta = source->GetBlendShapeWeight(sourceBlendShapeIndex) - initialSourceWeight;
    for (const auto& target : targets)
        if (auto* renderer = target.renderer.Get())
            renderer->SetBlendShapeWeight(target.blendShapeIndex,
                                          std::clamp(delta + target.initialWeight, 0.0f, 100.0f));
}

void SpeedTrailController::Describe(engine::Fields<SpeedTrailController>& f) {
    f.Field("minSpeed", &SpeedTrailController::minSpeed);
    f.Field("maxSpeed", &SpeedTrailController::maxSpeed);
    f.Field("minTrailTime", &SpeedTrailController::minTrailTime);
    f.Field("maxTrailTime", &SpeedTrailController::maxTrailTime);
    f.Field("minWidthMultiplier", &SpeedTrailController::minWidthMultiplier);
    f.Field("maxWidthMultiplier", &SpeedTrailController::maxWidthMultiplier);
}

void SpeedTrailController::Awake() {
    rb = GetComponent<engine::Rigidbody>();
    trail = GetComponent<engine::TrailRenderer>();
}

void SpeedTrailController::Update() {
    auto* body = rb.Get();
    auto* t = trail.Get();
    if (body == nullptr || t == nullptr) return;
    const float speed = body->velocity().magnitude();
    // Equal speeds would divide by zero and count as the slow end. With the defaults, speed 5
    // gives 0.5, hence a trail time of 0.3 and a width multiplier of 1.
    const float share =
        minSpeed == maxSpeed ? 0.0f : engine::Mathf::Clamp01((speed - minSpeed) / (maxSpeed - minSpeed));
    t->time = minTrailTime + share * (maxTrailTime - minTrailTime);
    t->widthMultiplier = minWidthMultiplier + share * (maxWidthMultiplier - minWidthMultiplier);
}

void GlowPulseController::Describe(engine::Fields<GlowPulseController>& f) {
    f.Field("targetRenderers", &GlowPulseController::targetRenderers);
    f.Field("materialIndex", &GlowPulseController::materialIndex);
    f.Field("glowIntensityProperty", &GlowPulseController::glowIntensityProperty);
    f.Field("glowOn", &GlowPulseController::glowOn);
    f.Field("minGlow", &GlowPulseController::minGlow);
    f.Field("maxGlow", &GlowPulseController::maxGlow);
    f.Field("glowSpeed", &GlowPulseController::glowSpeed);
}

float GlowPulseController::GlowAt(float time) const {
    const float span = maxGlow - minGlow;
    // PingPong needs a positive length, so an empty or reversed range gives the steady minimum.
    // With the defaults, time 7 gives pingpong(14, 10) = 6, and a full rise and fall takes 10
    // seconds.
    if (!glowOn || span <= 0.0f) return minGlow;
    return minGlow + engine::Mathf::PingPong(time * glowSpeed, span);
}

void GlowPulseController::Update() {
    const float value = GlowAt(engine::Time::time());
    for (const auto& ref : targetRenderers) {
        auto* renderer = ref.Get();
        if (renderer == nullptr) continue;
        // The block is read before the change so that other values set on this renderer survive
        // the write. One block serves all renderers in turn.
        renderer->GetPropertyBlock(_propertyBlock, materialIndex);
        _propertyBlock.SetFloat(glowIntensityProperty, value);
        renderer->SetPropertyBlock(_propertyBlock, materialIndex);
    }
}

void MaskController::Describe(engine::Fields<MaskController>& f) {
    f.Field("maskObject", &MaskController::maskObject);
    f.Field("mainObjectsTransform", &MaskController::mainObjectsTransform);
    f.Field("particlePosition", &MaskController::particlePosition);
    f.Field("maskMaterial", &MaskController::maskMaterial);
    f.Field("radius", &MaskController::radius);
    f.Field("softness", &MaskController::softness);
    f.Field("drawGizmo", &MaskController::drawGizmo);
    f.Field("gizmoColor", &MaskController::gizmoColor);
}

void MaskController::Update() {
    auto* mask = maskObject.Get();
    if (!maskMaterial || mask == nullptr) return;
    // Follows this object's world x scale, not that of maskObject, and replaces any radius set in
    // the scene.
    radius = transform().lossyScale().x;
    auto point = [](engine::Vector3 p) { return engine::Vector4(p.x, p.y, p.z, 0.0f); };
    if (auto* particles = particlePosition.Get())
        maskMaterial->SetVector("_ParticlePosition", point(particles->position()));
    maskMaterial->SetVector("_Mask_Position", point(mask->position()));
    maskMaterial->SetFloat("_Mask_Radius", radius);
    maskMaterial->SetFloat("_Mask_Softness", softness);
}

}  // namespace lab::framework
