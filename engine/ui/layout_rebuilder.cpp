/*
 * Runs layout passes over trees of rectangles, at once for a given root or later for queued ones.
 * A mark climbs from the changed rectangle through the unbroken run of groups above it and queues
 * the top-most one. The end-of-frame hook first marks watched groups whose children changed, then
 * rebuilds the queue. The queue, the watched groups and the flag that blocks marks during a pass
 * share one state, created on first use and dropped by the process state reset.
 */
#include "engine/ui/layout_rebuilder.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/process_state.h"
#include "engine/core/runtime.h"
#include "engine/ui/layout_element.h"
#include "engine/ui/layout_group.h"

namespace engine {

namespace {

// Entries are checked before use, because an object can go away between being queued or watched
// and being visited.
struct RebuilderState {
    std::vector<Ref<RectTransform>> pending;
    std::vector<Ref<LayoutGroup>> groups;
    bool rebuilding = false;
};

std::unique_ptr<RebuilderState>& StateSlot() {
    static std::unique_ptr<RebuilderState> state;
    return state;
}

void EndOfFrame();

// Creating the state also registers its reset and the end-of-frame hook, so no layout work is
// hooked into the frame until something first needs the state.
RebuilderState& State() {
    auto& slot = StateSlot();
    if (!slot) {
        slot = std::make_unique<RebuilderState>();
        AddProcessStateReset("ui: layout rebuilder", [] { StateSlot().reset(); });
        Runtime::AddStageHook(FrameStage::EndOfFrame, "ui: layout", [](float) { EndOfFrame(); });
    }
    return *slot;
}

template <class Interface>
bool HasActive(const GameObject& object) {
    for (const auto& c : object.components())
        if (dynamic_cast<const Interface*>(c.get()) && c->isActiveAndEnabled()) return true;
    return false;
}

template <class Interface, class F>
void ForEachActive(const GameObject& object, F&& f) {
    // Copied first: a controller may add or remove components on its object.
    std::vector<Ref<Component>> found;
    for (const auto& c : object.components())
        if (dynamic_cast<Interface*>(c.get()) && c->isActiveAndEnabled()) found.emplace_back(c.get());
    // Looks each component up again, so one destroyed by an earlier call is skipped; components
    // added meanwhile are not visited in this round.
    for (const Ref<Component>& ref : found)
        if (Component* c = ref.Get()) f(*dynamic_cast<Interface*>(c));
}

// Gives null for an inactive child or one without a RectTransform, which makes both walks skip
// that child's whole subtree.
RectTransform* ChildRect(const RectTransform& rect, int i) {
    Transform* child = rect.transform().GetChild(i);
    if (!child || !child->gameObject().activeInHierarchy()) return nullptr;
    return RectTransform::Of(child->gameObject());
}

// Children are measured before their parent because a group sums up sizes its children must
// already have computed.
template <class F>
void PerformLayoutCalculation(RectTransform& rect, F&& calculate) {
    const GameObject& object = rect.gameObject();
    if (!HasActive<ILayoutElement>(object) && !HasActive<ILayoutGroup>(object)) return;
    for (int i = 0; i < rect.transform().childCount(); ++i)
        if (RectTransform* child = ChildRect(rect, i)) PerformLayoutCalculation(*child, calculate);
    ForEachActive<ILayoutElement>(object, calculate);
}

// Self controllers go first so that an object has its own final size before its groups divide that
// room among the children; only then are the children entered.
template <class F>
void PerformLayoutControl(RectTransform& rect, F&& control) {
    const GameObject& object = rect.gameObject();
    if (!HasActive<ILayoutController>(object)) return;
    ForEachActive<ILayoutController>(object, [&](ILayoutController& c) {
        if (dynamic_cast<ILayoutSelfController*>(&c)) control(c);
    });
    ForEachActive<ILayoutController>(object, [&](ILayoutController& c) {
        if (!dynamic_cast<ILayoutSelfController*>(&c)) control(c);
    });
    for (int i = 0; i < rect.transform().childCount(); ++i)
        if (RectTransform* child = ChildRect(rect, i)) PerformLayoutControl(*child, control);
}

// Widths are final before heights are measured, so an element whose height depends on its width,
// such as wrapped text, measures against the right one. The root is checked again before each
// later step, since a callback may destroy it.
void Rebuild(RectTransform& root) {
    RebuilderState& s = State();
    // Only the outermost call clears the flag, so a forced rebuild from inside a pass doesn't let
    // marks through while the outer pass is still running.
    const bool outer = !s.rebuilding;
    s.rebuilding = true;
    Ref<RectTransform> ref(root);
    PerformLayoutCalculation(root, [](ILayoutElement& e) { e.CalculateLayoutInputHorizontal(); });
    if (ref) PerformLayoutControl(root, [](ILayoutController& c) { c.SetLayoutHorizontal(); });
    if (ref) PerformLayoutCalculation(root, [](ILayoutElement& e) { e.CalculateLayoutInputVertical(); });
    if (ref) PerformLayoutControl(root, [](ILayoutController& c) { c.SetLayoutVertical(); });
    if (outer) s.rebuilding = false;
}

void EndOfFrame() {
    RebuilderState& s = State();
    // Children changes the object tree cannot report: compare each watched group with its last build.
    std::erase_if(s.groups, [](const Ref<LayoutGroup>& g) { return !g || !g->isActiveAndEnabled(); });
    // Marking never adds groups, so the list can be walked in place (no allocation in a quiet frame).
    for (std::size_t i = 0; i < s.groups.size(); ++i) {
        LayoutGroup* group = s.groups[i].Get();
        if (!group || !group->ChildrenChangedSinceBuild()) continue;
        if (auto* rect = RectTransform::Of(group->gameObject())) LayoutRebuilder::MarkLayoutForRebuild(*rect);
    }
    if (s.pending.empty()) return;
    LayoutRebuilder::RebuildPending();
}

bool IsValidLayoutGroup(const GameObject& object) {
    return HasActive<ILayoutGroup>(object);
}

bool IsValidController(const GameObject& object) {
    return HasActive<ILayoutController>(object);
}

}  // namespace

// Starts at exactly this rectangle, without climbing to groups above, and leaves the queue alone:
// a root already marked is still rebuilt later.
void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform& layoutRoot) {
    Rebuild(layoutRoot);
}

void LayoutRebuilder::MarkLayoutForRebuild(RectTransform& rect) {
    // Checked before the state is touched: scene teardown disables everything and must not bring the
    // rebuilder back to life.
    if (rect.gameObject().destroyQueued()) return;
    RebuilderState& s = State();
    if (s.rebuilding) return;
    RectTransform* root = &rect;
    // Stops at the first parent without an active group. For a list inside a list inside a plain
    // panel, the outer list becomes the root.
    for (RectTransform* parent = rect.parentRect(); parent; parent = parent->parentRect()) {
        if (!IsValidLayoutGroup(parent->gameObject())) break;
        root = parent;
    }
    // With no group above and no controller of its own, a pass from here would place nothing.
    if (root == &rect && !IsValidController(rect.gameObject())) return;
    for (const Ref<RectTransform>& p : s.pending)
        if (p.Get() == root) return;
    s.pending.emplace_back(*root);
}

void LayoutRebuilder::RebuildPending() {
    RebuilderState& s = State();
    if (s.rebuilding) return;
    // Parents first, so a nested root sees its parent's final size.
    std::vector<Ref<RectTransform>> pending;
    pending.swap(s.pending);
    auto depth = [](const RectTransform* r) {
        int d = 0;
        for (const Transform* t = &r->transform(); t->parent(); t = t->parent()) ++d;
        return d;
    };
    // Must come before the sort, which dereferences every entry. Inactive roots lose their mark
    // here rather than staying queued.
    std::erase_if(pending,
                  [](const Ref<RectTransform>& r) { return !r || !r->gameObject().activeInHierarchy(); });
    // Depth counts the ancestors, 0 for a top-level object; roots of equal depth keep the order in
    // which they were marked.
    std::stable_sort(pending.begin(), pending.end(),
                     [&](const Ref<RectTransform>& a, const Ref<RectTransform>& b) {
                         return depth(a.Get()) < depth(b.Get());
                     });
    for (const Ref<RectTransform>& r : pending)
        if (RectTransform* rect = r.Get()) Rebuild(*rect);
}

// Reads the slot directly, so that merely asking doesn't create the state and register its hooks.
bool LayoutRebuilder::HasPending() {
    auto& slot = StateSlot();
    return slot && !slot->pending.empty();
}

// Has to be called again whenever a group is re-enabled, because the end of the frame drops
// disabled groups from the list. Repeated calls add nothing.
void LayoutRebuilder::WatchGroup(LayoutGroup& group) {
    RebuilderState& s = State();
    for (const Ref<LayoutGroup>& g : s.groups)
        if (g.Get() == &group) return;
    s.groups.emplace_back(group);
}

}  // namespace engine
