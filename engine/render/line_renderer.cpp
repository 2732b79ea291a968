/*
 * Stores a line's points and works out their world-space places and the box around them. Reads and
 * writes of a single point check the index against positionCount() and log an error instead of
 * touching the list. GetWorldPosition goes through GetPosition and so shares its check, while
 * bounds builds on localBounds when the points are already in world space.
 */
#include "engine/render/line_renderer.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/serial/engine_codecs.h"

namespace engine {

void Describe(EnumValues<LineTextureMode>& e) {
    e.Value("Stretch", LineTextureMode::Stretch)
        .Value("Tile", LineTextureMode::Tile)
        .Value("DistributePerSegment", LineTextureMode::DistributePerSegment)
        .Value("RepeatPerSegment", LineTextureMode::RepeatPerSegment);
}

void Describe(EnumValues<LineAlignment>& e) {
    e.Value("View", LineAlignment::View).Value("TransformZ", LineAlignment::TransformZ);
}

LineRenderer::LineRenderer() : _positions{Vector3::zero(), Vector3::forward()} {}

void LineRenderer::SetPositionCount(int count) {
    // A negative count is taken as 0; cast to size_t without the clamp it would ask for an
    // enormous list.
    _positions.resize(static_cast<std::size_t>(std::max(count, 0)), Vector3::zero());
}

void LineRenderer::SetPosition(int index, Vector3 position) {
    if (index < 0 || index >= positionCount()) {
        Log::Error("LineRenderer.SetPosition: index " + std::to_string(index) +
                   " out of bounds (positionCount=" + std::to_string(positionCount()) + ") on " + name());
        return;
    }
    _positions[static_cast<std::size_t>(index)] = position;
}

Vector3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) {
        Log::Error("LineRenderer.GetPosition: index " + std::to_string(index) +
                   " out of bounds (positionCount=" + std::to_string(positionCount()) + ") on " + name());
        return Vector3::zero();
    }
    return _positions[static_cast<std::size_t>(index)];
}

void LineRenderer::SetPositions(std::span<const Vector3> positions) {
    _positions.assign(positions.begin(), positions.end());
}

int LineRenderer::GetPositions(std::span<Vector3> out) const {
    // The shorter side decides: 4 points into a span of 3 copies 3, and a span of 10 gets 4 with
    // its rest untouched.
    const std::size_t n = std::min(out.size(), _positions.size());
    std::copy_n(_positions.begin(), n, out.begin());
    return static_cast<int>(n);
}

Vector3 LineRenderer::GetWorldPosition(int index) const {
    // A bad index in local space still has its (0, 0, 0) transformed, so the result is the
    // object's own position.
    const Vector3 p = GetPosition(index);
    return useWorldSpace ? p : transform().TransformPoint(p);
}

Bounds LineRenderer::localBounds() const {
    if (_positions.empty()) return Bounds();
    // Seeded from the first point with no size, so the box does not take in the origin for a line
    // that lies elsewhere.
    Bounds b(_positions.front(), Vector3::zero());
    for (const Vector3& p : _positions) b.Encapsulate(p);
    // Expand adds to the full size, half on each side: widths 0.5 and 0.25 with multiplier 2 give
    // 1, so points 4 apart along x make a box of 5 by 1 by 1.
    b.Expand(std::max(std::abs(startWidth), std::abs(endWidth)) * std::abs(widthMultiplier));
    return b;
}

Bounds LineRenderer::bounds() const {
    if (!useWorldSpace) return Renderer::bounds();
    return localBounds();
}

void LineRenderer::Describe(Fields<LineRenderer>& f) {
    f.Base<Renderer>()
        .Field("positions", &LineRenderer::_positions)
        .Field("useWorldSpace", &LineRenderer::useWorldSpace)
        .Field("loop", &LineRenderer::loop)
        .Field("startWidth", &LineRenderer::startWidth)
        .Field("endWidth", &LineRenderer::endWidth)
        .Field("widthMultiplier", &LineRenderer::widthMultiplier)
        .Field("startColor", &LineRenderer::startColor)
        .Field("endColor", &LineRenderer::endColor)
        .Field("numCapVertices", &LineRenderer::numCapVertices)
        .Field("numCornerVertices", &LineRenderer::numCornerVertices)
        .Field("textureMode", &LineRenderer::textureMode)
        .Field("alignment", &LineRenderer::alignment);
}

}  // namespace engine
