// Pointer, keyboard and touch input, read as one snapshot per frame.
//
// Rules it keeps:
// - The state every query reads is taken once per frame, at frame step 2 (the input snapshot), from
//   the events injected since the previous snapshot (InputSimulator). Nothing changes between two
//   snapshots, so every component of a frame sees the same pointer, keys and touches.
// - Screen positions are pixels with the origin at the bottom-left corner of the screen.
// - "Down" and "Up" queries are true only in the frame the change was taken in; a press and a
//   release injected into the same frame are both reported in it.
// - Mouse and touches are separate devices: touches do not move the mouse, and the mouse makes no
//   touch. The primary pointer (collider pointer callbacks, PrimaryPointer) is the first touch while
//   any finger is down, else the mouse.
// - Touches are listed in the order their fingers went down. A finger that went down and up within
//   one frame is reported as Began in that frame and as Ended in the next, so a short tap is seen.
//
// Named axes: "Horizontal" and "Vertical" (A/D, W/S and the arrow keys: -1, 0 or 1), "Mouse X" and
// "Mouse Y" (mouse movement of the frame in pixels times 0.1), "Mouse ScrollWheel" (wheel notches of
// the frame times 0.1). Named buttons: "Fire1" (mouse button 0 or left control), "Fire2" (button 1 or
// left alt), "Fire3" (button 2 or left shift), "Jump" (space), "Submit" (return), "Cancel" (escape).
// An unknown name reads 0 / false and logs one error per name.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/math/vector.h"

namespace engine {

enum class KeyCode : std::int16_t {
    None = 0,
    Backspace = 8,
    Tab = 9,
    Return = 13,
    Escape = 27,
    Space = 32,
    Alpha0 = 48,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    A = 97,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Delete = 127,
    UpArrow = 200,
    DownArrow,
    RightArrow,
    LeftArrow,
    LeftShift = 210,
    RightShift,
    LeftControl,
    RightControl,
    LeftAlt,
    RightAlt,
    Mouse0 = 300,
    Mouse1,
    Mouse2,
    Mouse3,
    Mouse4,
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;
    // Movement since the previous frame, in pixels.
    Vector2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
    // Seconds since the previous change of this touch (0 in the frame it began).
    float deltaTime = 0.0f;
    int tapCount = 1;
};

// The pointer that drives collider callbacks and single-pointer gestures this frame.
struct PointerState {
    // -1 for the mouse, else the touch's finger id.
    int pointerId = -1;
    Vector2 position;
    Vector2 delta;
    bool pressedThisFrame = false;
    bool held = false;
    bool releasedThisFrame = false;
    // A touch that ended by cancellation, not by lifting the finger.
    bool canceled = false;
};

class Input {
  public:
    static constexpr int kMouseButtons = 5;

    // Mouse buttons 0 (primary), 1 (secondary), 2 (middle), 3, 4; other numbers read false.
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonUp(int button);
    // Pixels, origin bottom-left; z is 0.
    static Vector3 mousePosition();
    // Mouse movement of this frame in pixels.
    static Vector2 mousePositionDelta();
    // Wheel notches of this frame (y: vertical wheel, positive away from the user).
    static Vector2 mouseScrollDelta();
    static bool mousePresent() { return true; }

    static bool GetKeyDown(KeyCode key);
    // How many times GetKeyDown(key) (or a named button on that key) has answered true, so a driver
    // can tell whether anything took a key press it injected. Not counted for mouse buttons.
    static std::uint64_t keyDownAnswers(KeyCode key);
    static bool GetKey(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool anyKey();
    static bool anyKeyDown();

    static float GetAxis(std::string_view axisName);
    // The same value: axes here are not smoothed.
    static float GetAxisRaw(std::string_view axisName);
    static bool GetButtonDown(std::string_view buttonName);
    static bool GetButton(std::string_view buttonName);
    static bool GetButtonUp(std::string_view buttonName);

    static int touchCount();
    // Touch `index` in finger-down order; an index out of range throws std::out_of_range.
    static Touch GetTouch(int index);
    static const std::vector<Touch>& touches();
    static bool touchSupported() { return true; }

    static PointerState PrimaryPointer();

    // The interface event system claims the pointer first. It installs this test, which answers whether
    // the pointer (finger id, or -1 for the mouse) is over one of its elements; while it does, presses
    // do not reach collider pointer callbacks. Pass an empty function to remove it.
    static void SetPointerOverInterfaceTest(std::function<bool(int pointerId)> test);
    // The installed test's answer, or InputSimulator::SetPointerOverInterface's override when set.
    static bool IsPointerOverInterface(int pointerId = -1);

    // Frames whose snapshot has been taken (for tests and diagnostics).
    static std::uint64_t snapshotCount();
};

}  // namespace engine
