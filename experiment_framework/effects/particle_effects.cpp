/*
 * Draws instanced particles over a deforming surface, and passes single values on to a particle
 * system or an animator. For the surface, Start hides the original and sizes the buffers, then
 * each Update bakes the current pose, turns every vertex into two matrices and submits them in
 * batches. The matrices are plain CPU data rebuilt each frame, so no object exists per particle.
 * The setters do nothing while their target reference is empty.
 */
#include "experiment_framework/effects/particle_effects.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/render/graphics.h"

namespace lab::framework {

void ParticleOnObject::Describe(engine::Fields<ParticleOnObject>& f) {
    f.Field("skinnedMeshRenderer", &ParticleOnObject::skinnedMeshRenderer);
    f.Field("particleMesh", &ParticleOnObject::particleMesh);
    f.Field("particleMaterial", &ParticleOnObject::particleMaterial);
    f.Field("particleScale", &ParticleOnObject::particleScale);
    f.Field("normalOffset", &ParticleOnObject::normalOffset);
}

void ParticleOnObject::Start() {
    auto* surface = skinnedMeshRenderer.Get();
    if (surface == nullptr) {
        engine::Log::Error("SkinnedMeshRenderer is not assigned.");
        // Disabling stops Update from running with no surface to follow.
        SetEnabled(false);
        return;
    }
    // The particles stand for the surface, which is no longer drawn itself.
    surface->SetSharedMaterials({});
    _bakedMesh = std::make_shared<engine::Mesh>();
    // This first bake is needed for the vertex count, which sizes the matrix list: 500 vertices
    // need 1000 matrices.
    surface->BakeMesh(*_bakedMesh);
    vertexCount = _bakedMesh->vertexCount();
    particleCount = 2 * vertexCount;
    _matrices.resize(static_cast<std::size_t>(particleCount));
}

void ParticleOnObject::Update() {
    auto* surface = skinnedMeshRenderer.Get();
    // The surface can disappear after Start, so the reference is checked again each frame.
    if (surface == nullptr || !_bakedMesh) return;
    // Baking into the same mesh each frame picks up the current pose; Place reads its vertices and
    // normals.
    surface->BakeMesh(*_bakedMesh);
    // The x scale stands for all three axes here and in Place, so the surface is taken to be
    // uniformly scaled.
    const float scale = surface->transform().lossyScale().x;
    // A surface scaled to nothing has no particles to place (and the offsets below divide by it).
    if (scale == 0.0f) return;
    Place();
    Draw();
}

// The baked shape is in the surface's own units (this layer bakes without the object's scale), so
// the offset along the normal is divided by the scale to stay `normalOffset` in the world.
void ParticleOnObject::Place() {
    const engine::Transform& surface = skinnedMeshRenderer->transform();
    const float scale = surface.lossyScale().x;
    const auto& vertices = _bakedMesh->vertices();
    const auto& normals = _bakedMesh->normals();
    vertexCount = static_cast<int>(vertices.size());
    particleCount = 2 * vertexCount;
    // Draw reads particleCount matrices from this list, so its size must follow the baked mesh
    // before anything is written.
    if (_matrices.size() != static_cast<std::size_t>(particleCount))
        _matrices.resize(static_cast<std::size_t>(particleCount));
    // This is the right axis of the component's own object, not of the surface. It serves as the
    // up hint that fixes each particle's roll about its normal.
    const engine::Vector3 up = transform().right();
    const float size = scale * particleScale;
    const engine::Vector3 particleSize(size, size, size);
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        // A vertex without a normal gets a zero one, which puts both of its particles on the
        // vertex itself.
        const engine::Vector3 n = i < normals.size() ? normals[i] : engine::Vector3();
        // With a scale of 2 and an offset of 0.005, this is 0.0025 in surface units, which
        // TransformPoint scales back to 0.005.
        const engine::Vector3 along = n * (normalOffset / scale);
        const engine::Vector3 outside = surface.TransformPoint(vertices[i] + along);
        const engine::Vector3 inside = surface.TransformPoint(vertices[i] - along);
        const engine::Vector3 facing = surface.TransformDirection(n);
        // Vertex i owns slots 2i (outside, facing along the normal) and 2i + 1 (inside, facing the
        // opposite way).
        _matrices[2 * i] =
            engine::Matrix4x4::TRS(outside, engine::Quaternion::LookRotation(facing, up), particleSize);
        _matrices[2 * i + 1] = engine::Matrix4x4::TRS(
            inside, engine::Quaternion::LookRotation(facing * -1.0f, up), particleSize);
    }
}

void ParticleOnObject::Draw() {
    if (!particleMesh || !particleMaterial) return;
    // The last batch takes the remainder: if the limit were 1000, 2500 particles would go out as
    // 1000, 1000 and 500.
    for (int first = 0; first < particleCount; first += engine::Graphics::kMaxInstancesPerCall) {
        const int count = std::min(engine::Graphics::kMaxInstancesPerCall, particleCount - first);
        engine::Graphics::DrawMeshInstanced(*particleMesh, 0, *particleMaterial, _matrices.data() + first,
                                            count);
    }
}

void FlameParticle::Describe(engine::Fields<FlameParticle>& f) {
    f.Field("particle", &FlameParticle::particle);
    f.Operation("SetEmission", &FlameParticle::SetEmission);
    f.Operation("SetSpeed", &FlameParticle::SetSpeed);
}

void FlameParticle::Awake() {
    // An assigned reference wins; otherwise the particle system on the same object is used.
    if (!particle) particle = GetComponent<engine::ParticleSystem>();
}

void FlameParticle::SetEmission(float val) {
    if (auto* system = particle.Get()) system->emission().rateOverTime = val;
}

void FlameParticle::SetSpeed(float val) {
    if (auto* system = particle.Get()) system->main().startSpeed = val;
}

void AnimatorVariableController::Describe(engine::Fields<AnimatorVariableController>& f) {
    f.Field("animator", &AnimatorVariableController::animator);
    f.Field("floatName", &AnimatorVariableController::floatName);
    f.Field("intName", &AnimatorVariableController::intName);
    f.Field("boolName", &AnimatorVariableController::boolName);
    f.Field("TriggerName", &AnimatorVariableController::TriggerName);
    f.Operation("SetFloat", &AnimatorVariableController::SetFloat);
    f.Operation("SetInt", &AnimatorVariableController::SetInt);
    f.Operation("SetBool", &AnimatorVariableController::SetBool);
    f.Operation("SetTrigger", &AnimatorVariableController::SetTrigger);
}

void AnimatorVariableController::Start() {
    // The same fallback as in FlameParticle, but done in Start, so with no animator assigned,
    // setter calls made earlier are dropped.
    if (!animator) animator = GetComponent<engine::Animator>();
}

void AnimatorVariableController::SetFloat(float value) {
    // The name is read at each call, so changing floatName redirects the next value.
    if (auto* a = animator.Get()) a->SetFloat(floatName, value);
}

void AnimatorVariableController::SetInt(float value) {
    if (auto* a = animator.Get()) a->SetFloat(intName, value);
}

void AnimatorVariableController::SetBool(bool value) {
    if (auto* a = animator.Get()) a->SetBool(boolName, value);
}

void AnimatorVariableController::SetTrigger() {
    if (auto* a = animator.Get()) a->SetTrigger(TriggerName);
}

}  // namespace lab::framework
