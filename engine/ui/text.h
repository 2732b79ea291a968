// Text: an interface label. It stores the logical text exactly as the app set it (what the app sets
// is what it reads back); right-to-left display is derived (rtl_text.h).
//
// Glyph model (headless, monospace): every character's box is fontSize * kAdvance wide and fontSize
// high, lines are fontSize * kLineHeight apart; lines are the display form's lines, in visual order,
// placed in the rectangle by `alignment`. Whitespace characters are invisible. This is what the layout
// measures (preferred size) and what per-character geometry reports.
//
// Per-character geometry, for code that moves characters:
//   label.ForceMeshUpdate();                         // regenerate textInfo from the current text
//   TextInfo& info = label.textInfo();               // characterCount, characterInfo[i], vertices
//   ... move info.vertices[ci.vertexIndex + 0..3] ...
//   label.UpdateVertexData();                        // the edited vertices become what is shown
// Characters are in display (visual, left-to-right) order; each has four vertices, bottom-left,
// top-left, top-right, bottom-right, in the label's local space.
#pragma once

#include <string>
#include <vector>

#include "engine/math/vector.h"
#include "engine/serial/json_model.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_element.h"
#include "engine/ui/text_anchor.h"

namespace engine {

struct TextCharacterInfo {
    char32_t character = 0;
    // Position in display order.
    int index = 0;
    int lineNumber = 0;
    bool isVisible = false;
    Vector3 bottomLeft;
    Vector3 topLeft;
    Vector3 topRight;
    Vector3 bottomRight;
    int vertexIndex = 0;
};

struct TextInfo {
    int characterCount = 0;
    int lineCount = 0;
    std::vector<TextCharacterInfo> characterInfo;
    std::vector<Vector3> vertices;
};

class Text final : public Graphic, public ILayoutElement {
  public:
    static constexpr float kAdvance = 0.5f;
    static constexpr float kLineHeight = 1.2f;

    Text();
    Text(const Text&) = default;

    const std::string& text() const { return _text; }
    void SetText(std::string text);
    bool isRightToLeft() const { return _isRightToLeft; }
    void SetIsRightToLeft(bool rightToLeft);
    float fontSize() const { return _fontSize; }
    void SetFontSize(float size);
    TextAnchor alignment() const { return _alignment; }
    void SetAlignment(TextAnchor alignment);

    // What the label shows: the display form of the text (joined letters, visual order).
    std::string displayText() const;

    void ForceMeshUpdate();
    TextInfo& textInfo() { return _textInfo; }
    const TextInfo& textInfo() const { return _textInfo; }
    void UpdateVertexData();
    // The vertices the label shows: from the last UpdateVertexData, or regenerated when the text
    // changed since.
    const std::vector<Vector3>& meshVertices();

    float minWidth() const override { return 0.0f; }
    float preferredWidth() const override;
    float minHeight() const override { return 0.0f; }
    float preferredHeight() const override;

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(Fields<Text>& f);

  private:
    void SetLayoutDirty();
    TextInfo Generate() const;

    std::string _text;
    bool _isRightToLeft = false;
    float _fontSize = 36.0f;
    TextAnchor _alignment = TextAnchor::UpperLeft;
    TextInfo _textInfo;
    std::vector<Vector3> _meshVertices;
    bool _meshStale = true;
};

// Text in the 3D scene (readouts, labels on apparatus): logical text, colour and size, no layout.
class TextMesh final : public Component {
  public:
    const std::string& text() const { return _text; }
    void SetText(std::string text) { _text = std::move(text); }
    Color color() const { return _color; }
    void SetColor(Color color) { _color = color; }
    float fontSize() const { return _fontSize; }
    void SetFontSize(float size) { _fontSize = size; }
    float characterSize() const { return _characterSize; }
    void SetCharacterSize(float size) { _characterSize = size; }
    TextAnchor anchor() const { return _anchor; }
    void SetAnchor(TextAnchor anchor) { _anchor = anchor; }
    bool isRightToLeft() const { return _isRightToLeft; }
    void SetIsRightToLeft(bool rightToLeft) { _isRightToLeft = rightToLeft; }
    std::string displayText() const;

    static void Describe(Fields<TextMesh>& f);

  private:
    std::string _text;
    Color _color = Color::white();
    float _fontSize = 0.0f;
    float _characterSize = 1.0f;
    TextAnchor _anchor = TextAnchor::UpperLeft;
    bool _isRightToLeft = false;
};

}  // namespace engine
