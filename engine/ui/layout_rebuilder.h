// LayoutRebuilder: runs the layout pass.
//
// A pass over a layout root measures bottom-up (every ILayoutElement computes its sizes, children
// before parents, horizontal first) and then places top-down (each object's self controllers, then
// its layout groups, then its children), all widths first, then all heights.
//
// Rules it keeps:
// - MarkLayoutForRebuild(rect) queues the top-most ancestor of a run of layout groups above rect (or
//   rect itself when it controls its own layout); queued roots are rebuilt at the end of the frame
//   (the EndOfFrame stage) or by Canvas::ForceUpdateCanvases. Marks made by the pass itself are
//   ignored, so a pass never queues another.
// - ForceRebuildLayoutImmediate(rect) runs the pass on rect's subtree now.
// - A subtree below an object with no layout component is not entered: its own layouts are roots of
//   their own, marked by their own changes.
#pragma once

#include "engine/ui/rect_transform.h"

namespace engine {

class LayoutGroup;

class LayoutRebuilder {
  public:
    static void ForceRebuildLayoutImmediate(RectTransform& layoutRoot);
    static void MarkLayoutForRebuild(RectTransform& rect);
    // Rebuilds every queued root now (Canvas::ForceUpdateCanvases and the end of the frame).
    static void RebuildPending();
    static bool HasPending();

    // Layout groups announce themselves while enabled, so the end of the frame can notice children
    // added, removed, shown, hidden or reordered without a callback from the object tree.
    static void WatchGroup(LayoutGroup& group);
};

}  // namespace engine
