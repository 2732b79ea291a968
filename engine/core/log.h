// The platform log: info, warning and error, one line per event.
//
// Rules it keeps:
// - Every line goes to the console sink (stderr) and to every live LogCapture, in order.
// - Callers never pass a token, a one-time code or an "Authorization" value; the log does not
//   scrub for them, so masking happens where a body is built for logging.
// - Single-threaded like the rest of the app: lines come from the main thread only.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

std::string_view ToString(LogLevel level);

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
  public:
    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    static void Write(LogLevel level, std::string_view text);

    // The console copy can be silenced (tests, benchmarks); captures still see every line.
    static void SetConsoleEnabled(bool enabled);
};

// Collects the lines written while it is alive. Tests hold one to assert exact log lines.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& Lines() const { return _lines; }
    std::vector<std::string> Texts(LogLevel level) const;
    // Number of lines at `level` whose text contains `fragment` (all lines when it is empty).
    std::size_t Count(LogLevel level, std::string_view fragment = {}) const;
    bool Contains(std::string_view fragment) const;
    void Clear() { _lines.clear(); }

  private:
    friend class Log;
    std::vector<LogLine> _lines;
};

}  // namespace engine
