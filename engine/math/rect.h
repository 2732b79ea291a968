// Axis-aligned rectangle in a y-up plane (screen and canvas coordinates have their origin bottom-left).
#pragma once

#include "engine/math/vector.h"

namespace engine {

struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float width_, float height_)
        : x(x_), y(y_), width(width_), height(height_) {}
    constexpr Rect(Vector2 position, Vector2 size)
        : x(position.x), y(position.y), width(size.x), height(size.y) {}

    static constexpr Rect zero() { return {}; }
    static constexpr Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) {
        return {xmin, ymin, xmax - xmin, ymax - ymin};
    }

    constexpr float xMin() const { return x; }
    constexpr float yMin() const { return y; }
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    constexpr Vector2 position() const { return {x, y}; }
    constexpr Vector2 size() const { return {width, height}; }
    constexpr Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    constexpr Vector2 min() const { return {xMin(), yMin()}; }
    constexpr Vector2 max() const { return {xMax(), yMax()}; }

    void SetMinMax(Vector2 min, Vector2 max) { *this = MinMaxRect(min.x, min.y, max.x, max.y); }
    void SetCenter(Vector2 c) {
        x = c.x - width * 0.5f;
        y = c.y - height * 0.5f;
    }

    // Minimum edges inclusive, maximum edges exclusive; a rectangle of negative size counts from
    // its far corner.
    bool Contains(Vector2 point) const;
    // Touching edges do not overlap.
    bool Overlaps(const Rect& other) const;

    // Point on the rectangle for normalised coordinates (0,0) bottom-left to (1,1) top-right, and back.
    static Vector2 NormalizedToPoint(const Rect& r, Vector2 normalized);
    static Vector2 PointToNormalized(const Rect& r, Vector2 point);
};

constexpr bool operator==(const Rect& a, const Rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
constexpr bool operator!=(const Rect& a, const Rect& b) {
    return !(a == b);
}

}  // namespace engine
