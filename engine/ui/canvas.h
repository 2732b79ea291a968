// Canvas: the root of an interface tree.
//
// Rules it keeps:
// - A root canvas (one with no canvas above it) in a screen-space mode spans the screen: its
//   RectTransform is sized to the screen (Screen::width x height, 1080 x 1920 unless set), pivot at
//   the centre, positioned so that world coordinates are screen pixels (origin bottom-left, 1 unit =
//   1 pixel). A change of the screen size is taken up by the next pointer pass, layout pass, driver
//   action or snapshot (FitCanvasesToScreen).
//   A world-space canvas keeps the rectangle its document or code gives it.
// - Its object is put on layer 5 ("UI").
// - Draw order, and with it which element the pointer reaches first: canvases by sortingOrder
//   (higher on top; equal orders in scene order, the scene kept across loads last), then the
//   hierarchy order inside a canvas (later siblings on top). A nested canvas draws with its root
//   canvas unless it sets overrideSorting.
// - A disabled canvas shows nothing and receives no pointer.
#pragma once

#include "engine/core/object.h"
#include "engine/math/vector.h"
#include "engine/serial/json_model.h"

namespace engine {

class Canvas final : public Component {
  public:
    enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

    RenderMode renderMode() const { return _renderMode; }
    void SetRenderMode(RenderMode mode);
    int sortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int order) { _sortingOrder = order; }
    bool overrideSorting() const { return _overrideSorting; }
    void SetOverrideSorting(bool value) { _overrideSorting = value; }

    bool isRootCanvas() const;
    // The root canvas of this one (itself when it is a root).
    Canvas& rootCanvas();
    // The sorting order this canvas draws with: its own when it is a root or overrides sorting, else
    // its parent canvas's.
    int effectiveSortingOrder();

    // Runs the pending layout rebuilds now, so code can read the sizes they give.
    static void ForceUpdateCanvases();

    static Vector2 screenSize();
    // Refits every root screen-space canvas whose size no longer matches the screen.
    static void FitCanvasesToScreen();

    void Awake() override;
    void OnEnable() override;

    static void Describe(Fields<Canvas>& f);

  private:
    void FitToScreen();

    RenderMode _renderMode = RenderMode::ScreenSpaceOverlay;
    int _sortingOrder = 0;
    bool _overrideSorting = false;
};

void Describe(EnumValues<Canvas::RenderMode>& values);

}  // namespace engine
