// Mesh: vertices, normals, uvs, colours, index lists per sub-mesh, bounds and blend shapes. Headless
// the data is only kept and computed on (bounds, normals, baked shapes); nothing is uploaded.
//
// Rules it keeps:
// - Index lists hold triangles (three indices each) that refer to existing vertices; a list that
//   does not is refused with an error line and the mesh stays as it was. Vertices fewer than the
//   triangles refer to are refused the same way.
// - Setting triangles recomputes the bounds (as the render pipeline does); setting vertices does not:
//   call RecalculateBounds. A mesh read from a document computes its bounds on first use.
// - Blend-shape frames carry one delta per vertex; a weight is applied linearly up to its frame's
//   weight (100 for a single-frame shape) and between frames.
// - Meshes are shared objects; Clone gives an independent copy with the same name.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/bounds.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/serial/data_asset.h"

namespace engine {

struct SubMeshDescriptor {
    int indexStart = 0;
    int indexCount = 0;
    int firstVertex = 0;
    int vertexCount = 0;
    Bounds bounds;
};

struct BlendShapeFrame {
    float weight = 100.0f;
    std::vector<Vector3> deltaVertices;
    std::vector<Vector3> deltaNormals;

    static void Describe(Fields<BlendShapeFrame>& f);
};

struct BlendShape {
    std::string name;
    std::vector<BlendShapeFrame> frames;

    static void Describe(Fields<BlendShape>& f);
};

// Index lists of a mesh's sub-meshes. In documents: a flat list of indices (one sub-mesh) or a list
// of such lists.
struct MeshIndexLists {
    std::vector<std::vector<int>> lists;
};

template <>
struct JsonCodec<MeshIndexLists> {
    static void Read(const Json& j, MeshIndexLists& v, JsonReadContext& context);
    static void Write(const MeshIndexLists& v, Json& out);
};

class Mesh final : public DataAsset, public std::enable_shared_from_this<Mesh> {
  public:
    Mesh() = default;
    Mesh(const Mesh& other);
    Mesh& operator=(const Mesh&) = delete;

    // A unit cube centred on the origin: 24 vertices (4 per face, so faces have their own normals),
    // 12 triangles, named "Cube".
    static std::shared_ptr<Mesh> CreateCube();

    const std::string& name() const { return _name.empty() ? DataAsset::name() : _name; }
    void SetName(std::string name) { _name = std::move(name); }

    std::shared_ptr<Mesh> Clone() const;

    int vertexCount() const { return static_cast<int>(_vertices.size()); }
    const std::vector<Vector3>& vertices() const { return _vertices; }
    bool SetVertices(std::vector<Vector3> vertices);
    const std::vector<Vector3>& normals() const { return _normals; }
    // Empty or one per vertex; anything else is refused with an error line.
    bool SetNormals(std::vector<Vector3> normals);
    const std::vector<Vector2>& uv() const { return _uv; }
    bool SetUVs(std::vector<Vector2> uv);
    const std::vector<Color>& colors() const { return _colors; }
    bool SetColors(std::vector<Color> colors);

    int subMeshCount() const { return static_cast<int>(_indices.lists.size()); }
    // New sub-meshes start empty; dropped ones lose their triangles.
    void SetSubMeshCount(int count);
    // Every sub-mesh's triangles, in sub-mesh order.
    std::vector<int> triangles() const;
    // Replaces everything with one sub-mesh.
    bool SetTriangles(std::vector<int> triangles);
    bool SetTriangles(std::vector<int> triangles, int submesh);
    // Empty (with an error line) for a sub-mesh out of range.
    const std::vector<int>& GetTriangles(int submesh) const;
    int GetIndexCount(int submesh) const;
    SubMeshDescriptor GetSubMesh(int submesh) const;

    Bounds bounds() const;
    void SetBounds(const Bounds& bounds);
    void RecalculateBounds();
    // Area-weighted face normals, normalised per vertex (a vertex in no triangle gets (0, 0, 0)).
    void RecalculateNormals();
    void Clear();

    int blendShapeCount() const { return static_cast<int>(_blendShapes.size()); }
    // Empty for an index out of range.
    const std::string& GetBlendShapeName(int shapeIndex) const;
    int GetBlendShapeIndex(std::string_view shapeName) const;
    int GetBlendShapeFrameCount(int shapeIndex) const;
    float GetBlendShapeFrameWeight(int shapeIndex, int frameIndex) const;
    // Adds a frame to the named shape (creating it). Deltas must have one entry per vertex (normals may
    // be empty); frame weights must increase. Otherwise refused with an error line.
    bool AddBlendShapeFrame(std::string_view shapeName, float frameWeight, std::vector<Vector3> deltaVertices,
                            std::vector<Vector3> deltaNormals = {});
    void ClearBlendShapes() { _blendShapes.clear(); }
    // The mesh's vertices and normals with the shapes applied at `weights` (0..100, by shape index;
    // missing weights count as 0).
    void ApplyBlendShapes(std::span<const float> weights, std::vector<Vector3>& vertices,
                          std::vector<Vector3>& normals) const;

    static void Describe(Fields<Mesh>& f);

  private:
    bool IndicesFit(const std::vector<int>& indices, std::size_t vertexCount, std::string_view what) const;
    int MaxIndex() const;

    std::string _name;
    std::vector<Vector3> _vertices;
    std::vector<Vector3> _normals;
    std::vector<Vector2> _uv;
    std::vector<Color> _colors;
    MeshIndexLists _indices;
    std::vector<BlendShape> _blendShapes;
    mutable Bounds _bounds;
    mutable bool _boundsValid = false;
};

}  // namespace engine
