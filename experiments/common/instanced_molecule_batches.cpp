/*
 * Turns flat arrays of molecule positions and rotations into world matrices and submits them as
 * instanced draws. PrepareMesh and PrepareArrays set up what DrawMolecules reads each frame: the
 * mesh, the matrices, the staging array and the property block. Within a frame the data passes
 * through matrices: BuildMatrices fills its front part, then SubmitMatrices copies that part out
 * slice by slice. Counts are clamped against the real array lengths on the way, so a short array
 * shortens the draw instead of being read past its end.
 */
#include "experiments/common/instanced_molecule_batches.h"

#include <cmath>

#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/math/bounds.h"
#include "engine/render/renderer.h"

namespace lab::experiments {

int InstancedMoleculeBatches::PickSubmesh(const engine::Mesh* mesh, int requested) {
    if (mesh == nullptr) return 0;
    const int count = mesh->subMeshCount();
    if (count <= 0) return 0;
    // The range test comes first, so GetIndexCount is asked about an existing submesh. A request
    // of -1 fails it and falls through to the search: index counts {0, 6, 3} then give 1.
    if (requested >= 0 && requested < count && mesh->GetIndexCount(requested) != 0) return requested;
    for (int i = 0; i < count; ++i)
        if (mesh->GetIndexCount(i) != 0) return i;
    return 0;
}

engine::Material* InstancedMoleculeBatches::DrawingMaterial() const {
    if (instancedMaterial) return instancedMaterial.get();
    return material.get();
}

void InstancedMoleculeBatches::PrepareMesh(const std::shared_ptr<engine::Mesh>& source,
                                           engine::Vector3 simulationBox, float moleculeScaleMeasure) {
    runtimeMesh = source;
    if (!cloneMeshAndExpandBounds || !source) return;
    // UpdateRuntimeBounds writes to whatever runtimeMesh holds, so the copy must replace the
    // source before it is called; otherwise the source's own bounds would be overwritten.
    runtimeMesh = source->Clone();
    runtimeMesh->SetName(source->name() + std::string(kCloneSuffix));
    UpdateRuntimeBounds(simulationBox, moleculeScaleMeasure);
}

void InstancedMoleculeBatches::UpdateRuntimeBounds(engine::Vector3 simulationBox,
                                                   float moleculeScaleMeasure) {
    if (!runtimeMesh) return;
    // A measure of 0.1 gives a pad of 0.4, while 0.01 would give 0.04 and is raised to 0.1. The
    // pad is added to the full size, so each face moves out by half of it.
    const float pad = std::max(0.1f, 4.0f * moleculeScaleMeasure);
    SetRuntimeBounds(simulationBox + engine::Vector3(pad, pad, pad));
}

void InstancedMoleculeBatches::SetRuntimeBounds(engine::Vector3 size) {
    if (!runtimeMesh) return;
    runtimeMesh->SetBounds(engine::Bounds(engine::Vector3::zero(), size));
}

void InstancedMoleculeBatches::PrepareArrays() {
    PrepareArray(matrices);
    // This length does not depend on maxCount, and SubmitMatrices draws nothing unless it matches
    // exactly.
    if (batchMatrices.size() != static_cast<std::size_t>(MAX_BATCH)) batchMatrices.assign(MAX_BATCH, {});
    if (!mpb) mpb.emplace();
}

int InstancedMoleculeBatches::BuildMatrices(int n, std::span<const engine::Vector3> localPositions,
                                            std::span<const engine::Quaternion> rotations, float s) {
    // Never past any array, whatever count a scene or a scenario asks for.
    n = std::clamp(n, 0, maxCount);
    // maxCount can change after the arrays were sized, so the real lengths limit n as well.
    n = std::min({n, static_cast<int>(matrices.size()), static_cast<int>(localPositions.size())});
    if (!rotations.empty()) n = std::min(n, static_cast<int>(rotations.size()));

    // Only the position goes through the object's transform. Rotation and scale are used as world
    // values, so turning or scaling the object moves the molecules without turning or resizing
    // each one.
    const engine::Matrix4x4 toWorld = transform().localToWorldMatrix();
    const engine::Vector3 uniform(s, s, s);
    for (int i = 0; i < n; ++i) {
        const auto at = static_cast<std::size_t>(i);
        const engine::Quaternion rotation =
            rotations.empty() ? engine::Quaternion::identity() : rotations[at];
        matrices[at] =
            engine::Matrix4x4::TRS(toWorld.MultiplyPoint3x4(localPositions[at]), rotation, uniform);
    }
    return n;
}

void InstancedMoleculeBatches::DrawMolecules(int n, std::span<const engine::Vector3> localPositions,
                                             std::span<const engine::Quaternion> rotations, float s) {
    if (!runtimeMesh) return;
    n = BuildMatrices(n, localPositions, rotations, s);

    engine::Material* drawing = DrawingMaterial();
    if (drawing == nullptr || !mpb || batchMatrices.size() != static_cast<std::size_t>(MAX_BATCH)) return;
    // Both settings go to the material itself, not the property block, so any other holder of the
    // same material sees them too.
    drawing->SetEnableInstancing(true);
    if (!shaderScaleProperty.empty() && drawing->HasProperty(shaderScaleProperty))
        drawing->SetFloat(shaderScaleProperty, s);

    SubmitMatrices(n, *drawing, &*mpb, usedSubmesh, engine::LightProbeUsage::Off);
}

void InstancedMoleculeBatches::SubmitMatrices(int n, engine::Material& drawing,
                                              engine::MaterialPropertyBlock* block, int submesh,
                                              engine::LightProbeUsage lightProbes) {
    if (!runtimeMesh || batchMatrices.size() != static_cast<std::size_t>(MAX_BATCH)) return;
    n = std::clamp(n, 0, static_cast<int>(matrices.size()));
    const int layer = gameObject().layer();
    for (int start = 0; start < n; start += MAX_BATCH) {
        // For n = 2500 the batches hold 1023, 1023 and 454.
        const int k = std::min(n - start, MAX_BATCH);
        // Entries from k onward still hold the previous batch's matrices; passing k as the count
        // keeps them out of the draw.
        std::copy_n(matrices.begin() + start, k, batchMatrices.begin());
        if (block != nullptr) block->Clear();
        engine::Graphics::DrawMeshInstanced(*runtimeMesh, submesh, drawing, batchMatrices.data(), k, block,
                                            engine::ShadowCastingMode::Off, false, layer, nullptr,
                                            lightProbes);
    }
}

void InstancedMoleculeBatches::ReleaseMesh(const std::shared_ptr<engine::Mesh>& source) {
    // With cloning off, runtimeMesh goes on sharing the source after the release.
    if (cloneMeshAndExpandBounds && runtimeMesh && runtimeMesh != source) runtimeMesh.reset();
}

void InstancedMoleculeBatches::Describe(engine::Fields<InstancedMoleculeBatches>& f) {
    f.Field("material", &InstancedMoleculeBatches::material);
    f.Field("instancedMaterial", &InstancedMoleculeBatches::instancedMaterial);
    f.Field("visibleCount", &InstancedMoleculeBatches::visibleCount);
    f.Field("submeshIndex", &InstancedMoleculeBatches::submeshIndex);
    f.Field("cloneMeshAndExpandBounds", &InstancedMoleculeBatches::cloneMeshAndExpandBounds);
    f.Field("shaderScaleProperty", &InstancedMoleculeBatches::shaderScaleProperty);
    f.Field("maxCount", &InstancedMoleculeBatches::maxCount);
    f.Field("scale", &InstancedMoleculeBatches::scale);
}

}  // namespace lab::experiments
