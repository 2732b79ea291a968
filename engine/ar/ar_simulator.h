// The control side of the simulated AR package: what a camera pointed at the world would report.
// Tests and the terminal front end ("ar show Frog") use it; app code never does.
//
// Every change takes effect at the next frame's AR stage (ar_session.h), as a camera frame would.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ar/ar_session.h"
#include "engine/math/vector.h"

namespace engine {

class ARSimulator {
  public:
    // Puts the image named `targetName` in view, or takes it out. Observers of that target are found
    // or lost at the next frame (while tracking runs).
    static void ShowTarget(std::string_view targetName);
    static void HideTarget(std::string_view targetName);
    static bool IsTargetShown(std::string_view targetName);
    static std::vector<std::string> shownTargets();

    // A detected surface under the camera's centre at this world position; active surface finders
    // report it every frame until it is cleared.
    static void SetHitTestPoint(Vector3 worldPosition);
    static void ClearHitTestPoint();
    static std::optional<Vector3> hitTestPoint();

    // The student taps to place content: every active surface finder raises OnContentPlaced at once.
    // Returns how many did; 0 (nothing placed) without tracking or without a surface hit.
    static int PlaceContent();

    // The answer the device gives to an availability check (Ready by default). nullopt keeps every
    // check pending until an answer is set.
    static void SetAvailability(std::optional<ARSessionState> answer);
    // Sets the session state directly, completing nothing (a session that starts tracking, say).
    static void SetSessionState(ARSessionState state);

    static void SetAuthoringToolPlayMode(bool playMode);

    // Whether targets are tracked now: the engine initialised and an AR camera active and enabled.
    static bool isTracking();
};

}  // namespace engine
