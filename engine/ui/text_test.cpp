/*
 * Checks a label's display form, its generated boxes and the round trip of caller-edited vertices,
 * using the fixed character metrics to predict exact coordinates.
 */
#include "engine/ui/text.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/ui_test_fixture.h"

namespace engine {
namespace {

using testing::UiTest;

using TextTest = UiTest;

TEST_F(TextTest, KeepsTheLogicalTextAndShowsTheDisplayForm) {
    Text& label = Label("Title", canvas, "به");
    EXPECT_EQ(label.text(), "به") << "what the app set is what it reads back";
    // The two letters come out in visual order, the last one first, each replaced by its joined
    // presentation form.
    EXPECT_EQ(label.displayText(), RtlText::ToUtf8(U"\uFEEA\uFE91"));
}

TEST_F(TextTest, MonospaceGlyphBoxesInDisplayOrder) {
    Text& label = Label("Word", canvas, "a b", {300, 100}, {}, false);
    label.SetFontSize(20);
    label.SetAlignment(TextAnchor::UpperLeft);
    label.ForceMeshUpdate();
    const TextInfo& info = label.textInfo();
    ASSERT_EQ(info.characterCount, 3);
    EXPECT_TRUE(info.characterInfo[0].isVisible);
    EXPECT_FALSE(info.characterInfo[1].isVisible) << "a space has no glyph";
    // Local space: the rectangle's top-left is (-150, 50); boxes 10 wide and 20 high.
    EXPECT_EQ(info.characterInfo[2].bottomLeft, Vector3(-130, 30, 0));
    EXPECT_EQ(info.characterInfo[2].topRight, Vector3(-120, 50, 0));
    // Three characters with four vertices each; the invisible space keeps its four.
    ASSERT_EQ(info.vertices.size(), 12u);
    EXPECT_EQ(info.vertices[info.characterInfo[2].vertexIndex], Vector3(-130, 30, 0));
    EXPECT_FLOAT_EQ(label.preferredWidth(), 30);
    // A single line is as high as the font size; the 1.2 line step counts just between lines.
    EXPECT_FLOAT_EQ(label.preferredHeight(), 20);
}

TEST_F(TextTest, MovedVerticesAreShownAfterUpdateVertexData) {
    // Bending five characters onto an ellipse, 180 to 360 degrees, radii 300 and 150.
    Text& label = Label("Arc", canvas, "abcde", {400, 100}, {}, false);
    label.ForceMeshUpdate();
    TextInfo& info = label.textInfo();
    const int n = info.characterCount;
    for (int i = 0; i < n; ++i) {
        const TextCharacterInfo& ci = info.characterInfo[i];
        // Dividing by n - 1 puts the last character on 360 degrees and needs at least two
        // characters. For i = 1 the angle is 225 degrees, which gives the expected (-212.132,
        // -106.066).
        const float angle = (180.0f + i * 180.0f / (n - 1)) * 3.14159265f / 180.0f;
        const Vector3 target(300 * std::cos(angle), 150 * std::sin(angle), 0);
        const Vector3 offset = target - ci.bottomLeft;
        // Adding one offset to all four corners moves the box without turning or stretching it.
        for (int v = 0; v < 4; ++v) info.vertices[ci.vertexIndex + v] += offset;
    }
    // Vertex 4 is the second character's bottom-left. ForceMeshUpdate cleared the stale flag, so
    // this read returns the old vertices and does not regenerate over the edits.
    EXPECT_NE(label.meshVertices()[4], info.vertices[4]) << "not shown before the update";
    label.UpdateVertexData();
    const auto& shown = label.meshVertices();
    const float xs[] = {-300, -212.132f, 0, 212.132f, 300};
    const float ys[] = {0, -106.066f, -150, -106.066f, 0};
    for (int i = 0; i < n; ++i) {
        EXPECT_NEAR(shown[4 * i].x, xs[i], 1e-2f) << i;
        EXPECT_NEAR(shown[4 * i].y, ys[i], 1e-2f) << i;
    }
    // A new text regenerates the geometry.
    label.SetText("xy");
    // Two characters give 8 vertices in place of the 20 edited ones.
    EXPECT_EQ(label.meshVertices().size(), 8u);
}

}  // namespace
}  // namespace engine
