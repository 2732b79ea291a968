// Particles laid on both sides of an animated surface (one instanced particle per side of each
// vertex, drawn in batches the instanced path accepts), and the thin wrappers that let buttons,
// sliders and channels set particle and animation parameters.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/matrix4x4.h"
#include "engine/render/animator.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/particle_system.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/serial/type_registry.h"

namespace lab::framework {

class ParticleOnObject : public engine::Component {
  public:
    engine::Ref<engine::SkinnedMeshRenderer> skinnedMeshRenderer;
    std::shared_ptr<engine::Mesh> particleMesh;
    std::shared_ptr<engine::Material> particleMaterial;
    float particleScale = 0.01f;
    float normalOffset = 0.005f;

    int vertexCount = 0;
    int particleCount = 0;

    void Start() override;
    void Update() override;

    const std::vector<engine::Matrix4x4>& matrices() const { return _matrices; }

    static void Describe(engine::Fields<ParticleOnObject>& f);

  private:
    void Place();
    void Draw();

    std::shared_ptr<engine::Mesh> _bakedMesh;
    std::vector<engine::Matrix4x4> _matrices;
};

class FlameParticle : public engine::Component {
  public:
    engine::Ref<engine::ParticleSystem> particle;

    void Awake() override;

    void SetEmission(float val);
    void SetSpeed(float val);

    static void Describe(engine::Fields<FlameParticle>& f);
};

class AnimatorVariableController : public engine::Component {
  public:
    engine::Ref<engine::Animator> animator;
    std::string floatName;
    std::string intName;
    std::string boolName;
    std::string TriggerName;

    void Start() override;

    void SetFloat(float value);
    // Scenes bind sliders here: the value goes through the decimal setter.
    void SetInt(float value);
    void SetBool(bool value);
    void SetTrigger();

    static void Describe(engine::Fields<AnimatorVariableController>& f);
};

}  // namespace lab::framework
