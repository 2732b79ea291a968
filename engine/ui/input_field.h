// InputField: a single-line text input.
//
// Rules it keeps:
// - text is what the field holds; SetText keeps at most characterLimit characters (0: no limit) and
//   raises onValueChanged when the text changes. SetTextWithoutNotify raises nothing.
// - Typing (what a keyboard or the UI driver delivers) goes through the content type, character by
//   character: Standard and Password take any printable character, IntegerNumber and Pin only ASCII
//   digits, DecimalNumber digits and one '.', Alphanumeric ASCII letters and digits; a character that
//   does not fit or would pass the limit is refused. Each accepted character raises onValueChanged.
//   A paste goes through the same filter and limit and raises onValueChanged once.
// - Focus: Select (a press, the driver) or ActivateInputField focuses the field, raises onSelect with
//   the text and shows the on-screen keyboard (keyboardShown); losing the selection or
//   DeactivateInputField ends the edit, raising onEndEdit with the text. Typing needs focus.
// - The text component shows the text (one '*' per character for Password and Pin); the placeholder
//   is shown only while the text is empty.
// - Characters are Unicode code points.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/scene_event.h"
#include "engine/math/color.h"
#include "engine/serial/json_model.h"
#include "engine/ui/selectable.h"

namespace engine {

class Text;

class InputField final : public Selectable, public IPointerClickHandler {
  public:
    enum class ContentType { Standard, IntegerNumber, DecimalNumber, Alphanumeric, Password, Pin };

    InputField() = default;
    InputField(const InputField& other);

    const std::string& text() const { return _text; }
    void SetText(std::string text);
    void SetTextWithoutNotify(std::string text);
    int characterLimit() const { return _characterLimit; }
    void SetCharacterLimit(int limit);
    ContentType contentType() const { return _contentType; }
    void SetContentType(ContentType type);
    bool readOnly() const { return _readOnly; }
    void SetReadOnly(bool readOnly) { _readOnly = readOnly; }
    Text* textComponent() const { return _textComponent.Get(); }
    void SetTextComponent(Text* text);
    Graphic* placeholder() const { return _placeholder.Get(); }
    void SetPlaceholder(Graphic* placeholder);

    int caretWidth() const { return _caretWidth; }
    void SetCaretWidth(int width) { _caretWidth = width < 1 ? 1 : width; }
    Color caretColor() const { return _caretColor; }
    void SetCaretColor(Color color) { _caretColor = color; }
    bool customCaretColor() const { return _customCaretColor; }
    void SetCustomCaretColor(bool custom) { _customCaretColor = custom; }
    float caretBlinkRate() const { return _caretBlinkRate; }
    void SetCaretBlinkRate(float rate) { _caretBlinkRate = rate; }

    bool isFocused() const { return _focused; }
    bool keyboardShown() const { return _keyboardShown; }
    void ActivateInputField();
    void DeactivateInputField();
    void Select() override;

    // Keyboard input, as typed into the focused field. Each returns whether the text changed.
    bool TypeCharacter(char32_t c);
    bool Paste(std::string_view text);
    bool Backspace();
    // Whether `c` may be typed at the end of the current text (content type only, not the limit).
    bool Accepts(char32_t c) const;
    // What the field shows: the text, or stars for Password and Pin.
    std::string shownText() const;
    int characterCount() const;

    SceneEvent<std::string> onValueChanged;
    SceneEvent<std::string> onEndEdit;
    SceneEvent<std::string> onSelect;
    SceneEvent<std::string> onDeselect;

    void OnPointerClick(PointerEventData& eventData) override;
    void OnSelect(BaseEventData& eventData) override;
    void OnDeselect(BaseEventData& eventData) override;
    void Awake() override;
    void OnDisable() override;
    void OnAfterInstantiate(const CloneMap& map) override;

    static void Describe(Fields<InputField>& f);

  private:
    std::string Truncated(std::string text) const;
    void UpdateLabel();
    void Focus();

    std::string _text;
    int _characterLimit = 0;
    ContentType _contentType = ContentType::Standard;
    bool _readOnly = false;
    Ref<Text> _textComponent;
    Ref<Graphic> _placeholder;
    int _caretWidth = 1;
    Color _caretColor{50.0f / 255.0f, 50.0f / 255.0f, 50.0f / 255.0f, 1.0f};
    bool _customCaretColor = false;
    float _caretBlinkRate = 0.85f;
    bool _focused = false;
    bool _keyboardShown = false;
};

void Describe(EnumValues<InputField::ContentType>& values);

}  // namespace engine
