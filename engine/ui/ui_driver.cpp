/*
 * Operates the interface the way a player would and describes the screen as lines of text. A
 * target string is resolved to an object by path or by label, then to the widget around it; most
 * actions then check it against a freshly built ScreenState and send pointer events or call the
 * widget directly. A refusal carries a readable reason. Handlers may destroy objects while an
 * action runs, so widgets needed afterwards are held through Ref and looked up again. Snapshots
 * use the same scan and the same popup rules, so what they call covered is also what a tap
 * refuses.
 */
#include "engine/ui/ui_driver.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <typeindex>

#include "engine/core/scene.h"
#include "engine/input/input_simulator.h"
#include "engine/math/number_format.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/event_system.h"
#include "engine/ui/input_field.h"
#include "engine/ui/popup_layer.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rtl_text.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_scan.h"

namespace engine {

using ui_detail::ScannedElement;

namespace {

GameObject* ParentOf(const GameObject& o) {
    Transform* p = o.transform().parent();
    return p ? &p->gameObject() : nullptr;
}

// An object counts as inside itself, so a popup's own root belongs to that popup.
bool IsInside(const GameObject& object, const GameObject& ancestor) {
    for (const GameObject* o = &object; o; o = ParentOf(*o))
        if (o == &ancestor) return true;
    return false;
}

// Empty parts are dropped, so "/A//B/" gives A and B just as "A/B" does, and an empty path gives
// no parts at all.
std::vector<std::string> SplitPath(std::string_view path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = path.find('/', start);
        const std::string_view part = path.substr(start, end == std::string_view::npos ? end : end - start);
        if (!part.empty()) parts.emplace_back(part);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return parts;
}

std::vector<GameObject*> AllObjects() {
    std::vector<GameObject*> all;
    detail::ForEachLoadedObject([&](GameObject& o) {
        all.push_back(&o);
        return true;
    });
    return all;
}

// typeid on a reference yields the dynamic type, so a toggle passed in as a plain Component is
// still named as a toggle.
std::string TypeName(const Component& c) {
    return TypeRegistry::Get().NameOf(std::type_index(typeid(c)));
}

// What the scan and the popup layers say about the screen right now.
struct ScreenState {
    // Entries are handed out as pointers into this vector, so they are good only while this
    // ScreenState lives and the vector stays unchanged.
    std::vector<ScannedElement> scan;
    std::vector<GameObject*> openPopups;  // top-most first
    std::vector<GameObject*> topPopups;   // the top popup of each layer

    ScreenState() {
        // Canvases are fitted before the scan, because the scan's rectangles and clips are
        // compared with the screen afterwards.
        Canvas::FitCanvasesToScreen();
        scan = ui_detail::ScanInterface();
        std::vector<GameObject*> open;
        for (PopupLayer* layer : PopupLayer::All()) {
            const auto popups = layer->OpenPopups();
            open.insert(open.end(), popups.begin(), popups.end());
            // The last popup in a layer's list is taken as its top one.
            if (!popups.empty()) topPopups.push_back(popups.back());
        }
        std::stable_sort(open.begin(), open.end(), [&](GameObject* a, GameObject* b) {
            const ScannedElement* ea = Entry(*a);
            const ScannedElement* eb = Entry(*b);
            if (!ea || !eb) return false;
            return ea->DrawsAbove(*eb);
        });
        openPopups = std::move(open);
    }

    // Returns null for an object the scan did not pick up; callers treat that as not being on a
    // canvas.
    const ScannedElement* Entry(const GameObject& o) const {
        const int i = ui_detail::FindScanned(scan, o);
        return i < 0 ? nullptr : &scan[static_cast<std::size_t>(i)];
    }

    // Looks only at the top popup of each layer. With P1 and P2 open in one layer, a button in P1
    // is not inside P2, so P2 covers it unless the button draws above P2. Rectangles are not
    // compared: an open popup covers what lies below it wherever it sits on the screen. An object
    // without a scan entry cannot prove it draws above, so it counts as covered.
    GameObject* CoveringPopup(const GameObject& o) const {
        const ScannedElement* e = Entry(o);
        for (GameObject* popup : topPopups) {
            if (IsInside(o, *popup)) continue;
            const ScannedElement* p = Entry(*popup);
            if (e && p && e->DrawsAbove(*p)) continue;
            return popup;
        }
        return nullptr;
    }

    // Relies on openPopups being sorted top-most first: an object inside two nested popups is
    // assigned to the one that comes first.
    GameObject* PopupOf(const GameObject& o) const {
        for (GameObject* popup : openPopups)
            if (IsInside(o, *popup)) return popup;
        return nullptr;
    }

    // Elements outside screen space have no screen clip to be tested against, so they pass here.
    // Shown is stricter and leaves them out, which means such an element can pass the tap check
    // yet never appear in a snapshot.
    static bool OnScreen(const ScannedElement& e) {
        return !e.screenSpace || (!e.clipEmpty && ui_detail::Overlaps(e.rect->WorldRect(), e.clip));
    }

    static bool Shown(const ScannedElement& e) {
        return e.canvasEnabled && e.screenSpace && e.groupAlpha > 0.0f && OnScreen(e);
    }
};

std::string Quote(std::string_view s) {
    // Built by appending: GCC 12 misreads `"\"" + std::string(s)` as an overlapping copy.
    std::string quoted;
    quoted.reserve(s.size() + 2);
    quoted.push_back('"');
    quoted.append(s);
    quoted.push_back('"');
    return quoted;
}

// Returns the first reason that applies, from the element's own state outwards to the popups over
// it. A null widget skips the enabled, interactable and canvas group interaction checks, which is
// what a drag starting on any element needs.
UiActionResult CheckTap(const ScreenState& screen, GameObject& element, Selectable* widget) {
    const std::string path = UiDriver::PathOf(element);
    if (!element.activeInHierarchy()) return UiActionResult::Refused(path + " is inactive");
    const ScannedElement* e = screen.Entry(element);
    if (!e) return UiActionResult::Refused(path + " is not on a canvas");
    if (!e->canvasEnabled) return UiActionResult::Refused(path + " is on a disabled canvas");
    if (widget) {
        if (!widget->enabled())
            return UiActionResult::Refused(path + ": its " + TypeName(*widget) + " is disabled");
        if (!widget->interactable()) return UiActionResult::Refused(path + " is not interactable");
        if (const CanvasGroup* group = CanvasGroup::NonInteractableGroup(widget->gameObject()))
            return UiActionResult::Refused(path + " is inside the non-interactable canvas group " +
                                           UiDriver::PathOf(group->gameObject()));
    }
    if (!e->groupsBlockRaycasts)
        return UiActionResult::Refused(path +
                                       " lets the pointer through (a canvas group blocks no raycasts)");
    if (!ScreenState::OnScreen(*e)) {
        const RectTransform* canvasRect = e->canvas ? RectTransform::Of(e->canvas->gameObject()) : nullptr;
        // The clip can be smaller than the canvas. An element that overlaps the canvas but not its
        // clip is therefore hidden by a scroll view, while one that misses the canvas too is off
        // the screen.
        const bool onCanvas =
            canvasRect && ui_detail::Overlaps(e->rect->WorldRect(), canvasRect->WorldRect());
        return UiActionResult::Refused(
            path + (onCanvas ? " is outside the scroll view that shows it" : " is outside the screen"));
    }
    if (GameObject* popup = screen.CoveringPopup(element))
        return UiActionResult::Refused(path + " is covered by the open popup " + popup->name());
    return UiActionResult::Ok();
}

// The widget a tap on `element` operates: the nearest selectable from the element up, enabled or not.
Selectable* WidgetFor(GameObject& element) {
    return element.GetComponentInParent<Selectable>(true);
}

// Searches from the element upwards, so a target may be a part of the widget, such as the label of
// a toggle or the handle of a slider.
template <class W>
W* Widget(GameObject& element) {
    return element.GetComponentInParent<W>(true);
}

PointerEventData TapData(GameObject& element) {
    PointerEventData data;
    // The pointer lands on the centre of the rectangle; an object without a RectTransform keeps
    // the default position.
    if (RectTransform* rect = RectTransform::Of(element)) data.position = rect->WorldRect().center();
    data.pressPosition = data.position;
    data.pointerCurrentRaycast = element;
    data.eligibleForClick = true;
    data.clickCount = 1;
    return data;
}

// Press, release and click, as the pointer pass sends them.
void SendTap(GameObject& element) {
    PointerEventData data = TapData(element);
    EventSystem& system = EventSystem::current();
    // When the tap would select something other than the current selection, the old selection is
    // cleared before the press, so an input field being edited loses its selection before any
    // handler of the new element runs.
    GameObject* selectHandler = ExecuteEvents::GetEventHandler<ISelectHandler>(&element);
    if (selectHandler != system.currentSelectedGameObject()) system.SetSelectedGameObject(nullptr);
    // The press goes to the nearest object upwards that handles it. It is kept in a Ref because a
    // handler may destroy that object before the release.
    Ref<GameObject> press = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(
        &element, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
    // If nothing handled the press, the click handler takes its place as the pressed object;
    // without this, an element that only handles clicks would fail the comparison below.
    if (!press) press = ExecuteEvents::GetEventHandler<IPointerClickHandler>(&element);
    data.pointerPress = press;
    if (GameObject* p = press.Get())
        ExecuteEvents::Execute<IPointerUpHandler>(*p, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    // A press or release handler may have hidden the element, and then no click follows.
    if (!element.activeInHierarchy()) return;
    // Looked up again after the handlers have run. The click is sent only when the object that
    // took the press is also the one that would take the click.
    GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(&element);
    if (GameObject* p = press.Get(); p && p == clickHandler)
        ExecuteEvents::Execute<IPointerClickHandler>(
            *p, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
}

std::string NotFound(std::string_view target) {
    return "no element " + Quote(target);
}

std::string NumberText(float v) {
    return ToString(v);
}

}  // namespace

// ---- finding ----

std::string UiDriver::PathOf(const GameObject& object) {
    // The chain runs from the object up to its root and is joined in reverse, so Ok inside Panel
    // inside Screen becomes "Screen/Panel/Ok".
    std::vector<const GameObject*> chain;
    for (const GameObject* o = &object; o; o = ParentOf(*o)) chain.push_back(o);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!path.empty()) path += '/';
        path += (*it)->name();
    }
    return path;
}

// Matches the end of each object's path, so "Panel/Ok" finds "Screen/Panel/Ok". Several matches
// are ranked: a path complete from its root first, then active objects over inactive ones, then
// the one drawn above, then one the scan knows over one it does not. On a tie the earlier match
// stays.
GameObject* UiDriver::FindByPath(std::string_view path) {
    const std::vector<std::string> parts = SplitPath(path);
    if (parts.empty()) return nullptr;
    std::vector<GameObject*> matches;
    for (GameObject* o : AllObjects()) {
        std::vector<const GameObject*> chain;
        for (const GameObject* x = o; x; x = ParentOf(*x)) chain.push_back(x);
        if (chain.size() < parts.size()) continue;
        bool match = true;
        // The chain starts at the object while parts start at the top, so they are compared from
        // opposite ends: for "Panel/Ok", chain[0] is held against "Ok" and chain[1] against
        // "Panel".
        for (std::size_t i = 0; i < parts.size() && match; ++i)
            match = chain[i]->name() == parts[parts.size() - 1 - i];
        if (match) matches.push_back(o);
    }
    if (matches.empty()) return nullptr;
    // A full path from a root beats a path that only ends the same way.
    auto fullLength = [&](GameObject* o) {
        std::size_t depth = 0;
        for (const GameObject* x = o; x; x = ParentOf(*x)) ++depth;
        return depth == parts.size();
    };
    const ScreenState screen;
    auto better = [&](GameObject* a, GameObject* b) {
        if (fullLength(a) != fullLength(b)) return fullLength(a);
        if (a->activeInHierarchy() != b->activeInHierarchy()) return a->activeInHierarchy();
        const ScannedElement* ea = screen.Entry(*a);
        const ScannedElement* eb = screen.Entry(*b);
        if (ea && eb) return ea->DrawsAbove(*eb);
        return ea != nullptr && eb == nullptr;
    };
    GameObject* best = matches.front();
    for (GameObject* o : matches)
        if (better(o, best)) best = o;
    return best;
}

namespace {

// Something from the element up takes a tap.
bool HasTapHandler(GameObject& element) {
    return ExecuteEvents::GetEventHandler<IPointerClickHandler>(&element) ||
           ExecuteEvents::GetEventHandler<IPointerDownHandler>(&element);
}

}  // namespace

// Considers only labels that are visible now and compares the text both as stored and as
// displayed, so right-to-left text can be given in either form.
GameObject* UiDriver::FindByText(std::string_view text) {
    const ScreenState screen;
    GameObject* best = nullptr;
    bool bestTappable = false;
    const ScannedElement* bestEntry = nullptr;
    for (const ScannedElement& e : screen.scan) {
        if (!ScreenState::Shown(e)) continue;
        const Text* label = e.object->GetComponent<Text>();
        if (!label || !label->IsShown() || label->text().empty()) continue;
        if (label->text() != text && label->displayText() != text) continue;
        // A label that nothing around it answers a tap on cannot be tapped, however visible.
        const bool tappable =
            CheckTap(screen, *e.object, WidgetFor(*e.object)).ok && HasTapHandler(*e.object);
        // Being tappable outranks draw order. A label that can be tapped replaces one that cannot,
        // even if it lies lower; between two of the same kind the upper one wins, and an
        // untappable label never replaces a tappable one.
        if (!best || (tappable && !bestTappable) || (tappable == bestTappable && e.DrawsAbove(*bestEntry))) {
            best = e.object;
            bestTappable = tappable;
            bestEntry = &e;
        }
    }
    return best;
}

// Paths win over labels: "Settings" returns an object of that name, even an inactive one, before a
// visible label that reads "Settings".
GameObject* UiDriver::Find(std::string_view target) {
    if (GameObject* byPath = FindByPath(target)) return byPath;
    return FindByText(target);
}

// Widgets come before plain labels, so a target inside an input field gives the typed text and not
// the placeholder. The search in children comes last and lets a button's object answer with its
// label. An empty result can mean either no such element or no text.
std::string UiDriver::GetText(std::string_view target) {
    GameObject* o = Find(target);
    if (!o) return {};
    if (auto* input = Widget<InputField>(*o)) return input->text();
    if (auto* dropdown = Widget<Dropdown>(*o)) return dropdown->shownText();
    if (auto* label = o->GetComponent<Text>()) return label->text();
    if (auto* mesh = o->GetComponent<TextMesh>()) return mesh->text();
    if (auto* label = o->GetComponentInChildren<Text>()) return label->text();
    return {};
}

// Judges only whether a tap could reach the element. Click also demands that something from the
// element up handles it.
UiActionResult UiDriver::CanTap(GameObject& element) {
    return CheckTap(ScreenState(), element, WidgetFor(element));
}

// ---- actions ----

UiActionResult UiDriver::Click(std::string_view target) {
    GameObject* o = Find(target);
    if (!o) return UiActionResult::Refused(NotFound(target));
    return Click(*o);
}

// Ok means the tap was sent; it says nothing about what the handlers did with it. The checks come
// first, so a refused click sends no events.
UiActionResult UiDriver::Click(GameObject& element) {
    const ScreenState screen;
    Selectable* widget = WidgetFor(element);
    if (UiActionResult check = CheckTap(screen, element, widget); !check) return check;
    if (!HasTapHandler(element)) return UiActionResult::Refused(PathOf(element) + " has nothing to tap");
    SendTap(element);
    return UiActionResult::Ok();
}

namespace {

// Shared first step of the text actions. The out pointer stays null unless the result is Ok, so
// callers must test the result before using it.
UiActionResult FocusedInput(std::string_view target, InputField*& out) {
    out = nullptr;
    GameObject* o = UiDriver::Find(target);
    if (!o) return UiActionResult::Refused(NotFound(target));
    InputField* input = Widget<InputField>(*o);
    if (!input) return UiActionResult::Refused(UiDriver::PathOf(*o) + " is not a text input");
    // The check is made on the field's own object, since the target may be just a label inside it.
    if (UiActionResult check = CheckTap(ScreenState(), input->gameObject(), input); !check) return check;
    if (input->readOnly())
        return UiActionResult::Refused(UiDriver::PathOf(input->gameObject()) + " is read-only");
    // A field that already has focus is not tapped again, so several text actions in a row
    // continue the same edit.
    if (!input->isFocused()) SendTap(input->gameObject());
    if (!input->isFocused())
        return UiActionResult::Refused(UiDriver::PathOf(input->gameObject()) + " took no focus");
    out = input;
    return UiActionResult::Ok();
}

}  // namespace

UiActionResult UiDriver::Focus(std::string_view target) {
    InputField* input = nullptr;
    return FocusedInput(target, input);
}

UiActionResult UiDriver::Type(std::string_view target, std::string_view text) {
    InputField* input = nullptr;
    if (UiActionResult r = FocusedInput(target, input); !r) return r;
    // Typing a character can run listeners that destroy the field, so it is fetched again for each
    // one. Once it is gone the loop stops, and the remaining characters count as neither taken nor
    // refused.
    Ref<InputField> ref(input);
    int refused = 0;
    int taken = 0;
    for (char32_t c : RtlText::ToCodePoints(text)) {
        InputField* field = ref.Get();
        if (!field) break;
        if (field->TypeCharacter(c))
            ++taken;
        else
            ++refused;
    }
    // If a field takes "12" but not "a", typing "12a" succeeds with the note "1 of 3 characters
    // not accepted". Typing "ab" there is refused, since nothing went in.
    if (refused == 0) return UiActionResult::Ok();
    const std::string note =
        std::to_string(refused) + " of " + std::to_string(taken + refused) + " characters not accepted";
    if (taken == 0 && refused > 0) return UiActionResult::Refused(note);
    return UiActionResult::Ok(note);
}

UiActionResult UiDriver::Paste(std::string_view target, std::string_view text) {
    InputField* input = nullptr;
    if (UiActionResult r = FocusedInput(target, input); !r) return r;
    // The text goes in as one call, so unlike Type there is no count of characters that were left
    // out.
    if (!input->Paste(text)) return UiActionResult::Refused("nothing of the paste was accepted");
    return UiActionResult::Ok();
}

UiActionResult UiDriver::Backspace(std::string_view target, int count) {
    InputField* input = nullptr;
    if (UiActionResult r = FocusedInput(target, input); !r) return r;
    Ref<InputField> ref(input);
    int removed = 0;
    for (int i = 0; i < count; ++i) {
        InputField* field = ref.Get();
        // Stops at the first deletion that does nothing. Asking for 5 on a field holding "abc"
        // removes 3 and still succeeds; only when none could be removed is the action refused.
        if (!field || !field->Backspace()) break;
        ++removed;
    }
    if (removed == 0 && count > 0) return UiActionResult::Refused("the input is empty");
    return UiActionResult::Ok();
}

// Needs a focused field but makes no tap check, so an edit can be ended even when a popup has
// opened over the field.
UiActionResult UiDriver::EndEdit(std::string_view target) {
    GameObject* o = Find(target);
    if (!o) return UiActionResult::Refused(NotFound(target));
    InputField* input = Widget<InputField>(*o);
    if (!input) return UiActionResult::Refused(PathOf(*o) + " is not a text input");
    if (!input->isFocused())
        return UiActionResult::Refused(PathOf(input->gameObject()) + " is not being edited");
    EventSystem& system = EventSystem::current();
    // When the field is the selected object, clearing the selection ends the edit the usual way.
    // When something else is selected, that would disturb the other object, so the field is
    // deactivated directly.
    if (system.currentSelectedGameObject() == &input->gameObject())
        system.SetSelectedGameObject(nullptr);
    else
        input->DeactivateInputField();
    return UiActionResult::Ok();
}

UiActionResult UiDriver::Select(std::string_view target, int index) {
    GameObject* o = Find(target);
    if (!o) return UiActionResult::Refused(NotFound(target));
    Dropdown* dropdown = Widget<Dropdown>(*o);
    if (!dropdown) return UiActionResult::Refused(PathOf(*o) + " is not a drop-down");
    if (UiActionResult check = CheckTap(ScreenState(), dropdown->gameObject(), dropdown); !check)
        return check;
    const int count = static_cast<int>(dropdown->options().size());
    // Indices start at 0. The range is tested before the tap, so a wrong index does not leave the
    // list open.
    if (index < 0 || index >= count)
        return UiActionResult::Refused(PathOf(dropdown->gameObject()) + " has no option " +
                                       std::to_string(index) + " (" + std::to_string(count) + " options)");
    Ref<Dropdown> ref(dropdown);
    // The tap opens the list as a player would, but the choice is then set directly and the list
    // closed. The tap and the value listeners may each destroy the drop-down, so the Ref is read
    // again after both.
    SendTap(dropdown->gameObject());
    if (Dropdown* d = ref.Get()) {
        d->SetValue(index);
        if (Dropdown* still = ref.Get()) still->Hide();
    }
    return UiActionResult::Ok();
}

UiActionResult UiDriver::Toggle(std::string_view target, bool on) {
    GameObject* o = Find(target);
    if (!o) return UiActionResult::Refused(NotFound(target));
    // The type is written as engine::Toggle because inside this function the plain name means the
    // UiDriver method.
    engine::Toggle* toggle = Widget<engine::Toggle>(*o);
    if (!toggle) return UiActionResult::Refused(PathOf(*o) + " is not a toggle");
    if (UiActionResult check = CheckTap(ScreenState(), toggle->gameObject(), toggle); !check) return check;
    // A tap flips the value, so a toggle already in the wanted state must not be tapped.
    if (toggle->isOn() == on) return UiActionResult::Ok(std::string("already ") + (on ? "on" : "off"));
    Ref<engine::Toggle> ref(toggle);
    SendTap(toggle->gameObject());
    engine::Toggle* after = ref.Get();
    // The value is read back because a group may refuse the change. A toggle destroyed by its own
    // listeners counts as done.
    if (after && after->isOn() != on)
        return UiActionResult::Refused(PathOf(after->gameObject()) +
                                       " stays on: its toggle group does not allow switching off");
    return UiActionResult::Ok();
}

UiActionResult UiDriver::SetValue(std::string_view target, float value) {
    GameObject* o = Find(target);
    if (!o) return UiActionResult::Refused(NotFound(target));
    Slider* slider = Widget<Slider>(*o);
    if (!slider) return UiActionResult::Refused(PathOf(*o) + " is not a slider");
    if (UiActionResult check = CheckTap(ScreenState(), slider->gameObject(), slider); !check) return check;
    // The value is set without any pointer events, but only after the same checks a tap must pass.
    slider->SetValue(value);
    return UiActionResult::Ok();
}

UiActionResult UiDriver::DragBy(std::string_view target, Vector2 delta, int steps) {
    GameObject* o = Find(target);
    if (!o) return UiActionResult::Refused(NotFound(target));
    // No widget is passed, because a drag may start on a disabled button and still scroll the view
    // around it. The object that receives the drag is checked below if it is itself a widget.
    if (UiActionResult check = CheckTap(ScreenState(), *o, nullptr); !check) return check;
    Ref<GameObject> drag = ExecuteEvents::GetEventHandler<IDragHandler>(o);
    if (!drag) return UiActionResult::Refused(PathOf(*o) + " has nothing to drag");
    if (Selectable* widget = drag->GetComponent<Selectable>()) {
        if (UiActionResult check = CheckTap(ScreenState(), *drag.Get(), widget); !check) return check;
    }
    Ref<GameObject> element(o);
    PointerEventData data = TapData(*o);
    data.pointerDrag = drag;
    Ref<GameObject> press = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(
        o, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
    data.pointerPress = press;
    if (GameObject* d = drag.Get())
        ExecuteEvents::Execute<IInitializePotentialDragHandler>(
            *d, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(data); });
    data.dragging = true;
    if (GameObject* d = drag.Get())
        ExecuteEvents::Execute<IBeginDragHandler>(*d, [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
    // When the press and the drag belong to different objects, such as a button inside a scroll
    // view, the pressed one is released before the movement starts. No click is sent, so dragging
    // across a button does not trigger it. Clearing press prevents a second release after the
    // loop.
    if (GameObject* p = press.Get(); p && p != drag.Get()) {
        ExecuteEvents::Execute<IPointerUpHandler>(*p, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
        press = nullptr;
    }
    // At least one step, which also keeps the division below from dividing by zero. A delta of
    // (100, 0) in 4 steps sends four moves of (25, 0), all within this call with no frame in
    // between.
    steps = std::max(1, steps);
    for (int i = 0; i < steps; ++i) {
        data.delta = delta / static_cast<float>(steps);
        data.position += data.delta;
        if (GameObject* d = drag.Get())
            ExecuteEvents::Execute<IDragHandler>(*d, [&](IDragHandler& h) { h.OnDrag(data); });
    }
    // Reached with a live press only when the drag receiver also took the press, as a slider may;
    // it is released after the last move and before the drag ends.
    if (GameObject* p = press.Get())
        ExecuteEvents::Execute<IPointerUpHandler>(*p, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    data.delta = Vector2::zero();
    if (GameObject* d = drag.Get())
        ExecuteEvents::Execute<IEndDragHandler>(*d, [&](IEndDragHandler& h) { h.OnEndDrag(data); });
    return UiActionResult::Ok();
}

// Starts and ends a drag without moving, then gives the scroll view its speed. The speed is set
// last so that nothing the drag handlers do can replace it.
UiActionResult UiDriver::Fling(std::string_view target, Vector2 velocity) {
    GameObject* o = Find(target);
    if (!o) return UiActionResult::Refused(NotFound(target));
    ScrollRect* scroll = Widget<ScrollRect>(*o);
    if (!scroll) return UiActionResult::Refused(PathOf(*o) + " is not in a scroll view");
    if (UiActionResult check = CheckTap(ScreenState(), *o, nullptr); !check) return check;
    Ref<ScrollRect> ref(scroll);
    GameObject& view = scroll->gameObject();
    PointerEventData data = TapData(*o);
    data.pointerDrag = view;
    data.dragging = true;
    ExecuteEvents::Execute<IInitializePotentialDragHandler>(
        view, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(data); });
    ExecuteEvents::Execute<IBeginDragHandler>(view, [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
    ExecuteEvents::Execute<IEndDragHandler>(view, [&](IEndDragHandler& h) { h.OnEndDrag(data); });
    if (ScrollRect* s = ref.Get()) s->SetVelocity(velocity);
    return UiActionResult::Ok();
}

UiActionResult UiDriver::PressBack() {
    // The key stays down across one frame step so that a frame can see it pressed. Ok means only
    // that the key was sent, not that anything reacted to it.
    InputSimulator::PressKey(KeyCode::Escape);
    InputSimulator::NextFrame();
    InputSimulator::ReleaseKey(KeyCode::Escape);
    return UiActionResult::Ok();
}

// ---- snapshot ----

namespace {

// One snapshot line with what is needed to place it: the rectangle and direction order it within
// its rows, and popup picks its section, null meaning the screen itself.
struct Item {
    std::string line;
    Rect rect;
    bool rightToLeft = false;
    GameObject* popup = nullptr;
};

std::string Shown(const Text& label, const SnapshotOptions& options) {
    return options.logicalText ? label.text() : label.displayText();
}

// The text begins with a space so it can be appended as it is: a widget with both flags gets "
// (disabled, covered)", one with neither gets nothing.
std::string Flags(const ScreenState& screen, const Selectable& widget) {
    std::vector<std::string> flags;
    if (!widget.IsInteractable()) flags.emplace_back("disabled");
    if (screen.CoveringPopup(widget.gameObject())) flags.emplace_back("covered");
    if (flags.empty()) return {};
    std::string out = " (";
    for (std::size_t i = 0; i < flags.size(); ++i) out += (i ? ", " : "") + flags[i];
    return out + ")";
}

// Puts items in reading order. They are sorted by top edge, highest first since y grows upwards,
// then cut into rows and each row is sorted sideways.
std::vector<Item> OrderRows(std::vector<Item> items) {
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return a.rect.yMax() > b.rect.yMax(); });
    std::vector<Item> out;
    std::size_t i = 0;
    while (i < items.size()) {
        const Rect anchor = items[i].rect;
        std::size_t j = i + 1;
        // Two items share a row when the centre of either lies within the height of the other.
        // With an anchor from 100 to 140, an item from 110 to 130 joins it and one from 40 to 80
        // does not. The comparison is always with the row's first item, so a staircase of items
        // does not grow into one long row.
        auto sameRow = [&](const Rect& r) {
            const float c = r.center().y;
            const float ac = anchor.center().y;
            return (c >= anchor.yMin() && c <= anchor.yMax()) || (ac >= r.yMin() && ac <= r.yMax());
        };
        while (j < items.size() && sameRow(items[j].rect)) ++j;
        std::vector<Item> row(items.begin() + static_cast<std::ptrdiff_t>(i),
                              items.begin() + static_cast<std::ptrdiff_t>(j));
        // One right-to-left item is enough to have the whole row read from the right.
        const bool rtl = std::any_of(row.begin(), row.end(), [](const Item& it) { return it.rightToLeft; });
        std::stable_sort(row.begin(), row.end(), [&](const Item& a, const Item& b) {
            return rtl ? a.rect.center().x > b.rect.center().x : a.rect.center().x < b.rect.center().x;
        });
        out.insert(out.end(), row.begin(), row.end());
        i = j;
    }
    return out;
}

}  // namespace

// Works in two passes: widgets first, each claiming the labels inside it, then the visible texts
// nobody claimed. Without the claims a button's caption would be listed twice.
std::vector<std::string> UiDriver::SnapshotLines(SnapshotOptions options) {
    const ScreenState screen;
    std::vector<Item> items;
    std::set<const Text*> consumed;

    auto labelsOf = [&](GameObject& widget, bool& rtl) {
        std::string joined;
        for (Text* label : widget.GetComponentsInChildren<Text>()) {
            // Claimed before the visibility tests, so a label that is skipped here does not come
            // back as loose text. The direction flag only ever goes from false to true, so one
            // right-to-left label marks the whole widget.
            consumed.insert(label);
            if (!label->IsShown() || label->text().empty()) continue;
            const ScannedElement* e = screen.Entry(label->gameObject());
            if (!e || !ScreenState::Shown(*e)) continue;
            rtl = rtl || label->isRightToLeft();
            if (!joined.empty()) joined += ' ';
            joined += Shown(*label, options);
        }
        return joined;
    };
    // A widget with no visible graphic is left out of the list, though the labels it claimed stay
    // claimed.
    auto anyGraphicShown = [&](GameObject& widget) {
        for (Graphic* g : widget.GetComponentsInChildren<Graphic>())
            if (g->IsShown()) return true;
        return false;
    };

    for (const ScannedElement& e : screen.scan) {
        if (!ScreenState::Shown(e)) continue;
        Selectable* widget = e.object->GetComponent<Selectable>();
        if (!widget || !widget->isActiveAndEnabled()) continue;
        GameObject& o = *e.object;
        bool rtl = false;
        Item item;
        item.rect = e.rect->WorldRect();
        item.popup = screen.PopupOf(o);
        const std::string flags = Flags(screen, *widget);
        if (auto* input = dynamic_cast<InputField*>(widget)) {
            for (Text* label : o.GetComponentsInChildren<Text>()) consumed.insert(label);
            if (!anyGraphicShown(o)) continue;
            std::string line = "input " + o.name() + " ";
            if (input->text().empty()) {
                // The placeholder may be some other kind of graphic; the cast then gives null and
                // the line shows an empty pair of quotes.
                const Text* hint = dynamic_cast<const Text*>(input->placeholder());
                line +=
                    hint && !hint->text().empty() ? "placeholder " + Quote(Shown(*hint, options)) : "\"\"";
                rtl = hint && hint->isRightToLeft();
            } else {
                const Text* shown = input->textComponent();
                rtl = shown && shown->isRightToLeft();
                // text() only decides whether the field is empty; what is printed is the text as
                // the field shows it, converted to display form unless logical text was asked for.
                std::string value = input->shownText();
                if (!options.logicalText && shown)
                    value = RtlText::DisplayForm(value, shown->isRightToLeft());
                line += Quote(value);
            }
            if (input->isFocused()) line += " (focused)";
            item.line = line + flags;
        } else if (auto* dropdown = dynamic_cast<Dropdown*>(widget)) {
            // The labels are only claimed, because the caption and the options are written from
            // the drop-down's own data below.
            for (Text* label : o.GetComponentsInChildren<Text>(true)) consumed.insert(label);
            if (!anyGraphicShown(o)) continue;
            const Text* caption = dropdown->captionText();
            rtl = caption && caption->isRightToLeft();
            auto show = [&](const std::string& s) {
                return options.logicalText
                           ? s
                           : RtlText::DisplayForm(s, caption ? caption->isRightToLeft() : false);
            };
            std::string line = "dropdown " + o.name() + " ";
            // A value outside the option list, such as -1, means nothing is chosen and prints as
            // (none). An open list adds its options, for example [Red | Green].
            const bool chosen =
                dropdown->value() >= 0 && dropdown->value() < static_cast<int>(dropdown->options().size());
            line += chosen ? Quote(show(dropdown->shownText())) : "(none)";
            if (dropdown->isExpanded()) {
                line += " [";
                for (std::size_t i = 0; i < dropdown->options().size(); ++i)
                    line += (i ? " | " : "") + show(dropdown->options()[i].text);
                line += "]";
            }
            item.line = line + flags;
        } else if (auto* toggle = dynamic_cast<engine::Toggle*>(widget)) {
            const std::string label = labelsOf(o, rtl);
            if (!anyGraphicShown(o)) continue;
            // Without a visible label the object's name stands in, in square brackets so it cannot
            // be mistaken for text on the screen.
            item.line = "toggle " + (label.empty() ? "[" + o.name() + "]" : Quote(label)) +
                        (toggle->isOn() ? " on" : " off") + flags;
        } else if (auto* slider = dynamic_cast<Slider*>(widget)) {
            // Called for its side effects: the slider's labels are claimed and the direction
            // noted, but the line itself carries the name, value and range.
            labelsOf(o, rtl);
            if (!anyGraphicShown(o)) continue;
            item.line = "slider " + o.name() + " " + NumberText(slider->value()) + " (" +
                        NumberText(slider->minValue()) + ".." + NumberText(slider->maxValue()) + ")" + flags;
        } else if (dynamic_cast<Button*>(widget)) {
            const std::string label = labelsOf(o, rtl);
            if (!anyGraphicShown(o)) continue;
            item.line = "button " + (label.empty() ? "[" + o.name() + "]" : Quote(label)) + flags;
        } else {
            // Other kinds of selectable get no line and claim nothing, so their labels still
            // appear as plain text in the next pass.
            continue;
        }
        item.rightToLeft = rtl;
        items.push_back(std::move(item));
    }

    for (const ScannedElement& e : screen.scan) {
        if (!ScreenState::Shown(e)) continue;
        const Text* label = e.object->GetComponent<Text>();
        if (!label || consumed.count(label) || !label->IsShown() || label->text().empty()) continue;
        Item item;
        item.line = "text " + Quote(Shown(*label, options));
        item.rect = e.rect->WorldRect();
        item.rightToLeft = label->isRightToLeft();
        item.popup = screen.PopupOf(*e.object);
        items.push_back(std::move(item));
    }

    std::vector<std::string> lines;
    // With no popup open the lines come without any section headings.
    if (screen.openPopups.empty()) {
        for (Item& item : OrderRows(std::move(items))) lines.push_back(std::move(item.line));
        return lines;
    }
    // Sections run from the top-most popup down, followed by the screen. Each item names one popup
    // at most, so it is printed once; a popup with nothing to list still gets its heading. Items
    // are copied here because the list is read again for every section.
    for (GameObject* popup : screen.openPopups) {
        std::vector<Item> section;
        for (const Item& item : items)
            if (item.popup == popup) section.push_back(item);
        lines.push_back("[popup " + popup->name() + "]");
        for (Item& item : OrderRows(std::move(section))) lines.push_back(std::move(item.line));
    }
    std::vector<Item> rest;
    for (const Item& item : items)
        if (!item.popup) rest.push_back(item);
    lines.emplace_back("[screen]");
    for (Item& item : OrderRows(std::move(rest))) lines.push_back(std::move(item.line));
    return lines;
}

// Lines are joined with a newline between them and none at the end.
std::string UiDriver::Snapshot(SnapshotOptions options) {
    std::string out;
    for (const std::string& line : SnapshotLines(options)) {
        if (!out.empty()) out += '\n';
        out += line;
    }
    return out;
}

}  // namespace engine
