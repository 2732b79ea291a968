/*
 * Keeps an option list and a chosen index, and mirrors the choice into a caption and a
 * placeholder. Both value setters meet in Set, which clamps, stores, refreshes the display and
 * then may raise the event; changing the options or the display targets refreshes without raising.
 * The expanded state is a separate flag that clicks toggle through Show and Hide.
 */
#include "engine/ui/dropdown.h"

#include <algorithm>

#include "engine/render/sprite.h"
#include "engine/serial/binding.h"
#include "engine/serial/engine_codecs.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace engine {

void Dropdown::OptionData::Describe(Fields<OptionData>& f) {
    f.Field("text", &OptionData::text);
    f.Field("image", &OptionData::image);
}

// _expanded is left out, so a copy starts closed. The copied caption and placeholder handles are
// remapped later, in OnAfterInstantiate.
Dropdown::Dropdown(const Dropdown& other)
    : Selectable(other),
      IPointerClickHandler(other),
      onValueChanged(other.onValueChanged),
      _options(other._options),
      _value(other._value),
      _captionText(other._captionText),
      _placeholder(other._placeholder) {}

int Dropdown::ClampValue(int value) const {
    // With three options 7 becomes 2 and -5 becomes -1; with none the upper bound is -1 too. The
    // size is cast before the subtraction because an unsigned 0 - 1 would wrap.
    return std::clamp(value, -1, static_cast<int>(_options.size()) - 1);
}

void Dropdown::Set(int value, bool sendCallback) {
    const int next = ClampValue(value);
    // The clamped value is compared, so asking for 7 when the last of two options is already
    // chosen raises nothing.
    if (next == _value) return;
    _value = next;
    RefreshShownValue();
    // Listeners run last, when value and caption already show the new choice.
    if (sendCallback) onValueChanged.Invoke(_value);
}

void Dropdown::SetOptions(std::vector<OptionData> options) {
    _options = std::move(options);
    RefreshShownValue();
}

void Dropdown::ClearOptions() {
    _options.clear();
    _value = 0;
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
    for (const std::string& text : texts) _options.push_back(OptionData{text, nullptr});
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<OptionData>& options) {
    _options.insert(_options.end(), options.begin(), options.end());
    RefreshShownValue();
}

std::string Dropdown::shownText() const {
    // After ClearOptions the value is 0 with an empty list, so the upper end needs a check as well
    // as -1.
    if (_value < 0 || static_cast<std::size_t>(_value) >= _options.size()) return {};
    return _options[static_cast<std::size_t>(_value)].text;
}

void Dropdown::RefreshShownValue() {
    if (Text* caption = _captionText.Get()) caption->SetText(shownText());
    if (Graphic* placeholder = _placeholder.Get()) placeholder->SetEnabled(_value == -1);
}

void Dropdown::SetCaptionText(Text* text) {
    _captionText = text;
    RefreshShownValue();
}

void Dropdown::SetPlaceholder(Graphic* placeholder) {
    _placeholder = placeholder;
    RefreshShownValue();
}

void Dropdown::Show() {
    // Only opening is conditional; Hide has no check, so a dropdown that stopped being
    // interactable can still be closed.
    if (!IsActive() || !IsInteractable()) return;
    _expanded = true;
}

void Dropdown::Hide() {
    _expanded = false;
}

void Dropdown::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button != PointerEventData::InputButton::Left) return;
    if (_expanded)
        Hide();
    else
        Show();
}

void Dropdown::Awake() {
    Selectable::Awake();
    // Described fields can be filled without going through Set; anything below -1 becomes -1, the
    // one value that shows the placeholder.
    if (_value < -1) _value = -1;
    RefreshShownValue();
}

void Dropdown::OnDisable() {
    Hide();
    Selectable::OnDisable();
}

void Dropdown::Describe(Fields<Dropdown>& f) {
    f.Base<Selectable>();
    f.Field("options", &Dropdown::_options);
    f.Field("value", &Dropdown::_value);
    f.Field("captionText", &Dropdown::_captionText);
    f.Field("placeholder", &Dropdown::_placeholder);
    f.Field("onValueChanged", &Dropdown::onValueChanged);
    f.Operation("SetValue", &Dropdown::SetValue);
    f.Operation("SetValueWithoutNotify", &Dropdown::SetValueWithoutNotify);
    f.Operation("RefreshShownValue", &Dropdown::RefreshShownValue);
    f.Operation("ClearOptions", &Dropdown::ClearOptions);
}

void Dropdown::OnAfterInstantiate(const CloneMap& map) {
    Selectable::OnAfterInstantiate(map);
    map.Remap(_captionText);
    map.Remap(_placeholder);
}

}  // namespace engine
