/*
 * Works out whether and how strongly a graphic shows from its own state and its ancestors'.
 * Nothing is cached here, so each call walks the hierarchy as it stands.
 */
#include "engine/ui/graphic.h"

#include "engine/serial/binding.h"
#include "engine/serial/engine_codecs.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"

namespace engine {

RectTransform& Graphic::rectTransform() const {
    return RectTransform::Ensure(gameObject());
}

Canvas* Graphic::canvas() const {
    return gameObject().GetComponentInParent<Canvas>(true);
}

float Graphic::visibleAlpha() const {
    return _color.a * _rendererAlpha * CanvasGroup::GroupAlpha(gameObject());
}

bool Graphic::IsShown() const {
    if (!isActiveAndEnabled()) return false;
    // Every canvas up to the root must be enabled; canvas() finds just the nearest and would miss
    // a disabled one further up.
    for (const Transform* t = &transform(); t; t = t->parent())
        for (const Canvas* c : t->gameObject().GetComponents<Canvas>())
            if (!c->enabled()) return false;
    if (!canvas()) return false;
    return visibleAlpha() > 0.0f;
}

void Graphic::Awake() {
    RectTransform::Ensure(gameObject());
}

// The renderer alpha is not bound, so it is left out of the described data.
void Graphic::Describe(Fields<Graphic>& f) {
    f.Field("color", &Graphic::_color);
    f.Field("raycastTarget", &Graphic::_raycastTarget);
    f.Operation("SetRaycastTarget", &Graphic::SetRaycastTarget);
}

}  // namespace engine
