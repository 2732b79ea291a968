/*
 * Derives a label's character boxes and preferred size from its stored text. Setters mark the mesh
 * stale and, where the size may change, ask for a new layout; meshVertices then regenerates on the
 * next read. Generated geometry is kept twice: _textInfo is the copy callers edit, _meshVertices
 * the one shown, and UpdateVertexData carries edits from the first to the second. Generate and the
 * preferred sizes share DisplayLines and the same metrics, so they must change together.
 */
#include "engine/ui/text.h"

#include <algorithm>
#include "engine/serial/binding.h"

#include "engine/serial/engine_codecs.h"
#include "engine/ui/layout_rebuilder.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rtl_text.h"

namespace engine {

namespace {

// Blank characters, even zero-width ones, still take a full advance and four vertices in Generate;
// they are just flagged invisible.
bool IsBlank(char32_t c) {
    return c == U' ' || c == U'\t' || c == U'\u00A0' || c == U'\u200B' || c == U'\u200C' || c == U'\u200D' ||
           c == U'\u2009' || c == U'\u202F';
}

std::vector<std::u32string> DisplayLines(const std::string& display) {
    // Starting with one line means "a\n" gives two lines, the last empty. Dropping carriage
    // returns makes CRLF a single break.
    std::vector<std::u32string> lines(1);
    for (char32_t c : RtlText::ToCodePoints(display)) {
        if (c == U'\n')
            lines.emplace_back();
        else if (c != U'\r')
            lines.back() += c;
    }
    return lines;
}

}  // namespace

Text::Text() {
    _color = Color::black();
}

void Text::SetText(std::string text) {
    // Setting the same text again leaves the mesh alone, so vertices moved by the caller stay as
    // they are.
    if (_text == text) return;
    _text = std::move(text);
    _meshStale = true;
    SetLayoutDirty();
}

void Text::SetIsRightToLeft(bool rightToLeft) {
    if (_isRightToLeft == rightToLeft) return;
    _isRightToLeft = rightToLeft;
    _meshStale = true;
    SetLayoutDirty();
}

void Text::SetFontSize(float size) {
    if (_fontSize == size) return;
    _fontSize = size;
    _meshStale = true;
    SetLayoutDirty();
}

// Alignment moves the boxes but not the preferred size, so no layout is requested.
void Text::SetAlignment(TextAnchor alignment) {
    if (_alignment == alignment) return;
    _alignment = alignment;
    _meshStale = true;
}

std::string Text::displayText() const {
    return RtlText::DisplayForm(_text, _isRightToLeft);
}

void Text::SetLayoutDirty() {
    if (auto* rect = RectTransform::Of(gameObject())) LayoutRebuilder::MarkLayoutForRebuild(*rect);
}

// Builds boxes line by line in local space with y pointing up. Empty text returns zero counts and
// no geometry, although DisplayLines would report one line.
TextInfo Text::Generate() const {
    TextInfo info;
    if (_text.empty()) return info;
    const std::vector<std::u32string> lines = DisplayLines(displayText());
    const Rect r = rectTransform().rect();
    const float advance = _fontSize * kAdvance;
    const float lineHeight = _fontSize * kLineHeight;
    // The last line adds its font size, not a full line step: two lines at size 20 take 24 + 20 =
    // 44.
    const float blockHeight = static_cast<float>(lines.size() - 1) * lineHeight + _fontSize;
    // The spare height is shared out by alignment: in a height of 100, a block of 44 set to the
    // middle starts 28 below the top. A block taller than the rectangle gives a negative share and
    // spills out.
    const float top = r.yMax() - (r.height - blockHeight) * VerticalAlignment(_alignment);
    info.lineCount = static_cast<int>(lines.size());
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const float lineWidth = static_cast<float>(lines[l].size()) * advance;
        float x = r.xMin() + (r.width - lineWidth) * HorizontalAlignment(_alignment);
        const float lineTop = top - static_cast<float>(l) * lineHeight;
        for (char32_t c : lines[l]) {
            TextCharacterInfo ci;
            ci.character = c;
            ci.index = info.characterCount++;
            ci.lineNumber = static_cast<int>(l);
            ci.isVisible = !IsBlank(c);
            ci.bottomLeft = Vector3(x, lineTop - _fontSize, 0);
            ci.topLeft = Vector3(x, lineTop, 0);
            ci.topRight = Vector3(x + advance, lineTop, 0);
            ci.bottomRight = Vector3(x + advance, lineTop - _fontSize, 0);
            // Must be read before the insert below, so that it points at this character's first
            // vertex.
            ci.vertexIndex = static_cast<int>(info.vertices.size());
            info.vertices.insert(info.vertices.end(),
                                 {ci.bottomLeft, ci.topLeft, ci.topRight, ci.bottomRight});
            info.characterInfo.push_back(ci);
            x += advance;
        }
    }
    return info;
}

// Replaces _textInfo whole, so unpublished vertex edits are lost and references to its old
// elements must not be kept.
void Text::ForceMeshUpdate() {
    _textInfo = Generate();
    _meshVertices = _textInfo.vertices;
    _meshStale = false;
}

// Clearing the flag keeps meshVertices from regenerating over the edits. It publishes whatever
// _textInfo holds, so after a text change call ForceMeshUpdate before editing.
void Text::UpdateVertexData() {
    _meshVertices = _textInfo.vertices;
    _meshStale = false;
}

const std::vector<Vector3>& Text::meshVertices() {
    if (_meshStale) ForceMeshUpdate();
    return _meshVertices;
}

// Counts code points of the display form, not bytes: three characters at size 20 measure 3 * 20 *
// 0.5 = 30.
float Text::preferredWidth() const {
    if (_text.empty()) return 0.0f;
    std::size_t longest = 0;
    for (const auto& line : DisplayLines(displayText())) longest = std::max(longest, line.size());
    return static_cast<float>(longest) * _fontSize * kAdvance;
}

float Text::preferredHeight() const {
    if (_text.empty()) return 0.0f;
    const auto lines = DisplayLines(displayText());
    return static_cast<float>(lines.size() - 1) * _fontSize * kLineHeight + _fontSize;
}

void Text::OnEnable() {
    SetLayoutDirty();
}

void Text::OnDisable() {
    // A label about to be destroyed asks for no layout.
    if (!gameObject().destroyQueued()) SetLayoutDirty();
}

// Geometry is not listed because it is derived: _meshStale starts true, so the first read builds
// it from these fields.
void Text::Describe(Fields<Text>& f) {
    f.Base<Graphic>();
    f.Field("text", &Text::_text);
    f.Field("isRightToLeft", &Text::_isRightToLeft);
    f.Field("fontSize", &Text::_fontSize);
    f.Field("alignment", &Text::_alignment);
    f.Operation("SetText", &Text::SetText);
}

std::string TextMesh::displayText() const {
    return RtlText::DisplayForm(_text, _isRightToLeft);
}

void TextMesh::Describe(Fields<TextMesh>& f) {
    f.Field("text", &TextMesh::_text);
    f.Field("color", &TextMesh::_color);
    f.Field("fontSize", &TextMesh::_fontSize);
    f.Field("characterSize", &TextMesh::_characterSize);
    f.Field("anchor", &TextMesh::_anchor);
    f.Field("isRightToLeft", &TextMesh::_isRightToLeft);
    f.Operation("SetText", &TextMesh::SetText);
}

}  // namespace engine
