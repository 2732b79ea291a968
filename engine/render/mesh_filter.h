// MeshFilter: the mesh a MeshRenderer on the same object shows.
//
// sharedMesh is the asset; mesh() makes this filter's own copy on first access (named
// "<name> Instance") so changes to it stay with this object.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/render/mesh.h"

namespace engine {

class MeshFilter final : public Component {
  public:
    MeshFilter() = default;
    MeshFilter(const MeshFilter& other) : Component(other), _mesh(other._mesh) {}

    const std::shared_ptr<Mesh>& sharedMesh() const { return _mesh; }
    void SetSharedMesh(std::shared_ptr<Mesh> mesh) {
        _mesh = std::move(mesh);
        _owned = false;
    }
    // Null when there is no mesh.
    std::shared_ptr<Mesh> mesh() {
        if (_mesh && !_owned) {
            auto copy = _mesh->Clone();
            copy->SetName(_mesh->name() + " Instance");
            _mesh = std::move(copy);
            _owned = true;
        }
        return _mesh;
    }
    void SetMesh(std::shared_ptr<Mesh> mesh) {
        _mesh = std::move(mesh);
        _owned = _mesh != nullptr;
    }

    static void Describe(Fields<MeshFilter>& f) { f.Field("sharedMesh", &MeshFilter::_mesh); }

  private:
    std::shared_ptr<Mesh> _mesh;
    bool _owned = false;
};

}  // namespace engine
