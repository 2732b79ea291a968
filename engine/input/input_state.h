// Internal to engine/input: the process-wide input state behind Input, InputAction and
// InputSimulator. Created on first use; ResetProcessState drops it (queued events included).
#pragma once

#include <bitset>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/input/input.h"
#include "engine/input/input_action.h"
#include "engine/math/vector.h"

namespace engine {

struct InjectedEvent {
    enum class Kind {
        MouseMove,
        MouseDown,
        MouseUp,
        Scroll,
        KeyDown,
        KeyUp,
        Axis,
        TouchBegin,
        TouchMove,
        TouchEnd,
        TouchCancel,
        ActionPress,
        ActionRelease,
        ActionValue,
        ActionFire,
    };
    Kind kind = Kind::MouseMove;
    int code = 0;
    Vector2 value;
    std::string name;
    InputActionPhase phase = InputActionPhase::Waiting;
};

class InputSystemState {
  public:
    static InputSystemState& Get();

    // Frame `cursor + offset` of the queue, created when missing.
    std::vector<InjectedEvent>& FrameAtCursor(std::size_t offset = 0);
    void Inject(InjectedEvent event) { FrameAtCursor().push_back(std::move(event)); }

    void TakeSnapshot();

    InputAction& FindAction(std::string_view name);
    bool WarnUnknownName(std::string_view what, std::string_view name);

    std::deque<std::vector<InjectedEvent>> queue;
    std::size_t cursor = 0;

    Vector2 mousePosition;
    Vector2 mouseDelta;
    Vector2 scroll;
    std::bitset<Input::kMouseButtons> mouseHeld, mouseDown, mouseUp;
    static constexpr std::size_t kKeySlots = 512;
    std::bitset<kKeySlots> keyHeld, keyDown, keyUp;
    std::unordered_map<std::size_t, std::uint64_t> keyDownAnswers;
    std::unordered_map<std::string, float> axisOverrides;

    std::vector<Touch> touches;
    // Fingers that went down and up within one frame: they end in the next snapshot.
    struct PendingEnd {
        int fingerId;
        bool canceled;
    };
    std::vector<PendingEnd> pendingEnds;
    std::unordered_map<int, double> touchChangeTime;
    std::set<int> canceledTouches;

    std::vector<std::unique_ptr<InputAction>> actions;

    std::function<bool(int)> interfaceTest;
    std::optional<bool> interfaceOverride;

    std::uint64_t snapshots = 0;
    std::set<std::string, std::less<>> reportedNames;

  private:
    InputSystemState();
    void ApplyMouseAndKeys(const InjectedEvent& e);
    void ApplyTouch(const InjectedEvent& e, double now);
    void BeginFrameTouches(double now);
    void UpdateActions(const std::vector<InjectedEvent>& events, double now);
};

}  // namespace engine
