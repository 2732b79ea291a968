/*
 * Checks a URL and either records it or hands it to an external program. UrlOpener::Open runs the
 * check first, then appends the URL to the shared record, and only in Launch mode goes on to
 * SpawnProgram and a detached thread that waits for the child. Mode, program and record live in
 * one process-wide state, which a registered reset puts back to its defaults.
 */
#include "engine/device/url_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <memory>
#include <thread>

#include "engine/core/log.h"
#include "engine/core/process_state.h"

extern char** environ;

namespace engine {
namespace {

struct OpenerState {
    UrlOpenMode mode = UrlOpenMode::Record;
    std::string program{UrlOpener::DefaultProgram};
    std::vector<std::string> opened;
};

OpenerState& State() {
    static OpenerState* state = [] {
        static OpenerState s;
        // The reset assigns over the same static object, so the pointer kept by State stays valid.
        AddProcessStateReset("engine.device.url_opener", [] { s = OpenerState{}; });
        return &s;
    }();
    return *state;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

bool IsOpenableUrl(std::string_view url) {
    std::string_view rest;
    if (StartsWithNoCase(url, "http://"))
        rest = url.substr(7);
    else if (StartsWithNoCase(url, "https://"))
        rest = url.substr(8);
    else
        return false;
    // A host must follow the scheme.
    if (rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#') return false;
    for (char c : url) {
        // Without the cast, UTF-8 bytes would be negative where char is signed and count as <=
        // 0x20; 0xD8 stays 216 and passes.
        auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7f) return false;
    }
    return true;
}

std::optional<pid_t> SpawnProgram(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<std::string> owned;
    owned.reserve(arguments.size() + 1);
    owned.push_back(program);
    owned.insert(owned.end(), arguments.begin(), arguments.end());
    // The pointers lead into the strings of `owned`, so they are taken only once it has its final
    // size.
    std::vector<char*> argv;
    for (auto& argument : owned) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int error = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (error != 0) {
        Log::Error("OpenURL: cannot start " + program + ": " + std::strerror(error));
        return std::nullopt;
    }
    return pid;
}

bool UrlOpener::Open(std::string_view url) {
    auto& state = State();
    if (!IsOpenableUrl(url)) {
        // The URL itself stays out of the log: it is outside text and may be anything.
        Log::Warning("OpenURL refused a URL that is not an http or https address");
        return false;
    }
    // Recorded before the launch, so the URL stays listed even when the program cannot be started.
    state.opened.emplace_back(url);
    if (state.mode == UrlOpenMode::Record) return true;
    auto pid = SpawnProgram(state.program, {std::string(url)});
    if (!pid) return false;
    // The opener may wait for the browser; a small thread reaps it so it never lingers as a zombie.
    std::thread([child = *pid] {
        int status = 0;
        ::waitpid(child, &status, 0);
    }).detach();
    return true;
}

UrlOpenMode UrlOpener::mode() {
    return State().mode;
}
void UrlOpener::SetMode(UrlOpenMode mode) {
    State().mode = mode;
}
const std::string& UrlOpener::program() {
    return State().program;
}
void UrlOpener::SetProgram(std::string program) {
    State().program = std::move(program);
}
const std::vector<std::string>& UrlOpener::openedUrls() {
    return State().opened;
}

}  // namespace engine
