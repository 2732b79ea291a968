// A ray: origin and unit direction (normalised on construction).
#pragma once

#include "engine/math/vector.h"

namespace engine {

struct Ray {
    Vector3 origin;
    Vector3 direction = Vector3::forward();

    Ray() = default;
    Ray(Vector3 origin_, Vector3 direction_) : origin(origin_), direction(direction_.normalized()) {}

    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

// A ray in a plane (pointer rays on a canvas).
struct Ray2D {
    Vector2 origin;
    Vector2 direction = Vector2::right();

    Ray2D() = default;
    Ray2D(Vector2 origin_, Vector2 direction_) : origin(origin_), direction(direction_.normalized()) {}

    Vector2 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
