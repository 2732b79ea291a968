#include "engine/device/application.h"

#include <memory>

#include "engine/core/contain.h"
#include "engine/core/process_state.h"
#include "engine/device/url_opener.h"
#include "engine/storage/data_folder.h"

namespace engine {
namespace {

struct ApplicationState {
    std::string identifier{DataFolder::DefaultAppName};
    std::string version = "0.0.0";
    bool mobile = false;
    int targetFrameRate = -1;
    bool quitRequested = false;
    std::function<void()> quitHandler;
    MulticastDelegate<> quitting;
    bool paused = false;
    MulticastDelegate<bool> pauseChanged;
};

ApplicationState& State() {
    static std::unique_ptr<ApplicationState>* state = [] {
        static auto s = std::make_unique<ApplicationState>();
        AddProcessStateReset("engine.device.application", [] { s = std::make_unique<ApplicationState>(); });
        return &s;
    }();
    return **state;
}

}  // namespace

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
    return State().targetFrameRate;
}
void Application::SetTargetFrameRate(int framesPerSecond) {
    State().targetFrameRate = framesPerSecond;
}

void Application::Quit() {
    auto& state = State();
    if (state.quitRequested) return;
    state.quitRequested = true;
    state.quitting.Invoke();
    // Copied: the handler may replace itself or reset the state it lives in.
    if (auto handler = state.quitHandler) Contain("Application quit handler", handler);
}

bool Application::isQuitRequested() {
    return State().quitRequested;
}
void Application::SetQuitHandler(std::function<void()> handler) {
    State().quitHandler = std::move(handler);
}
MulticastDelegate<>& Application::quitting() {
    return State().quitting;
}

void Application::SetPaused(bool paused) {
    auto& state = State();
    if (state.paused == paused) return;
    state.paused = paused;
    state.pauseChanged.Invoke(paused);
}

bool Application::isPaused() {
    return State().paused;
}
MulticastDelegate<bool>& Application::pauseChanged() {
    return State().pauseChanged;
}

bool Application::OpenURL(std::string_view url) {
    return UrlOpener::Open(url);
}

}  // namespace engine
