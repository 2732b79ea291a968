// SkinnedMeshRenderer: a mesh deformed by blend-shape weights. Headless there is no bone skinning:
// the shape is the mesh with its blend shapes applied, and BakeMesh writes exactly that.
//
// Rules it keeps:
// - Weights are by blend-shape index, 0 to 100 (values outside are clamped); an index the mesh does
//   not have is refused with an error line (Get returns 0).
// - Weights belong to the renderer, not the mesh: two renderers on one mesh keep their own.
// - localBounds is the mesh's bounds unless set.
#pragma once

#include <memory>
#include <vector>

#include "engine/render/mesh.h"
#include "engine/render/renderer.h"

namespace engine {

class SkinnedMeshRenderer final : public Renderer {
  public:
    SkinnedMeshRenderer() = default;
    SkinnedMeshRenderer(const SkinnedMeshRenderer&) = default;

    const std::shared_ptr<Mesh>& sharedMesh() const { return _mesh; }
    void SetSharedMesh(std::shared_ptr<Mesh> mesh) { _mesh = std::move(mesh); }

    float GetBlendShapeWeight(int index) const;
    void SetBlendShapeWeight(int index, float weight);

    // Overwrites `mesh` with the current shape: vertices and normals with the weights applied, and the
    // shared mesh's uvs, colours and triangles. Refused (error line) without a shared mesh.
    void BakeMesh(Mesh& mesh) const;

    Bounds localBounds() const override;
    void SetLocalBounds(const Bounds& bounds) {
        _localBounds = bounds;
        _localBoundsSet = true;
    }
    bool updateWhenOffscreen = false;

    static void Describe(Fields<SkinnedMeshRenderer>& f);

  private:
    std::shared_ptr<Mesh> _mesh;
    std::vector<float> _weights;
    Bounds _localBounds;
    bool _localBoundsSet = false;
};

}  // namespace engine
