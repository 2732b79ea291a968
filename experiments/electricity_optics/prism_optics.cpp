/*
 * Treats the glass as the space behind a set of outward-facing planes and follows a beam through
 * it. IntersectConvex finds where a ray enters and leaves that space; ComputePath calls it twice,
 * from the air for the entry and from just inside for the exit, and Refract turns the beam at each
 * face. Directions must have unit length, as the distances and the sines rest on it.
 */
#include "experiments/electricity_optics/prism_optics.h"

#include <cmath>
#include <limits>

namespace lab::electricity_optics {

namespace {

using engine::Vector3;

constexpr float kParallel = 0.00000001f;
// A cosine: 0.995 is about 5.7 degrees, so sides whose normals differ by less count as one face.
constexpr float kSameFace = 0.995f;
constexpr float kInnerStart = 0.0001f;
constexpr float kInnerMiss = 5.0f;
constexpr float kReflectedStub = 3.0f;

Vector3 TriangleNormal(const engine::Mesh& mesh, int a, int b, int c) {
    const auto& normals = mesh.normals();
    if (normals.size() == mesh.vertices().size())
        return (normals[static_cast<std::size_t>(a)] + normals[static_cast<std::size_t>(b)] +
                normals[static_cast<std::size_t>(c)]) /
               3.0f;
    const auto& v = mesh.vertices();
    return Vector3::Cross(v[static_cast<std::size_t>(b)] - v[static_cast<std::size_t>(a)],
                          v[static_cast<std::size_t>(c)] - v[static_cast<std::size_t>(a)]);
}

}  // namespace

PrismFace::PrismFace(Vector3 normal, Vector3 point) : localNormal(normal.normalized()), localPoint(point) {}

std::vector<PrismFace> ExtractFacesFromMesh(const engine::Mesh& mesh) {
    std::vector<PrismFace> faces;
    const std::vector<int> triangles = mesh.triangles();
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const Vector3 normal =
            TriangleNormal(mesh, triangles[t], triangles[t + 1], triangles[t + 2]).normalized();
        bool known = false;
        for (const PrismFace& face : faces) {
            // Later triangles are compared with the first one of each side. A zero normal has a
            // dot of 0 with every face, so it is added each time; IntersectConvex then skips it,
            // as denom and num are both 0.
            if (Vector3::Dot(face.localNormal, normal) > kSameFace) {
                known = true;
                break;
            }
        }
        if (!known) faces.emplace_back(normal, mesh.vertices()[static_cast<std::size_t>(triangles[t])]);
    }
    return faces;
}

bool IntersectConvex(Vector3 origin, Vector3 dir, const PrismPlacement& prism, ConvexHit& hit) {
    hit.tNear = -std::numeric_limits<float>::infinity();
    hit.tFar = std::numeric_limits<float>::infinity();
    hit.nearNormal = Vector3::zero();
    hit.farNormal = Vector3::zero();
    const engine::Matrix4x4 normalToWorld = prism.localToWorld.inverse().transpose();
    for (const PrismFace& face : prism.faces) {
        const Vector3 n = normalToWorld.MultiplyVector(face.localNormal).normalized();
        const Vector3 p = prism.localToWorld.MultiplyPoint3x4(face.localPoint);
        const float denom = Vector3::Dot(dir, n);
        const float num = Vector3::Dot(n, p - origin);
        if (std::fabs(denom) < kParallel) {
            // num is negative when the origin lies in front of the face, and a ray parallel to
            // that face never gets behind it.
            if (num < 0.0f) return false;
            continue;
        }
        const float t = num / denom;
        // The ray is inside only after the last plane it enters and before the first it leaves. In
        // the test wedge, a ray from (-3, 0.3, 0) along +x meets the slopes at t 2.673 and 3.327.
        if (denom < 0.0f && t > hit.tNear) {
            hit.tNear = t;
            hit.nearNormal = n;
        } else if (denom > 0.0f && t < hit.tFar) {
            hit.tFar = t;
            hit.farNormal = n;
        }
    }
    // tNear may be negative, when the origin is already inside. With no faces the result is true
    // with infinite distances, so callers check tNear too.
    return hit.tFar > 0.0f && hit.tFar >= hit.tNear;
}

std::optional<Vector3> Refract(Vector3 incidentDir, Vector3 normal, float n1, float n2) {
    const float eta = n1 / n2;
    const float c = Vector3::Dot(incidentDir, normal);
    // The squared sine of the refracted angle. From index 1.5 into air at 60 degrees it is 2.25 *
    // 0.75 = 1.6875, so no ray gets out.
    const float k = eta * eta * (1.0f - c * c);
    if (k > 1.0f) return std::nullopt;
    return (incidentDir * eta + normal * (-eta * c - std::sqrt(1.0f - k))).normalized();
}

Vector3 ReflectAbout(Vector3 direction, Vector3 normal) {
    return direction - normal * (2.0f * Vector3::Dot(direction, normal));
}

BeamPath ComputePath(const PrismPlacement& prism, Vector3 origin, Vector3 direction, float ior,
                     float airRayLength) {
    BeamPath path;
    path.Add(origin);
    ConvexHit hit;
    if (!IntersectConvex(origin, direction, prism, hit) || hit.tNear <= 0.0f) {
        path.Add(origin + direction * airRayLength);
        return path;
    }
    const Vector3 entry = origin + direction * hit.tNear;
    path.Add(entry);
    const std::optional<Vector3> inside = Refract(direction, hit.nearNormal, 1.0f, ior);
    if (!inside) {
        path.Add(entry + direction * airRayLength);
        return path;
    }
    const Vector3 d = *inside;
    const Vector3 start = entry + d * kInnerStart;
    ConvexHit inner;
    // Close to an edge the small step inside can already pass the far face; tFar is then negative
    // and the beam ends in a short stub.
    if (!IntersectConvex(start, d, prism, inner)) {
        path.Add(start + d * kInnerMiss);
        return path;
    }
    const Vector3 exit = start + d * inner.tFar;
    path.Add(exit);
    // The far normal points along the beam and Refract needs one facing it, hence the minus.
    // ReflectAbout gives the same for either sign.
    if (const std::optional<Vector3> out = Refract(d, -inner.farNormal, ior, 1.0f)) {
        path.Add(exit + *out * airRayLength);
        return path;
    }
    path.Add(exit + ReflectAbout(d, inner.farNormal) * kReflectedStub);
    return path;
}

BeamPath ComputeEntryReflectionPath(const PrismPlacement& prism, Vector3 origin, Vector3 direction,
                                    float reflectionRayLength) {
    BeamPath path;
    ConvexHit hit;
    // The same entry test as in ComputePath, so both paths share the entry point exactly.
    if (!IntersectConvex(origin, direction, prism, hit) || hit.tNear <= 0.0f) return path;
    const Vector3 entry = origin + direction * hit.tNear;
    path.Add(entry);
    path.Add(entry + ReflectAbout(direction, hit.nearNormal) * reflectionRayLength);
    return path;
}

}  // namespace lab::electricity_optics
