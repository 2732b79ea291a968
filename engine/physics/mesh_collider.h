// A mesh collider, simulated as the convex hull of the mesh's vertices (local units, scaled by the
// world scale). The render module's meshes hand their vertices over with SetVertices; a collider
// without vertices takes no part in the world.
#pragma once

#include <vector>

#include "engine/physics/collider.h"

namespace engine {

class MeshCollider final : public Collider {
  public:
    MeshCollider() = default;
    MeshCollider(const MeshCollider&) = default;

    // Scene documents: the collider's fields, then "vertices".
    static void Describe(Fields<MeshCollider>& f);

    const std::vector<Vector3>& vertices() const { return _vertices; }
    void SetVertices(std::vector<Vector3> vertices);
    // Always true: the shape is the convex hull.
    bool convex() const { return true; }

  protected:
    physics_detail::ColliderGeometry Geometry(Vector3 scale) const override;

  private:
    std::vector<Vector3> _vertices;
};

}  // namespace engine
