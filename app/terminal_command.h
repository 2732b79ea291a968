// One command of the terminal front end, as a person types it or a script holds it. The commands
// and what each does are listed in TerminalCommandHelp() (the `help` command prints it).
// Arguments may be "quoted" ("\"" and "\\" escape inside quotes); an unquoted last argument runs to
// the end of the line. Blank lines and lines starting with '#' are no commands.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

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
    Help,
    Drag,
    Slide,
    SetToggle,
    Hold,
    Sms,
    Quit
};

struct TerminalCommand {
    TerminalCommandKind kind = TerminalCommandKind::Snapshot;
    // The element or object (tap, type, select, drag, slide, toggle, hold), the image target
    // (ar show/hide), the expected text or what the awaited text message holds (sms).
    std::string target;
    // What `type` types; where `drag` drops (empty when it drags by `delta`).
    std::string text;
    int index = 0;
    // wait, hold; for drag, how long the pointer moves while held.
    double seconds = 0;
    engine::Vector3 point;
    // drag by pixels (x right, y up)
    engine::Vector2 delta;
    // slide
    float value = 0;
    // toggle
    bool on = false;
    engine::ARSessionState availability = engine::ARSessionState::Ready;
};

struct CommandParseError {
    std::string message;
};

// How long a drag takes when its command does not say.
inline constexpr double kDefaultDragSeconds = 0.5;

struct CommandHelpLine {
    const char* usage;
    const char* meaning;
};
// Every command, in the order `help` lists them.
const std::vector<CommandHelpLine>& TerminalCommandHelp();
// The list as `help` prints it: one indented line per command, meanings in one column.
std::string TerminalCommandHelpText();

// nullopt for a blank line or a comment.
std::optional<std::variant<TerminalCommand, CommandParseError>> ParseTerminalCommand(std::string_view line);

}  // namespace lab
