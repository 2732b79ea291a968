// Interface tweens. Fades and colour tweens need nothing here: TweenFade and TweenColor
// (engine/tween/property_tweens.h) take a CanvasGroup (alpha), an Image, RawImage or Text (colour)
// as they are. These add what the generic templates cannot reach: an image's fill and a rectangle's
// anchored position. Each tween's target is the component (Tweens::Kill(&image)), and it stops
// silently once the component is destroyed.
#pragma once

#include "engine/math/vector.h"
#include "engine/tween/property_tweens.h"
#include "engine/tween/tween.h"

namespace engine {

class Image;
class RectTransform;

// To a fill amount (kept within [0, 1] by the image).
Tweener TweenFillAmount(Image& image, float to, float duration);
Tweener TweenAnchorPos(RectTransform& rect, Vector2 to, float duration);
Tweener TweenAnchorPosX(RectTransform& rect, float to, float duration);
Tweener TweenAnchorPosY(RectTransform& rect, float to, float duration);

}  // namespace engine
