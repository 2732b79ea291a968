// Prism meshes for the tests and the benchmark: a 60-degree glass wedge with split vertices and its
// faces' normals, and a dense convex solid of many flat faces.
#pragma once

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "engine/math/vector.h"
#include "engine/render/mesh.h"

namespace lab::electricity_optics::testing {

// A base corner of the wedge's triangle, and its apex.
inline const engine::Vector3 kPrismLeft{-0.5f, 0, 0};
inline const engine::Vector3 kPrismRight{0.5f, 0, 0};
inline const engine::Vector3 kPrismApex{0, 0.8660254f, 0};

// Appends a flat face (a convex polygon, clockwise seen from outside) as a fan of triangles with
// its own vertices, all carrying `normal`.
inline void AddFlatFace(std::vector<engine::Vector3>& vertices, std::vector<engine::Vector3>& normals,
                        std::vector<int>& triangles, const std::vector<engine::Vector3>& corners,
                        engine::Vector3 normal) {
    const int first = static_cast<int>(vertices.size());
    for (const auto& corner : corners) {
        vertices.push_back(corner);
        normals.push_back(normal);
    }
    for (int i = 1; i + 1 < static_cast<int>(corners.size()); ++i) {
        triangles.push_back(first);
        triangles.push_back(first + i);
        triangles.push_back(first + i + 1);
    }
}

// An equilateral wedge: the triangle kPrismLeft, kPrismApex, kPrismRight across z -0.5..0.5; five
// faces (base, two slopes, front and back), eight triangles.
inline std::shared_ptr<engine::Mesh> WedgePrism() {
    using engine::Vector3;
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;
    std::vector<int> triangles;
    const Vector3 front{0, 0, -0.5f};
    const Vector3 back{0, 0, 0.5f};
    const Vector3 l = kPrismLeft, r = kPrismRight, a = kPrismApex;
    const float s = std::sqrt(3.0f) / 2.0f;
    AddFlatFace(vertices, normals, triangles, {l + front, r + front, r + back, l + back}, {0, -1, 0});
    AddFlatFace(vertices, normals, triangles, {l + front, l + back, a + back, a + front}, {-s, 0.5f, 0});
    AddFlatFace(vertices, normals, triangles, {r + front, a + front, a + back, r + back}, {s, 0.5f, 0});
    AddFlatFace(vertices, normals, triangles, {l + front, a + front, r + front}, {0, 0, -1});
    AddFlatFace(vertices, normals, triangles, {l + back, r + back, a + back}, {0, 0, 1});
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->SetVertices(std::move(vertices));
    mesh->SetNormals(std::move(normals));
    mesh->SetTriangles(std::move(triangles));
    return mesh;
}

// The convex solid whose faces touch the unit sphere at `faceCount` directions spread evenly over
// it (a golden-angle spiral); each face's polygon is cut from its plane by all the others and
// drawn as `trianglesPerFace` slivers fanned from its centre, every vertex carrying the face normal.
inline std::shared_ptr<engine::Mesh> DenseConvexSolid(int faceCount, int trianglesPerFace) {
    using engine::Vector3;
    std::vector<Vector3> directions;
    const float golden = std::numbers::pi_v<float> * (3.0f - std::sqrt(5.0f));
    for (int i = 0; i < faceCount; ++i) {
        const float y = 1.0f - 2.0f * (static_cast<float>(i) + 0.5f) / static_cast<float>(faceCount);
        const float ring = std::sqrt(1.0f - y * y);
        const float phi = golden * static_cast<float>(i);
        directions.push_back({ring * std::cos(phi), y, ring * std::sin(phi)});
    }
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;
    std::vector<int> triangles;
    for (const Vector3& n : directions) {
        // A square in the face's plane, large enough to hold the face, cut by every other plane.
        const Vector3 u =
            Vector3::Cross(n, std::fabs(n.y) < 0.9f ? Vector3::up() : Vector3::right()).normalized();
        const Vector3 v = Vector3::Cross(n, u);
        std::vector<Vector3> polygon{n + (u + v) * 2.0f, n + (u - v) * 2.0f, n + (-u - v) * 2.0f,
                                     n + (v - u) * 2.0f};
        for (const Vector3& m : directions) {
            if (&m == &n) continue;
            std::vector<Vector3> kept;
            for (std::size_t i = 0; i < polygon.size(); ++i) {
                const Vector3 p = polygon[i];
                const Vector3 q = polygon[(i + 1) % polygon.size()];
                const float dp = Vector3::Dot(m, p) - 1.0f;
                const float dq = Vector3::Dot(m, q) - 1.0f;
                if (dp <= 0) kept.push_back(p);
                if ((dp < 0) != (dq < 0)) kept.push_back(p + (q - p) * (dp / (dp - dq)));
            }
            polygon = std::move(kept);
        }
        Vector3 centre = Vector3::zero();
        for (const Vector3& p : polygon) centre += p;
        centre = centre / static_cast<float>(polygon.size());
        // Slivers spread over the polygon's edges so the face has exactly trianglesPerFace triangles.
        const int edges = static_cast<int>(polygon.size());
        for (int e = 0; e < edges; ++e) {
            const int slivers = trianglesPerFace / edges + (e < trianglesPerFace % edges ? 1 : 0);
            const Vector3 p = polygon[static_cast<std::size_t>(e)];
            const Vector3 q = polygon[static_cast<std::size_t>((e + 1) % edges)];
            for (int k = 0; k < slivers; ++k) {
                const int first = static_cast<int>(vertices.size());
                vertices.push_back(centre);
                vertices.push_back(p + (q - p) * (static_cast<float>(k) / static_cast<float>(slivers)));
                vertices.push_back(p + (q - p) * (static_cast<float>(k + 1) / static_cast<float>(slivers)));
                for (int c = 0; c < 3; ++c) {
                    normals.push_back(n);
                    triangles.push_back(first + c);
                }
            }
        }
    }
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->SetVertices(std::move(vertices));
    mesh->SetNormals(std::move(normals));
    mesh->SetTriangles(std::move(triangles));
    return mesh;
}

}  // namespace lab::electricity_optics::testing
