/*
 * Stores blend-shape weights for a shared mesh and turns them into geometry on request. Setting a
 * weight only records a number; the deformation is worked out when BakeMesh hands the weights to
 * the mesh's ApplyBlendShapes and writes the result into a mesh the caller owns. The weight list
 * grows as weights are set, so it can be shorter than the mesh's blend-shape count.
 */
#include "engine/render/skinned_mesh_renderer.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/serial/engine_codecs.h"

namespace engine {

namespace {
// Takes the mesh pointer unchecked, since both callers also come here without a mesh; the count
// then reads 0.
std::string OutOfRange(int index, const std::shared_ptr<Mesh>& mesh, const std::string& objectName) {
    return "SkinnedMeshRenderer: blend shape index " + std::to_string(index) +
           " out of range (count=" + std::to_string(mesh ? mesh->blendShapeCount() : 0) + ") on " +
           objectName;
}
}  // namespace

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
    if (!_mesh || index < 0 || index >= _mesh->blendShapeCount()) {
        Log::Error(OutOfRange(index, _mesh, name()));
        return 0.0f;
    }
    const auto i = static_cast<std::size_t>(index);
    // An index the mesh has but the list does not reach has no stored weight and counts as 0.
    return i < _weights.size() ? _weights[i] : 0.0f;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
    if (!_mesh || index < 0 || index >= _mesh->blendShapeCount()) {
        Log::Error(OutOfRange(index, _mesh, name()));
        return;
    }
    const auto i = static_cast<std::size_t>(index);
    // Setting index 3 on an empty list makes four entries, the first three 0.
    if (i >= _weights.size()) _weights.resize(i + 1, 0.0f);
    _weights[i] = std::clamp(weight, 0.0f, 100.0f);
}

void SkinnedMeshRenderer::BakeMesh(Mesh& mesh) const {
    if (!_mesh) {
        Log::Error("SkinnedMeshRenderer.BakeMesh: " + name() + " has no mesh");
        return;
    }
    // The Clear below would wipe the uvs, colours and triangles that are still to be read from the
    // source.
    if (&mesh == _mesh.get()) {
        Log::Error("SkinnedMeshRenderer.BakeMesh: cannot bake " + name() + " into its own shared mesh");
        return;
    }
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;
    _mesh->ApplyBlendShapes(_weights, vertices, normals);
    mesh.Clear();
    mesh.SetVertices(std::move(vertices));
    mesh.SetNormals(std::move(normals));
    mesh.SetUVs(_mesh->uv());
    mesh.SetColors(_mesh->colors());
    mesh.SetSubMeshCount(_mesh->subMeshCount());
    for (int s = 0; s < _mesh->subMeshCount(); ++s) mesh.SetTriangles(_mesh->GetTriangles(s), s);
    mesh.RecalculateBounds();
}

Bounds SkinnedMeshRenderer::localBounds() const {
    if (_localBoundsSet) return _localBounds;
    return _mesh ? _mesh->bounds() : Bounds();
}

void SkinnedMeshRenderer::Describe(Fields<SkinnedMeshRenderer>& f) {
    f.Base<Renderer>()
        .Field("sharedMesh", &SkinnedMeshRenderer::_mesh)
        .Field("blendShapeWeights", &SkinnedMeshRenderer::_weights)
        .Field("updateWhenOffscreen", &SkinnedMeshRenderer::updateWhenOffscreen);
}

}  // namespace engine
