// Input from the browser page, injected into the same paths the input simulator feeds (the event
// system first, then the collider pointer callbacks), so a tap in the browser is a tap in the
// terminal.
//
// A posted body is one event or an array of events:
//   {"type":"pointer","phase":"down"|"move"|"up","x":X,"y":Y,"button":0}   the mouse
//   {"type":"touch","phase":"begin"|"move"|"end"|"cancel","id":N,"x":X,"y":Y}   a finger
//   {"type":"wheel","x":X,"y":Y,"notches":N}                            positive scrolls up
//   {"type":"key","phase":"down"|"up","key":"Escape"}                   Escape is back
//   {"type":"text","text":"..."}                                        typed into the focused input
// x and y are screen pixels, origin bottom-left, as the app's pointer positions. A press or a release
// is given a frame of its own, so a tap that arrives whole between two frames is still a press and
// then a release. With a text input focused, Backspace deletes and Enter ends the edit.
//
// Rules it keeps: an event that is not JSON, lacks a field, has a field of the wrong kind or a
// number that is not finite, or names an unknown type, phase or key is ignored with a warning
// ("web front end: ignored an input event: ..."); the events before it in the same body still count.
#pragma once

#include <string_view>

namespace lab {

// Returns the number of events applied.
int ApplyWebInput(std::string_view body);

}  // namespace lab
