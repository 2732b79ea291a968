// The command line of both executables:
//   lab-school|lab-consumer [--script FILE] [--data DIR] [--assets DIR] [--base-url URL] [--sms FILE]
//                           [--logical-order] [--web [--port N]]
// --script runs the terminal commands of FILE and exits (non-zero when a step fails); without it the
// commands come from standard input. --data is the app's data folder (default
// $XDG_DATA_HOME/<app name>), --assets the built-in assets folder (default: the nearest "assets"
// folder above the executable), --base-url the backend and content server the app talks to: it
// becomes the base URL of the active entry of the "HttpClientRequestContainer" asset, which the API
// pipeline and the content catalogue both read. --sms names a file whose lines, as they are written,
// reach the phone as text messages (terminal_driver.h, the sms command). --logical-order prints right-to-left
// texts in logical order instead of display order. --web also serves the screen to a browser on this
// machine (app/web/web_front_end.h), on 127.0.0.1 and --port N (default: a free port). AppUsage
// explains each option and lists the commands.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace lab {

struct AppOptions {
    std::optional<std::filesystem::path> scriptFile;
    std::optional<std::filesystem::path> dataFolder;
    std::optional<std::filesystem::path> assetsFolder;
    std::optional<std::string> baseUrl;
    std::optional<std::filesystem::path> smsFile;
    bool logicalOrder = false;
    bool web = false;
    // 0: a free port.
    int port = 0;
    bool help = false;
};

struct ParsedOptions {
    AppOptions options;
    // Empty when the command line was understood.
    std::string error;
};

ParsedOptions ParseAppOptions(int argc, const char* const* argv);
std::string AppUsage(std::string_view appName);

}  // namespace lab
