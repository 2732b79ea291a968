/*
 * Stores triangle geometry and its blend shapes, checking data as it enters through the setters.
 * Vertices come first: triangles, normals, uvs, colours and shape deltas are all measured against
 * the vertex count, and vertices cannot later shrink below an index in use. The bounds are a
 * lazily filled cache over the vertices, which a setter for triangles refreshes and a setter for
 * vertices leaves alone. A refused call logs an error and returns false. Baking shapes writes to
 * the caller's vectors and leaves the mesh unchanged.
 */
#include "engine/render/mesh.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/serial/engine_codecs.h"

namespace engine {

// The strings are the keys of a frame in a document, so renaming one changes the format, not just
// the code.
void BlendShapeFrame::Describe(Fields<BlendShapeFrame>& f) {
    f.Field("weight", &BlendShapeFrame::weight)
        .Field("deltaVertices", &BlendShapeFrame::deltaVertices)
        .Field("deltaNormals", &BlendShapeFrame::deltaNormals);
}

void BlendShape::Describe(Fields<BlendShape>& f) {
    f.Field("name", &BlendShape::name).Field("frames", &BlendShape::frames);
}

// Accepts both document forms and tells them apart by the first element alone: [0, 1, 2] becomes
// one sub-mesh, [[0, 1, 2], [0, 2, 3]] becomes two. Null leaves the value as it was, and any other
// non-array is a mismatch.
void JsonCodec<MeshIndexLists>::Read(const Json& j, MeshIndexLists& v, JsonReadContext& context) {
    if (j.is_null()) return;
    if (!j.is_array()) json_detail::ThrowMismatch("a list of indices", j);
    // The emptiness test must come before j[0]. An empty array counts as flat and so gives one
    // sub-mesh without indices.
    const bool nested = !j.empty() && j[0].is_array();
    if (!nested) {
        std::vector<int> flat;
        JsonCodec<std::vector<int>>::Read(j, flat, context);
        v.lists = {std::move(flat)};
        return;
    }
    JsonCodec<std::vector<std::vector<int>>>::Read(j, v.lists, context);
}

// Writes the nested form even for a single sub-mesh; the flat form is only read.
void JsonCodec<MeshIndexLists>::Write(const MeshIndexLists& v, Json& out) {
    JsonCodec<std::vector<std::vector<int>>>::Write(v.lists, out);
}

// The DataAsset base starts afresh, so the name is resolved through name() and kept in _name;
// otherwise a mesh named only by its base would lose its name in the copy. Calling bounds() fills
// the source's cache if it is stale, which is why the copy can start out valid.
Mesh::Mesh(const Mesh& other)
    : DataAsset(),
      std::enable_shared_from_this<Mesh>(),
      _name(other.name()),
      _vertices(other._vertices),
      _normals(other._normals),
      _uv(other._uv),
      _colors(other._colors),
      _indices(other._indices),
      _blendShapes(other._blendShapes),
      _bounds(other.bounds()),
      _boundsValid(true) {}

std::shared_ptr<Mesh> Mesh::Clone() const {
    return std::make_shared<Mesh>(*this);
}

// Builds each face from its normal n and two axes u and w = n x u. For n = (1, 0, 0), u is (0, 1,
// 0) and w is (0, 0, 1), so the corners run from (0.5, -0.5, -0.5) through (0.5, 0.5, -0.5) and
// (0.5, 0.5, 0.5) to (0.5, -0.5, 0.5).
std::shared_ptr<Mesh> Mesh::CreateCube() {
    auto mesh = std::make_shared<Mesh>();
    mesh->SetName("Cube");
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;
    std::vector<Vector2> uv;
    std::vector<int> triangles;
    const Vector3 axes[6] = {Vector3::right(), Vector3::left(),    Vector3::up(),
                             Vector3::down(),  Vector3::forward(), Vector3::back()};
    for (const Vector3& n : axes) {
        // Two axes spanning the face, ordered so the triangles wind clockwise seen from outside.
        const Vector3 u = std::abs(n.y) > 0.5f ? Vector3::right() : Vector3::up();
        const Vector3 w = Vector3::Cross(n, u);
        // Index of the face's first corner. The third face starts at 8 and gets the triangles 8,
        // 9, 10 and 8, 10, 11.
        const int base = static_cast<int>(vertices.size());
        const Vector3 c = n * 0.5f;
        vertices.push_back(c - u * 0.5f - w * 0.5f);
        vertices.push_back(c + u * 0.5f - w * 0.5f);
        vertices.push_back(c + u * 0.5f + w * 0.5f);
        vertices.push_back(c - u * 0.5f + w * 0.5f);
        for (int i = 0; i < 4; ++i) normals.push_back(n);
        uv.insert(uv.end(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
        triangles.insert(triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    // Vertices go in before the rest, because the other setters compare against the vertex count
    // and would refuse their data on an empty mesh. SetTriangles comes last and computes the
    // bounds.
    mesh->SetVertices(std::move(vertices));
    mesh->SetNormals(std::move(normals));
    mesh->SetUVs(std::move(uv));
    mesh->SetTriangles(std::move(triangles));
    return mesh;
}

int Mesh::MaxIndex() const {
    // With no indices the result stays -1, which is below any vertex count, so SetVertices then
    // accepts even an empty list.
    int highest = -1;
    for (const auto& list : _indices.lists)
        for (int i : list) highest = std::max(highest, i);
    return highest;
}

// Checks a list without changing the mesh, so callers can run it before they assign. An empty list
// passes, which is how a sub-mesh is emptied.
bool Mesh::IndicesFit(const std::vector<int>& indices, std::size_t vertexCount, std::string_view what) const {
    if (indices.size() % 3 != 0) {
        Log::Error("Mesh.SetTriangles: the index count of " + name() + " (" + std::to_string(indices.size()) +
                   ") is not a multiple of 3");
        return false;
    }
    for (int i : indices) {
        // The sign is tested first, since a negative index cast to size_t would turn into a huge
        // number.
        if (i < 0 || static_cast<std::size_t>(i) >= vertexCount) {
            Log::Error(std::string(what) + ": index " + std::to_string(i) + " of " + name() +
                       " is out of bounds (" + std::to_string(vertexCount) + " vertices)");
            return false;
        }
    }
    return true;
}

bool Mesh::SetVertices(std::vector<Vector3> vertices) {
    // The size is cast to int to keep the comparison signed; against an unsigned size, the -1 of a
    // mesh without triangles would look larger than any count.
    if (MaxIndex() >= static_cast<int>(vertices.size())) {
        Log::Error("Mesh.vertices is too small: the triangles of " + name() +
                   " refer to more vertices than the " + std::to_string(vertices.size()) + " supplied");
        return false;
    }
    // Blend shapes are kept even when the count changes; ApplyBlendShapes passes over frames whose
    // delta count no longer matches.
    _vertices = std::move(vertices);
    // Per-vertex data of another length no longer belongs to these vertices.
    if (_normals.size() != _vertices.size()) _normals.clear();
    if (_uv.size() != _vertices.size()) _uv.clear();
    if (_colors.size() != _vertices.size()) _colors.clear();
    return true;
}

namespace {
// Shared by the normal, uv and colour setters. An empty list is accepted and removes the
// attribute; the target is touched only after the length check.
template <class V>
bool SetPerVertex(std::vector<V>& target, std::vector<V> values, std::size_t vertexCount,
                  const std::string& meshName, std::string_view what) {
    if (!values.empty() && values.size() != vertexCount) {
        Log::Error("Mesh." + std::string(what) + ": " + std::to_string(values.size()) + " values for the " +
                   std::to_string(vertexCount) + " vertices of " + meshName);
        return false;
    }
    target = std::move(values);
    return true;
}
}  // namespace

bool Mesh::SetNormals(std::vector<Vector3> normals) {
    return SetPerVertex(_normals, std::move(normals), _vertices.size(), name(), "normals");
}

bool Mesh::SetUVs(std::vector<Vector2> uv) {
    return SetPerVertex(_uv, std::move(uv), _vertices.size(), name(), "uv");
}

bool Mesh::SetColors(std::vector<Color> colors) {
    return SetPerVertex(_colors, std::move(colors), _vertices.size(), name(), "colors");
}

void Mesh::SetSubMeshCount(int count) {
    // A negative count is raised to 0 before the cast, which would otherwise ask for an enormous
    // size. The bounds need no update because they cover the vertices, not the triangles.
    _indices.lists.resize(static_cast<std::size_t>(std::max(count, 0)));
}

std::vector<int> Mesh::triangles() const {
    std::vector<int> all;
    for (const auto& list : _indices.lists) all.insert(all.end(), list.begin(), list.end());
    return all;
}

bool Mesh::SetTriangles(std::vector<int> triangles) {
    if (!IndicesFit(triangles, _vertices.size(), "Mesh.SetTriangles")) return false;
    // Runs only after the check, so a refused list leaves the existing sub-meshes in place.
    _indices.lists.assign(1, std::move(triangles));
    RecalculateBounds();
    return true;
}

bool Mesh::SetTriangles(std::vector<int> triangles, int submesh) {
    if (submesh < 0 || submesh >= subMeshCount()) {
        // Sub-mesh 0 is the one exception to the range rule: on a mesh without sub-meshes it is
        // created here, so a first call needs no SetSubMeshCount.
        if (!(submesh == 0 && subMeshCount() == 0)) {
            Log::Error("Mesh.SetTriangles: sub-mesh " + std::to_string(submesh) + " of " + name() +
                       " is out of range (" + std::to_string(subMeshCount()) + " sub-meshes)");
            return false;
        }
        _indices.lists.resize(1);
    }
    if (!IndicesFit(triangles, _vertices.size(), "Mesh.SetTriangles")) return false;
    _indices.lists[static_cast<std::size_t>(submesh)] = std::move(triangles);
    RecalculateBounds();
    return true;
}

const std::vector<int>& Mesh::GetTriangles(int submesh) const {
    // Static because the method returns a reference, which must outlive the call when there is no
    // list to refer to.
    static const std::vector<int> none;
    if (submesh < 0 || submesh >= subMeshCount()) {
        Log::Error("Mesh.GetTriangles: sub-mesh " + std::to_string(submesh) + " of " + name() +
                   " is out of range");
        return none;
    }
    return _indices.lists[static_cast<std::size_t>(submesh)];
}

int Mesh::GetIndexCount(int submesh) const {
    if (submesh < 0 || submesh >= subMeshCount()) return 0;
    return static_cast<int>(_indices.lists[static_cast<std::size_t>(submesh)].size());
}

// Describes one sub-mesh as a range within the joined list that triangles() returns. After lists
// of 6 and 3 indices, sub-mesh 1 has indexStart 6 and indexCount 3. Out of range gives a default
// descriptor without an error line.
SubMeshDescriptor Mesh::GetSubMesh(int submesh) const {
    SubMeshDescriptor d;
    if (submesh < 0 || submesh >= subMeshCount()) return d;
    for (int i = 0; i < submesh; ++i) d.indexStart += GetIndexCount(i);
    const auto& list = _indices.lists[static_cast<std::size_t>(submesh)];
    d.indexCount = static_cast<int>(list.size());
    if (list.empty()) return d;
    int lo = list.front();
    int hi = list.front();
    bool first = true;
    for (int i : list) {
        lo = std::min(lo, i);
        hi = std::max(hi, i);
        const Vector3 v = _vertices[static_cast<std::size_t>(i)];
        // The box starts as a point at the first vertex; growing the default box instead would
        // pull the origin into it.
        if (first) {
            d.bounds = Bounds(v, Vector3::zero());
            first = false;
        } else {
            d.bounds.Encapsulate(v);
        }
    }
    // The range spans the lowest to the highest index, including vertices the list skips: 0, 2, 3
    // gives firstVertex 0 and vertexCount 4.
    d.firstVertex = lo;
    d.vertexCount = hi - lo + 1;
    return d;
}

// Const, yet it fills the mutable cache when that is stale. The box covers every vertex, whether
// or not a triangle uses it.
Bounds Mesh::bounds() const {
    if (!_boundsValid) {
        _bounds = Bounds();
        for (std::size_t i = 0; i < _vertices.size(); ++i) {
            if (i == 0)
                _bounds = Bounds(_vertices[0], Vector3::zero());
            else
                _bounds.Encapsulate(_vertices[i]);
        }
        _boundsValid = true;
    }
    return _bounds;
}

// The given box holds until RecalculateBounds, an accepted SetTriangles or Clear replaces it.
void Mesh::SetBounds(const Bounds& bounds) {
    _bounds = bounds;
    _boundsValid = true;
}

void Mesh::RecalculateBounds() {
    _boundsValid = false;
    (void)bounds();
}

void Mesh::RecalculateNormals() {
    std::vector<Vector3> normals(_vertices.size(), Vector3::zero());
    for (const auto& list : _indices.lists) {
        // Written as t + 2 < size because size - 2 would wrap around for a list shorter than two.
        for (std::size_t t = 0; t + 2 < list.size(); t += 3) {
            const auto a = static_cast<std::size_t>(list[t]);
            const auto b = static_cast<std::size_t>(list[t + 1]);
            const auto c = static_cast<std::size_t>(list[t + 2]);
            // Clockwise winding faces the viewer in the left-handed world; the cross product's
            // length weights each face by its area.
            const Vector3 n = Vector3::Cross(_vertices[b] - _vertices[a], _vertices[c] - _vertices[a]);
            normals[a] += n;
            normals[b] += n;
            normals[c] += n;
        }
    }
    // The guard leaves the zero sum of an unused vertex, or of one whose faces cancel out, as it
    // is instead of dividing by a zero length.
    for (auto& n : normals)
        if (n.sqrMagnitude() > 0.0f) n = n.normalized();
    _normals = std::move(normals);
}

// Empties vertices and indices together, without SetVertices' check against the triangles. The
// name stays.
void Mesh::Clear() {
    _vertices.clear();
    _normals.clear();
    _uv.clear();
    _colors.clear();
    _indices.lists.clear();
    _blendShapes.clear();
    _bounds = Bounds();
    _boundsValid = true;
}

const std::string& Mesh::GetBlendShapeName(int shapeIndex) const {
    static const std::string none;
    if (shapeIndex < 0 || shapeIndex >= blendShapeCount()) return none;
    return _blendShapes[static_cast<std::size_t>(shapeIndex)].name;
}

// The first match wins. The result is also the shape's position in the weights given to
// ApplyBlendShapes.
int Mesh::GetBlendShapeIndex(std::string_view shapeName) const {
    for (std::size_t i = 0; i < _blendShapes.size(); ++i)
        if (_blendShapes[i].name == shapeName) return static_cast<int>(i);
    return -1;
}

int Mesh::GetBlendShapeFrameCount(int shapeIndex) const {
    if (shapeIndex < 0 || shapeIndex >= blendShapeCount()) return 0;
    return static_cast<int>(_blendShapes[static_cast<std::size_t>(shapeIndex)].frames.size());
}

float Mesh::GetBlendShapeFrameWeight(int shapeIndex, int frameIndex) const {
    // Covers a bad shape index too, since the frame count is then 0 and no frame index passes.
    if (frameIndex < 0 || frameIndex >= GetBlendShapeFrameCount(shapeIndex)) return 0.0f;
    return _blendShapes[static_cast<std::size_t>(shapeIndex)]
        .frames[static_cast<std::size_t>(frameIndex)]
        .weight;
}

bool Mesh::AddBlendShapeFrame(std::string_view shapeName, float frameWeight,
                              std::vector<Vector3> deltaVertices, std::vector<Vector3> deltaNormals) {
    if (deltaVertices.size() != _vertices.size() ||
        (!deltaNormals.empty() && deltaNormals.size() != _vertices.size())) {
        Log::Error("Mesh.AddBlendShapeFrame: the deltas of \"" + std::string(shapeName) +
                   "\" must have one entry per vertex of " + name());
        return false;
    }
    int index = GetBlendShapeIndex(shapeName);
    if (index < 0) {
        // Reached only with valid deltas, and a new shape has no earlier weight to fail against,
        // so a refusal never leaves an empty shape behind.
        _blendShapes.push_back(BlendShape{std::string(shapeName), {}});
        index = blendShapeCount() - 1;
    }
    auto& frames = _blendShapes[static_cast<std::size_t>(index)].frames;
    // Negating the comparison refuses equal weights and NaN as well as smaller ones. Equal weights
    // would make ApplyBlendShapes divide by zero between the two frames.
    if (!frames.empty() && !(frameWeight > frames.back().weight)) {
        Log::Error("Mesh.AddBlendShapeFrame: frame weights of \"" + std::string(shapeName) +
                   "\" must increase");
        return false;
    }
    frames.push_back(BlendShapeFrame{frameWeight, std::move(deltaVertices), std::move(deltaNormals)});
    return true;
}

void Mesh::ApplyBlendShapes(std::span<const float> weights, std::vector<Vector3>& vertices,
                            std::vector<Vector3>& normals) const {
    vertices = _vertices;
    normals = _normals;
    const std::size_t n = _vertices.size();
    // Adds one frame scaled by k. Normals change only if both the frame and the mesh have them for
    // each vertex.
    auto add = [&](const BlendShapeFrame& frame, float k) {
        if (frame.deltaVertices.size() != n || k == 0.0f) return;
        for (std::size_t i = 0; i < n; ++i) vertices[i] += frame.deltaVertices[i] * k;
        if (frame.deltaNormals.size() == n && normals.size() == n)
            for (std::size_t i = 0; i < n; ++i) normals[i] += frame.deltaNormals[i] * k;
    };
    for (std::size_t s = 0; s < _blendShapes.size() && s < weights.size(); ++s) {
        const float w = weights[s];
        const auto& frames = _blendShapes[s].frames;
        if (w == 0.0f || frames.empty()) continue;
        // Up to the first frame the shape grows linearly from nothing: weight 50 on a frame at 100
        // adds half its deltas. A single frame has no upper neighbour, so it is scaled this way at
        // any weight.
        if (frames.size() == 1 || w <= frames.front().weight) {
            const float fw = frames.front().weight;
            if (fw != 0.0f) add(frames.front(), w / fw);
            continue;
        }
        // Finds the pair of frames around w, stopping at the last one. With frames at 50 and 100,
        // w = 75 gives t = 0.5, so x deltas of 1 and 3 blend to 2. A weight past the last frame
        // extends the last pair's line.
        std::size_t upper = 1;
        while (upper + 1 < frames.size() && frames[upper].weight < w) ++upper;
        const auto& lo = frames[upper - 1];
        const auto& hi = frames[upper];
        const float t = (w - lo.weight) / (hi.weight - lo.weight);
        add(lo, 1.0f - t);
        add(hi, t);
    }
    // Summed deltas change the length of a normal, so unit length is restored once after all
    // shapes; zero normals are left alone.
    for (auto& normal : normals)
        if (normal.sqrMagnitude() > 0.0f) normal = normal.normalized();
}

// Neither _name nor the bounds are listed, so name() falls back to DataAsset's name while _name is
// empty, and the bounds come from the vertices when first asked for.
void Mesh::Describe(Fields<Mesh>& f) {
    f.Field("vertices", &Mesh::_vertices)
        .Field("normals", &Mesh::_normals)
        .Field("uv", &Mesh::_uv)
        .Field("colors", &Mesh::_colors)
        .Field("triangles", &Mesh::_indices)
        .Field("blendShapes", &Mesh::_blendShapes);
}

}  // namespace engine
