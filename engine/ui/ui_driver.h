// UiDriver: operates the interface as a person would, for tests and the terminal front end.
//
// Finding an element ("target"):
// - By object path: names from a root object down, separated by '/': "Canvas/Popup_Message/OkButton".
//   A path that names no root is matched against the end of every object's path, so
//   "Popup_Message/OkButton" finds the button under whatever root holds the popup layer. Among
//   several matches, an active one wins, then the one drawn on top.
// - Else by visible text: a shown label whose logical text (as the app set it) or display form equals
//   the target; among several, one that can be tapped wins, then the one drawn on top. The label's
//   object is the element; actions reach the widget around it (a button's label clicks the button).
//
// Actions run at once (no frame passes) and return a UiActionResult. A tap is refused, with the
// reason, when the element:
//   - is not found, is inactive, or is not on an enabled canvas;
//   - has no widget that takes the action (nothing to tap, not a text input ...), or the widget is
//     disabled;
//   - is not interactable, or lies in a canvas group that is not interactable (widgets only);
//   - lies in a canvas group that lets the pointer through (blocksRaycasts off);
//   - lies wholly outside the screen or outside the scroll view that shows it;
//   - is covered by an open popup: with popups open (popup_layer.h), only what is inside the top-most
//     one, or drawn above it, can be tapped.
// The first of these that applies is the reason given.
// A click sends what a tap sends: pointer-down, pointer-up and click to the handlers from the element
// up (so EventTriggers hear it too), after moving the selection as a press does. Type, Paste and
// Backspace tap the input first when it is not focused, then go through its content type and
// character limit (input_field.h). DragBy and Fling deliver begin-drag, drag and end-drag to the
// drag handler's object; Fling then leaves the scroll view moving at the given velocity (run frames
// to watch it decelerate). PressBack presses the back key (Escape) in the next frame and releases it
// in the frame after: popups see it when frames run.
//
// Snapshot(): what a person would see, one line per item, in screen order: top to bottom, and within
// a row (items whose vertical middles line up) right to left when the row holds right-to-left text,
// else left to right. Texts are in display form (joined letters, visual order) unless
// SnapshotOptions::logicalText. Line forms:
//   text "..."                              a label not inside one of the widgets below
//   button "..."                            its labels, joined by a space; button [Name] without one
//   toggle "..." on|off
//   slider Name 0.5 (0..1)
//   input Name "..."                        stars for Password and Pin; input Name placeholder "..."
//                                           while empty; (focused) while focused
//   dropdown Name "..."                     the shown option; dropdown Name (none) for -1;
//                                           [a | b | c] appended while its list is open
// Widgets end with (disabled) when not interactable and (covered) when an open popup covers them.
// With popups open the lines come in sections: "[popup Name]" for each open popup, top-most first,
// then "[screen]" for everything else. Shown means: active, enabled, on an enabled screen-space canvas,
// not faded out (alpha 0), not wholly outside the screen or its scroll view; labels with empty text are
// left out.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/vector.h"

namespace engine {

struct UiActionResult {
    bool ok = false;
    std::string reason;

    explicit operator bool() const { return ok; }
    static UiActionResult Ok(std::string note = {}) { return {true, std::move(note)}; }
    static UiActionResult Refused(std::string reason) { return {false, std::move(reason)}; }
};

struct SnapshotOptions {
    bool logicalText = false;
};

class UiDriver {
  public:
    static GameObject* FindByPath(std::string_view path);
    static GameObject* FindByText(std::string_view text);
    // Path first, then text.
    static GameObject* Find(std::string_view target);
    // Names from the root, joined by '/'.
    static std::string PathOf(const GameObject& object);
    // The logical text a target shows: a label's text, an input's text, a drop-down's shown option.
    static std::string GetText(std::string_view target);

    // Whether a tap on the element would be taken; the reason when not.
    static UiActionResult CanTap(GameObject& element);

    static UiActionResult Click(std::string_view target);
    static UiActionResult Click(GameObject& element);
    static UiActionResult Focus(std::string_view target);
    static UiActionResult Type(std::string_view target, std::string_view text);
    static UiActionResult Paste(std::string_view target, std::string_view text);
    static UiActionResult Backspace(std::string_view target, int count = 1);
    // Ends the edit as a tap elsewhere does: the input loses the selection.
    static UiActionResult EndEdit(std::string_view target);
    static UiActionResult Select(std::string_view target, int index);
    static UiActionResult Toggle(std::string_view target, bool on);
    static UiActionResult SetValue(std::string_view target, float value);
    static UiActionResult DragBy(std::string_view target, Vector2 delta, int steps = 10);
    static UiActionResult Fling(std::string_view target, Vector2 velocity);
    static UiActionResult PressBack();

    static std::vector<std::string> SnapshotLines(SnapshotOptions options = {});
    // The lines joined by '\n'.
    static std::string Snapshot(SnapshotOptions options = {});
};

}  // namespace engine
