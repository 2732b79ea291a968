// Input injection for tests and the terminal driver.
//
// Rules it keeps:
// - Injected events queue up frame by frame. Each input snapshot (frame step 2) takes the events of
//   one queued frame, in the order they were injected; the queue then moves on by one frame.
// - Plain calls add to the frame at the cursor, which is the next frame unless NextFrame moved it.
//   Gestures (Tap, Drag, TouchDrag, MultiTouchDrag) fill frames from the cursor on and leave the
//   cursor on the frame after their last one, so gestures injected one after the other follow each
//   other. Each snapshot moves the cursor one frame closer.
// - Value-action values and axis overrides hold for the frame they are injected into only; buttons,
//   keys, mouse position and touches keep their state until changed.
// - The pointer-over-interface override holds until cleared; it stands in for the interface event
//   system in tests that have no interface.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/input.h"
#include "engine/input/input_action.h"
#include "engine/math/vector.h"

namespace engine {

struct TouchPath {
    int fingerId = 0;
    std::vector<Vector2> points;
};

class InputSimulator {
  public:
    static void MoveMouse(Vector2 position);
    static void PressMouseButton(int button = 0);
    static void ReleaseMouseButton(int button = 0);
    // Vertical wheel notches for the frame.
    static void ScrollWheel(float notches);

    static void PressKey(KeyCode key);
    static void ReleaseKey(KeyCode key);

    // Overrides a named axis for one frame.
    static void SetAxis(std::string axisName, float value);

    static void BeginTouch(int fingerId, Vector2 position);
    static void MoveTouch(int fingerId, Vector2 position);
    static void EndTouch(int fingerId);
    static void CancelTouch(int fingerId);

    static void PressAction(std::string_view actionName);
    static void ReleaseAction(std::string_view actionName);
    static void SetActionValue(std::string_view actionName, Vector2 value);
    static void SetActionValue(std::string_view actionName, float value);
    // Reports `phase` with `value` as it stands, whatever the action's state (for exact phase tests).
    static void FireAction(std::string_view actionName, InputActionPhase phase, Vector2 value = {});

    // Later plain calls go to the frame after the cursor's.
    static void NextFrame();

    // Mouse button press at `position` in one frame, release in the next.
    static void Tap(Vector2 position, int button = 0);
    // Press at path[0]; one frame per later point, the mouse moving there; release at the last point in
    // the frame after it. An empty path does nothing.
    static void Drag(const std::vector<Vector2>& path, int button = 0);
    // Finger down in one frame, up in the next.
    static void TouchTap(int fingerId, Vector2 position);
    // As Drag, for one finger.
    static void TouchDrag(int fingerId, const std::vector<Vector2>& path);
    // Every finger goes down in the first frame, all move one point per frame (a finger whose path is
    // shorter holds still), and all lift in the frame after the longest path ends.
    static void MultiTouchDrag(const std::vector<TouchPath>& paths);

    static void SetPointerOverInterface(bool over);
    static void ClearPointerOverInterface();

    // Frames with events still waiting for a snapshot.
    static std::size_t pendingFrames();
    // Drops everything queued (state already taken stays).
    static void ClearPending();
};

}  // namespace engine
