/*
 * Keeps root screen-space canvases matched to the screen and finds the root and the sorting order
 * by walking up the parents. Awake, OnEnable, a mode change and the screen-size check all end in
 * FitToScreen, which turns away world-space and nested canvases itself.
 */
#include "engine/ui/canvas.h"

#include "engine/core/layer_mask.h"
#include "engine/render/screen.h"
#include "engine/ui/event_system.h"
#include "engine/ui/layout_rebuilder.h"
#include "engine/ui/rect_transform.h"

namespace engine {

Vector2 Canvas::screenSize() {
    return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

void Canvas::FitCanvasesToScreen() {
    const Vector2 size = screenSize();
    for (Canvas* canvas : FindObjectsOfType<Canvas>(true)) {
        if (canvas->_renderMode == RenderMode::WorldSpace) continue;
        RectTransform* rect = RectTransform::Of(canvas->gameObject());
        // Only the size is compared. A nested canvas of another size gets this far too, but
        // FitToScreen returns without touching it.
        if (!rect || rect->sizeDelta() != size) canvas->FitToScreen();
    }
}

void Canvas::SetRenderMode(RenderMode mode) {
    if (_renderMode == mode) return;
    _renderMode = mode;
    // A switch to world space keeps the current rectangle, because FitToScreen returns at once in
    // that mode.
    FitToScreen();
}

bool Canvas::isRootCanvas() const {
    for (Transform* t = transform().parent(); t; t = t->parent())
        if (t->gameObject().GetComponent<Canvas>()) return false;
    return true;
}

// The walk does not stop at the first canvas found, so the outermost one wins.
Canvas& Canvas::rootCanvas() {
    Canvas* root = this;
    for (Transform* t = transform().parent(); t; t = t->parent())
        if (auto* c = t->gameObject().GetComponent<Canvas>()) root = c;
    return *root;
}

// Asks the nearest canvas above, which may ask its own in turn. Under a root with order 5, a
// nested canvas with order 9 gives 5, or 9 if it overrides sorting.
int Canvas::effectiveSortingOrder() {
    if (_overrideSorting) return _sortingOrder;
    for (Transform* t = transform().parent(); t; t = t->parent())
        if (auto* c = t->gameObject().GetComponent<Canvas>()) return c->effectiveSortingOrder();
    return _sortingOrder;
}

// Canvases are fitted first so that the rebuilds work from the current screen size.
void Canvas::ForceUpdateCanvases() {
    FitCanvasesToScreen();
    LayoutRebuilder::RebuildPending();
}

void Canvas::FitToScreen() {
    if (_renderMode == RenderMode::WorldSpace || !isRootCanvas()) return;
    RectTransform& rect = RectTransform::Ensure(gameObject());
    const Vector2 size = screenSize();
    rect.SetAnchors(Vector2::zero(), Vector2::zero());
    rect.SetPivot(Vector2(0.5f, 0.5f));
    rect.SetSizeDelta(size);
    transform().SetLocalScale(Vector3::one());
    transform().SetLocalRotation(Quaternion::identity());
    // With a centred pivot, half the size puts the lower-left corner at the origin: 1080 x 1920
    // gives (540, 960).
    transform().SetLocalPosition(Vector3(size.x * 0.5f, size.y * 0.5f, 0.0f));
}

void Canvas::Awake() {
    gameObject().SetLayer(LayerMask::NameToLayer("UI"));
    EventSystem::current();
    FitToScreen();
}

void Canvas::OnEnable() {
    FitToScreen();
}

void Canvas::Describe(Fields<Canvas>& f) {
    f.Field("renderMode", &Canvas::_renderMode);
    f.Field("sortingOrder", &Canvas::_sortingOrder);
    f.Field("overrideSorting", &Canvas::_overrideSorting);
}

void Describe(EnumValues<Canvas::RenderMode>& values) {
    values.Value("ScreenSpaceOverlay", Canvas::RenderMode::ScreenSpaceOverlay)
        .Value("ScreenSpaceCamera", Canvas::RenderMode::ScreenSpaceCamera)
        .Value("WorldSpace", Canvas::RenderMode::WorldSpace);
}

}  // namespace engine
