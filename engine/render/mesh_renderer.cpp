/*
 * Derives the local box from the MeshFilter's shared mesh on each call, without making the
 * filter's own copy.
 */
#include "engine/render/mesh_renderer.h"

#include "engine/serial/engine_codecs.h"

namespace engine {

Bounds MeshRenderer::localBounds() const {
    const auto* filter = GetComponent<MeshFilter>();
    if (!filter || !filter->sharedMesh()) return Bounds();
    return filter->sharedMesh()->bounds();
}

}  // namespace engine
