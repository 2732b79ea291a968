// Where on screen the pointer goes to reach an interface element or a scene object, for the
// terminal front end's drag and hold.
//
// An interface element (an object with a rect transform) is reached at the middle of its rect; it
// must be shown and be what the event system finds on top there. A scene object is reached where the
// main camera shows its position; it must lie in front of the camera and on screen, no interface
// element may cover that point, and the camera's ray through it must hit one of the object's own
// colliders (or its children's) first, as the collider pointer callbacks will.
#pragma once

#include <string>
#include <string_view>

#include "engine/math/vector.h"

namespace lab {

struct PointerTarget {
    bool ok = false;
    engine::Vector2 screenPoint;
    // The object's path, for answers.
    std::string name;
    // Why the pointer cannot reach it, when not ok.
    std::string refusal;
};

// `pressable`: the pointer will press there, so the element or object must be the one hit. A drop
// point only needs a place on screen.
PointerTarget ResolvePointerTarget(std::string_view target, bool pressable);

}  // namespace lab
