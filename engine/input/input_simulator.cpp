/*
 * Turns each injection call into an InjectedEvent and appends it to a frame of the queue in
 * InputSystemState, where it waits for a snapshot. Plain calls go through Inject to the frame at
 * the cursor, while gestures use AddAt to fill frames ahead of it and then AdvanceCursor past
 * their last one. Mouse buttons and keys are range-checked first, so a bad one logs an error and
 * queues nothing. The interface override bypasses the queue and is stored at once.
 */
#include "engine/input/input_simulator.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/input/input_state.h"

namespace engine {
namespace {

using Kind = InjectedEvent::Kind;

// For events identified by a number: code carries the mouse button, key or finger id, and stays 0
// where the value alone is enough.
InjectedEvent Event(Kind kind, int code = 0, Vector2 value = {}) {
    InjectedEvent e;
    e.kind = kind;
    e.code = code;
    e.value = value;
    return e;
}

// For axes and actions. The name is copied into the event because the caller's string_view may no
// longer be valid when a snapshot reads it.
InjectedEvent Named(Kind kind, std::string_view name, Vector2 value = {}) {
    InjectedEvent e;
    e.kind = kind;
    e.name = std::string(name);
    e.value = value;
    return e;
}

bool CheckButton(int button) {
    if (button >= 0 && button < Input::kMouseButtons) return true;
    Log::Error("InputSimulator: mouse button " + std::to_string(button) + " does not exist");
    return false;
}

// Accepts 1 to kKeySlots - 1; that constant sizes the key bitsets, so 512 is already out of range.
bool CheckKey(KeyCode key) {
    const int value = static_cast<int>(key);
    if (key != KeyCode::None && value > 0 && value < static_cast<int>(InputSystemState::kKeySlots))
        return true;
    Log::Error("InputSimulator: key " + std::to_string(value) + " cannot be injected");
    return false;
}

void AddAt(std::size_t offset, InjectedEvent e) {
    InputSystemState::Get().FrameAtCursor(offset).push_back(std::move(e));
}

void AdvanceCursor(std::size_t frames) {
    auto& s = InputSystemState::Get();
    s.cursor += frames;
    // Called for its side effect: it creates the frame the cursor now points to, even if nothing
    // is injected there later.
    s.FrameAtCursor();
}

}  // namespace

void InputSimulator::MoveMouse(Vector2 position) {
    InputSystemState::Get().Inject(Event(Kind::MouseMove, 0, position));
}

void InputSimulator::PressMouseButton(int button) {
    if (CheckButton(button)) InputSystemState::Get().Inject(Event(Kind::MouseDown, button));
}

void InputSimulator::ReleaseMouseButton(int button) {
    if (CheckButton(button)) InputSystemState::Get().Inject(Event(Kind::MouseUp, button));
}

void InputSimulator::ScrollWheel(float notches) {
    // The notch count travels in x of the event, although Input reports it as the y of
    // mouseScrollDelta.
    InputSystemState::Get().Inject(Event(Kind::Scroll, 0, {notches, 0.0f}));
}

void InputSimulator::PressKey(KeyCode key) {
    if (CheckKey(key)) InputSystemState::Get().Inject(Event(Kind::KeyDown, static_cast<int>(key)));
}

void InputSimulator::ReleaseKey(KeyCode key) {
    if (CheckKey(key)) InputSystemState::Get().Inject(Event(Kind::KeyUp, static_cast<int>(key)));
}

void InputSimulator::SetAxis(std::string axisName, float value) {
    InputSystemState::Get().Inject(Named(Kind::Axis, axisName, {value, 0.0f}));
}

void InputSimulator::BeginTouch(int fingerId, Vector2 position) {
    InputSystemState::Get().Inject(Event(Kind::TouchBegin, fingerId, position));
}
void InputSimulator::MoveTouch(int fingerId, Vector2 position) {
    InputSystemState::Get().Inject(Event(Kind::TouchMove, fingerId, position));
}
void InputSimulator::EndTouch(int fingerId) {
    InputSystemState::Get().Inject(Event(Kind::TouchEnd, fingerId));
}
void InputSimulator::CancelTouch(int fingerId) {
    InputSystemState::Get().Inject(Event(Kind::TouchCancel, fingerId));
}

void InputSimulator::PressAction(std::string_view actionName) {
    // The result is dropped on purpose: the lookup makes a new name exist from the moment of
    // injection instead of from the snapshot.
    InputSystemState::Get().FindAction(actionName);
    InputSystemState::Get().Inject(Named(Kind::ActionPress, actionName));
}
void InputSimulator::ReleaseAction(std::string_view actionName) {
    InputSystemState::Get().FindAction(actionName);
    InputSystemState::Get().Inject(Named(Kind::ActionRelease, actionName));
}
void InputSimulator::SetActionValue(std::string_view actionName, Vector2 value) {
    InputSystemState::Get().FindAction(actionName);
    InputSystemState::Get().Inject(Named(Kind::ActionValue, actionName, value));
}
void InputSimulator::SetActionValue(std::string_view actionName, float value) {
    SetActionValue(actionName, Vector2{value, 0.0f});
}
void InputSimulator::FireAction(std::string_view actionName, InputActionPhase phase, Vector2 value) {
    // Disabled and Waiting are states that no callback reports, so they are refused before the
    // action is looked up or anything is queued.
    if (phase != InputActionPhase::Started && phase != InputActionPhase::Performed &&
        phase != InputActionPhase::Canceled) {
        Log::Error("InputSimulator: only started, performed and canceled can be fired");
        return;
    }
    InputSystemState::Get().FindAction(actionName);
    auto e = Named(Kind::ActionFire, actionName, value);
    e.phase = phase;
    InputSystemState::Get().Inject(std::move(e));
}

void InputSimulator::NextFrame() {
    AdvanceCursor(1);
}

void InputSimulator::Tap(Vector2 position, int button) {
    Drag({position}, button);
}

void InputSimulator::Drag(const std::vector<Vector2>& path, int button) {
    if (path.empty() || !CheckButton(button)) return;
    // The move goes in before the press, so the button goes down at the path's start and not at
    // the old mouse position.
    AddAt(0, Event(Kind::MouseMove, 0, path.front()));
    AddAt(0, Event(Kind::MouseDown, button));
    for (std::size_t i = 1; i < path.size(); ++i) AddAt(i, Event(Kind::MouseMove, 0, path[i]));
    AddAt(path.size(), Event(Kind::MouseUp, button));
    // A path of three points uses frames 0 to 2 for the points and frame 3 for the release, so the
    // cursor moves on by 4.
    AdvanceCursor(path.size() + 1);
}

void InputSimulator::TouchTap(int fingerId, Vector2 position) {
    TouchDrag(fingerId, {position});
}

void InputSimulator::TouchDrag(int fingerId, const std::vector<Vector2>& path) {
    MultiTouchDrag({TouchPath{fingerId, path}});
}

void InputSimulator::MultiTouchDrag(const std::vector<TouchPath>& paths) {
    std::size_t longest = 0;
    for (const auto& p : paths) longest = std::max(longest, p.points.size());
    // Without points there is nothing to play, and going on would still move the cursor by one
    // frame.
    if (longest == 0) return;
    for (const auto& p : paths) {
        if (p.points.empty()) continue;
        AddAt(0, Event(Kind::TouchBegin, p.fingerId, p.points.front()));
        for (std::size_t i = 1; i < p.points.size(); ++i)
            AddAt(i, Event(Kind::TouchMove, p.fingerId, p.points[i]));
    }
    // With paths of 3 and 2 points, the second finger has no event in frame 2 and both lift in
    // frame 3.
    for (const auto& p : paths)
        if (!p.points.empty()) AddAt(longest, Event(Kind::TouchEnd, p.fingerId));
    AdvanceCursor(longest + 1);
}

void InputSimulator::SetPointerOverInterface(bool over) {
    // A stored false is an answer of its own, different from the empty optional that reset leaves
    // behind.
    InputSystemState::Get().interfaceOverride = over;
}
void InputSimulator::ClearPointerOverInterface() {
    InputSystemState::Get().interfaceOverride.reset();
}

std::size_t InputSimulator::pendingFrames() {
    const auto& q = InputSystemState::Get().queue;
    // Trailing empty frames, such as the one AdvanceCursor creates, are not counted; empty frames
    // between filled ones are.
    std::size_t n = q.size();
    while (n > 0 && q[n - 1].empty()) --n;
    return n;
}

void InputSimulator::ClearPending() {
    auto& s = InputSystemState::Get();
    s.queue.clear();
    // The cursor indexes the queue, so it must go back with it; otherwise the next plain call
    // would land several frames late.
    s.cursor = 0;
}

}  // namespace engine
