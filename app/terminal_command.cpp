/*
 * Turns one line of text into a TerminalCommand or an error message, and holds the table from
 * which the help text is built. ParseTerminalCommand takes the verb off the front of a string_view
 * and branches on it. The helpers then either consume words from the front (TakeWord) or split the
 * last word off the back, so that a target may contain blanks without quotes. The views point into
 * the caller's line, and text that goes into a result is copied into strings first. Nothing but
 * the constant help table outlives a call, so lines can be parsed in any order.
 */
#include "app/terminal_command.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace lab {

namespace {

using Result = std::variant<TerminalCommand, CommandParseError>;

// Text of nothing but blanks gives an empty view. '\r' counts as a blank, so a script with CRLF
// line ends parses like one with plain LF.
std::string_view Trim(std::string_view text) {
    const auto begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string_view::npos) return {};
    const auto end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

// Takes one argument off the front of `rest`: a quoted one, or one word. nullopt for an unclosed quote.
std::optional<std::string> TakeWord(std::string_view& rest) {
    // An exhausted `rest` gives an empty word, not nullopt, so callers that need an argument must
    // test for empty as well.
    rest = Trim(rest);
    std::string word;
    if (!rest.empty() && rest.front() == '"') {
        std::size_t i = 1;
        for (; i < rest.size() && rest[i] != '"'; ++i) {
            // A backslash is dropped only before a quote or another backslash: "a\"b" gives a"b,
            // while "C:\dir" keeps its backslash. The extra ++i also keeps an escaped quote from
            // ending the loop.
            if (rest[i] == '\\' && i + 1 < rest.size() && (rest[i + 1] == '"' || rest[i + 1] == '\\')) ++i;
            word.push_back(rest[i]);
        }
        // The loop ran off the end without meeting a closing quote.
        if (i >= rest.size()) return std::nullopt;
        // i stands on the closing quote, so i + 1 drops it too. No blank has to follow: "a"b gives
        // a, and the next call gives b.
        rest.remove_prefix(i + 1);
        return word;
    }
    const auto end = rest.find_first_of(" \t");
    word = std::string(rest.substr(0, end));
    // With no blank left, end is npos. substr accepts that as "to the end", but remove_prefix must
    // not go past the size, hence the choice.
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
    return word;
}

// The rest of the line as one argument: unquoted when it is one quoted argument, else as written.
std::optional<std::string> TakeRest(std::string_view rest) {
    rest = Trim(rest);
    if (!rest.empty() && rest.front() == '"') {
        // Tried on a copy, so that `rest` is still whole if more text follows the quoted part. "a"
        // gives a, but "a" b falls through and is returned as written, quotes included.
        std::string_view copy = rest;
        auto word = TakeWord(copy);
        if (word && Trim(copy).empty()) return word;
        if (!word) return std::nullopt;
    }
    return std::string(rest);
}

// The whole text must be a number: for 1.5s from_chars stops at the s and the ptr test refuses it.
// from_chars also reads inf and nan, which isfinite turns away. `out` may have been written even
// when the result is false, so use it only after true.
bool ParseNumber(std::string_view text, double& out) {
    const auto result = std::from_chars(text.data(), text.data() + text.size(), out);
    return result.ec == std::errc() && result.ptr == text.data() + text.size() && std::isfinite(out);
}

// Names must match engine::ToString exactly, case included. A state that is not in this list
// cannot be named in a command, even if the engine knows it.
std::optional<engine::ARSessionState> StateNamed(std::string_view name) {
    using engine::ARSessionState;
    for (ARSessionState state :
         {ARSessionState::None, ARSessionState::CheckingAvailability, ARSessionState::Unsupported,
          ARSessionState::NeedsInstall, ARSessionState::Installing, ARSessionState::Ready,
          ARSessionState::SessionInitializing, ARSessionState::SessionTracking})
        if (engine::ToString(state) == name) return state;
    return std::nullopt;
}

Result Error(std::string message) {
    return CommandParseError{std::move(message)};
}

// For commands whose one argument is the rest of the line. `what` begins the error message, as in
// "what to tap is missing", which is given for no argument and for an empty pair of quotes alike.
Result WithTarget(TerminalCommandKind kind, std::string_view rest, std::string_view what) {
    auto target = TakeRest(rest);
    if (!target) return Error("an unclosed quote");
    if (target->empty()) return Error(std::string(what) + " is missing");
    TerminalCommand command;
    command.kind = kind;
    command.target = std::move(*target);
    return command;
}

Result ParseAr(std::string_view rest) {
    // `ar` alone gives an empty verb, which matches no branch and reaches the error at the end.
    auto verb = TakeWord(rest);
    if (!verb) return Error("an unclosed quote");
    if (*verb == "show") return WithTarget(TerminalCommandKind::ArShow, rest, "the image target");
    if (*verb == "hide") return WithTarget(TerminalCommandKind::ArHide, rest, "the image target");
    TerminalCommand command;
    if (*verb == "place") {
        if (!Trim(rest).empty()) return Error("ar place takes nothing more");
        command.kind = TerminalCommandKind::ArPlace;
        return command;
    }
    if (*verb == "surface") {
        float values[3];
        for (float& value : values) {
            auto word = TakeWord(rest);
            double number = 0;
            // A missing word comes back empty and ParseNumber refuses it, so `1 2` and `1 x 2` get
            // the same message.
            if (!word || !ParseNumber(*word, number)) return Error("ar surface needs three numbers: x y z");
            value = static_cast<float>(number);
        }
        if (!Trim(rest).empty()) return Error("ar surface needs three numbers: x y z");
        command.kind = TerminalCommandKind::ArSurface;
        command.point = {values[0], values[1], values[2]};
        return command;
    }
    if (*verb == "availability") {
        auto name = TakeRest(rest);
        // An unclosed quote is treated like an unknown name here, so both end in the message
        // below.
        auto state = name ? StateNamed(*name) : std::nullopt;
        if (!state)
            return Error("unknown AR availability; say Unsupported, NeedsInstall, Installing or Ready");
        command.kind = TerminalCommandKind::ArAvailability;
        command.availability = *state;
        return command;
    }
    return Error("ar needs show, hide, surface, place or availability");
}

// `<what> <number>`: the number is the last word, what comes before it is the target.
std::optional<std::pair<std::string, double>> TargetAndNumber(std::string_view rest) {
    rest = Trim(rest);
    // Splitting at the last blank lets the target hold blanks without quotes: `Burner switch 2.5`
    // gives `Burner switch` and 2.5. A single word cannot be both target and number, so it is
    // refused.
    const auto space = rest.find_last_of(" \t");
    if (space == std::string_view::npos) return std::nullopt;
    double number = 0;
    if (!ParseNumber(rest.substr(space + 1), number)) return std::nullopt;
    // TakeRest trims extra blanks before the number and removes quotes, so `"Heat level" 0.75`
    // gives the same target as the unquoted form.
    auto target = TakeRest(rest.substr(0, space));
    if (!target || target->empty()) return std::nullopt;
    return std::pair{std::move(*target), number};
}

// Collects every word before deciding, because the meaning of the first word after the target
// depends on the second: two bare numbers are an offset, anything else is a drop target.
Result ParseDrag(std::string_view rest) {
    constexpr const char* usage =
        "drag needs what to drag and where: a target, or dx dy; then seconds if wanted";
    auto what = TakeWord(rest);
    if (!what) return Error("an unclosed quote");
    if (what->empty()) return Error(usage);
    std::vector<std::string> words;
    std::vector<bool> quoted;
    while (!Trim(rest).empty()) {
        // TakeWord removes the quotes, so whether there were any is noted first. This lets `drag
        // Block "3"` name an object called 3.
        quoted.push_back(Trim(rest).front() == '"');
        auto word = TakeWord(rest);
        if (!word) return Error("an unclosed quote");
        words.push_back(std::move(*word));
    }
    TerminalCommand command;
    command.kind = TerminalCommandKind::Drag;
    command.target = std::move(*what);
    command.seconds = kDefaultDragSeconds;
    // An index past the end gives false, so the checks below can ask for words that may not be
    // there.
    auto number = [&](std::size_t i, double& out) {
        return i < words.size() && !quoted[i] && ParseNumber(words[i], out);
    };
    double dx = 0, dy = 0, seconds = 0;
    std::size_t used = 0;
    // `120 -80 2` is an offset and leaves word 2 as the seconds. `Pad 1.5` fails on the first
    // word, so Pad is the drop target and word 1 the seconds. A lone `5` is taken as a name, as an
    // offset needs both numbers.
    if (number(0, dx) && number(1, dy)) {
        command.delta = {static_cast<float>(dx), static_cast<float>(dy)};
        used = 2;
    } else if (!words.empty()) {
        command.text = words[0];
        used = 1;
    } else {
        return Error(usage);
    }
    if (used < words.size()) {
        // Just one word may remain, and it must be an unquoted number above zero. With `1 2 3 4`,
        // used is 2 and 3 is a valid time, but 2 + 1 is not 4, so the line is refused.
        if (!number(used, seconds) || seconds <= 0 || used + 1 != words.size())
            return Error("drag takes at most a number of seconds after where to drag");
        command.seconds = seconds;
    }
    return command;
}

}  // namespace

const std::vector<CommandHelpLine>& TerminalCommandHelp() {
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid. The parser does not read this table: a new verb needs both a line here and a
    // branch in ParseTerminalCommand.
    static const std::vector<CommandHelpLine> lines = {
        {"tap <text or path>", "tap what shows that text, or the object at that path"},
        {"type <field> <text>", "type into an input field (a field of several words goes in \"quotes\")"},
        {"select <dropdown> <index>", "choose an option of a drop-down (0 is the first)"},
        {"toggle <toggle> on|off", "switch a toggle on or off"},
        {"slide <slider> <value>", "set a slider to a value"},
        {"drag <what> <onto> [<seconds>]", "drag an object or element onto another, pointer held meanwhile"},
        {"drag <what> <dx> <dy> [<seconds>]", "drag it by that many pixels (x right, y up)"},
        {"hold <what> <seconds>", "press an object or element and keep the pointer down that long"},
        {"back", "press the back key, and say whether anything took it"},
        {"wait <seconds>", "let the app run"},
        {"expect <text>", "wait up to 5 s for the text to show on screen"},
        {"sms <text>", "wait up to 5 s for a text message holding the text to reach the phone"},
        {"ar show|hide <target>", "put an image target in or out of the camera's view"},
        {"ar surface <x> <y> <z>", "a detected surface under the camera's centre at that world point"},
        {"ar place", "place content on the detected surface"},
        {"ar availability <state>",
         "what the device answers an AR check (Ready, Unsupported, NeedsInstall, Installing)"},
        {"snapshot", "print the screen"},
        {"help", "list the commands"},
        {"quit", "leave"},
    };
    return lines;
}

std::string TerminalCommandHelpText() {
    // The first pass finds the longest usage, so that the second can pad each one to the same
    // width.
    std::size_t width = 0;
    for (const CommandHelpLine& line : TerminalCommandHelp())
        width = std::max(width, std::string_view(line.usage).size());
    std::string text;
    for (const CommandHelpLine& line : TerminalCommandHelp()) {
        std::string usage = line.usage;
        // Two more than the longest usage, so that one keeps a gap as well. The longest has 33
        // characters, so each is padded to 35 and `quit` gets 31 blanks.
        usage.resize(width + 2, ' ');
        text += "  " + usage + line.meaning + "\n";
    }
    return text;
}

std::optional<Result> ParseTerminalCommand(std::string_view line) {
    line = Trim(line);
    // Tested after trimming, so an indented # starts a comment too. A # further along the line is
    // part of an argument.
    if (line.empty() || line.front() == '#') return std::nullopt;
    std::string_view rest = line;
    auto verb = TakeWord(rest);
    if (!verb) return Error("an unclosed quote");

    TerminalCommand command;
    // For verbs without arguments. It refers to `rest` and `command` above, so it sees `rest` with
    // the verb already removed.
    auto bare = [&](TerminalCommandKind kind) -> Result {
        if (!Trim(rest).empty()) return Error(*verb + " takes nothing more");
        command.kind = kind;
        return command;
    };
    if (*verb == "tap") return WithTarget(TerminalCommandKind::Tap, rest, "what to tap");
    if (*verb == "expect") return WithTarget(TerminalCommandKind::Expect, rest, "the expected text");
    if (*verb == "sms") return WithTarget(TerminalCommandKind::Sms, rest, "what the text message holds");
    if (*verb == "back") return bare(TerminalCommandKind::Back);
    if (*verb == "snapshot") return bare(TerminalCommandKind::Snapshot);
    if (*verb == "help") return bare(TerminalCommandKind::Help);
    if (*verb == "drag") return ParseDrag(rest);
    if (*verb == "hold") {
        auto parsed = TargetAndNumber(rest);
        // Zero is refused along with negative times; `wait` below does accept zero.
        if (!parsed || parsed->second <= 0) return Error("hold needs what to hold and a number of seconds");
        command.kind = TerminalCommandKind::Hold;
        command.target = std::move(parsed->first);
        command.seconds = parsed->second;
        return command;
    }
    if (*verb == "slide") {
        auto parsed = TargetAndNumber(rest);
        if (!parsed) return Error("slide needs a slider and a value");
        command.kind = TerminalCommandKind::Slide;
        command.target = std::move(parsed->first);
        command.value = static_cast<float>(parsed->second);
        return command;
    }
    if (*verb == "toggle") {
        rest = Trim(rest);
        const auto space = rest.find_last_of(" \t");
        const std::string_view state = space == std::string_view::npos ? rest : rest.substr(space + 1);
        // Without a blank there is no room for a target, so `toggle on` is refused although its
        // only word is a valid state.
        if (space == std::string_view::npos || (state != "on" && state != "off"))
            return Error("toggle needs a toggle and on or off");
        auto target = TakeRest(rest.substr(0, space));
        if (!target || target->empty()) return Error("toggle needs a toggle and on or off");
        command.kind = TerminalCommandKind::SetToggle;
        command.target = std::move(*target);
        command.on = state == "on";
        return command;
    }
    if (*verb == "quit") return bare(TerminalCommandKind::Quit);
    if (*verb == "ar") return ParseAr(rest);
    if (*verb == "wait") {
        double seconds = 0;
        // The whole rest is read as one number, so `wait 1 2` fails where from_chars stops at the
        // blank, and a bare `wait` fails on empty text.
        if (!ParseNumber(Trim(rest), seconds) || seconds < 0) return Error("wait needs a number of seconds");
        command.kind = TerminalCommandKind::Wait;
        command.seconds = seconds;
        return command;
    }
    if (*verb == "type") {
        auto field = TakeWord(rest);
        if (!field) return Error("an unclosed quote");
        if (field->empty()) return Error("type needs a field and a text");
        // The first word is the field and all that follows is the text, so `type Name Ali Rezaei`
        // types two words. An empty text is accepted here, unlike an empty field.
        auto text = TakeRest(rest);
        if (!text) return Error("an unclosed quote");
        command.kind = TerminalCommandKind::Type;
        command.target = std::move(*field);
        command.text = std::move(*text);
        return command;
    }
    if (*verb == "select") {
        rest = Trim(rest);
        const auto space = rest.find_last_of(" \t");
        if (space == std::string_view::npos) return Error("select needs a drop-down and an index");
        double index = -1;
        // Read as a double so that 1.5 can be told from a whole number and refused; 2.0 passes as
        // 2.
        if (!ParseNumber(rest.substr(space + 1), index) || index < 0 || index != std::floor(index))
            return Error("select needs an index of 0 or more");
        auto target = TakeRest(rest.substr(0, space));
        if (!target || target->empty()) return Error("select needs a drop-down and an index");
        command.kind = TerminalCommandKind::Select;
        command.target = std::move(*target);
        command.index = static_cast<int>(index);
        return command;
    }
    return Error("unknown command \"" + *verb + "\" (help lists the commands)");
}

}  // namespace lab
