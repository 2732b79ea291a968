// Handing URLs to the system's opener.
//
// Rules it keeps:
// - Only http and https URLs with a host, and without spaces or control characters, pass; any
//   other scheme ("file:", "javascript:", "intent:", ...) is refused and logged without the URL.
// - The opener program (xdg-open) is started with posix_spawnp and an argument array, never
//   through a shell: the URL is exactly one argument, whatever characters it holds.
// - Recording is the default: an accepted URL is recorded, not launched. The app switches to
//   UrlOpenMode::Launch at start-up; tests never launch anything.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

bool IsOpenableUrl(std::string_view url);

// Starts `program` (looked up in PATH when it has no '/') with the arguments, without a shell.
// Empty when it could not be started; the caller reaps the returned process.
std::optional<pid_t> SpawnProgram(const std::string& program, const std::vector<std::string>& arguments);

enum class UrlOpenMode { Record, Launch };

class UrlOpener {
  public:
    static constexpr std::string_view DefaultProgram = "xdg-open";

    // Records or launches an openable URL; false when refused or when the launch failed.
    static bool Open(std::string_view url);

    static UrlOpenMode mode();
    static void SetMode(UrlOpenMode mode);
    static const std::string& program();
    static void SetProgram(std::string program);
    // Every accepted URL, in order, in either mode.
    static const std::vector<std::string>& openedUrls();
};

}  // namespace engine
