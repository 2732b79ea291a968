/*
 * Turns the page's posted JSON into simulated input. ApplyWebInput parses a body, Apply picks a
 * handler by "type", and each handler checks its fields before it touches the simulator or a text
 * field, then returns an empty reason or says why the event was ignored. Events take effect in the
 * order they stand in the body. Typed text goes straight to the focused input field, while
 * pointer, touch, wheel and key events go through InputSimulator.
 */
#include "app/web/web_input.h"

#include <cmath>
#include <optional>
#include <string>

#include "engine/core/log.h"
#include "engine/input/input_simulator.h"
#include "engine/serial/json_model.h"
#include "engine/ui/event_system.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rtl_text.h"

namespace lab {

namespace {

// Why an event was ignored; empty when it was applied.
using Reason = std::string;

// Missing, of another type and not finite all give nullopt. A number sent as text, such as "3", is
// not converted.
std::optional<double> NumberOf(const engine::Json& event, const char* key) {
    const auto it = event.find(key);
    if (it == event.end() || !it->is_number()) return std::nullopt;
    const double value = it->get<double>();
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<std::string> TextOf(const engine::Json& event, const char* key) {
    const auto it = event.find(key);
    if (it == event.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// Writes to `at` only when both coordinates are good.
Reason Position(const engine::Json& event, engine::Vector2& at) {
    const auto x = NumberOf(event, "x");
    const auto y = NumberOf(event, "y");
    if (!x || !y) return "\"x\" and \"y\" must be finite numbers";
    at = {static_cast<float>(*x), static_cast<float>(*y)};
    return {};
}

// Selection alone is not enough: a field can be selected while its edit has ended, and then it
// must not receive typing.
engine::InputField* FocusedInput() {
    engine::EventSystem* events = engine::EventSystem::existing();
    engine::GameObject* selected = events ? events->currentSelectedGameObject() : nullptr;
    auto* input = selected ? selected->GetComponent<engine::InputField>() : nullptr;
    return input && input->isFocused() ? input : nullptr;
}

Reason Pointer(const engine::Json& event) {
    // Stays an optional: a missing phase equals none of the names below and ends as an unknown
    // phase.
    const auto phase = TextOf(event, "phase");
    engine::Vector2 at;
    if (Reason why = Position(event, at); !why.empty()) return why;
    const int button = static_cast<int>(NumberOf(event, "button").value_or(0));
    if (button < 0 || button > 2) return "\"button\" must be 0, 1 or 2";
    // A move doesn't advance the input frame; only a press or a release does.
    if (phase == "move") {
        engine::InputSimulator::MoveMouse(at);
        return {};
    }
    if (phase != "down" && phase != "up") return "unknown pointer phase";
    // The pointer goes to the event's place first, so the press or release happens there and not
    // at the last reported position.
    engine::InputSimulator::MoveMouse(at);
    if (phase == "down")
        engine::InputSimulator::PressMouseButton(button);
    else
        engine::InputSimulator::ReleaseMouseButton(button);
    // Ends the input frame, so a down and an up in the same body fall into different frames and
    // aren't merged.
    engine::InputSimulator::NextFrame();
    return {};
}

Reason Touch(const engine::Json& event) {
    const auto phase = TextOf(event, "phase");
    const auto id = NumberOf(event, "id");
    // Range and wholeness are checked on the double, before the cast to int: 1000 passes, 2.5 and
    // -1 do not.
    if (!id || *id < 0 || *id > 1000 || std::floor(*id) != *id)
        return "\"id\" must be a whole number 0..1000";
    const int finger = static_cast<int>(*id);
    engine::Vector2 at;
    if (Reason why = Position(event, at); !why.empty()) return why;
    if (phase == "move") {
        engine::InputSimulator::MoveTouch(finger, at);
        return {};
    }
    if (phase == "begin") {
        engine::InputSimulator::BeginTouch(finger, at);
    } else if (phase == "end") {
        // The finger is brought to its final place before it lifts, as the last move may have been
        // elsewhere.
        engine::InputSimulator::MoveTouch(finger, at);
        engine::InputSimulator::EndTouch(finger);
    } else if (phase == "cancel") {
        // Cancel doesn't use the position, but the check above still requires one.
        engine::InputSimulator::CancelTouch(finger);
    } else {
        return "unknown touch phase";
    }
    engine::InputSimulator::NextFrame();
    return {};
}

Reason Wheel(const engine::Json& event) {
    engine::Vector2 at;
    if (Reason why = Position(event, at); !why.empty()) return why;
    const auto notches = NumberOf(event, "notches");
    if (!notches) return "\"notches\" must be a finite number";
    // The pointer is placed before the scroll, so the wheel turns at the event's position.
    engine::InputSimulator::MoveMouse(at);
    engine::InputSimulator::ScrollWheel(static_cast<float>(*notches));
    return {};
}

// Letters and digits are reached by offset, so "c" is A + 2 and "7" is Alpha0 + 7; this relies on
// those key codes being consecutive. Capital letters are not matched and count as unknown.
std::optional<engine::KeyCode> KeyOf(const std::string& key) {
    if (key == "Escape") return engine::KeyCode::Escape;
    if (key == "Backspace") return engine::KeyCode::Backspace;
    if (key == "Enter") return engine::KeyCode::Return;
    if (key == "Tab") return engine::KeyCode::Tab;
    if (key == " ") return engine::KeyCode::Space;
    if (key.size() == 1 && key[0] >= 'a' && key[0] <= 'z')
        return static_cast<engine::KeyCode>(static_cast<int>(engine::KeyCode::A) + (key[0] - 'a'));
    if (key.size() == 1 && key[0] >= '0' && key[0] <= '9')
        return static_cast<engine::KeyCode>(static_cast<int>(engine::KeyCode::Alpha0) + (key[0] - '0'));
    return std::nullopt;
}

Reason Key(const engine::Json& event) {
    const auto phase = TextOf(event, "phase");
    const auto name = TextOf(event, "key");
    if (!name) return "\"key\" must be a text";
    if (phase != "down" && phase != "up") return "unknown key phase";
    const auto key = KeyOf(*name);
    if (!key) return "unknown key";
    const bool down = phase == "down";
    // A focused field gets Backspace and Enter directly, on the press only. The key then goes to
    // the simulator as well, whether or not a field took it.
    if (engine::InputField* input = FocusedInput(); input && down) {
        if (*key == engine::KeyCode::Backspace) input->Backspace();
        if (*key == engine::KeyCode::Return) input->DeactivateInputField();
    }
    if (down)
        engine::InputSimulator::PressKey(*key);
    else
        engine::InputSimulator::ReleaseKey(*key);
    engine::InputSimulator::NextFrame();
    return {};
}

Reason Text(const engine::Json& event) {
    const auto text = TextOf(event, "text");
    if (!text) return "\"text\" must be a text";
    engine::InputField* input = FocusedInput();
    // Text without a focused field is dropped quietly and counts as applied, so no warning is
    // logged.
    if (!input) return {};
    // Held through a Ref and not the raw pointer, because the field may go away while its
    // characters are being typed.
    engine::Ref<engine::InputField> field(input);
    // Goes by code point, not byte: "۱" is two bytes in UTF-8 but one typed character.
    for (char32_t c : engine::RtlText::ToCodePoints(*text)) {
        // Typing may end the edit (a character limit, a listener that moves on).
        if (!field.Get()) break;
        field.Get()->TypeCharacter(c);
    }
    return {};
}

Reason Apply(const engine::Json& event) {
    if (!event.is_object()) return "an event must be an object";
    const auto type = TextOf(event, "type");
    if (!type) return "\"type\" must be a text";
    if (*type == "pointer") return Pointer(event);
    if (*type == "touch") return Touch(event);
    if (*type == "wheel") return Wheel(event);
    if (*type == "key") return Key(event);
    if (*type == "text") return Text(event);
    return "unknown type";
}

void Ignored(const Reason& why) {
    engine::Log::Warning("web front end: ignored an input event: " + why);
}

}  // namespace

// Returns how many events were applied. A body that doesn't parse is refused whole with one
// warning and gives 0.
int ApplyWebInput(std::string_view body) {
    engine::Json parsed;
    try {
        parsed = engine::JsonModel::ParseText(body);
    } catch (const engine::JsonParseError& error) {
        Ignored(std::string("not JSON (") + error.what() + ")");
        return 0;
    }
    int applied = 0;
    const auto one = [&](const engine::Json& event) {
        // Events stand alone: if the second of three is bad, it is logged, the third still runs
        // and the result is 2.
        if (Reason why = Apply(event); !why.empty())
            Ignored(why);
        else
            ++applied;
    };
    // A single object is accepted without an array around it, and an empty array gives 0 with no
    // warning.
    if (parsed.is_array())
        for (const auto& event : parsed) one(event);
    else
        one(parsed);
    return applied;
}

}  // namespace lab
