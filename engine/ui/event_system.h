// The interface event system: pointer events routed to interface elements, the current selection,
// the hit test the input module consults, and the back key.
//
// Rules it keeps:
// - One event system per process, made when the first canvas wakes (or on first use). It installs
//   itself as the input module's pointer-over-interface test, so presses on interface elements never
//   reach colliders behind them.
// - Hit test: the raycast-target graphics of active, enabled screen-space canvases whose enclosing
//   canvas groups block raycasts, that contain the point (and lie inside the viewports of the scroll
//   views around them). The top-most in draw order wins (canvas.h). A graphic's alpha does not matter:
//   a transparent full-screen image still blocks.
// - Events go to the nearest object, from the hit object up, with an enabled component that handles
//   them; ExecuteEvents delivers to every such component on that object, each call contained.
// - Pointer pass (frame step 4, Pointer): for the mouse (button 0) and every touch:
//   enter/exit as the element under the pointer changes; on press, pointer-down (or, when nothing
//   handles it, the click handler becomes the pressed object), a deselect when the press lands
//   outside the selection, and initialize-potential-drag on the drag handler; once the pointer moved
//   pixelDragThreshold (10) pixels from the press, begin-drag, and drag for every later movement - a
//   drag that belongs to another object than the press cancels the press (pointer-up, no click);
//   on release, pointer-up, then click when the release is over the pressed object, drop on the
//   object under the pointer while dragging, end-drag. Scroll-wheel movement goes to the scroll
//   handler under the mouse.
// - Selection: SetSelectedGameObject deselects the previous object (IDeselectHandler) before selecting
//   the new one (ISelectHandler); selecting the current one again does nothing.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/contain.h"
#include "engine/core/object.h"
#include "engine/math/vector.h"

namespace engine {

class BaseEventData {
  public:
    virtual ~BaseEventData() = default;
    bool used() const { return _used; }
    void Use() { _used = true; }
    void Reset() { _used = false; }

  private:
    bool _used = false;
};

class PointerEventData : public BaseEventData {
  public:
    enum class InputButton { Left, Right, Middle };

    // -1 for the mouse, else the finger id.
    int pointerId = -1;
    InputButton button = InputButton::Left;
    Vector2 position;
    Vector2 delta;
    Vector2 pressPosition;
    Vector2 scrollDelta;
    // The object under the pointer (the hit), the object the press went to, and the drag target.
    Ref<GameObject> pointerEnter;
    Ref<GameObject> pointerPress;
    Ref<GameObject> rawPointerPress;
    Ref<GameObject> pointerDrag;
    Ref<GameObject> pointerCurrentRaycast;
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;
    int clickCount = 0;
    float clickTime = 0.0f;
};

class IPointerEnterHandler {
  public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& eventData) = 0;
};
class IPointerExitHandler {
  public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& eventData) = 0;
};
class IPointerDownHandler {
  public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
class IPointerUpHandler {
  public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
class IPointerClickHandler {
  public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
class IInitializePotentialDragHandler {
  public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& eventData) = 0;
};
class IBeginDragHandler {
  public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};
class IDragHandler {
  public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& eventData) = 0;
};
class IEndDragHandler {
  public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& eventData) = 0;
};
class IDropHandler {
  public:
    virtual ~IDropHandler() = default;
    virtual void OnDrop(PointerEventData& eventData) = 0;
};
class IScrollHandler {
  public:
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(PointerEventData& eventData) = 0;
};
class ISelectHandler {
  public:
    virtual ~ISelectHandler() = default;
    virtual void OnSelect(BaseEventData& eventData) = 0;
};
class IDeselectHandler {
  public:
    virtual ~IDeselectHandler() = default;
    virtual void OnDeselect(BaseEventData& eventData) = 0;
};

struct ExecuteEvents {
    // Calls `call(handler)` on every enabled component of `target` that implements Handler; whether
    // there was one. Each call is contained.
    template <class Handler, class F>
    static bool Execute(GameObject& target, F&& call) {
        std::vector<Ref<Component>> handlers;
        for (const auto& c : target.components())
            if (dynamic_cast<Handler*>(c.get()) && c->isActiveAndEnabled()) handlers.emplace_back(c.get());
        for (const Ref<Component>& ref : handlers) {
            Component* c = ref.Get();
            if (!c || !c->isActiveAndEnabled()) continue;
            Contain("interface event on '" + target.name() + "'", [&] { call(*dynamic_cast<Handler*>(c)); });
        }
        return !handlers.empty();
    }
    template <class Handler>
    static bool CanHandle(const GameObject& object) {
        for (const auto& c : object.components())
            if (dynamic_cast<const Handler*>(c.get()) && c->isActiveAndEnabled()) return true;
        return false;
    }
    // The nearest object from `start` up with an enabled Handler, or null.
    template <class Handler>
    static GameObject* GetEventHandler(GameObject* start) {
        for (GameObject* o = start; o;
             o = o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr)
            if (CanHandle<Handler>(*o)) return o;
        return nullptr;
    }
    // Executes on GetEventHandler<Handler>(start); returns that object, or null (also when the
    // handler destroyed it at once).
    template <class Handler, class F>
    static GameObject* ExecuteHierarchy(GameObject* start, F&& call) {
        GameObject* handler = GetEventHandler<Handler>(start);
        if (!handler) return nullptr;
        const Ref<GameObject> alive(handler);
        Execute<Handler>(*handler, std::forward<F>(call));
        return alive.Get();
    }
};

class EventSystem {
  public:
    static EventSystem& current();
    // Null until something made it.
    static EventSystem* existing();

    GameObject* currentSelectedGameObject() const { return _selected.Get(); }
    void SetSelectedGameObject(GameObject* selected);
    bool alreadySelecting() const { return _selecting; }

    // The raycast targets under a screen point, top-most first.
    std::vector<GameObject*> RaycastAll(Vector2 screenPosition) const;
    GameObject* RaycastTop(Vector2 screenPosition) const;
    // Whether the pointer (-1 the mouse, else a finger id that is down) is over an interface element.
    bool IsPointerOverGameObject(int pointerId = -1) const;

    float pixelDragThreshold() const { return _dragThreshold; }
    void SetPixelDragThreshold(float pixels) { _dragThreshold = pixels; }

    // The back key (Escape, a phone's back button) went down this frame.
    static bool BackKeyDown();

    // One pointer pass; the frame loop runs it at step 4.
    void Process();

    EventSystem();
    ~EventSystem();
    EventSystem(const EventSystem&) = delete;
    EventSystem& operator=(const EventSystem&) = delete;

  private:
    struct PointerState;
    PointerState& StateFor(int pointerId);
    void ProcessPointer(PointerState& state, Vector2 position, bool pressed, bool released);
    void HandleEnterExit(PointerEventData& data, GameObject* newEnter);

    Ref<GameObject> _selected;
    bool _selecting = false;
    float _dragThreshold = 10.0f;
    std::vector<std::unique_ptr<PointerState>> _pointers;
    Vector2 _lastMousePosition;
};

}  // namespace engine
