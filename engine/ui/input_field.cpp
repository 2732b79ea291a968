/*
 * Keeps the text of an input field and tells its label, placeholder and listeners when it changes.
 * Keyboard input passes Accepts and the character limit, while SetText and SetTextWithoutNotify
 * pass Truncated alone, so code may store characters the content type would refuse. Edits end in
 * UpdateLabel first and onValueChanged after it, so listeners find the label up to date. A click
 * leads through ActivateInputField and Select to OnSelect, which focuses the field;
 * DeactivateInputField ends the edit. _focused and _keyboardShown change together.
 */
#include "engine/ui/input_field.h"

#include "engine/serial/binding.h"
#include "engine/serial/engine_codecs.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rtl_text.h"
#include "engine/ui/text.h"

namespace engine {

namespace {

bool IsAsciiDigit(char32_t c) {
    return c >= U'0' && c <= U'9';
}

bool IsAsciiLetter(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}

bool IsMasked(InputField::ContentType type) {
    return type == InputField::ContentType::Password || type == InputField::ContentType::Pin;
}

}  // namespace

// The focus flags are left out, so a copy starts unfocused with its keyboard hidden. A new member
// that should survive cloning has to be added to this list by hand.
InputField::InputField(const InputField& other)
    : Selectable(other),
      onValueChanged(other.onValueChanged),
      onEndEdit(other.onEndEdit),
      onSelect(other.onSelect),
      onDeselect(other.onDeselect),
      _text(other._text),
      _characterLimit(other._characterLimit),
      _contentType(other._contentType),
      _readOnly(other._readOnly),
      _textComponent(other._textComponent),
      _placeholder(other._placeholder),
      _caretWidth(other._caretWidth),
      _caretColor(other._caretColor),
      _customCaretColor(other._customCaretColor),
      _caretBlinkRate(other._caretBlinkRate) {}

// Counts code points, not bytes: "رمز12" counts as 5 although it takes 8 bytes in UTF-8.
int InputField::characterCount() const {
    return static_cast<int>(RtlText::ToCodePoints(_text).size());
}

std::string InputField::Truncated(std::string text) const {
    if (_characterLimit <= 0) return text;
    std::u32string points = RtlText::ToCodePoints(text);
    if (points.size() <= static_cast<std::size_t>(_characterLimit)) return text;
    // Cutting the decoded form keeps a multi-byte character from being split in half.
    points.resize(static_cast<std::size_t>(_characterLimit));
    return RtlText::ToUtf8(points);
}

void InputField::SetText(std::string text) {
    text = Truncated(std::move(text));
    // The comparison comes after the cut: with a limit of 3, "abcdef" stores "abc", and a later
    // "abc" raises nothing.
    if (_text == text) return;
    _text = std::move(text);
    UpdateLabel();
    onValueChanged.Invoke(_text);
}

void InputField::SetTextWithoutNotify(std::string text) {
    _text = Truncated(std::move(text));
    UpdateLabel();
}

void InputField::SetCharacterLimit(int limit) {
    _characterLimit = limit < 0 ? 0 : limit;
    // Passing the current text through SetText applies the new limit, and listeners hear of it
    // just when the text got shorter.
    SetText(_text);
}

// The text already held is not filtered again; the label is refreshed because the new type may
// mask or unmask it.
void InputField::SetContentType(ContentType type) {
    _contentType = type;
    UpdateLabel();
}

void InputField::SetTextComponent(Text* text) {
    _textComponent = text;
    UpdateLabel();
}

void InputField::SetPlaceholder(Graphic* placeholder) {
    _placeholder = placeholder;
    UpdateLabel();
}

bool InputField::Accepts(char32_t c) const {
    // Control characters are refused for all content types, so a typed or pasted tab or line break
    // does not get in.
    if (c < 0x20 || c == 0x7F) return false;
    switch (_contentType) {
        case ContentType::Standard:
        case ContentType::Password:
            return true;
        case ContentType::IntegerNumber:
        case ContentType::Pin:
            return IsAsciiDigit(c);
        case ContentType::DecimalNumber:
            // The dot is checked against the text held so far, so "1.2.3" typed into an empty
            // field becomes "1.23".
            return IsAsciiDigit(c) || (c == U'.' && _text.find('.') == std::string::npos);
        case ContentType::Alphanumeric:
            return IsAsciiDigit(c) || IsAsciiLetter(c);
    }
    return false;
}

bool InputField::TypeCharacter(char32_t c) {
    if (!_focused || _readOnly || !IsActive() || !IsInteractable()) return false;
    if (!Accepts(c)) return false;
    // The limit is tested before appending; a field already at its limit refuses the character and
    // raises no event.
    if (_characterLimit > 0 && characterCount() >= _characterLimit) return false;
    RtlText::AppendUtf8(_text, c);
    UpdateLabel();
    onValueChanged.Invoke(_text);
    return true;
}

// Refused characters are skipped without using up the limit. With a limit of 11 and "0912" held,
// "3456789xyz99999" adds seven digits and stops.
bool InputField::Paste(std::string_view text) {
    if (!_focused || _readOnly || !IsActive() || !IsInteractable()) return false;
    const std::string before = _text;
    int count = characterCount();
    for (char32_t c : RtlText::ToCodePoints(text)) {
        if (_characterLimit > 0 && count >= _characterLimit) break;
        if (!Accepts(c)) continue;
        // Appending straight to _text matters, as Accepts looks there for a dot that came earlier
        // in the same paste.
        RtlText::AppendUtf8(_text, c);
        ++count;
    }
    // The loop just appends, so equal text means that nothing was accepted and no event is due.
    if (_text == before) return false;
    UpdateLabel();
    onValueChanged.Invoke(_text);
    return true;
}

bool InputField::Backspace() {
    // The empty check also protects pop_back below, which must not be called on an empty string.
    if (!_focused || _readOnly || !IsActive() || !IsInteractable() || _text.empty()) return false;
    std::u32string points = RtlText::ToCodePoints(_text);
    // Removes one code point, so a letter followed by a separate combining mark takes two steps.
    points.pop_back();
    _text = RtlText::ToUtf8(points);
    UpdateLabel();
    onValueChanged.Invoke(_text);
    return true;
}

std::string InputField::shownText() const {
    if (!IsMasked(_contentType)) return _text;
    return std::string(static_cast<std::size_t>(characterCount()), '*');
}

// Both references may be unset. The placeholder follows _text itself, not the masked form.
void InputField::UpdateLabel() {
    if (Text* label = _textComponent.Get()) label->SetText(shownText());
    if (Graphic* placeholder = _placeholder.Get()) placeholder->SetEnabled(_text.empty());
}

void InputField::Focus() {
    if (_focused) return;
    // Both flags are set before the event, so a listener sees a focused field, and the check above
    // keeps onSelect to one call per edit.
    _focused = true;
    _keyboardShown = true;
    onSelect.Invoke(_text);
}

void InputField::Select() {
    if (!IsActive() || !IsInteractable()) return;
    Selectable::Select();
}

void InputField::ActivateInputField() {
    if (!IsActive() || !IsInteractable()) return;
    // An unselected field goes through the event system, and OnSelect then brings the focus.
    // DeactivateInputField leaves the selection alone, so a field can be selected yet unfocused;
    // that case focuses directly.
    if (EventSystem::current().currentSelectedGameObject() != &gameObject()) {
        Select();
        return;
    }
    Focus();
}

void InputField::DeactivateInputField() {
    if (!_focused) return;
    // Clearing the flags before the event makes a nested call from a listener return at once, so
    // onEndEdit is raised once per edit.
    _focused = false;
    _keyboardShown = false;
    onEndEdit.Invoke(_text);
}

void InputField::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button != PointerEventData::InputButton::Left) return;
    ActivateInputField();
}

void InputField::OnSelect(BaseEventData& eventData) {
    Selectable::OnSelect(eventData);
    if (IsActive() && IsInteractable()) Focus();
}

void InputField::OnDeselect(BaseEventData& eventData) {
    // An end-edit listener may submit and close the form at once.
    const Ref<InputField> self(this);
    DeactivateInputField();
    // The reference tests false once a listener has destroyed this field; from then on neither the
    // base class nor onDeselect may be touched.
    if (!self) return;
    Selectable::OnDeselect(eventData);
    onDeselect.Invoke(_text);
}

void InputField::Awake() {
    Selectable::Awake();
    // Describe binds the members directly, past the setters, so the limit and text are brought
    // into range here, without raising onValueChanged.
    if (_characterLimit < 0) _characterLimit = 0;
    _text = Truncated(std::move(_text));
    UpdateLabel();
}

void InputField::OnDisable() {
    // Hiding a field ends its edit; a field being destroyed tells nobody, as its listeners may be
    // going with it.
    if (gameObject().destroyQueued()) {
        _focused = false;
        _keyboardShown = false;
    } else {
        DeactivateInputField();
    }
    Selectable::OnDisable();
}

// Focus and keyboard state are left out, as they belong to a running edit and not to the field's
// settings.
void InputField::Describe(Fields<InputField>& f) {
    f.Base<Selectable>();
    f.Field("text", &InputField::_text);
    f.Field("characterLimit", &InputField::_characterLimit);
    f.Field("contentType", &InputField::_contentType);
    f.Field("readOnly", &InputField::_readOnly);
    f.Field("textComponent", &InputField::_textComponent);
    f.Field("placeholder", &InputField::_placeholder);
    f.Field("caretWidth", &InputField::_caretWidth);
    f.Field("caretColor", &InputField::_caretColor);
    f.Field("customCaretColor", &InputField::_customCaretColor);
    f.Field("caretBlinkRate", &InputField::_caretBlinkRate);
    f.Field("onValueChanged", &InputField::onValueChanged);
    f.Field("onEndEdit", &InputField::onEndEdit);
    f.Field("onSelect", &InputField::onSelect);
    f.Field("onDeselect", &InputField::onDeselect);
    f.Operation("SetText", &InputField::SetText);
    f.Operation("ActivateInputField", &InputField::ActivateInputField);
    f.Operation("DeactivateInputField", &InputField::DeactivateInputField);
}

// A new content type needs a name here and a case in Accepts, which otherwise refuses its
// characters.
void Describe(EnumValues<InputField::ContentType>& values) {
    values.Value("Standard", InputField::ContentType::Standard)
        .Value("IntegerNumber", InputField::ContentType::IntegerNumber)
        .Value("DecimalNumber", InputField::ContentType::DecimalNumber)
        .Value("Alphanumeric", InputField::ContentType::Alphanumeric)
        .Value("Password", InputField::ContentType::Password)
        .Value("Pin", InputField::ContentType::Pin);
}

// The copy constructor took over the source's references; without remapping, a cloned form would
// write into the label of the original.
void InputField::OnAfterInstantiate(const CloneMap& map) {
    Selectable::OnAfterInstantiate(map);
    map.Remap(_textComponent);
    map.Remap(_placeholder);
}

}  // namespace engine
