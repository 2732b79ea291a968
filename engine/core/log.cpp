/*
 * Sends each log line to a stderr logger, unless that is silenced, and to every live LogCapture.
 * The Info, Warning and Error helpers funnel into Write, which reads the one process-wide
 * LogState. Captures add themselves to that state when built and remove themselves when destroyed,
 * so they hold just the lines written in between.
 */
#include "engine/core/log.h"

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace engine {
namespace {

struct LogState {
    std::shared_ptr<spdlog::logger> console;
    std::vector<LogCapture*> captures;
    // Only the presence of the variable counts, not its value, and it is read once, when the state
    // is first built. SetConsoleEnabled can override it later.
    bool consoleEnabled = std::getenv("LAB_LOG_QUIET") == nullptr;

    LogState() {
        console = std::make_shared<spdlog::logger>("lab", std::make_shared<spdlog::sinks::stderr_sink_st>());
        console->set_pattern("[%l] %v");
        console->set_level(spdlog::level::info);
    }
};

// Built on first use, so logging also works from another static's initialiser.
LogState& State() {
    // Leaked on purpose: components log from their destroy callbacks during static teardown.
    static LogState* state = new LogState();
    return *state;
}

spdlog::level::level_enum ToSpd(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return spdlog::level::info;
        case LogLevel::Warning:
            return spdlog::level::warn;
        case LogLevel::Error:
            return spdlog::level::err;
    }
    // Reached only by a value outside the enum, which is then logged as info.
    return spdlog::level::info;
}

}  // namespace

std::string_view ToString(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}

void Log::Info(std::string_view text) {
    Write(LogLevel::Info, text);
}
void Log::Warning(std::string_view text) {
    Write(LogLevel::Warning, text);
}
void Log::Error(std::string_view text) {
    Write(LogLevel::Error, text);
}

void Log::Write(LogLevel level, std::string_view text) {
    LogState& state = State();
    // The text is passed as an argument and not as the format string, so braces in a message print
    // as they are.
    if (state.consoleEnabled) state.console->log(ToSpd(level), "{}", text);
    // Copy: a capture may be created or destroyed by code reacting to nothing here, but stay safe.
    auto captures = state.captures;
    for (LogCapture* capture : captures) capture->_lines.push_back(LogLine{level, std::string(text)});
}

void Log::SetConsoleEnabled(bool enabled) {
    State().consoleEnabled = enabled;
}

LogCapture::LogCapture() {
    // The list stores this address, so a capture must not move, which the deleted copy operations
    // ensure.
    State().captures.push_back(this);
}

LogCapture::~LogCapture() {
    auto& captures = State().captures;
    // Removal goes by address, so overlapping captures can end in any order.
    captures.erase(std::remove(captures.begin(), captures.end(), this), captures.end());
}

std::vector<std::string> LogCapture::Texts(LogLevel level) const {
    std::vector<std::string> texts;
    for (const auto& line : _lines)
        if (line.level == level) texts.push_back(line.text);
    return texts;
}

std::size_t LogCapture::Count(LogLevel level, std::string_view fragment) const {
    return static_cast<std::size_t>(std::count_if(_lines.begin(), _lines.end(), [&](const LogLine& line) {
        // Searching for an empty fragment gives position 0, so it matches each line of the level.
        return line.level == level && line.text.find(fragment) != std::string::npos;
    }));
}

bool LogCapture::Contains(std::string_view fragment) const {
    // Looks at all levels; an empty fragment is found as soon as one line exists.
    return std::any_of(_lines.begin(), _lines.end(),
                       [&](const LogLine& line) { return line.text.find(fragment) != std::string::npos; });
}

}  // namespace engine
