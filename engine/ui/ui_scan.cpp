/*
 * Flattens the object trees of the active scene and the don't-destroy-on-load scene into one list
 * sorted from the bottom of the draw order to the top. Walker goes depth first and hands a
 * WalkState down by value, which gathers what ancestors impose: canvas, sorting, group settings
 * and the clip rectangle. Each recorded element gets a copy of that state, so callers need not
 * climb the hierarchy again. The entries hold raw pointers and describe the moment of the scan, so
 * they go stale when objects move or are destroyed.
 */
#include "engine/ui/ui_scan.h"

#include <algorithm>

#include "engine/core/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"

namespace engine::ui_detail {

namespace {

// Copied at each level of the walk, so what a subtree changes never reaches its siblings. The clip
// has meaning once a root canvas has set it.
struct WalkState {
    Canvas* canvas = nullptr;
    int sortingOrder = 0;
    int canvasSequence = 0;
    bool canvasEnabled = true;
    bool screenSpace = true;
    float groupAlpha = 1.0f;
    bool groupsInteractable = true;
    bool groupsBlockRaycasts = true;
    Rect clip;
    bool clipEmpty = false;
};

struct Walker {
    std::vector<ScannedElement> out;
    int nextSequence = 0;
    int nextOrder = 0;

    // Parents are numbered before their children and earlier siblings before later ones, so a
    // larger order is drawn later. An inactive object ends the walk of its whole subtree.
    void Visit(GameObject& object, WalkState state) {
        if (!object.activeInHierarchy()) return;
        if (Canvas* canvas = object.GetComponent<Canvas>()) {
            const bool root = state.canvas == nullptr;
            // A nested canvas without its own sorting keeps drawing with the canvas above it. One
            // that overrides with the same sorting order as its root still gets a higher sequence,
            // so it lies above all elements drawn with the root, even later siblings.
            if (root || canvas->overrideSorting()) {
                state.canvas = canvas;
                state.sortingOrder = canvas->sortingOrder();
                state.canvasSequence = nextSequence++;
            }
            if (root) {
                state.screenSpace = canvas->renderMode() != Canvas::RenderMode::WorldSpace;
                if (auto* rect = RectTransform::Of(object)) state.clip = rect->WorldRect();
            }
            // Applies to nested canvases without their own sorting too: once one canvas is
            // disabled, everything below it stays disabled.
            state.canvasEnabled = state.canvasEnabled && canvas->enabled();
        }
        // Above the first canvas nothing is recorded, and canvas groups and scroll views are not
        // read.
        if (!state.canvas) {
            for (int i = 0; i < object.transform().childCount(); ++i)
                Visit(object.transform().GetChild(i)->gameObject(), state);
            return;
        }
        for (const CanvasGroup* group : object.GetComponents<CanvasGroup>()) {
            if (!group->enabled()) continue;
            // Replaces what the ancestors gathered instead of combining with it. Alpha 0.5 inside
            // alpha 0.5 gives 0.25, but 0.5 when parents are ignored.
            if (group->ignoreParentGroups()) {
                state.groupAlpha = group->alpha();
                state.groupsInteractable = group->interactable();
                state.groupsBlockRaycasts = group->blocksRaycasts();
            } else {
                state.groupAlpha *= group->alpha();
                state.groupsInteractable = state.groupsInteractable && group->interactable();
                state.groupsBlockRaycasts = state.groupsBlockRaycasts && group->blocksRaycasts();
            }
        }
        RectTransform* rect = RectTransform::Of(object);
        // Recorded before the scroll view step narrows the clip, so a scroll view itself is not
        // cut by its own viewport. An object without a RectTransform is skipped, but its children
        // are still visited.
        if (rect) {
            ScannedElement e;
            e.object = &object;
            e.rect = rect;
            e.canvas = state.canvas;
            e.sortingOrder = state.sortingOrder;
            e.canvasSequence = state.canvasSequence;
            e.order = nextOrder++;
            e.canvasEnabled = state.canvasEnabled;
            e.screenSpace = state.screenSpace;
            e.groupAlpha = state.groupAlpha;
            e.groupsInteractable = state.groupsInteractable;
            e.groupsBlockRaycasts = state.groupsBlockRaycasts;
            e.clip = state.clip;
            e.clipEmpty = state.clipEmpty;
            out.push_back(e);
        }
        // A scroll view shows its content through its viewport only.
        if (const ScrollRect* scroll = object.GetComponent<ScrollRect>();
            scroll && scroll->isActiveAndEnabled()) {
            if (const RectTransform* view = scroll->viewRect()) {
                const Rect viewRect = view->WorldRect();
                // Must be tested before the clip is overwritten: Intersect turns disjoint
                // rectangles into one of zero size, which can still count as overlapping a deeper
                // viewport. The flag keeps the fact for the whole subtree.
                if (!Overlaps(state.clip, viewRect)) state.clipEmpty = true;
                state.clip = Intersect(state.clip, viewRect);
            }
        }
        for (int i = 0; i < object.transform().childCount(); ++i)
            Visit(object.transform().GetChild(i)->gameObject(), state);
    }
};

}  // namespace

bool ScannedElement::DrawsAbove(const ScannedElement& other) const {
    if (sortingOrder != other.sortingOrder) return sortingOrder > other.sortingOrder;
    if (canvasSequence != other.canvasSequence) return canvasSequence > other.canvasSequence;
    return order > other.order;
}

std::vector<ScannedElement> ScanInterface() {
    Walker walker;
    // The counters run on across both scenes, so at equal sorting order the persistent canvases
    // lie above those of the active scene.
    for (Scene* scene : {&SceneManager::GetActiveScene(), &SceneManager::dontDestroyOnLoadScene()})
        for (GameObject* root : scene->GetRootGameObjects()) walker.Visit(*root, WalkState{});
    std::stable_sort(walker.out.begin(), walker.out.end(),
                     [](const ScannedElement& a, const ScannedElement& b) { return b.DrawsAbove(a); });
    // A member of a local object is not moved implicitly on return, so without the explicit move
    // the vector would be copied.
    return std::move(walker.out);
}

int FindScanned(const std::vector<ScannedElement>& scan, const GameObject& object) {
    for (std::size_t i = 0; i < scan.size(); ++i)
        if (scan[i].object == &object) return static_cast<int>(i);
    return -1;
}

// Edges count as overlapping: 0 to 100 and 100 to 200 overlap.
bool Overlaps(const Rect& a, const Rect& b) {
    return a.xMin() <= b.xMax() && b.xMin() <= a.xMax() && a.yMin() <= b.yMax() && b.yMin() <= a.yMax();
}

// The outer max keeps the size from going negative: 0 to 100 against 200 to 300 gives 200 to 200,
// not 200 to 100.
Rect Intersect(const Rect& a, const Rect& b) {
    const float xMin = std::max(a.xMin(), b.xMin());
    const float yMin = std::max(a.yMin(), b.yMin());
    const float xMax = std::max(xMin, std::min(a.xMax(), b.xMax()));
    const float yMax = std::max(yMin, std::min(a.yMax(), b.yMax()));
    return Rect::MinMaxRect(xMin, yMin, xMax, yMax);
}

}  // namespace engine::ui_detail
