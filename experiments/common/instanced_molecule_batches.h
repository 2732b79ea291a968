// The drawing scaffold the molecule experiments share (the gas-laws piston, the polar-molecule box,
// the balloon): a few thousand identical molecules kept in flat per-molecule arrays and drawn
// through the engine's instanced drawing, never one scene object per molecule.
//
// A user derives from InstancedMoleculeBatches, lists its fields with f.Base<InstancedMoleculeBatches>(),
// and:
// - when enabled: PrepareMesh (with its simulation box and molecule-scale measure), then
//   usedSubmesh = PickSubmesh(runtimeMesh, submeshIndex), then PrepareArrays for its own arrays;
// - every frame, after its simulation: DrawMolecules;
// - when disabled: ReleaseMesh.
//
// Rules it keeps:
// - Every per-molecule array has length maxCount and is reallocated only when maxCount changes; a
//   frame allocates nothing (the staging array of 1023 and the property block are reused).
// - A frame draws min(n, maxCount) molecules in ceil(n / 1023) submissions, each with the property
//   block cleared, no shadows cast or received, no light probes, every camera, the object's layer.
// - The private copy of the mesh ("<source> (RuntimeClone)") has bounds covering the whole
//   simulation volume, so the molecules are not culled as one small molecule; it is the
//   component's own and is destroyed when the component is disabled. The source mesh and the
//   materials belong to the scene.
#pragma once

#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/render/graphics.h"
#include "engine/render/material.h"
#include "engine/render/material_property_block.h"
#include "engine/render/mesh.h"
#include "engine/serial/type_registry.h"

namespace lab::experiments {

class InstancedMoleculeBatches : public engine::Component {
  public:
    static constexpr int MAX_BATCH = 1023;
    static constexpr std::string_view kCloneSuffix = " (RuntimeClone)";

    std::shared_ptr<engine::Material> material;
    std::shared_ptr<engine::Material> instancedMaterial;
    int visibleCount = 150;
    int submeshIndex = -1;
    bool cloneMeshAndExpandBounds = true;
    std::string shaderScaleProperty;
    int maxCount = 5000;
    float scale = 0.1f;

    std::vector<engine::Matrix4x4> matrices;
    std::vector<engine::Matrix4x4> batchMatrices;
    std::optional<engine::MaterialPropertyBlock> mpb;
    std::shared_ptr<engine::Mesh> runtimeMesh;
    int usedSubmesh = 0;

    // The submesh to draw: the requested one when it exists and has triangles, else the first
    // that has any, else 0.
    static int PickSubmesh(const engine::Mesh* mesh, int requested);

    // instancedMaterial when set, else material; null when neither is.
    engine::Material* DrawingMaterial() const;

  protected:
    InstancedMoleculeBatches() = default;

    // runtimeMesh = the source, or (cloning on) a fresh copy with bounds from the user's box.
    void PrepareMesh(const std::shared_ptr<engine::Mesh>& source, engine::Vector3 simulationBox,
                     float moleculeScaleMeasure);
    // The copy's bounds: the box plus a pad of max(0.1, 4 x the measure), about the local origin.
    void UpdateRuntimeBounds(engine::Vector3 simulationBox, float moleculeScaleMeasure);
    // The copy's bounds: a box of `size` about the local origin; the source mesh is never touched.
    void SetRuntimeBounds(engine::Vector3 size);
    // matrices, the staging array and the property block; the user's arrays through PrepareArray.
    void PrepareArrays();
    template <class T>
    void PrepareArray(std::vector<T>& values) const {
        const auto length = static_cast<std::size_t>(std::max(maxCount, 0));
        if (values.size() != length) values.assign(length, T{});
    }
    // Entries 0 .. n-1 of matrices: the molecules at their local positions (through the object's
    // transform), each turned by its rotation (none given: identity), all scaled by s. Returns n as
    // clamped to the arrays.
    int BuildMatrices(int n, std::span<const engine::Vector3> localPositions,
                      std::span<const engine::Quaternion> rotations, float s);
    // BuildMatrices, then the draw. A missing material skips the drawing, not the matrices.
    void DrawMolecules(int n, std::span<const engine::Vector3> localPositions,
                       std::span<const engine::Quaternion> rotations, float s);
    // Entries 0 .. n-1 of matrices in batches of at most 1023 through the staging array, shadows off,
    // every camera, the object's layer. A block, when given, is cleared before each batch.
    void SubmitMatrices(int n, engine::Material& drawing, engine::MaterialPropertyBlock* block, int submesh,
                        engine::LightProbeUsage lightProbes);
    // The copy is destroyed at once; the source mesh is never touched.
    void ReleaseMesh(const std::shared_ptr<engine::Mesh>& source);

  public:
    // The scaffold's fields; a user lists them with f.Base<InstancedMoleculeBatches>().
    static void Describe(engine::Fields<InstancedMoleculeBatches>& f);
};

}  // namespace lab::experiments
