// One walk over every interface object of the loaded scenes, in draw order, shared by the hit test,
// the UI driver, the snapshot and the browser front end's frame encoder (app/web).
#pragma once

#include <vector>

#include "engine/core/object.h"
#include "engine/math/rect.h"

namespace engine {

class Canvas;
class RectTransform;

namespace ui_detail {

struct ScannedElement {
    GameObject* object = nullptr;
    RectTransform* rect = nullptr;
    // The canvas the element draws with (its root canvas, or a nested one that overrides sorting).
    Canvas* canvas = nullptr;
    // Draw order: compare (sortingOrder, canvasSequence, order); larger is on top.
    int sortingOrder = 0;
    int canvasSequence = 0;
    int order = 0;
    // Every canvas from the root down to the element is enabled.
    bool canvasEnabled = true;
    bool screenSpace = true;
    float groupAlpha = 1.0f;
    bool groupsInteractable = true;
    bool groupsBlockRaycasts = true;
    // World rectangle the element is seen through: the canvas, narrowed by scroll viewports.
    Rect clip;
    // A viewport around it lies entirely outside the canvas or another viewport: nothing shows.
    bool clipEmpty = false;

    bool DrawsAbove(const ScannedElement& other) const;
};

// Active objects with a RectTransform under a canvas, bottom of the draw order first.
std::vector<ScannedElement> ScanInterface();

// Index of the entry for `object`, or -1.
int FindScanned(const std::vector<ScannedElement>& scan, const GameObject& object);

bool Overlaps(const Rect& a, const Rect& b);
Rect Intersect(const Rect& a, const Rect& b);

}  // namespace ui_detail
}  // namespace engine
