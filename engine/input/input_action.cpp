/*
 * Runs the named input actions as small phase machines and calls their callbacks. At each snapshot
 * UpdateActions matches the frame's events by name against each enabled action and hands the
 * resulting phases to Report, which stores phase and value before it invokes the matching event.
 * Started and Performed count as in progress, and a cancel ends in Waiting.
 */
#include "engine/input/input_action.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input_state.h"

namespace engine {
namespace {

bool InProgress(InputActionPhase phase) {
    return phase == InputActionPhase::Started || phase == InputActionPhase::Performed;
}

}  // namespace

InputAction& InputAction::Find(std::string_view name) {
    return InputSystemState::Get().FindAction(name);
}

// The vector is a copy of the current list, so actions created later do not appear in it; the
// actions themselves stay owned by the input state.
std::vector<InputAction*> InputAction::All() {
    std::vector<InputAction*> all;
    for (auto& action : InputSystemState::Get().actions) all.push_back(action.get());
    return all;
}

void InputAction::Enable() {
    if (_enabled) return;
    _enabled = true;
    _phase = InputActionPhase::Waiting;
}

void InputAction::Disable() {
    if (!_enabled) return;
    // The cancel goes out while the action is still enabled, so listeners that saw it start also
    // see it end before the state is cleared.
    if (InProgress(_phase)) Report(InputActionPhase::Canceled, {}, Time::timeAsDouble());
    _enabled = false;
    _pressed = false;
    _value = {};
}

void InputAction::Report(InputActionPhase phase, Vector2 value, double time) {
    // Stored before the callbacks run, so a listener that reads the action itself sees the same
    // phase and value as in its context.
    _phase = phase;
    _value = phase == InputActionPhase::Canceled ? Vector2{} : value;
    if (phase == InputActionPhase::Performed) _performedThisFrame = true;
    InputActionCallbackContext context;
    context.action = this;
    context.phase = phase;
    context.value = _value;
    context.time = time;
    switch (phase) {
        case InputActionPhase::Started:
            started.Invoke(context);
            break;
        case InputActionPhase::Performed:
            performed.Invoke(context);
            break;
        case InputActionPhase::Canceled:
            canceled.Invoke(context);
            // Done after the callback, so Canceled is visible only while listeners run and the
            // action is then ready to start again.
            _phase = InputActionPhase::Waiting;
            break;
        default:
            break;
    }
}

// The count is fixed before the loop, so an action created by a callback is first updated in the
// next snapshot.
void InputSystemState::UpdateActions(const std::vector<InjectedEvent>& events, double now) {
    // Index by position, not pointer: a callback may create actions while this runs.
    const std::size_t count = actions.size();
    for (std::size_t i = 0; i < count; ++i) {
        InputAction& action = *actions[i];
        // Cleared before the enabled check, so a disabled action does not keep last frame's flags.
        action._pressedThisFrame = false;
        action._releasedThisFrame = false;
        action._performedThisFrame = false;
        if (!action._enabled) continue;

        bool valueSet = false;
        bool fired = false;
        Vector2 frameValue;
        for (const auto& e : events) {
            if (e.name != action.name()) continue;
            switch (e.kind) {
                case InjectedEvent::Kind::ActionPress:
                    if (action.type() != InputActionType::Button) {
                        Log::Warning("Input: action \"" + action.name() +
                                     "\" is a value action; the press is ignored");
                        break;
                    }
                    // A second press without a release is ignored. A press and a release in one
                    // frame report Started, Performed and Canceled in turn and set both edge
                    // flags.
                    if (action._pressed) break;
                    action._pressed = true;
                    action._pressedThisFrame = true;
                    action.Report(InputActionPhase::Started, {1.0f, 0.0f}, now);
                    action.Report(InputActionPhase::Performed, {1.0f, 0.0f}, now);
                    break;
                case InjectedEvent::Kind::ActionRelease:
                    if (action.type() != InputActionType::Button) {
                        Log::Warning("Input: action \"" + action.name() +
                                     "\" is a value action; the release is ignored");
                        break;
                    }
                    if (!action._pressed) break;
                    action._pressed = false;
                    action._releasedThisFrame = true;
                    action.Report(InputActionPhase::Canceled, {}, now);
                    break;
                case InjectedEvent::Kind::ActionValue:
                    if (action.type() != InputActionType::Value) {
                        Log::Warning("Input: action \"" + action.name() +
                                     "\" is a button; the value is ignored");
                        break;
                    }
                    valueSet = true;
                    // A later value in the same frame replaces an earlier one; only the last is
                    // reported, after the loop.
                    frameValue = e.value;
                    break;
                case InjectedEvent::Kind::ActionFire:
                    fired = true;
                    if (action.type() == InputActionType::Button) {
                        // A fired phase also drives the button state: Started or Performed presses
                        // it, and other phases release it.
                        const bool pressed = InProgress(e.phase);
                        if (pressed && !action._pressed) action._pressedThisFrame = true;
                        if (!pressed && action._pressed) action._releasedThisFrame = true;
                        action._pressed = pressed;
                    }
                    action.Report(e.phase, e.value, now);
                    break;
                default:
                    break;
            }
        }

        // A fired phase stands as reported for this frame.
        if (action.type() != InputActionType::Value || fired) continue;
        // A value does not carry over: a frame without one counts as zero. The values (0, 0.5),
        // (0, 0.7) and then none give Started and Performed, then Performed, then Canceled.
        const bool nonZero = valueSet && (frameValue.x != 0.0f || frameValue.y != 0.0f);
        if (nonZero) {
            if (!InProgress(action._phase)) action.Report(InputActionPhase::Started, frameValue, now);
            action.Report(InputActionPhase::Performed, frameValue, now);
        } else if (InProgress(action._phase)) {
            action.Report(InputActionPhase::Canceled, {}, now);
        }
    }
}

}  // namespace engine
