#include "app/terminal_driver.h"

#include <cstdio>
#include <sstream>

#include "engine/ar/ar_simulator.h"
#include "engine/core/time.h"
#include "engine/ui/ui_driver.h"

namespace lab {

namespace {

std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.2f", seconds);
    return text;
}

}  // namespace

TerminalDriver::TerminalDriver(std::ostream& out, std::ostream& err, TerminalSettings settings)
    : _out(out), _err(err), _settings(settings) {}

bool TerminalDriver::LoadScript(const std::string& text) {
    std::deque<Step> steps;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    int lineNumber = 0;
    while (std::getline(lines, line)) {
        ++lineNumber;
        auto parsed = ParseTerminalCommand(line);
        if (!parsed) continue;
        if (auto* error = std::get_if<CommandParseError>(&*parsed)) {
            _err << "script line " << lineNumber << ": " << error->message << ": " << line << "\n";
            _failed = true;
            _finished = true;
            return false;
        }
        steps.push_back(Step{std::get<TerminalCommand>(*parsed), line, ++number, lineNumber});
    }
    _steps = number;
    _queue = std::move(steps);
    _inputClosed = true;
    return true;
}

void TerminalDriver::AddLine(std::string line) {
    ++_lines;
    auto parsed = ParseTerminalCommand(line);
    if (!parsed) return;
    if (auto* error = std::get_if<CommandParseError>(&*parsed)) {
        _out << "? " << error->message << "\n";
        return;
    }
    _queue.push_back(Step{std::get<TerminalCommand>(*parsed), std::move(line), ++_steps, _lines});
}

double TerminalDriver::Now() const {
    return engine::Time::unscaledTimeAsDouble();
}

bool TerminalDriver::Tick() {
    if (_finished) return false;
    for (;;) {
        if (!_current) {
            if (_queue.empty()) break;
            _current = std::move(_queue.front());
            _queue.pop_front();
            PrintScreen(false, false);
            if (_settings.scripted) _out << "> [" << _current->number << "] " << _current->source << "\n";
            std::string why;
            Outcome outcome = Run(*_current, true, why);
            if (outcome == Outcome::Waiting) break;
            if (outcome == Outcome::Failed) Fail(*_current, why);
            if (_finished) return false;
            _current.reset();
            continue;
        }
        std::string why;
        Outcome outcome = Run(*_current, false, why);
        if (outcome == Outcome::Waiting) break;
        if (outcome == Outcome::Failed) Fail(*_current, why);
        if (_finished) return false;
        _current.reset();
    }
    PrintScreen(false);
    if (!_current && _queue.empty() && _inputClosed) {
        _finished = true;
        return false;
    }
    return true;
}

TerminalDriver::Outcome TerminalDriver::Retry(const std::string& action, bool ok, const std::string& reason,
                                              std::string& why) {
    if (ok) {
        _out << "ok\n";
        return Outcome::Done;
    }
    if (_settings.scripted && Now() < _deadline) return Outcome::Waiting;
    why = action + " refused: " + reason;
    return Outcome::Failed;
}

TerminalDriver::Outcome TerminalDriver::Run(Step& step, bool first, std::string& why) {
    const TerminalCommand& c = step.command;
    switch (c.kind) {
        case TerminalCommandKind::Tap: {
            if (first) _deadline = Now() + _settings.retryTimeout;
            engine::UiActionResult result = engine::UiDriver::Click(c.target);
            return Retry("tap", result.ok, result.reason, why);
        }
        case TerminalCommandKind::Type: {
            if (first) _deadline = Now() + _settings.retryTimeout;
            engine::UiActionResult result = engine::UiDriver::Type(c.target, c.text);
            return Retry("type", result.ok, result.reason, why);
        }
        case TerminalCommandKind::Select: {
            if (first) _deadline = Now() + _settings.retryTimeout;
            engine::UiActionResult result = engine::UiDriver::Select(c.target, c.index);
            return Retry("select", result.ok, result.reason, why);
        }
        case TerminalCommandKind::Back:
            engine::UiDriver::PressBack();
            return Outcome::Done;
        case TerminalCommandKind::Wait:
            if (first) _deadline = Now() + c.seconds;
            return Now() >= _deadline ? Outcome::Done : Outcome::Waiting;
        case TerminalCommandKind::ArShow:
            engine::ARSimulator::ShowTarget(c.target);
            return Outcome::Done;
        case TerminalCommandKind::ArHide:
            engine::ARSimulator::HideTarget(c.target);
            return Outcome::Done;
        case TerminalCommandKind::ArSurface:
            engine::ARSimulator::SetHitTestPoint(c.point);
            return Outcome::Done;
        case TerminalCommandKind::ArPlace: {
            const int placed = engine::ARSimulator::PlaceContent();
            _out << (placed > 0 ? "placed\n" : "nothing placed: no surface finder is tracking a surface\n");
            return Outcome::Done;
        }
        case TerminalCommandKind::ArAvailability:
            engine::ARSimulator::SetAvailability(c.availability);
            return Outcome::Done;
        case TerminalCommandKind::Snapshot:
            PrintScreen(true);
            return Outcome::Done;
        case TerminalCommandKind::Expect:
            if (first) _deadline = Now() + _settings.expectTimeout;
            if (Seen(c.target)) {
                PrintScreen(false, false);
                _out << "seen\n";
                return Outcome::Done;
            }
            if (Now() < _deadline) return Outcome::Waiting;
            why = "\"" + c.target + "\" was not seen within " + Seconds(_settings.expectTimeout) + " s";
            return Outcome::Failed;
        case TerminalCommandKind::Quit:
            _finished = true;
            return Outcome::Done;
    }
    return Outcome::Done;
}

bool TerminalDriver::Seen(const std::string& text) const {
    for (bool logical : {false, true})
        for (const auto& line : engine::UiDriver::SnapshotLines({.logicalText = logical}))
            if (line.find(text) != std::string::npos) return true;
    return false;
}

void TerminalDriver::Fail(const Step& step, const std::string& why) {
    if (!_settings.scripted) {
        _out << why << "\n";
        return;
    }
    PrintScreen(true);
    const std::string message = "step " + std::to_string(step.number) + " (script line " +
                                std::to_string(step.line) + ": " + step.source + ") failed: " + why;
    _out << message << "\n";
    _err << message << "\n";
    _failed = true;
    _finished = true;
}

void TerminalDriver::PrintScreen(bool force, bool throttle) {
    if (!force && engine::Time::frameCount() == 0) return;
    std::vector<std::string> lines = engine::UiDriver::SnapshotLines();
    const double now = Now();
    if (!force) {
        if (_printedOnce && lines == _shown) return;
        if (throttle && _printedOnce && now - _lastPrint < _settings.snapshotInterval) return;
    }
    _out << "--- screen at " << Seconds(now) << " s ---\n";
    for (const auto& line : lines) _out << line << "\n";
    _out << "---\n";
    _out.flush();
    _shown = std::move(lines);
    _printedOnce = true;
    _lastPrint = now;
}

void LineInbox::Push(std::string line) {
    std::lock_guard lock(_mutex);
    _lines.push_back(std::move(line));
}

void LineInbox::Close() {
    std::lock_guard lock(_mutex);
    _closed = true;
}

void LineInbox::DrainInto(TerminalDriver& driver) {
    std::deque<std::string> lines;
    bool closed = false;
    {
        std::lock_guard lock(_mutex);
        lines.swap(_lines);
        closed = _closed;
    }
    for (auto& line : lines) driver.AddLine(std::move(line));
    if (closed) driver.CloseInput();
}

}  // namespace lab
