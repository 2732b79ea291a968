/*
 * Turns a frame's mouse, touch and wheel input into interface events and keeps the current
 * selection. Process reads Input and hands each pointer to ProcessPointer with its own
 * PointerState, which lasts between frames so that a release can be matched with its press.
 * ProcessPointer finds the top hit once, updates hover, then handles press, drag and release in
 * that order, delivering through ExecuteEvents.
 */
#include "engine/ui/event_system.h"

#include <algorithm>

#include "engine/core/process_state.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_scan.h"

namespace engine {

struct EventSystem::PointerState {
    PointerEventData data;
    // True from a press until its release; drag and release steps are skipped without it.
    bool down = false;
    // Whether data.position holds an earlier position of this contact, from which a delta can be
    // taken.
    bool active = false;
};

namespace {

std::unique_ptr<EventSystem>& Slot() {
    static std::unique_ptr<EventSystem> slot;
    return slot;
}

GameObject* ParentObject(GameObject* o) {
    Transform* p = o ? o->transform().parent() : nullptr;
    return p ? &p->gameObject() : nullptr;
}

bool IsAncestorOrSelf(GameObject* ancestor, GameObject* o) {
    for (; o; o = ParentObject(o))
        if (o == ancestor) return true;
    return false;
}

GameObject* CommonRoot(GameObject* a, GameObject* b) {
    // Climbs from a and stops at the first object that also contains b, which is the nearest
    // shared ancestor; objects under separate roots give null.
    for (GameObject* x = a; x; x = ParentObject(x))
        if (IsAncestorOrSelf(x, b)) return x;
    return nullptr;
}

}  // namespace

EventSystem& EventSystem::current() {
    auto& slot = Slot();
    if (!slot) {
        slot = std::make_unique<EventSystem>();
        AddProcessStateReset("ui: event system", [] { Slot().reset(); });
        // This hook and the pointer test below look the system up through existing() and capture
        // no pointer, so they do nothing once a reset has emptied the slot.
        Runtime::AddStageHook(FrameStage::Pointer, "ui: pointer events", [](float) {
            if (EventSystem* system = existing()) system->Process();
        });
        Input::SetPointerOverInterfaceTest([](int pointerId) {
            EventSystem* system = existing();
            return system != nullptr && system->IsPointerOverGameObject(pointerId);
        });
    }
    return *slot;
}

EventSystem* EventSystem::existing() {
    return Slot().get();
}

EventSystem::EventSystem() = default;
// Defined here because destroying the unique_ptr elements needs the complete PointerState, which
// the header only declares.
EventSystem::~EventSystem() = default;

bool EventSystem::BackKeyDown() {
    return Input::GetKeyDown(KeyCode::Escape);
}

void EventSystem::SetSelectedGameObject(GameObject* selected) {
    // A select or deselect handler that calls back into this method is ignored, so selection
    // changes cannot nest.
    if (_selecting) return;
    if (_selected.Get() == selected) return;
    _selecting = true;
    BaseEventData data;
    // A deselect handler may destroy the newly selected object at once (ending an edit closes its form).
    const Ref<GameObject> next(selected);
    if (GameObject* previous = _selected.Get())
        ExecuteEvents::Execute<IDeselectHandler>(*previous, [&](IDeselectHandler& h) { h.OnDeselect(data); });
    // During OnDeselect the previous object still counts as selected. If that handler destroyed
    // the next one, the handle reads null and no select event follows.
    _selected = next;
    if (GameObject* now = _selected.Get())
        ExecuteEvents::Execute<ISelectHandler>(*now, [&](ISelectHandler& h) { h.OnSelect(data); });
    _selecting = false;
}

std::vector<GameObject*> EventSystem::RaycastAll(Vector2 screenPosition) const {
    Canvas::FitCanvasesToScreen();
    std::vector<GameObject*> hits;
    const auto scan = ui_detail::ScanInterface();
    // The scan is walked backwards to put the top-most element first, which RaycastTop relies on
    // when it takes the front.
    for (auto it = scan.rbegin(); it != scan.rend(); ++it) {
        const ui_detail::ScannedElement& e = *it;
        if (!e.screenSpace || !e.canvasEnabled || !e.groupsBlockRaycasts || e.clipEmpty) continue;
        // One active graphic that is a raycast target is enough, and the object is listed once
        // however many it has.
        bool target = false;
        for (const Graphic* g : e.object->GetComponents<Graphic>())
            if (g->isActiveAndEnabled() && g->raycastTarget()) target = true;
        if (!target) continue;
        const Rect& c = e.clip;
        if (screenPosition.x < c.xMin() || screenPosition.x > c.xMax() || screenPosition.y < c.yMin() ||
            screenPosition.y > c.yMax())
            continue;
        // The point must pass both tests: the clip excludes parts cut off by enclosing viewports,
        // and this one checks the element's own rectangle.
        if (!RectTransformUtility::RectangleContainsWorldPoint(*e.rect, screenPosition)) continue;
        hits.push_back(e.object);
    }
    return hits;
}

GameObject* EventSystem::RaycastTop(Vector2 screenPosition) const {
    const auto hits = RaycastAll(screenPosition);
    return hits.empty() ? nullptr : hits.front();
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    if (pointerId < 0) {
        const Vector3 mouse = Input::mousePosition();
        return RaycastTop(Vector2(mouse.x, mouse.y)) != nullptr;
    }
    // A finger id that is not among this frame's touches is over nothing.
    for (const Touch& touch : Input::touches())
        if (touch.fingerId == pointerId) return RaycastTop(touch.position) != nullptr;
    return false;
}

EventSystem::PointerState& EventSystem::StateFor(int pointerId) {
    for (auto& p : _pointers)
        if (p->data.pointerId == pointerId) return *p;
    // Each state is allocated separately, so references returned earlier stay valid when a new
    // pointer makes the vector grow.
    _pointers.push_back(std::make_unique<PointerState>());
    _pointers.back()->data.pointerId = pointerId;
    return *_pointers.back();
}

namespace {

// The objects from `o` up to (not including) `stop`, as handles: an enter or exit handler may destroy
// an object of the chain at once.
std::vector<Ref<GameObject>> ChainUpTo(GameObject* o, GameObject* stop) {
    std::vector<Ref<GameObject>> chain;
    for (; o && o != stop; o = ParentObject(o)) chain.emplace_back(o);
    return chain;
}

}  // namespace

void EventSystem::HandleEnterExit(PointerEventData& data, GameObject* newEnter) {
    GameObject* old = data.pointerEnter.Get();
    if (old == newEnter) return;
    // Moving between two buttons of one panel makes the panel the common object, so one button
    // exits, the other enters and the panel hears nothing. When either side is null there is no
    // stop, and the chain runs to the root.
    GameObject* common = (old && newEnter) ? CommonRoot(old, newEnter) : nullptr;
    const std::vector<Ref<GameObject>> exits = ChainUpTo(old, common);
    const std::vector<Ref<GameObject>> enters = ChainUpTo(newEnter, common);
    for (const Ref<GameObject>& ref : exits)
        if (GameObject* o = ref.Get())
            ExecuteEvents::Execute<IPointerExitHandler>(
                *o, [&](IPointerExitHandler& h) { h.OnPointerExit(data); });
    data.pointerEnter = enters.empty() ? nullptr : enters.front().Get();
    for (const Ref<GameObject>& ref : enters)
        if (GameObject* o = ref.Get())
            ExecuteEvents::Execute<IPointerEnterHandler>(
                *o, [&](IPointerEnterHandler& h) { h.OnPointerEnter(data); });
}

void EventSystem::ProcessPointer(PointerState& state, Vector2 position, bool pressed, bool released) {
    PointerEventData& data = state.data;
    data.Reset();
    // Must come before the next line, while data.position is still the previous one. A contact
    // seen for the first time gets a zero delta.
    data.delta = state.active ? position - data.position : Vector2::zero();
    data.position = position;
    state.active = true;
    // Handlers below may destroy what the pointer is over at once: every use reads the handle again.
    const Ref<GameObject> hitRef(RaycastTop(position));
    data.pointerCurrentRaycast = hitRef;
    HandleEnterExit(data, hitRef.Get());

    if (pressed) {
        state.down = true;
        data.eligibleForClick = true;
        data.dragging = false;
        data.pressPosition = position;
        data.delta = Vector2::zero();
        data.useDragThreshold = true;
        GameObject* selectHandler = ExecuteEvents::GetEventHandler<ISelectHandler>(hitRef.Get());
        // Runs before pointer-down, so a handler there can set a new selection without it being
        // cleared again. Pressing a child of the selected object climbs to the same handler and
        // keeps the selection.
        if (selectHandler != currentSelectedGameObject()) SetSelectedGameObject(nullptr);
        GameObject* press = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(
            hitRef.Get(), [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
        if (!press) press = ExecuteEvents::GetEventHandler<IPointerClickHandler>(hitRef.Get());
        const float now = Time::unscaledTime();
        if (press && press == data.pointerPress.Get() && now - data.clickTime < 0.3f)
            ++data.clickCount;
        else
            data.clickCount = 1;
        data.clickTime = now;
        data.pointerPress = press;
        data.rawPointerPress = hitRef;
        data.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(hitRef.Get());
        if (GameObject* drag = data.pointerDrag.Get())
            ExecuteEvents::Execute<IInitializePotentialDragHandler>(
                *drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(data); });
    }

    // Still runs in the release frame, so the last movement reaches the drag handler before
    // pointer-up. A press and release within one frame skips it.
    if (state.down && !pressed) {
        GameObject* drag = data.pointerDrag.Get();
        // Squared lengths avoid a root: with a threshold of 10, a move of (6, 8) gives 36 + 64 =
        // 100 and just starts the drag.
        if (drag && !data.dragging &&
            (!data.useDragThreshold ||
             (position - data.pressPosition).sqrMagnitude() >= _dragThreshold * _dragThreshold)) {
            ExecuteEvents::Execute<IBeginDragHandler>(*drag,
                                                      [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
            // Set after the call, so OnBeginDrag still sees dragging as false; OnDrag can follow
            // in this same pass.
            data.dragging = true;
            // For a button inside a draggable list, the list takes over: the button gets its
            // pointer-up now and can no longer be clicked by this press.
            if (GameObject* press = data.pointerPress.Get(); press && press != drag) {
                ExecuteEvents::Execute<IPointerUpHandler>(*press,
                                                          [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
                data.eligibleForClick = false;
                data.pointerPress = nullptr;
                data.rawPointerPress = nullptr;
            }
        }
        // Holding still during a drag sends nothing. The handle is read again because OnBeginDrag
        // may have destroyed the object.
        if (data.dragging && data.delta != Vector2::zero())
            if (GameObject* d = data.pointerDrag.Get())
                ExecuteEvents::Execute<IDragHandler>(*d, [&](IDragHandler& h) { h.OnDrag(data); });
    }

    // A release whose press this pointer never saw is ignored.
    if (released && state.down) {
        state.down = false;
        if (GameObject* press = data.pointerPress.Get())
            ExecuteEvents::Execute<IPointerUpHandler>(*press,
                                                      [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
        // Looked up from the object under the pointer now, so releasing away from the pressed
        // object finds another handler, or none, and no click follows.
        GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(hitRef.Get());
        // Click takes precedence over drop: an object that handles both drag and click, released
        // over itself, gets the click and then end-drag, but no drop is sent.
        if (GameObject* press = data.pointerPress.Get();
            press && press == clickHandler && data.eligibleForClick)
            ExecuteEvents::Execute<IPointerClickHandler>(
                *press, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
        else if (data.dragging)
            ExecuteEvents::ExecuteHierarchy<IDropHandler>(hitRef.Get(),
                                                          [&](IDropHandler& h) { h.OnDrop(data); });
        if (GameObject* drag = data.pointerDrag.Get(); drag && data.dragging)
            ExecuteEvents::Execute<IEndDragHandler>(*drag, [&](IEndDragHandler& h) { h.OnEndDrag(data); });
        // Cleared only after the last handler, since pointer-up, click, drop and end-drag all
        // receive this data.
        data.eligibleForClick = false;
        data.dragging = false;
        data.pointerPress = nullptr;
        data.rawPointerPress = nullptr;
        data.pointerDrag = nullptr;
    }
}

void EventSystem::Process() {
    // Mouse: only when it moved or a button changed, so an idle mouse costs nothing.
    const Vector3 mouse3 = Input::mousePosition();
    const Vector2 mouse(mouse3.x, mouse3.y);
    const bool mousePressed = Input::GetMouseButtonDown(0);
    const bool mouseReleased = Input::GetMouseButtonUp(0);
    PointerState& mouseState = StateFor(-1);
    // A held button keeps the pass running even when the mouse rests, so hover still follows
    // elements that move under it.
    if (mousePressed || mouseReleased || mouse != _lastMousePosition || mouseState.down)
        ProcessPointer(mouseState, mouse, mousePressed, mouseReleased);
    _lastMousePosition = mouse;
    if (const Vector2 wheel = Input::mouseScrollDelta(); wheel != Vector2::zero()) {
        mouseState.data.scrollDelta = wheel;
        // Casts its own ray, as the pass above may have been skipped while the mouse was still.
        // The delta is cleared afterwards so later events do not carry it.
        ExecuteEvents::ExecuteHierarchy<IScrollHandler>(
            RaycastTop(mouse), [&](IScrollHandler& h) { h.OnScroll(mouseState.data); });
        mouseState.data.scrollDelta = Vector2::zero();
    }

    for (const Touch& touch : Input::touches()) {
        PointerState& state = StateFor(touch.fingerId);
        const bool began = touch.phase == TouchPhase::Began;
        // A cancelled touch takes the release path too, so a drag in progress still gets its
        // end-drag.
        const bool ended = touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled;
        // A finger id may be used again elsewhere: without this, enter and exit handlers would see
        // a delta from where the earlier touch ended, such as (400, 0) for a lift at x 100 and a
        // new touch at 500.
        if (began) state.active = false;
        ProcessPointer(state, touch.position, began, ended);
        // A lifted finger hovers nothing.
        if (ended) HandleEnterExit(state.data, nullptr);
    }
}

}  // namespace engine
