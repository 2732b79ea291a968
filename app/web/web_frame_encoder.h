// The browser front end's frames: what is visible, written as JSON text for the page (app/web/page).
//
// The interface part is one object:
//   {"screen":[width,height],"focus":{"id","input"}|null,"elements":[element...]}
// "focus" is the selected object, "input" true when it is a text input taking the keyboard.
// with the elements in draw order (bottom first), each an interface object that draws something
// (an image, a raw image or a label) and is shown: active, enabled, on an enabled screen-space
// canvas, not faded out, not wholly outside the canvas or the scroll views around it. An element:
//   "id"         the object's id (stable while the object lives)
//   "name"       the object's name
//   "kind"       "image" | "raw" | "text"
//   "rect"       [centreX, centreY, width, height] in screen pixels, origin bottom-left
//   "rot"        rotation about the screen's normal in degrees, counter-clockwise
//   "color"      [r, g, b, a], 0..1, as the graphic's colour
//   "alpha"      the enclosing canvas groups' alpha times the graphic's renderer alpha
//   "hit"        the pointer stops here (a raycast target not in a group that lets it through)
//   "clip"       [xMin, yMin, xMax, yMax] the element is seen through (the canvas narrowed by the
//                scroll views around it)
//   "sprite"     an image's sprite name; "fill": [method, amount] for a filled image
//   "texture"    a raw image's texture name
//   "text"       a label's text in logical order, as the app set it: the browser orders and joins it
//   "dir"        "rtl" | "ltr", the label's paragraph direction
//   "size"       font size in pixels; "align": [horizontal, vertical], 0 left/top .. 1 right/bottom
//   "control"    for a part of a widget: {"id", "name", "interactable", "input": true for a text
//                input, "focused"}
// Texts are never converted for display here: the app's own right-to-left form is for the terminal.
#pragma once

#include <string>

namespace lab {

class WebFrameEncoder {
  public:
    // Replaces `out` with the interface part. `out` keeps its storage between frames.
    void EncodeInterface(std::string& out) const;
};

}  // namespace lab
