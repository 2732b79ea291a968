/*
 * Turns queued input events into the state that the Input queries read. In the InputSnapshot stage
 * TakeSnapshot takes the front list of the queue, clears what lasts one frame, moves the touches
 * on, applies device events in order and updates the actions last. The queries reach that state
 * through InputSystemState::Get, which creates it on first use and registers the stage hook and
 * the reset. The old frame's edges and deltas must be gone before new events are applied, or they
 * would be reported twice.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/core/contain.h"
#include "engine/core/log.h"
#include "engine/core/process_state.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/input/input_state.h"

namespace engine {
namespace {

// Empty until Get fills it and again after a reset, so a reference to the state must not be kept
// across a reset.
std::unique_ptr<InputSystemState>& StateSlot() {
    static std::unique_ptr<InputSystemState> state;
    return state;
}

// Slot 0 stands for "no key". Codes out of range land there too, including negative ones, which
// become huge when cast to size_t.
std::size_t KeySlot(KeyCode key) {
    const auto value = static_cast<std::size_t>(static_cast<int>(key));
    return value < InputSystemState::kKeySlots ? value : 0;
}

// Gives the button index of a mouse key code, for example Mouse2: 302 - 300 = 2, and -1 for a key
// that is not a mouse button.
int MouseButtonOf(KeyCode key) {
    const int value = static_cast<int>(key);
    const int first = static_cast<int>(KeyCode::Mouse0);
    return value >= first && value < first + Input::kMouseButtons ? value - first : -1;
}

bool ValidButton(int button) {
    return button >= 0 && button < Input::kMouseButtons;
}

bool IsOver(const Touch& t) {
    return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
}

// A mouse move of 30 pixels in one frame reads as 3.0 on its axis.
constexpr float kMouseAxisPerPixel = 0.1f;
constexpr float kWheelAxisPerNotch = 0.1f;

}  // namespace

InputSystemState& InputSystemState::Get() {
    auto& slot = StateSlot();
    if (!slot) {
        slot.reset(new InputSystemState());
        AddProcessStateReset("engine.input", [] { StateSlot().reset(); });
        Runtime::AddStageHook(FrameStage::InputSnapshot, "engine.input.snapshot", [](float) {
            // Looks at the slot directly, since Get would create a new state when the slot is
            // empty.
            if (auto& state = StateSlot()) state->TakeSnapshot();
        });
    }
    return *slot;
}

InputSystemState::InputSystemState() {
    actions.push_back(std::make_unique<InputAction>("look", InputActionType::Value));
    actions.push_back(std::make_unique<InputAction>("move", InputActionType::Button));
    actions.push_back(std::make_unique<InputAction>("rotate", InputActionType::Button));
    actions.push_back(std::make_unique<InputAction>("zoom", InputActionType::Value));
}

// Gives the event list `offset` frames past the cursor and adds empty lists until it exists:
// cursor 1 and offset 2 need index 3, so the queue grows to at least four lists.
std::vector<InjectedEvent>& InputSystemState::FrameAtCursor(std::size_t offset) {
    const std::size_t index = cursor + offset;
    while (queue.size() <= index) queue.emplace_back();
    return queue[index];
}

InputAction& InputSystemState::FindAction(std::string_view name) {
    for (auto& action : actions)
        if (action->name() == name) return *action;
    // A name not seen before becomes a Button action. Each action is held by unique_ptr, so
    // references handed out earlier survive growth of the vector.
    actions.push_back(std::make_unique<InputAction>(std::string(name), InputActionType::Button));
    return *actions.back();
}

bool InputSystemState::WarnUnknownName(std::string_view what, std::string_view name) {
    // The kind is part of the key, so an unknown axis and an unknown button of the same name are
    // each reported once.
    std::string key = std::string(what) + ":" + std::string(name);
    if (reportedNames.count(key)) return false;
    Log::Error("Input: unknown " + std::string(what) + " \"" + std::string(name) + "\"");
    reportedNames.insert(std::move(key));
    return true;
}

void InputSystemState::TakeSnapshot() {
    ++snapshots;
    const double now = Time::unscaledTimeAsDouble();
    std::vector<InjectedEvent> events;
    if (!queue.empty()) {
        // The list leaves the queue before any action callback runs, so events queued by a
        // callback cannot alter the list being walked.
        events = std::move(queue.front());
        queue.pop_front();
    }
    // Removing the front list shifts the others down by one, and the cursor moves with them: what
    // was index 3 is now index 2.
    if (cursor > 0) --cursor;

    // Held buttons, held keys and the mouse position carry over; the edges, deltas and axis
    // overrides cleared here last one frame.
    mouseDown.reset();
    mouseUp.reset();
    keyDown.reset();
    keyUp.reset();
    mouseDelta = {};
    scroll = {};
    axisOverrides.clear();
    BeginFrameTouches(now);

    for (const auto& e : events) {
        switch (e.kind) {
            case InjectedEvent::Kind::TouchBegin:
            case InjectedEvent::Kind::TouchMove:
            case InjectedEvent::Kind::TouchEnd:
            case InjectedEvent::Kind::TouchCancel:
                ApplyTouch(e, now);
                break;
            case InjectedEvent::Kind::ActionPress:
            case InjectedEvent::Kind::ActionRelease:
            case InjectedEvent::Kind::ActionValue:
            // Action events are left to UpdateActions, which walks the same list once the devices
            // are up to date, so callbacks can query this frame's mouse, keys and touches.
            case InjectedEvent::Kind::ActionFire:
                break;
            default:
                ApplyMouseAndKeys(e);
                break;
        }
    }
    UpdateActions(events, Time::timeAsDouble());
}

void InputSystemState::ApplyMouseAndKeys(const InjectedEvent& e) {
    switch (e.kind) {
        case InjectedEvent::Kind::MouseMove:
            // Must run before the position is overwritten. Several moves add up: from x 10 to 15
            // and then to 12 gives 5 - 3 = 2.
            mouseDelta += e.value - mousePosition;
            mousePosition = e.value;
            break;
        case InjectedEvent::Kind::MouseDown:
            // Only a real change sets the edge flag, so a repeated down on a held button is no new
            // press. A down and an up in one frame leave both edges set and the button not held.
            if (!mouseHeld[e.code]) {
                mouseHeld[e.code] = true;
                mouseDown[e.code] = true;
            }
            break;
        case InjectedEvent::Kind::MouseUp:
            if (mouseHeld[e.code]) {
                mouseHeld[e.code] = false;
                mouseUp[e.code] = true;
            }
            break;
        case InjectedEvent::Kind::Scroll:
            // The notch count arrives in the x of the event value but belongs to the vertical
            // wheel.
            scroll.y += e.value.x;
            break;
        case InjectedEvent::Kind::KeyDown:
            if (!keyHeld[e.code]) {
                keyHeld[e.code] = true;
                keyDown[e.code] = true;
            }
            break;
        case InjectedEvent::Kind::KeyUp:
            if (keyHeld[e.code]) {
                keyHeld[e.code] = false;
                keyUp[e.code] = true;
            }
            break;
        case InjectedEvent::Kind::Axis:
            axisOverrides[e.name] = e.value.x;
            break;
        default:
            break;
    }
}

void InputSystemState::BeginFrameTouches(double now) {
    // Finished touches stay listed for the frame that reports their end and are dropped at the
    // start of the next.
    std::erase_if(touches, [](const Touch& t) { return IsOver(t); });
    for (auto& t : touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
        // The change time is not advanced here, so for a resting finger deltaTime keeps growing
        // from frame to frame.
        t.deltaTime = static_cast<float>(now - touchChangeTime[t.fingerId]);
    }
    // Must follow the loop above, which would otherwise turn these ends back into Stationary.
    for (const auto& pending : pendingEnds) {
        for (auto& t : touches) {
            if (t.fingerId != pending.fingerId) continue;
            t.phase = pending.canceled ? TouchPhase::Canceled : TouchPhase::Ended;
            touchChangeTime[t.fingerId] = now;
        }
    }
    pendingEnds.clear();
}

void InputSystemState::ApplyTouch(const InjectedEvent& e, double now) {
    auto found =
        std::find_if(touches.begin(), touches.end(), [&](const Touch& t) { return t.fingerId == e.code; });
    // A touch that ended in this frame is still listed, so being found is not enough to count as
    // down.
    const bool down = found != touches.end() && !IsOver(*found);
    const bool pendingEnd = std::any_of(pendingEnds.begin(), pendingEnds.end(),
                                        [&](const PendingEnd& p) { return p.fingerId == e.code; });
    if (e.kind == InjectedEvent::Kind::TouchBegin) {
        // A finger whose touch ended in this frame cannot begin again until the next snapshot has
        // removed the old entry.
        if (found != touches.end() || pendingEnd) {
            Log::Warning("Input: finger " + std::to_string(e.code) +
                         " is already down; the begin is ignored");
            return;
        }
        Touch touch;
        touch.fingerId = e.code;
        touch.position = e.value;
        touch.phase = TouchPhase::Began;
        touches.push_back(touch);
        touchChangeTime[e.code] = now;
        return;
    }
    if (!down || pendingEnd) {
        Log::Warning("Input: finger " + std::to_string(e.code) + " is not down; the event is ignored");
        return;
    }
    Touch& touch = *found;
    if (e.kind == InjectedEvent::Kind::TouchMove) {
        touch.deltaPosition += e.value - touch.position;
        touch.position = e.value;
        // A move in the first frame updates the position but keeps Began, so readers do not miss
        // the start of the touch.
        if (touch.phase != TouchPhase::Began) touch.phase = TouchPhase::Moved;
        touchChangeTime[e.code] = now;
        return;
    }
    const bool canceled = e.kind == InjectedEvent::Kind::TouchCancel;
    // A touch shows one phase per frame, so an end in its first frame waits in pendingEnds: Began
    // now, Ended or Canceled in the next snapshot. Until then, further events for the finger are
    // ignored.
    if (touch.phase == TouchPhase::Began) {
        pendingEnds.push_back({e.code, canceled});
        return;
    }
    touch.phase = canceled ? TouchPhase::Canceled : TouchPhase::Ended;
    touchChangeTime[e.code] = now;
}

// ---- Input ----

bool Input::GetMouseButtonDown(int button) {
    return ValidButton(button) && InputSystemState::Get().mouseDown[button];
}
bool Input::GetMouseButton(int button) {
    return ValidButton(button) && InputSystemState::Get().mouseHeld[button];
}
bool Input::GetMouseButtonUp(int button) {
    return ValidButton(button) && InputSystemState::Get().mouseUp[button];
}
Vector3 Input::mousePosition() {
    return Vector3(InputSystemState::Get().mousePosition);
}
Vector2 Input::mousePositionDelta() {
    return InputSystemState::Get().mouseDelta;
}
Vector2 Input::mouseScrollDelta() {
    return InputSystemState::Get().scroll;
}

bool Input::GetKeyDown(KeyCode key) {
    if (int b = MouseButtonOf(key); b >= 0) return GetMouseButtonDown(b);
    auto& state = InputSystemState::Get();
    const std::size_t slot = KeySlot(key);
    if (slot == 0 || !state.keyDown[slot]) return false;
    // Counts true answers, not presses: two callers asking about the same press in one frame add
    // 2.
    ++state.keyDownAnswers[slot];
    return true;
}
std::uint64_t Input::keyDownAnswers(KeyCode key) {
    auto& answers = InputSystemState::Get().keyDownAnswers;
    auto it = answers.find(KeySlot(key));
    return it == answers.end() ? 0 : it->second;
}
bool Input::GetKey(KeyCode key) {
    if (int b = MouseButtonOf(key); b >= 0) return GetMouseButton(b);
    return KeySlot(key) != 0 && InputSystemState::Get().keyHeld[KeySlot(key)];
}
bool Input::GetKeyUp(KeyCode key) {
    if (int b = MouseButtonOf(key); b >= 0) return GetMouseButtonUp(b);
    return KeySlot(key) != 0 && InputSystemState::Get().keyUp[KeySlot(key)];
}
bool Input::anyKey() {
    const auto& s = InputSystemState::Get();
    return s.keyHeld.any() || s.mouseHeld.any();
}
bool Input::anyKeyDown() {
    const auto& s = InputSystemState::Get();
    return s.keyDown.any() || s.mouseDown.any();
}

float Input::GetAxis(std::string_view axisName) {
    auto& s = InputSystemState::Get();
    // An injected override comes first, even for a name not known below, and is returned without
    // scaling or clamping.
    if (auto it = s.axisOverrides.find(std::string(axisName)); it != s.axisOverrides.end()) return it->second;
    auto key = [](KeyCode k) { return GetKey(k) ? 1.0f : 0.0f; };
    // Each direction is clamped before the subtraction, so D and the right arrow together against
    // A give 1 - 1 = 0, not 2 - 1 = 1.
    if (axisName == "Horizontal")
        return std::clamp(key(KeyCode::D) + key(KeyCode::RightArrow), 0.0f, 1.0f) -
               std::clamp(key(KeyCode::A) + key(KeyCode::LeftArrow), 0.0f, 1.0f);
    if (axisName == "Vertical")
        return std::clamp(key(KeyCode::W) + key(KeyCode::UpArrow), 0.0f, 1.0f) -
               std::clamp(key(KeyCode::S) + key(KeyCode::DownArrow), 0.0f, 1.0f);
    if (axisName == "Mouse X") return s.mouseDelta.x * kMouseAxisPerPixel;
    if (axisName == "Mouse Y") return s.mouseDelta.y * kMouseAxisPerPixel;
    if (axisName == "Mouse ScrollWheel") return s.scroll.y * kWheelAxisPerNotch;
    s.WarnUnknownName("axis", axisName);
    return 0.0f;
}
float Input::GetAxisRaw(std::string_view axisName) {
    return GetAxis(axisName);
}

namespace {

enum class ButtonQuery { Down, Held, Up };

bool QueryButton(std::string_view name, ButtonQuery query) {
    // Asking through the Input queries maps the mouse key codes to buttons and makes named buttons
    // count in keyDownAnswers.
    auto key = [&](KeyCode k) {
        switch (query) {
            case ButtonQuery::Down:
                return Input::GetKeyDown(k);
            case ButtonQuery::Held:
                return Input::GetKey(k);
            case ButtonQuery::Up:
                return Input::GetKeyUp(k);
        }
        return false;
    };
    if (name == "Fire1") return key(KeyCode::Mouse0) || key(KeyCode::LeftControl);
    if (name == "Fire2") return key(KeyCode::Mouse1) || key(KeyCode::LeftAlt);
    if (name == "Fire3") return key(KeyCode::Mouse2) || key(KeyCode::LeftShift);
    if (name == "Jump") return key(KeyCode::Space);
    if (name == "Submit") return key(KeyCode::Return);
    if (name == "Cancel") return key(KeyCode::Escape);
    InputSystemState::Get().WarnUnknownName("button", name);
    return false;
}

}  // namespace

bool Input::GetButtonDown(std::string_view buttonName) {
    return QueryButton(buttonName, ButtonQuery::Down);
}
bool Input::GetButton(std::string_view buttonName) {
    return QueryButton(buttonName, ButtonQuery::Held);
}
bool Input::GetButtonUp(std::string_view buttonName) {
    return QueryButton(buttonName, ButtonQuery::Up);
}

int Input::touchCount() {
    return static_cast<int>(InputSystemState::Get().touches.size());
}

Touch Input::GetTouch(int index) {
    const auto& touches = InputSystemState::Get().touches;
    if (index < 0 || index >= static_cast<int>(touches.size()))
        throw std::out_of_range("Input::GetTouch: index " + std::to_string(index) + " with " +
                                std::to_string(touches.size()) + " touches");
    return touches[static_cast<std::size_t>(index)];
}

// The reference shows the live list, which the next snapshot changes; copy it to keep a frame's
// touches.
const std::vector<Touch>& Input::touches() {
    return InputSystemState::Get().touches;
}

PointerState Input::PrimaryPointer() {
    const auto& s = InputSystemState::Get();
    PointerState p;
    // The touch listed first stays primary through the frame that reports its end; after that the
    // next touch, or the mouse, takes over.
    if (!s.touches.empty()) {
        const Touch& t = s.touches.front();
        p.pointerId = t.fingerId;
        p.position = t.position;
        p.delta = t.deltaPosition;
        p.pressedThisFrame = t.phase == TouchPhase::Began;
        p.releasedThisFrame = IsOver(t);
        p.held = !p.releasedThisFrame;
        p.canceled = t.phase == TouchPhase::Canceled;
        return p;
    }
    p.position = s.mousePosition;
    p.delta = s.mouseDelta;
    p.pressedThisFrame = s.mouseDown[0];
    p.held = s.mouseHeld[0];
    p.releasedThisFrame = s.mouseUp[0];
    return p;
}

void Input::SetPointerOverInterfaceTest(std::function<bool(int pointerId)> test) {
    InputSystemState::Get().interfaceTest = std::move(test);
}

bool Input::IsPointerOverInterface(int pointerId) {
    auto& s = InputSystemState::Get();
    if (s.interfaceOverride) return *s.interfaceOverride;
    if (!s.interfaceTest) return false;
    // Set only when the test returns an answer, so it stays false if the test does not complete.
    bool over = false;
    Contain("Input: pointer-over-interface test", [&] { over = s.interfaceTest(pointerId); });
    return over;
}

std::uint64_t Input::snapshotCount() {
    return InputSystemState::Get().snapshots;
}

}  // namespace engine
