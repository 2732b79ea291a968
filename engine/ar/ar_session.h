// engine/ar: a simulated augmented-reality package for a headless app. It stands where a phone's
// camera tracking would be: image-target observers, the image-target engine and the AR camera it
// runs in, a surface finder, the device's AR availability, and the authoring-tool play-mode query.
// Tests and the terminal front end drive it through ARSimulator (ar_simulator.h).
//
// Rules it keeps:
// - AR work happens once per frame at the InputSnapshot stage (step 2), as a camera frame would
//   arrive before the scripts' Update: pending availability checks complete, targets shown or hidden
//   since the last frame raise their found and lost events, and each active surface finder raises
//   its automatic hit test while a surface point is set.
// - Tracking needs the image-target engine initialised and an AR camera active and enabled in the
//   loaded scenes (its enabled flag is the engine's scene behaviour). Without tracking every tracked
//   observer is lost and no surface is hit.
// - The availability check is asynchronous: it completes at a later AR stage, never inside the call,
//   with the answer the simulated device gives (ARSimulator::SetAvailability).
// - Main thread only. Process-wide state, cleared by ResetProcessState.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/task.h"

namespace engine {

// The device's AR session as the platform reports it.
enum class ARSessionState : std::uint8_t {
    None,  // not checked yet
    CheckingAvailability,
    Unsupported,
    NeedsInstall,
    Installing,
    Ready,
    SessionInitializing,
    SessionTracking,
};

// "None", "CheckingAvailability", "Unsupported", "NeedsInstall", "Installing", "Ready",
// "SessionInitializing", "SessionTracking".
std::string_view ToString(ARSessionState state);

class ARSession {
  public:
    static ARSessionState state();

    // The availability of AR on this device. When the state is already determined (anything but None
    // and CheckingAvailability) the task is complete at once with it; otherwise the state becomes
    // CheckingAvailability and the task completes at a later frame with the device's answer, which
    // becomes the state. A routine waits on it with `co_await ARSession::CheckAvailability()`.
    static Task<ARSessionState> CheckAvailability();
};

class ImageTargetEngine {
  public:
    // The engine starts initialised. Shutting it down loses every tracked target; initialising it
    // again finds the targets still in view at the next frame.
    static void Shutdown();
    static void Initialize();
    static bool isInitialized();

    // Counts of calls since the last reset, for tests of code that restarts the engine.
    static int shutdownCount();
    static int initializeCount();
};

// Whether the app runs inside the authoring tool's play mode. Always false in the app; tests of
// code with an authoring-tool branch set it through ARSimulator.
bool IsAuthoringToolPlayMode();

}  // namespace engine
