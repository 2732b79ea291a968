// Named input actions with phase callbacks.
//
// Rules it keeps:
// - Four actions always exist: "look" (Value, 2D delta), "move" and "rotate" (Button) and "zoom"
//   (Value, a float read from x). Find creates any other name on first use, as a Button.
// - Actions are bound to no device; their values come from InputSimulator (tests and the terminal
//   driver). They change only at the input snapshot (frame step 2), where the callbacks run, action by
//   action in creation order, each contained (an exception is logged and the rest still run).
// - Button: a press reports started then performed; a release reports canceled. Value: a frame with a
//   non-zero value reports started (from waiting) and then performed, every such frame; the first frame
//   back at zero reports canceled. Injected values of Value actions last one frame.
// - A disabled action takes no input and reports nothing; disabling one that is in progress reports
//   canceled first. Actions start enabled.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/delegate.h"
#include "engine/math/vector.h"

namespace engine {

enum class InputActionType { Button, Value };
enum class InputActionPhase { Disabled, Waiting, Started, Performed, Canceled };

class InputAction;

// What a callback receives: the action, the phase being reported and the value at that moment.
struct InputActionCallbackContext {
    InputAction* action = nullptr;
    InputActionPhase phase = InputActionPhase::Waiting;
    Vector2 value;
    // Scaled time of the snapshot that reported it.
    double time = 0.0;

    bool started() const { return phase == InputActionPhase::Started; }
    bool performed() const { return phase == InputActionPhase::Performed; }
    bool canceled() const { return phase == InputActionPhase::Canceled; }
    // float: x; Vector2: the value; bool: non-zero.
    template <class T>
    T ReadValue() const;
};

template <>
inline float InputActionCallbackContext::ReadValue<float>() const {
    return value.x;
}
template <>
inline Vector2 InputActionCallbackContext::ReadValue<Vector2>() const {
    return value;
}
template <>
inline bool InputActionCallbackContext::ReadValue<bool>() const {
    return value.x != 0.0f || value.y != 0.0f;
}

class InputAction {
  public:
    InputAction(std::string name, InputActionType type) : _name(std::move(name)), _type(type) {}
    InputAction(const InputAction&) = delete;
    InputAction& operator=(const InputAction&) = delete;

    // Finds the action, creating a Button action of that name the first time.
    static InputAction& Find(std::string_view name);
    // Every action in creation order.
    static std::vector<InputAction*> All();

    const std::string& name() const { return _name; }
    InputActionType type() const { return _type; }
    InputActionPhase phase() const { return _enabled ? _phase : InputActionPhase::Disabled; }
    bool enabled() const { return _enabled; }
    void Enable();
    void Disable();

    template <class T>
    T ReadValue() const {
        InputActionCallbackContext context;
        context.value = _value;
        return context.ReadValue<T>();
    }
    bool IsPressed() const { return _enabled && _pressed; }
    bool WasPressedThisFrame() const { return _enabled && _pressedThisFrame; }
    bool WasReleasedThisFrame() const { return _enabled && _releasedThisFrame; }
    // Performed in this frame's snapshot.
    bool triggered() const { return _enabled && _performedThisFrame; }

    MulticastDelegate<const InputActionCallbackContext&> started;
    MulticastDelegate<const InputActionCallbackContext&> performed;
    MulticastDelegate<const InputActionCallbackContext&> canceled;

  private:
    friend class InputSystemState;

    void Report(InputActionPhase phase, Vector2 value, double time);

    std::string _name;
    InputActionType _type;
    bool _enabled = true;
    InputActionPhase _phase = InputActionPhase::Waiting;
    Vector2 _value;
    bool _pressed = false;
    bool _pressedThisFrame = false;
    bool _releasedThisFrame = false;
    bool _performedThisFrame = false;
};

}  // namespace engine
