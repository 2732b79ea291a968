// lab-standin: the stand-in backend as a process for the demo.
//   lab-standin [--port N] [--data FOLDER]
// Prints its base URL ("http://127.0.0.1:PORT") on the first line of standard output once it
// accepts connections, and serves until SIGINT or SIGTERM. The state lives in FOLDER (default
// $XDG_DATA_HOME/lab-standin), so a restart keeps users, tokens and progress.
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

#include "standin/stand_in_server.h"

namespace {

std::filesystem::path DefaultDataFolder() {
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data != '\0')
        return std::filesystem::path(data) / "lab-standin";
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return std::filesystem::path(home) / ".local" / "share" / "lab-standin";
    return std::filesystem::current_path() / "lab-standin-data";
}

int Usage() {
    std::cerr << "usage: lab-standin [--port N] [--data FOLDER]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    standin::StandInServer::Options options;
    options.dataFolder = DefaultDataFolder();
    options.recordWindow = 1000;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--port" && i + 1 < argc) {
            char* end = nullptr;
            long port = std::strtol(argv[++i], &end, 10);
            if (end == nullptr || *end != '\0' || port < 0 || port > 65535) return Usage();
            options.port = static_cast<int>(port);
        } else if (arg == "--data" && i + 1 < argc) {
            options.dataFolder = argv[++i];
        } else {
            return Usage();
        }
    }

    // Blocked before any thread starts, so every thread inherits the mask and sigwait sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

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
