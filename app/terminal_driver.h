// The terminal front end: runs terminal commands (terminal_command.h) against the app between
// frames, and prints what is on screen (the UI driver's snapshot) whenever it changes.
//
// Rules it keeps:
// - Commands run between frames, never inside one, one after the other: a command that waits (wait,
//   expect, a tap that is refused for now) holds the next ones back while frames go on.
// - Time is frame time (Time::unscaledTime), so tests drive the driver with fake frames and the
//   real-time loop gives it wall time.
// - In a script, a refused tap, type or select is tried again each frame for a short while and then
//   fails the step, as does an expected text not seen within the expect time; the run then ends with
//   exit code 1 and a line saying which step (and script line) failed and why. A script whose lines
//   do not all parse is refused before anything runs. Interactively, failures are reported and the
//   session goes on.
// - The screen is printed when it changed: before each command starts and when an expected text is
//   seen, so a transcript shows the screen each step saw, and otherwise at most every
//   `snapshotInterval` seconds; and on request. Nothing is printed before the first frame.
#pragma once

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

    // Runs what can run now and prints the screen if it changed. False once the session is over.
    bool Tick();

    bool finished() const { return _finished; }
    // 0, or 1 after a failed script step.
    int exitCode() const { return _failed ? 1 : 0; }

  private:
    struct Step {
        TerminalCommand command;
        std::string source;
        int number = 0;
        int line = 0;
    };
    enum class Outcome { Done, Waiting, Failed };

    Outcome Run(Step& step, bool first, std::string& why);
    Outcome Retry(const std::string& action, bool ok, const std::string& reason, std::string& why);
    bool Seen(const std::string& text) const;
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
