// lab-standin: the stand-in backend as a process for the demo.
//   lab-standin [--port N] [--data FOLDER] [--demo-data FOLDER] [--fixed-code CODE] [--quiet]
// Prints its base URL ("http://127.0.0.1:PORT") on the first line of standard output once it
// accepts connections, then one line per request it answers, and serves until SIGINT or SIGTERM.
// The state lives in FOLDER (default $XDG_DATA_HOME/lab-standin), so a restart keeps users, tokens
// and progress.
// Each one-time code it issues is printed on standard error, the console of whoever signs in to
// the demo.
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <string>
#include <string_view>

#include "standin/account_routes.h"
#include "standin/demo_data.h"
#include "standin/stand_in_server.h"

namespace {

std::filesystem::path DefaultDataFolder() {
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data != '\0')
        return std::filesystem::path(data) / "lab-standin";
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return std::filesystem::path(home) / ".local" / "share" / "lab-standin";
    return std::filesystem::current_path() / "lab-standin-data";
}

constexpr const char* kUsage =
    "usage: lab-standin [--port N] [--data FOLDER] [--demo-data FOLDER] [--fixed-code CODE] [--quiet]\n"
    "Serves the app's stand-in backend and content server on 127.0.0.1 until interrupted (Ctrl-C,\n"
    "SIGTERM). Prints its base URL (http://127.0.0.1:PORT) first, then one line per request:\n"
    "time, method, path without its query, status and time taken.\n"
    "  --port N        the port to listen on; 0 (the default) picks a free one\n"
    "  --data FOLDER   where its state lives (users, tokens, progress, published content); default\n"
    "                  $XDG_DATA_HOME/lab-standin\n"
    "  --demo-data FOLDER  the catalogues it serves (courses, worlds, experiments, closet, badges,\n"
    "                  accounts to seed, ...), one JSON file per kind; default the source tree's\n"
    "                  standin/data\n"
    "  --fixed-code CODE  every one-time code it issues is CODE (five digits), so a script can type\n"
    "                  it; the code still expires and is good for one use\n"
    "  --quiet         no line per request\n"
    "  --help          print this and exit\n";

int Usage(std::string_view why) {
    std::cerr << "lab-standin: " << why << "\n" << kUsage;
    return 2;
}

std::string ClockNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof(text), "%H:%M:%S", &local);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    standin::StandInServer::Options options;
    options.dataFolder = DefaultDataFolder();
    options.recordWindow = 1000;
    bool quiet = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (arg == "--quiet") {
            quiet = true;
            continue;
        }
        if (arg != "--port" && arg != "--data" && arg != "--demo-data" && arg != "--fixed-code")
            return Usage("unknown argument \"" + std::string(arg) + "\"");
        if (i + 1 >= argc || *argv[i + 1] == '\0') return Usage(std::string(arg) + " needs a value");
        if (arg == "--port") {
            char* end = nullptr;
            long port = std::strtol(argv[++i], &end, 10);
            if (end == argv[i] || *end != '\0' || port < 0 || port > 65535)
                return Usage("--port needs a number from 0 to 65535");
            options.port = static_cast<int>(port);
        } else if (arg == "--fixed-code") {
            const std::string_view code = argv[++i];
            if (code.size() != 5 || code.find_first_not_of("0123456789") != std::string_view::npos)
                return Usage("--fixed-code needs five digits");
            options.fixedOneTimeCode = std::string(code);
        } else if (arg == "--data") {
            options.dataFolder = argv[++i];
        } else {
            standin::SetDemoDataFolder(argv[++i]);
        }
    }
    // Requests are served on several threads; one line each, whole.
    std::mutex logMutex;
    if (!quiet) {
        options.requestLog = [&logMutex](const standin::RequestLogLine& line) {
            const std::string text = ClockNow() + " " + standin::FormatRequestLogLine(line) + "\n";
            std::lock_guard lock(logMutex);
            std::cout << text << std::flush;
        };
    }

    // Blocked before any thread starts, so every thread inherits the mask and sigwait sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    standin::SetOneTimeCodeAnnouncer([](const std::string& phoneNumber, const std::string& code) {
        std::cerr << "one-time code for " << phoneNumber << ": " << code << std::endl;
    });

    try {
        standin::StandInServer server(options);
        server.Start();
        std::cout << server.BaseUrl() << std::endl;
        int received = 0;
        sigwait(&stopSignals, &received);
        server.Stop();
    } catch (const std::exception& e) {
        std::cerr << "lab-standin: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
