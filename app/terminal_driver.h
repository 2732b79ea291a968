// The terminal front end: runs terminal commands (terminal_command.h) against the app between
// frames, and prints what is on screen (the UI driver's snapshot) whenever it changes.
//
// Rules it keeps:
// - Commands run between frames, never inside one, strictly one after the other in the order they
//   came: a command that waits (wait, expect, back, drag, hold, a tap refused for now in a script)
//   holds the next ones back while frames go on, and a line that does not parse answers with its
//   mistake when its turn comes, so the output reads in the order of the input.
// - Every command answers in a line of its own: what it did, or why it was refused.
// - Time is frame time (Time::unscaledTime), so tests drive the driver with fake frames and the
//   real-time loop gives it wall time.
// - In a script, a refused tap, type, select, toggle or slide is tried again each frame for a short
//   while and then fails the step, as does an expected text not seen within the expect time and a
//   drag or hold the pointer cannot reach; the run then ends with exit code 1 and a line saying
//   which step (and script line) failed and why. A script whose lines do not all parse is refused
//   before anything runs. Interactively, failures are reported and the session goes on.
// - Interactively, a prompt ("> ") shows once for each command: when the driver waits for the next
//   line, or, if the line was there already, just before it runs. With `echo` (input that does not
//   show itself: a pipe, a file) the prompt comes only with its command, which is printed after it.
// - Back presses the back key and answers once the frame after the press has run: taken when
//   anything read the key while it was down, else "nothing took the back key".
// - Drag and hold go through the real pointer path: the mouse presses at the element or object,
//   moves (drag) a little each frame over the time given, and lets go; interface elements receive
//   it through the event system, scene objects through the main camera's collider callbacks.
// - The screen is printed when it changed: before each command starts and when an expected text is
//   seen, so a transcript shows the screen each step saw, and otherwise at most every
//   `snapshotInterval` seconds (not while a back waits for its answer); and on request. Nothing is printed
//   before the first frame. Texts are in display order (right-to-left runs as they are seen) unless
//   `logicalText`.
// - Text messages reach the phone through DeliverMessage (the host hands over what the backend sent:
//   the stand-in's one-time codes). `sms` reads them in the order they came: each takes the oldest
//   unread message holding its text, waiting for one up to the expect time, so a script types a
//   code only once it was issued, as a person types it only once the message came.
// - What a tick printed is flushed before it returns, so a program reading the output through a pipe
//   sees each answer and screen when it is given, not when a buffer fills.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/terminal_command.h"

namespace lab {

struct TerminalSettings {
    bool scripted = false;
    // Interactive only: print each command after its prompt.
    bool echo = false;
    // Print texts in logical order, for terminals that apply bidi themselves.
    bool logicalText = false;
    double expectTimeout = 5.0;
    double retryTimeout = 2.0;
    double snapshotInterval = 0.1;
};

class TerminalDriver {
  public:
    TerminalDriver(std::ostream& out, std::ostream& err, TerminalSettings settings);

    // Queues a whole script. Returns false, naming the first bad line on `err`, when a line does not
    // parse; nothing is queued then.
    bool LoadScript(const std::string& text);
    // Queues one line typed at the terminal.
    void AddLine(std::string line);
    // No more lines will come: the session ends once the queued commands ran.
    void CloseInput() { _inputClosed = true; }

    // A text message reached the phone. Any thread may call it.
    void DeliverMessage(std::string text);

    // Runs what can run now and prints the screen if it changed. False once the session is over.
    bool Tick();

    bool finished() const { return _finished; }
    // Nothing running and nothing queued.
    bool idle() const { return !_current && _queue.empty(); }
    // 0, or 1 after a failed script step.
    int exitCode() const { return _failed ? 1 : 0; }

  private:
    struct Step {
        TerminalCommand command;
        std::string source;
        int number = 0;
        int line = 0;
        // A typed line that did not parse: its answer, given in its turn.
        std::string mistake{};
    };
    enum class Outcome { Done, Waiting, Failed };
    // A pointer press in progress (drag, hold).
    struct Gesture {
        engine::Vector2 from;
        engine::Vector2 to;
        double start = 0;
        double seconds = 0;
        // The input snapshot after which the release has been seen; 0 while still pressed.
        std::uint64_t releasedAfter = 0;
        std::string answer;
    };

    // Tick without the flush.
    bool Advance();
    void StartStep();
    void Prompt();
    Outcome Run(Step& step, bool first, std::string& why);
    Outcome Retry(const std::string& action, bool ok, const std::string& reason, std::string& why,
                  const std::string& answer);
    Outcome StartGesture(const TerminalCommand& c, std::string& why);
    Outcome StepGesture();
    Outcome Back(bool first);
    bool Seen(const std::string& text) const;
    // Takes the oldest unread message holding `text`; false when none came yet.
    bool ReadMessage(const std::string& text);
    // `force`: even when unchanged; `throttle`: not sooner than snapshotInterval after the last print.
    void PrintScreen(bool force, bool throttle = true);
    void Fail(const Step& step, const std::string& why);
    double Now() const;

    std::ostream& _out;
    std::ostream& _err;
    TerminalSettings _settings;
    std::deque<Step> _queue;
    std::optional<Step> _current;
    double _deadline = 0;
    int _steps = 0;
    int _lines = 0;
    bool _inputClosed = false;
    bool _finished = false;
    bool _failed = false;
    std::optional<Gesture> _gesture;
    std::uint64_t _backSnapshot = 0;
    std::uint64_t _backAnswers = 0;
    // The prompt for the next command is showing.
    bool _prompted = false;
    std::mutex _messagesMutex;
    std::deque<std::string> _unreadMessages;
    std::vector<std::string> _shown;
    bool _printedOnce = false;
    double _lastPrint = -1e9;
};

// Lines typed at the terminal, handed from the reading thread to the main thread.
class LineInbox {
  public:
    void Push(std::string line);
    void Close();
    // Moves what arrived into `driver`; closes its input once the reader has closed.
    void DrainInto(TerminalDriver& driver);

  private:
    std::mutex _mutex;
    std::deque<std::string> _lines;
    bool _closed = false;
};

}  // namespace lab
