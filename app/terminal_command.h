// One command of the terminal front end, as a person types it or a script holds it.
//
//   tap <text or path>            click what shows that text, or the object at that path
//   type <field> <text>           type into an input field (the field is one word or "quoted")
//   select <dropdown> <index>     choose an option of a drop-down
//   back                          press the back key
//   wait <seconds>                let the app run
//   ar show|hide <target>         put an image target in or out of the camera's view
//   ar surface <x> <y> <z>        a detected surface under the camera's centre at that world point
//   ar place                      place content on the surface
//   ar availability <state>       what the device answers to an AR availability check ("Ready")
//   snapshot                      print the screen
//   expect <text>                 wait a short while for the text to show on screen
//   quit                          leave
// Arguments may be "quoted" ("\"" and "\\" escape inside quotes); an unquoted last argument runs to
// the end of the line. Blank lines and lines starting with '#' are no commands.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "engine/ar/ar_session.h"
#include "engine/math/vector.h"

namespace lab {

enum class TerminalCommandKind {
    Tap,
    Type,
    Select,
    Back,
    Wait,
    ArShow,
    ArHide,
    ArSurface,
    ArPlace,
    ArAvailability,
    Snapshot,
    Expect,
    Quit
};

struct TerminalCommand {
    TerminalCommandKind kind = TerminalCommandKind::Snapshot;
    // The element (tap, type, select), the image target (ar show/hide) or the expected text.
    std::string target;
    // What `type` types.
    std::string text;
    int index = 0;
    double seconds = 0;
    engine::Vector3 point;
    engine::ARSessionState availability = engine::ARSessionState::Ready;
};

struct CommandParseError {
    std::string message;
};

// nullopt for a blank line or a comment.
std::optional<std::variant<TerminalCommand, CommandParseError>> ParseTerminalCommand(std::string_view line);

}  // namespace lab
