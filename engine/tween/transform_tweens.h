// Transform tweens: position (world or local, whole vector or one axis), local scale (vector,
// uniform or one axis) and rotation (world or local). Each tween's target is the Transform, so
// Tweens::Kill(&transform) stops them, and each stops silently once the transform is destroyed.
//
// A one-axis tween writes only its axis and reads the other two fresh every frame, so two tweens
// on different axes of one transform combine. SetRelative makes the given value a delta from the
// value read when the tween starts.
#pragma once

#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/tween/tween.h"

namespace engine {

enum class RotateMode {
    // To the given Euler angles along the shortest arc (quaternion slerp): 350 to 10 turns 20 degrees.
    Fast,
    // Euler angles interpolated as plain numbers from the angles read back at the start: 0 to 720
    // turns twice. Only the rotation is written, so the read-back angles (in [0, 360)) may differ.
    Beyond360,
    // The given Euler angles are a turn added about the world axes (as Transform::Rotate in world
    // space), any size; always relative.
    AddWorldAxes,
    // The same about the object's own axes.
    AddLocalAxes,
};

Tweener TweenMove(Transform& transform, Vector3 to, float duration);
Tweener TweenMoveX(Transform& transform, float to, float duration);
Tweener TweenMoveY(Transform& transform, float to, float duration);
Tweener TweenMoveZ(Transform& transform, float to, float duration);
Tweener TweenLocalMove(Transform& transform, Vector3 to, float duration);
Tweener TweenLocalMoveX(Transform& transform, float to, float duration);
Tweener TweenLocalMoveY(Transform& transform, float to, float duration);
Tweener TweenLocalMoveZ(Transform& transform, float to, float duration);

Tweener TweenScale(Transform& transform, Vector3 to, float duration);
Tweener TweenScale(Transform& transform, float uniform, float duration);
Tweener TweenScaleX(Transform& transform, float to, float duration);
Tweener TweenScaleY(Transform& transform, float to, float duration);
Tweener TweenScaleZ(Transform& transform, float to, float duration);

// Euler angles in degrees, applied Z, then X, then Y.
Tweener TweenRotate(Transform& transform, Vector3 toEuler, float duration,
                    RotateMode mode = RotateMode::Fast);
Tweener TweenLocalRotate(Transform& transform, Vector3 toEuler, float duration,
                         RotateMode mode = RotateMode::Fast);

}  // namespace engine
