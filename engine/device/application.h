// The application as the operating system sees it: identity, quit, pause and resume, the frame
// rate wish and the URL opener.
//
// Rules it keeps:
// - Quit runs once: it raises `quitting`, then asks the frame loop to quit (Runtime::Quit runs
//   OnApplicationQuit on every component and ends the loop); later calls are ignored.
// - Pause and resume reach the frame loop (OnApplicationPause on every component) and then
//   `pauseChanged`, only on a change, with `true` for pause.
// - The target frame rate is the frame loop's (Time::targetFrameRate); headless runs ignore it.
// - Main thread only; every value is process-wide and reset between tests.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/delegate.h"

namespace engine {

class Application {
  public:
    // The package identifier (the settings page names it) and the version text.
    static const std::string& identifier();
    static void SetIdentifier(std::string identifier);
    static const std::string& version();
    static void SetVersion(std::string version);
    static bool isMobilePlatform();
    static void SetMobilePlatform(bool mobile);

    // The data folder (DataFolder::Default()).
    static std::filesystem::path persistentDataPath();

    static int targetFrameRate();
    static void SetTargetFrameRate(int framesPerSecond);

    static void Quit();
    static bool isQuitRequested();
    static MulticastDelegate<>& quitting();

    // The system paused (true) or resumed (false) the application; tests and the driver call it.
    static void SetPaused(bool paused);
    static bool isPaused();
    static MulticastDelegate<bool>& pauseChanged();

    // Hands an http or https URL to the system (see UrlOpener); false when refused or not launched.
    static bool OpenURL(std::string_view url);
};

}  // namespace engine
