#include "app/terminal_command.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace lab {

namespace {

using Result = std::variant<TerminalCommand, CommandParseError>;

std::string_view Trim(std::string_view text) {
    const auto begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string_view::npos) return {};
    const auto end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

// Takes one argument off the front of `rest`: a quoted one, or one word. nullopt for an unclosed quote.
std::optional<std::string> TakeWord(std::string_view& rest) {
    rest = Trim(rest);
    std::string word;
    if (!rest.empty() && rest.front() == '"') {
        std::size_t i = 1;
        for (; i < rest.size() && rest[i] != '"'; ++i) {
            if (rest[i] == '\\' && i + 1 < rest.size() && (rest[i + 1] == '"' || rest[i + 1] == '\\')) ++i;
            word.push_back(rest[i]);
        }
        if (i >= rest.size()) return std::nullopt;
        rest.remove_prefix(i + 1);
        return word;
    }
    const auto end = rest.find_first_of(" \t");
    word = std::string(rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
    return word;
}

// The rest of the line as one argument: unquoted when it is one quoted argument, else as written.
std::optional<std::string> TakeRest(std::string_view rest) {
    rest = Trim(rest);
    if (!rest.empty() && rest.front() == '"') {
        std::string_view copy = rest;
        auto word = TakeWord(copy);
        if (word && Trim(copy).empty()) return word;
        if (!word) return std::nullopt;
    }
    return std::string(rest);
}

bool ParseNumber(std::string_view text, double& out) {
    const auto result = std::from_chars(text.data(), text.data() + text.size(), out);
    return result.ec == std::errc() && result.ptr == text.data() + text.size() && std::isfinite(out);
}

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
        auto state = name ? StateNamed(*name) : std::nullopt;
        if (!state)
            return Error("unknown AR availability; say Unsupported, NeedsInstall, Installing or Ready");
        command.kind = TerminalCommandKind::ArAvailability;
        command.availability = *state;
        return command;
    }
    return Error("ar needs show, hide, surface, place or availability");
}

}  // namespace

std::optional<Result> ParseTerminalCommand(std::string_view line) {
    line = Trim(line);
    if (line.empty() || line.front() == '#') return std::nullopt;
    std::string_view rest = line;
    auto verb = TakeWord(rest);
    if (!verb) return Error("an unclosed quote");

    TerminalCommand command;
    auto bare = [&](TerminalCommandKind kind) -> Result {
        if (!Trim(rest).empty()) return Error(*verb + " takes nothing more");
        command.kind = kind;
        return command;
    };
    if (*verb == "tap") return WithTarget(TerminalCommandKind::Tap, rest, "what to tap");
    if (*verb == "expect") return WithTarget(TerminalCommandKind::Expect, rest, "the expected text");
    if (*verb == "back") return bare(TerminalCommandKind::Back);
    if (*verb == "snapshot") return bare(TerminalCommandKind::Snapshot);
    if (*verb == "quit") return bare(TerminalCommandKind::Quit);
    if (*verb == "ar") return ParseAr(rest);
    if (*verb == "wait") {
        double seconds = 0;
        if (!ParseNumber(Trim(rest), seconds) || seconds < 0) return Error("wait needs a number of seconds");
        command.kind = TerminalCommandKind::Wait;
        command.seconds = seconds;
        return command;
    }
    if (*verb == "type") {
        auto field = TakeWord(rest);
        if (!field) return Error("an unclosed quote");
        if (field->empty()) return Error("type needs a field and a text");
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
        if (!ParseNumber(rest.substr(space + 1), index) || index < 0 || index != std::floor(index))
            return Error("select needs an index of 0 or more");
        auto target = TakeRest(rest.substr(0, space));
        if (!target || target->empty()) return Error("select needs a drop-down and an index");
        command.kind = TerminalCommandKind::Select;
        command.target = std::move(*target);
        command.index = static_cast<int>(index);
        return command;
    }
    return Error("unknown command \"" + *verb + "\"");
}

}  // namespace lab
