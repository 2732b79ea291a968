// MeshRenderer: shows the MeshFilter's mesh on the same object; its bounds are that mesh's.
#pragma once

#include "engine/render/mesh_filter.h"
#include "engine/render/renderer.h"

namespace engine {

class MeshRenderer final : public Renderer {
  public:
    MeshRenderer() = default;
    MeshRenderer(const MeshRenderer&) = default;

    // The filter's mesh bounds; an empty box at the origin without a filter or mesh.
    Bounds localBounds() const override;

    static void Describe(Fields<MeshRenderer>& f) { f.Base<Renderer>(); }
};

}  // namespace engine
