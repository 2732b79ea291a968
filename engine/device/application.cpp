/*
 * Keeps the application-wide settings and events in one resettable state object and passes frame
 * loop, data folder and URL work on to the classes that own them. Quit and SetPaused tie the two
 * sides together: each filters out repeated calls, then informs both the local subscribers and
 * Runtime, in opposite orders.
 */
#include "engine/device/application.h"

#include <memory>

#include "engine/core/process_state.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/device/url_opener.h"
#include "engine/storage/data_folder.h"

namespace engine {
namespace {

struct ApplicationState {
    std::string identifier{DataFolder::DefaultAppName};
    std::string version = "0.0.0";
    bool mobile = false;
    bool quitRequested = false;
    MulticastDelegate<> quitting;
    MulticastDelegate<bool> pauseChanged;
};

// The first call creates the state and registers its reset once. The static holds the address of
// the owning pointer, not of the object, so later calls find the fresh object a reset puts there.
ApplicationState& State() {
    static std::unique_ptr<ApplicationState>* state = [] {
        static auto s = std::make_unique<ApplicationState>();
        AddProcessStateReset("engine.device.application", [] { s = std::make_unique<ApplicationState>(); });
        return &s;
    }();
    return **state;
}

}  // namespace

// The reference points into the current state object and dangles after a process state reset.
const std::string& Application::identifier() {
    return State().identifier;
}
void Application::SetIdentifier(std::string identifier) {
    State().identifier = std::move(identifier);
}
const std::string& Application::version() {
    return State().version;
}
void Application::SetVersion(std::string version) {
    State().version = std::move(version);
}
bool Application::isMobilePlatform() {
    return State().mobile;
}
void Application::SetMobilePlatform(bool mobile) {
    State().mobile = mobile;
}

std::filesystem::path Application::persistentDataPath() {
    return DataFolder::Default().Root();
}

int Application::targetFrameRate() {
    return Time::targetFrameRate();
}
void Application::SetTargetFrameRate(int framesPerSecond) {
    Time::SetTargetFrameRate(framesPerSecond);
}

void Application::Quit() {
    auto& state = State();
    if (state.quitRequested || Runtime::Get().isQuitRequested()) return;
    // Set before the event is raised, so a subscriber that calls Quit again returns at once
    // instead of recursing. If Runtime was already asked to quit directly, the check above returns
    // and `quitting` is not raised.
    state.quitRequested = true;
    state.quitting.Invoke();
    Runtime::Get().Quit();
}

bool Application::isQuitRequested() {
    return State().quitRequested || Runtime::Get().isQuitRequested();
}
MulticastDelegate<>& Application::quitting() {
    return State().quitting;
}

void Application::SetPaused(bool paused) {
    auto& runtime = Runtime::Get();
    if (runtime.isPaused() == paused) return;
    runtime.SetApplicationPaused(paused);
    State().pauseChanged.Invoke(paused);
}

bool Application::isPaused() {
    return Runtime::Get().isPaused();
}
MulticastDelegate<bool>& Application::pauseChanged() {
    return State().pauseChanged;
}

bool Application::OpenURL(std::string_view url) {
    return UrlOpener::Open(url);
}

}  // namespace engine
