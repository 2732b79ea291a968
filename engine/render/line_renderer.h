// LineRenderer: a polyline through points in world or local space, with widths and colours.
// Headless the points and settings are kept for code and tests to read.
//
// Rules it keeps:
// - Positions are in world space when useWorldSpace, else in the object's local space.
// - positionCount resizes the list, keeping the first points; new points are (0, 0, 0). A point
//   index out of range is refused with an error line (GetPosition returns (0, 0, 0)).
// - The drawn width at the start and end is startWidth / endWidth times widthMultiplier.
// - bounds cover the points (in world space) grown by half the larger drawn width.
#pragma once

#include <span>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/render/renderer.h"

namespace engine {

enum class LineTextureMode { Stretch, Tile, DistributePerSegment, RepeatPerSegment };
enum class LineAlignment { View, TransformZ };

void Describe(EnumValues<LineTextureMode>& e);
void Describe(EnumValues<LineAlignment>& e);

class LineRenderer final : public Renderer {
  public:
    LineRenderer();
    LineRenderer(const LineRenderer&) = default;

    int positionCount() const { return static_cast<int>(_positions.size()); }
    void SetPositionCount(int count);
    void SetPosition(int index, Vector3 position);
    Vector3 GetPosition(int index) const;
    // Sets the count to the list's size.
    void SetPositions(std::span<const Vector3> positions);
    // Copies up to out.size() points; returns how many.
    int GetPositions(std::span<Vector3> out) const;
    const std::vector<Vector3>& positions() const { return _positions; }
    // A point in world space, whatever the line's space.
    Vector3 GetWorldPosition(int index) const;

    bool useWorldSpace = true;
    bool loop = false;
    float startWidth = 1.0f;
    float endWidth = 1.0f;
    float widthMultiplier = 1.0f;
    Color startColor = Color::white();
    Color endColor = Color::white();
    int numCapVertices = 0;
    int numCornerVertices = 0;
    LineTextureMode textureMode = LineTextureMode::Stretch;
    LineAlignment alignment = LineAlignment::View;

    Bounds localBounds() const override;
    Bounds bounds() const override;

    static void Describe(Fields<LineRenderer>& f);

  private:
    std::vector<Vector3> _positions;
};

}  // namespace engine
