// TrailRenderer: a trail of the points its object passed through during the last `time` seconds.
//
// Rules it keeps:
// - At the end of every frame (frame step 12) an enabled trail on an active object adds its object's
//   world position when emitting and it moved at least minVertexDistance from the last point, and
//   drops points older than `time` (scene time).
// - With autodestruct, a trail that had points and lost them all destroys its object.
#pragma once

#include <vector>

#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/render/renderer.h"

namespace engine {

class TrailRenderer final : public Renderer {
  public:
    TrailRenderer() = default;
    TrailRenderer(const TrailRenderer& other);
    ~TrailRenderer() override;

    float time = 5.0f;
    float startWidth = 1.0f;
    float endWidth = 1.0f;
    float widthMultiplier = 1.0f;
    Color startColor = Color::white();
    Color endColor = Color::white();
    float minVertexDistance = 0.1f;
    bool emitting = true;
    bool autodestruct = false;

    int positionCount() const { return static_cast<int>(_points.size()); }
    // Oldest first; (0, 0, 0) with an error line out of range.
    Vector3 GetPosition(int index) const;
    void AddPosition(Vector3 position);
    void Clear() { _points.clear(); }

    Bounds localBounds() const override;
    Bounds bounds() const override;

    void OnEnable() override;
    void OnDisable() override;
    // Frame loop entry (end of frame).
    void Sample(double now);

    static void Describe(Fields<TrailRenderer>& f);

  private:
    struct Point {
        Vector3 position;
        double born = 0.0;
    };
    std::vector<Point> _points;
    bool _hadPoints = false;
};

}  // namespace engine
