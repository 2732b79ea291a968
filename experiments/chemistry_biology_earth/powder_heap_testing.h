// A powder heap for the bench tests: a skinned cube whose mesh has the four shape targets the heap
// controllers animate.
#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/render/mesh.h"
#include "engine/render/skinned_mesh_renderer.h"

namespace lab::testing {

inline engine::SkinnedMeshRenderer& PowderHeap(const std::string& name) {
    auto mesh = engine::Mesh::CreateCube();
    for (int i = 0; i < 4; ++i)
        mesh->AddBlendShapeFrame("Shape" + std::to_string(i), 100,
                                 std::vector<engine::Vector3>(static_cast<std::size_t>(mesh->vertexCount())));
    auto& heap = engine::GameObject::Create(name).AddComponent<engine::SkinnedMeshRenderer>();
    heap.SetSharedMesh(mesh);
    return heap;
}

}  // namespace lab::testing
