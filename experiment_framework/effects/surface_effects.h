// Shape and look by rule: a capsule kept outside a sphere, blend shapes that follow another's
// change, a trail that lengthens with speed, a glow that pulses through per-renderer properties,
// and the mask parameters of a shader. Missing references are passed over every frame.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/material.h"
#include "engine/render/material_property_block.h"
#include "engine/render/renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/render/trail_renderer.h"
#include "engine/serial/type_registry.h"

namespace lab::framework {

// Keeps the capsule whose axis runs from segmentStart to segmentEnd outside the sphere, and lets
// it drift back to where it was made once it is clear.
class BoundaryConstrainedFollower : public engine::Component {
  public:
    engine::Ref<engine::Transform> boundaryCenter;
    engine::Ref<engine::SphereCollider> boundaryCollider;
    engine::Ref<engine::CapsuleCollider> followerCollider;
    engine::Ref<engine::Transform> segmentStart;
    engine::Ref<engine::Transform> segmentEnd;
    float returnSpeed = 15.0f;
    engine::Vector3 defaultLocalPosition;

    void Awake() override;
    void LateUpdate() override;

    static void Describe(engine::Fields<BoundaryConstrainedFollower>& f);
};

struct BlendShapeTarget {
    engine::Ref<engine::SkinnedMeshRenderer> renderer;
    int blendShapeIndex = 0;
    float initialWeight = 0.0f;

    static void Describe(engine::Fields<BlendShapeTarget>& f);
};

class BlendShapeDeltaLinker : public engine::Component {
  public:
    engine::Ref<engine::SkinnedMeshRenderer> sourceRenderer;
    int sourceBlendShapeIndex = 0;
    std::vector<BlendShapeTarget> targets;
    float initialSourceWeight = 0.0f;

    void Start() override;
    void Update() override;

    static void Describe(engine::Fields<BlendShapeDeltaLinker>& f);

  private:
    bool _linked = false;
};

class SpeedTrailController : public engine::Component {
  public:
    float minSpeed = 0.0f;
    float maxSpeed = 10.0f;
    float minTrailTime = 0.0f;
    float maxTrailTime = 0.6f;
    float minWidthMultiplier = 0.5f;
    float maxWidthMultiplier = 1.5f;
    engine::Ref<engine::Rigidbody> rb;
    engine::Ref<engine::TrailRenderer> trail;

    void Awake() override;
    void Update() override;

    static void Describe(engine::Fields<SpeedTrailController>& f);
};

class GlowPulseController : public engine::Component {
  public:
    std::vector<engine::Ref<engine::Renderer>> targetRenderers;
    int materialIndex = 0;
    std::string glowIntensityProperty = "_GlowIntensity";
    bool glowOn = true;
    float minGlow = 0.0f;
    float maxGlow = 10.0f;
    float glowSpeed = 2.0f;

    void Update() override;
    // The value this frame writes: minGlow + pingpong(time × glowSpeed, maxGlow − minGlow), or
    // minGlow while off.
    float GlowAt(float time) const;

    static void Describe(engine::Fields<GlowPulseController>& f);

  private:
    engine::MaterialPropertyBlock _propertyBlock;
};

class MaskController : public engine::Component {
  public:
    engine::Ref<engine::Transform> maskObject;
    engine::Ref<engine::Transform> mainObjectsTransform;
    engine::Ref<engine::Transform> particlePosition;
    std::shared_ptr<engine::Material> maskMaterial;
    float radius = 1.0f;
    float softness = 0.3f;
    bool drawGizmo = false;
    engine::Color gizmoColor = engine::Color::white();

    void Update() override;

    static void Describe(engine::Fields<MaskController>& f);
};

}  // namespace lab::framework
