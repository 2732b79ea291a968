// The geometry of a laser beam through a glass prism: the prism's face planes read from its mesh,
// the slab test of a ray against them, Snell's law at a face, and the beam traced in and out of the
// glass (or reflected inside it past the critical angle), with the faint reflection at the entry.
//
// Rules it keeps:
// - The prism is any convex mesh. Triangles whose averaged normals agree (dot above 0.995) are one
//   face: the first triangle of a flat side gives its point. A mesh without vertex normals takes each
//   triangle's own (clockwise winding faces out, as the mesh's normals are recomputed).
// - Face normals reach the world by the inverse transpose of the prism's world matrix, so a prism
//   scaled unevenly keeps its planes; face points by the matrix itself.
// - A path has at most four points and no bounce beyond the first inside the glass: the origin,
//   the entry, the exit and the ray leaving it (or a 3-unit stub mirrored at the exit face).
// - Nothing here allocates: paths are fixed-size.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "engine/math/matrix4x4.h"
#include "engine/math/vector.h"
#include "engine/render/mesh.h"

namespace lab::electricity_optics {

struct PrismFace {
    PrismFace() = default;
    // The normal is normalised; one of length 0.00001 or less becomes zero.
    PrismFace(engine::Vector3 normal, engine::Vector3 point);

    engine::Vector3 localNormal;
    engine::Vector3 localPoint;
};

// The faces of the mesh in the order found.
std::vector<PrismFace> ExtractFacesFromMesh(const engine::Mesh& mesh);

// The prism as the tracer sees it: its faces and where it stands.
struct PrismPlacement {
    std::span<const PrismFace> faces;
    engine::Matrix4x4 localToWorld = engine::Matrix4x4::identity();
};

struct ConvexHit {
    float tNear = 0.0f;
    float tFar = 0.0f;
    engine::Vector3 nearNormal;
    engine::Vector3 farNormal;
};

// Whether the ray (origin, dir) meets the prism; the entering and leaving distances along dir and
// the world normals of those faces in `hit`.
bool IntersectConvex(engine::Vector3 origin, engine::Vector3 dir, const PrismPlacement& prism,
                     ConvexHit& hit);

// The refracted direction for a normal facing the incoming ray, from index n1 into n2; none past
// the critical angle.
std::optional<engine::Vector3> Refract(engine::Vector3 incidentDir, engine::Vector3 normal, float n1,
                                       float n2);

// `direction` mirrored about `normal`.
engine::Vector3 ReflectAbout(engine::Vector3 direction, engine::Vector3 normal);

// A traced polyline of up to four points.
struct BeamPath {
    static constexpr int kMaxPoints = 4;

    std::array<engine::Vector3, kMaxPoints> points{};
    int count = 0;

    void Add(engine::Vector3 point) { points[static_cast<std::size_t>(count++)] = point; }
    std::span<const engine::Vector3> view() const { return {points.data(), static_cast<std::size_t>(count)}; }
};

// The beam from `origin` along `direction` through a prism of index `ior`; a beam in air is drawn
// `airRayLength` long.
BeamPath ComputePath(const PrismPlacement& prism, engine::Vector3 origin, engine::Vector3 direction,
                     float ior, float airRayLength);

// The reflection at the entry face, `reflectionRayLength` long; empty when the beam does not enter.
BeamPath ComputeEntryReflectionPath(const PrismPlacement& prism, engine::Vector3 origin,
                                    engine::Vector3 direction, float reflectionRayLength);

}  // namespace lab::electricity_optics
