// Graphic: the base of everything an interface draws (images, raw images, labels).
//
// Rules it keeps:
// - A graphic is seen when its object is active, the component enabled, it sits under an enabled
//   canvas, and its colour's alpha times the enclosing canvas groups' alpha is above 0.
// - raycastTarget graphics are what the pointer hits (event_system.h); the hit goes to the nearest
//   handler on the graphic's object or above it.
// - color()/SetColor are what the tween module's fades and colour tweens use.
#pragma once

#include "engine/core/object.h"
#include "engine/math/color.h"
#include "engine/serial/json_model.h"

namespace engine {

class Canvas;
class RectTransform;

class Graphic : public Component {
  public:
    Color color() const { return _color; }
    void SetColor(Color color) { _color = color; }
    bool raycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool target) { _raycastTarget = target; }

    // The drawn alpha apart from the colour (a toggle fades its check mark with it); 1 by default.
    float rendererAlpha() const { return _rendererAlpha; }
    void SetRendererAlpha(float alpha) { _rendererAlpha = alpha; }

    RectTransform& rectTransform() const;
    // The nearest canvas at or above the object, or null.
    Canvas* canvas() const;
    // Colour alpha times the renderer alpha times the enclosing groups' alpha.
    float visibleAlpha() const;
    // See the rules above.
    bool IsShown() const;

    void Awake() override;

    static void Describe(Fields<Graphic>& f);

  protected:
    Graphic() = default;
    Graphic(const Graphic&) = default;

    Color _color = Color::white();
    bool _raycastTarget = true;
    float _rendererAlpha = 1.0f;
};

}  // namespace engine
