/*
 * Runs terminal commands against the live app, one step at a time and without blocking its frames.
 * LoadScript or AddLine fills the queue; each Tick works through it until a step has to wait, and
 * the next Tick takes up that same step again. Steps that wait share one deadline, while a drag or
 * hold keeps its progress in a gesture. In scripted mode refused actions are retried for a while
 * and a failure ends the run; otherwise the failure is printed and the next line is taken.
 * LineInbox collects lines under a lock until they are drained into the driver.
 */
#include "app/terminal_driver.h"

#include <cstdio>
#include <sstream>

#include "app/pointer_target.h"
#include "engine/ar/ar_simulator.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/input/input_simulator.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_driver.h"

namespace lab {

namespace {

std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.2f", seconds);
    return text;
}

// %g keeps six significant digits and drops trailing zeros: 0.75 stays 0.75 and 120 has no decimal
// point, but 1234567 becomes 1.23457e+06.
std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%g", value);
    return text;
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// What the slider holds after a slide (the value may have been clamped or rounded to whole numbers).
std::string SliderValue(const std::string& target) {
    // Runs for refused slides too, since the answer is put together before Retry looks at the
    // result. A missing object or slider must therefore give "?" and not be dereferenced.
    engine::GameObject* o = engine::UiDriver::Find(target);
    engine::Slider* slider = o ? o->GetComponentInParent<engine::Slider>(true) : nullptr;
    return slider ? Number(slider->value()) : std::string("?");
}

// Does not clamp t; StepGesture calls it only while t is below 1. From (10, 20) to (130, -60) at t
// = 0.25 gives (40, 0).
engine::Vector2 Lerp(engine::Vector2 a, engine::Vector2 b, double t) {
    const float f = static_cast<float>(t);
    return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f};
}

}  // namespace

// Streams cannot be copied, so the driver writes to the caller's own; both must outlive it.
TerminalDriver::TerminalDriver(std::ostream& out, std::ostream& err, TerminalSettings settings)
    : _out(out), _err(err), _settings(settings) {}

bool TerminalDriver::LoadScript(const std::string& text) {
    // Steps gather in a local queue and reach _queue only if the whole script parses. A mistake in
    // the last line thus stops the script before its first command has run.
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
            // Both flags are set, so a Tick after a refused script returns false at once.
            _failed = true;
            _finished = true;
            return false;
        }
        steps.push_back(Step{std::get<TerminalCommand>(*parsed), line, ++number, lineNumber});
    }
    _steps = number;
    _queue = std::move(steps);
    // No more lines are expected, so Advance may finish once the queue is empty.
    _inputClosed = true;
    return true;
}

void TerminalDriver::AddLine(std::string line) {
    // Counted before parsing, so blank lines and comments take a line number as well.
    ++_lines;
    auto parsed = ParseTerminalCommand(line);
    if (!parsed) return;
    Step step;
    // The mistake is queued like a command and not reported here, so its message comes in its
    // turn, after the output of the lines before it.
    if (auto* error = std::get_if<CommandParseError>(&*parsed))
        step.mistake = error->message;
    else
        step.command = std::get<TerminalCommand>(*parsed);
    // The line can be moved only now, after parsing; the parsed command holds its own copies of
    // the text.
    step.source = std::move(line);
    step.number = ++_steps;
    step.line = _lines;
    _queue.push_back(std::move(step));
}

// Deadlines, gesture progress and print times all use this one clock, so they can be compared with
// each other.
double TerminalDriver::Now() const {
    return engine::Time::unscaledTimeAsDouble();
}

void TerminalDriver::Prompt() {
    // _prompted means that a prompt is standing at the end of the output. Repeated calls then do
    // nothing, which lets callers ask for a prompt without checking.
    if (_settings.scripted || _prompted) return;
    // Flushed by hand, because the prompt has no line end after it.
    _out << "> " << std::flush;
    _prompted = true;
}

// The queue must not be empty. The step moves into _current, where it stays over as many Ticks as
// it needs.
void TerminalDriver::StartStep() {
    _current = std::move(_queue.front());
    _queue.pop_front();
    // Not throttled, so a change held back by the print interval still appears before the command
    // that acts on it.
    PrintScreen(false, false);
    if (_settings.scripted) {
        _out << "> [" << _current->number << "] " << _current->source << "\n";
    } else {
        // On a terminal the typed line and its Enter follow the prompt already.
        Prompt();
        if (_settings.echo) _out << _current->source << "\n";
        _prompted = false;
    }
}

// Returns false once the driver has finished, and on each call after that. Flushing here covers
// all the ways out of Advance.
bool TerminalDriver::Tick() {
    const bool going = Advance();
    _out.flush();
    return going;
}

bool TerminalDriver::Advance() {
    if (_finished) return false;
    // Steps that end at once are worked off in the same Tick; the loop stops at the first one that
    // waits or when the queue is empty.
    for (;;) {
        // True only on the pass that takes the step from the queue. Run uses it to set deadlines
        // and start gestures once, not on each Tick.
        bool first = false;
        if (!_current) {
            if (_queue.empty()) break;
            StartStep();
            first = true;
        }
        std::string why;
        Outcome outcome = Outcome::Failed;
        if (_current->mistake.empty())
            outcome = Run(*_current, first, why);
        else
            why = "? " + _current->mistake;
        // _current is kept, so the next Tick resumes this step with `first` false.
        if (outcome == Outcome::Waiting) break;
        if (outcome == Outcome::Failed) Fail(*_current, why);
        // Set by quit as well as by a failed script step; whatever is still queued is not run.
        if (_finished) return false;
        _current.reset();
    }
    // A back answers within two frames; its effect is shown after its answer, not before.
    if (!_current || _current->command.kind != TerminalCommandKind::Back || !_current->mistake.empty())
        PrintScreen(false);
    if (!_current && _queue.empty() && _inputClosed) {
        _finished = true;
        return false;
    }
    // Lines that do not show themselves are not typed by a person waiting for the prompt; and the
    // first prompt waits for the first screen.
    if (!_current && _queue.empty() && !_settings.echo && engine::Time::frameCount() > 0) Prompt();
    return true;
}

TerminalDriver::Outcome TerminalDriver::Retry(const std::string& action, bool ok, const std::string& reason,
                                              std::string& why, const std::string& answer) {
    // An action can succeed and still give a reason, which is then added to the answer in
    // brackets.
    if (ok) {
        _out << (reason.empty() ? answer : answer + " (" + reason + ")") << "\n";
        return Outcome::Done;
    }
    // A script may run ahead of the app, so a refused action is tried again on each Tick until the
    // deadline. Outside a script the refusal is reported at once.
    if (_settings.scripted && Now() < _deadline) return Outcome::Waiting;
    why = action + " refused: " + reason;
    return Outcome::Failed;
}

TerminalDriver::Outcome TerminalDriver::Back(bool first) {
    if (first) {
        // Both counters are read before the key is pressed, because only their growth says
        // anything. If the answers stood at 4, a 5 later means that the press was taken.
        _backSnapshot = engine::Input::snapshotCount();
        _backAnswers = engine::Input::keyDownAnswers(engine::KeyCode::Escape);
        engine::UiDriver::PressBack();
        return Outcome::Waiting;
    }
    // Pressed in the next frame, released in the one after: once that one's input is taken, every
    // reader of the press has had its frame.
    if (engine::Input::snapshotCount() < _backSnapshot + 2) return Outcome::Waiting;
    const bool taken = engine::Input::keyDownAnswers(engine::KeyCode::Escape) > _backAnswers;
    _out << (taken ? "back: taken" : "back: nothing took the back key") << "\n";
    return Outcome::Done;
}

// Resolves both ends before touching the mouse, so a refusal leaves no button pressed. Success
// returns Waiting, not Done: StepGesture does the rest on later Ticks.
TerminalDriver::Outcome TerminalDriver::StartGesture(const TerminalCommand& c, std::string& why) {
    const bool drag = c.kind == TerminalCommandKind::Drag;
    const std::string action = drag ? "drag" : "hold";
    PointerTarget from = ResolvePointerTarget(c.target, true);
    if (!from.ok) {
        why = action + " refused: " + from.refusal;
        return Outcome::Failed;
    }
    Gesture gesture;
    gesture.from = from.screenPoint;
    // Start and end are the same point unless a drag changes the end below, which is how a hold
    // stays in place.
    gesture.to = from.screenPoint;
    gesture.seconds = c.seconds;
    if (drag && !c.text.empty()) {
        PointerTarget onto = ResolvePointerTarget(c.text, false);
        if (!onto.ok) {
            why = action + " refused: " + onto.refusal;
            return Outcome::Failed;
        }
        gesture.to = onto.screenPoint;
        gesture.answer = "dragged " + from.name + " onto " + onto.name;
    } else if (drag) {
        // The offset is added in screen pixels: from (200, 300), `120 -80` ends at (320, 220).
        gesture.to = {from.screenPoint.x + c.delta.x, from.screenPoint.y + c.delta.y};
        gesture.answer = "dragged " + from.name + " by " + Number(c.delta.x) + " " + Number(c.delta.y);
    } else {
        gesture.answer = "held " + from.name;
    }
    // The answer is made now, while the names are at hand, and printed only after the release. It
    // ends like "in 0.50 s" for a drag and "for 2.50 s" for a hold.
    gesture.answer += (drag ? " in " : " for ") + Seconds(c.seconds) + " s";
    gesture.start = Now();
    // The pointer has to be at the start before the button goes down, or the press would land
    // wherever it was before.
    engine::InputSimulator::MoveMouse(gesture.from);
    engine::InputSimulator::PressMouseButton(0);
    _gesture = std::move(gesture);
    return Outcome::Waiting;
}

TerminalDriver::Outcome TerminalDriver::StepGesture() {
    Gesture& g = *_gesture;
    // Zero means that the button is still down; any other value is the snapshot count to wait for
    // after the release.
    if (g.releasedAfter == 0) {
        // Progress follows the clock, not the number of Ticks, so uneven frames change how many
        // moves are sent but not how long it takes. Started at 10 s and lasting 2 s, it stands at
        // 0.25 at 10.5 s. A length of zero counts as complete, which avoids dividing by it.
        const double t = g.seconds > 0 ? (Now() - g.start) / g.seconds : 1.0;
        if (t < 1.0) {
            engine::InputSimulator::MoveMouse(Lerp(g.from, g.to, t));
            return Outcome::Waiting;
        }
        // The last interpolated point fell short of the end, so the pointer is put exactly there
        // before the release.
        engine::InputSimulator::MoveMouse(g.to);
        engine::InputSimulator::ReleaseMouseButton(0);
        // The + 1 waits for the next snapshot, and also keeps the value from being zero, which
        // would read as not yet released.
        g.releasedAfter = engine::Input::snapshotCount() + 1;
        return Outcome::Waiting;
    }
    // The release has been taken and its frame has run: the up callbacks have been sent.
    if (engine::Input::snapshotCount() < g.releasedAfter) return Outcome::Waiting;
    _out << g.answer << "\n";
    // `g` refers into _gesture, so the answer has to be printed before this.
    _gesture.reset();
    return Outcome::Done;
}

// Called again on each Tick for a step that waits, so a case must do its one-time work under
// `first`. `why` is filled when the outcome is Failed. All timed cases can share _deadline because
// one step runs at a time.
TerminalDriver::Outcome TerminalDriver::Run(Step& step, bool first, std::string& why) {
    const TerminalCommand& c = step.command;
    switch (c.kind) {
        case TerminalCommandKind::Tap: {
            if (first) _deadline = Now() + _settings.retryTimeout;
            // The click is tried anew on every pass, and Retry decides whether a refusal means
            // waiting or failing.
            engine::UiActionResult result = engine::UiDriver::Click(c.target);
            return Retry("tap", result.ok, result.reason, why, "tapped " + Quoted(c.target));
        }
        case TerminalCommandKind::Type: {
            if (first) _deadline = Now() + _settings.retryTimeout;
            engine::UiActionResult result = engine::UiDriver::Type(c.target, c.text);
            return Retry("type", result.ok, result.reason, why, "typed into " + Quoted(c.target));
        }
        case TerminalCommandKind::Select: {
            if (first) _deadline = Now() + _settings.retryTimeout;
            engine::UiActionResult result = engine::UiDriver::Select(c.target, c.index);
            return Retry("select", result.ok, result.reason, why,
                         "selected option " + std::to_string(c.index) + " of " + Quoted(c.target));
        }
        case TerminalCommandKind::SetToggle: {
            if (first) _deadline = Now() + _settings.retryTimeout;
            engine::UiActionResult result = engine::UiDriver::Toggle(c.target, c.on);
            return Retry("toggle", result.ok, result.reason, why,
                         "switched " + Quoted(c.target) + (c.on ? " on" : " off"));
        }
        case TerminalCommandKind::Slide: {
            if (first) _deadline = Now() + _settings.retryTimeout;
            engine::UiActionResult result = engine::UiDriver::SetValue(c.target, c.value);
            return Retry("slide", result.ok, result.reason, why,
                         "set " + Quoted(c.target) + " to " + SliderValue(c.target));
        }
        case TerminalCommandKind::Drag:
        case TerminalCommandKind::Hold:
            // The first pass presses the button, and later ones move and release it.
            return first ? StartGesture(c, why) : StepGesture();
        case TerminalCommandKind::Back:
            return Back(first);
        case TerminalCommandKind::Wait:
            if (first) _deadline = Now() + c.seconds;
            // `wait 0` is not below its own deadline, so it ends in the same pass.
            if (Now() < _deadline) return Outcome::Waiting;
            _out << "waited " << Seconds(c.seconds) << " s\n";
            return Outcome::Done;
        case TerminalCommandKind::ArShow:
            engine::ARSimulator::ShowTarget(c.target);
            _out << "image target " << Quoted(c.target) << " in view\n";
            return Outcome::Done;
        case TerminalCommandKind::ArHide:
            engine::ARSimulator::HideTarget(c.target);
            _out << "image target " << Quoted(c.target) << " out of view\n";
            return Outcome::Done;
        case TerminalCommandKind::ArSurface:
            engine::ARSimulator::SetHitTestPoint(c.point);
            _out << "surface at " << Number(c.point.x) << " " << Number(c.point.y) << " " << Number(c.point.z)
                 << "\n";
            return Outcome::Done;
        case TerminalCommandKind::ArPlace: {
            const int placed = engine::ARSimulator::PlaceContent();
            // Placing nothing is an answer, not a failure, so a script carries on after it.
            _out << (placed > 0 ? "placed\n" : "nothing placed: no surface finder is tracking a surface\n");
            return Outcome::Done;
        }
        case TerminalCommandKind::ArAvailability:
            engine::ARSimulator::SetAvailability(c.availability);
            _out << "AR availability answers " << engine::ToString(c.availability) << "\n";
            return Outcome::Done;
        case TerminalCommandKind::Help:
            _out << "Commands:\n" << TerminalCommandHelpText();
            return Outcome::Done;
        case TerminalCommandKind::Snapshot:
            PrintScreen(true);
            return Outcome::Done;
        case TerminalCommandKind::Expect:
            if (first) _deadline = Now() + _settings.expectTimeout;
            // Looked for before the deadline is tested, so text that appears on the last Tick
            // still counts.
            if (Seen(c.target)) {
                // Not throttled, so a changed screen that holds the text is printed ahead of
                // "seen".
                PrintScreen(false, false);
                _out << "seen\n";
                return Outcome::Done;
            }
            if (Now() < _deadline) return Outcome::Waiting;
            why = "\"" + c.target + "\" was not seen within " + Seconds(_settings.expectTimeout) + " s";
            return Outcome::Failed;
        case TerminalCommandKind::Sms:
            if (first) _deadline = Now() + _settings.expectTimeout;
            // A match is used up by this step; see ReadMessage.
            if (ReadMessage(c.target)) {
                _out << "a text message came: " << Quoted(c.target) << "\n";
                return Outcome::Done;
            }
            if (Now() < _deadline) return Outcome::Waiting;
            why = "no text message holding " + Quoted(c.target) + " came within " +
                  Seconds(_settings.expectTimeout) + " s";
            return Outcome::Failed;
        case TerminalCommandKind::Quit:
            _out << "bye\n";
            // Advance checks this flag right after the step and returns false, leaving the rest of
            // the queue.
            _finished = true;
            return Outcome::Done;
    }
    return Outcome::Done;
}

bool TerminalDriver::Seen(const std::string& text) const {
    // Looks through the snapshot with logicalText off and then on, so the text may be written in
    // either form. The match is a plain substring of one line: case counts, and text spread over
    // two lines is not found.
    for (bool logical : {false, true})
        for (const auto& line : engine::UiDriver::SnapshotLines({.logicalText = logical}))
            if (line.find(text) != std::string::npos) return true;
    return false;
}

void TerminalDriver::DeliverMessage(std::string text) {
    // The list is shared with ReadMessage, so both take the lock and messages may be delivered
    // from another thread.
    std::lock_guard lock(_messagesMutex);
    _unreadMessages.push_back(std::move(text));
}

// Takes the oldest unread message that holds the text and leaves the others. With 111 and 222
// unread, asking for 222 removes it and keeps 111. Messages that came before the step began count
// too.
bool TerminalDriver::ReadMessage(const std::string& text) {
    std::lock_guard lock(_messagesMutex);
    for (auto it = _unreadMessages.begin(); it != _unreadMessages.end(); ++it) {
        if (it->find(text) == std::string::npos) continue;
        // Erasing makes the iterator invalid, so the loop must be left right away. A second `sms`
        // for the same text then needs another message.
        _unreadMessages.erase(it);
        return true;
    }
    return false;
}

void TerminalDriver::Fail(const Step& step, const std::string& why) {
    // Outside a script the driver goes on: the caller drops the step and takes the next line.
    if (!_settings.scripted) {
        _out << why << "\n";
        return;
    }
    if (_gesture) {
        engine::InputSimulator::ReleaseMouseButton(0);
        _gesture.reset();
    }
    // Forced, so the screen at the moment of failure is in the output even if it was printed
    // before.
    PrintScreen(true);
    const std::string message = "step " + std::to_string(step.number) + " (script line " +
                                std::to_string(step.line) + ": " + step.source + ") failed: " + why;
    _out << message << "\n";
    _err << message << "\n";
    _failed = true;
    _finished = true;
}

void TerminalDriver::PrintScreen(bool force, bool throttle) {
    // Before the first frame there is no screen to show, so only a forced print goes ahead.
    if (!force && engine::Time::frameCount() == 0) return;
    std::vector<std::string> lines = engine::UiDriver::SnapshotLines({.logicalText = _settings.logicalText});
    const double now = Now();
    if (!force) {
        if (_printedOnce && lines == _shown) return;
        // A change that comes too soon is put off, not lost: _shown keeps the old lines, so a
        // later call sees the difference again. With an interval of 1 s and a print at 10.0, a
        // change at 10.4 is held until 11.0, and then the latest screen is printed.
        if (throttle && _printedOnce && now - _lastPrint < _settings.snapshotInterval) return;
    }
    // A screen that changes while the prompt waits goes below it, and the prompt comes again.
    const bool reprompt = _prompted;
    if (_prompted) _out << "\n";
    _prompted = false;
    _out << "--- screen at " << Seconds(now) << " s ---\n";
    for (const auto& line : lines) _out << line << "\n";
    _out << "---\n";
    _out.flush();
    // Forced prints are recorded too, so the same screen is not printed again by the next ordinary
    // call.
    _shown = std::move(lines);
    _printedOnce = true;
    _lastPrint = now;
    if (reprompt) Prompt();
}

void LineInbox::Push(std::string line) {
    std::lock_guard lock(_mutex);
    _lines.push_back(std::move(line));
}

// Lines pushed before this are kept and still reach the driver on the next drain.
void LineInbox::Close() {
    std::lock_guard lock(_mutex);
    _closed = true;
}

void LineInbox::DrainInto(TerminalDriver& driver) {
    std::deque<std::string> lines;
    bool closed = false;
    {
        // Lines and the closed flag are read under one lock, so a close cannot be seen while lines
        // pushed before it are missed. Swapping keeps the lock short: parsing happens after it is
        // released, and a Push need not wait for it.
        std::lock_guard lock(_mutex);
        lines.swap(_lines);
        closed = _closed;
    }
    for (auto& line : lines) driver.AddLine(std::move(line));
    // Comes after the lines have been added, so the driver does not take its input for ended while
    // some are still to come.
    if (closed) driver.CloseInput();
}

}  // namespace lab
