// The layout, motion and sound components as templates place them: an arc of text, the layout
// choice, an element kept inside the view, a blink, a counting number, a pulse, a drifting button,
// a row as wide as its list, and two narration panels sharing one pause, tapped through the
// interface driver.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app_shell/widgets/layout_widgets.h"
#include "app_shell/widgets/motion_widgets.h"
#include "app_shell/widgets/sound_player_controller.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/object.h"
#include "engine/render/camera.h"
#include "engine/serial/json_model.h"
#include "engine/serial/scene_document.h"
#include "engine/ui/layout_element.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_driver.h"
#include "testing/lab_test.h"

namespace lab {
namespace {

// Places the widgets in a live object tree, lets simulated time pass through the fixture's Step
// and Advance, and then checks vertices, transforms, active flags and label text. Components that
// need references before they wake are added to an inactive object, which is switched on once its
// fields are set. The table-driven tests destroy their objects after each case, so one row can't
// disturb the next. The panel tests build a canvas from a JSON scene, drive it by clicks, and rely
// on one static sound flag that both panels read.
class WidgetsTest : public testing::LabTest {};

TEST_F(WidgetsTest, TextOnCirclePutsEachCharacterOnTheArc) {
    struct Case {
        std::string text;
        // The expected points lie on a half ellipse with radii 300 and 150, the characters spread
        // evenly from its left end to its right. With five characters the spacing is 45 degrees,
        // so the second sits at (-300 cos 45, -150 sin 45), which is (-212.13, -106.07). A single
        // character has no spacing to divide by and must land on the left end.
        std::vector<engine::Vector2> corners;  // bottom-left corner of each character
    };
    for (const Case& c :
         {Case{"abcde", {{-300, 0}, {-212.13f, -106.07f}, {0, -150}, {212.13f, -106.07f}, {300, 0}}},
          Case{"a", {{-300, 0}}}}) {
        SCOPED_TRACE(c.text);
        engine::GameObject& object = engine::CreateUiObject("Arc", engine::GameObject::Create("Canvas"));
        engine::Text& label = object.AddComponent<engine::Text>();
        label.SetText(c.text);
        auto& arc = object.AddComponent<TextOnCircle>();
        Step();
        const auto& vertices = label.meshVertices();
        const engine::TextInfo& info = label.textInfo();
        ASSERT_EQ(info.characterCount, static_cast<int>(c.corners.size()));
        for (int i = 0; i < info.characterCount; ++i) {
            // vertexIndex is where the character's own vertices begin in the shared mesh, and the
            // first of them is taken as its bottom-left corner. Indexing the mesh by i would
            // compare the wrong vertices.
            const auto& bottomLeft = vertices[static_cast<std::size_t>(info.characterInfo[i].vertexIndex)];
            EXPECT_NEAR(bottomLeft.x, c.corners[i].x, 0.01f) << i;
            EXPECT_NEAR(bottomLeft.y, c.corners[i].y, 0.01f) << i;
        }
        // Flipped, the arc runs over the top: the middle character sits at +radiusY.
        arc.flip = true;
        // The new flag reaches the mesh in a frame, so the vertices are fetched again after this
        // step.
        Step();
        // Five characters give index 2, whose corner y of -150 must turn into 150. One character
        // gives index 0, whose y is 0 either way.
        const int middle = info.characterCount / 2;
        EXPECT_NEAR(label.meshVertices()[static_cast<std::size_t>(info.characterInfo[middle].vertexIndex)].y,
                    -c.corners[static_cast<std::size_t>(middle)].y, 0.01f);
        // Destroying the parent canvas takes the text object with it, so nothing of this case is
        // left for the next.
        engine::Object::DestroyImmediate(object.transform().parent()->gameObject());
    }
}

TEST(CanvasLayoutChoiceTest, ATelevisionOrAComputerGetsTheLandscapeLayout) {
    struct Case {
        bool isTV, isMobile, mobilePlatform, handheld, landscape;
    };
    // The first two rows keep isTV set while phone flags are on, so the television must win. The
    // third has no flag set and stands for a computer. Each of the last three raises a single
    // flag, which alone must be enough for portrait.
    for (const Case& c : {Case{true, true, true, true, true}, Case{true, false, true, true, true},
                          Case{false, false, false, false, true}, Case{false, true, false, false, false},
                          Case{false, false, true, false, false}, Case{false, false, false, true, false}}) {
        EXPECT_EQ(CanvasLayoutManager::ChoosesLandscape(c.isTV, c.isMobile, c.mobilePlatform, c.handheld),
                  c.landscape)
            << c.isTV << c.isMobile << c.mobilePlatform << c.handheld;
    }
}

TEST_F(WidgetsTest, CanvasLayoutManagerShowsOneOfItsCanvases) {
    engine::GameObject& wide = engine::GameObject::Create("Landscape");
    engine::GameObject& tall = engine::GameObject::Create("Portrait");
    engine::GameObject& holder = engine::GameObject::Create("Layout");
    // The holder is inactive while the component is added, so it doesn't wake before both canvases
    // and isTV are set. The choice has to be made during SetActive(true), because no frame runs
    // before the checks.
    holder.SetActive(false);
    auto& layout = holder.AddComponent<CanvasLayoutManager>();
    layout.landscapeCanvas = &wide;
    layout.portraitCanvas = &tall;
    // A television gets landscape whatever the other flags say, so the result doesn't depend on
    // the machine running the test.
    layout.isTV = true;
    holder.SetActive(true);
    EXPECT_TRUE(wide.activeSelf());
    EXPECT_FALSE(tall.activeSelf());
}

TEST_F(WidgetsTest, ViewAdjustmentMovesAnOverflowingElementBackInsideTheView) {
    engine::GameObject& eye = engine::GameObject::Create("UiCamera");
    eye.transform().SetPosition({0, 0, -10});
    auto& camera = eye.AddComponent<engine::Camera>();
    camera.SetOrthographic(true);
    // Orthographic size is half the height of the view. With 5 and an aspect of 1 the camera sees
    // -5 to 5 on both axes.
    camera.SetOrthographicSize(5);
    camera.SetAspect(1);
    // A 10 x 10 view: x = -6 puts the element's left edge 0.1 of the view outside.
    struct Case {
        float x;
        float expected;
    };
    for (const Case& c : {Case{-6, -5}, Case{0, 0}}) {
        SCOPED_TRACE(c.x);
        engine::GameObject& element = engine::CreateUiObject("Element", engine::GameObject::Create("Holder"));
        auto& rect = *engine::RectTransform::Of(element);
        // With the pivot at the bottom-left corner, the position is that corner. An element 2 wide
        // at x = -6 covers -6 to -4, and moving it to -5 puts its left edge exactly on the border
        // of the view.
        rect.SetPivot({0, 0});
        rect.SetSizeDelta({2, 2});
        element.transform().SetPosition({c.x, 0, 0});
        element.SetActive(false);
        element.AddComponent<ViewAdjustment>().uiCamera = &camera;
        element.SetActive(true);
        Advance(0.05);
        EXPECT_FLOAT_EQ(element.transform().position().x, c.x)
            << "nothing moves before the start is recorded";
        // This makes 0.15 s since activation, by which time the start is recorded and the
        // correction applied. The case at x = 0 is already inside and must not move.
        Advance(0.1);
        EXPECT_NEAR(element.transform().position().x, c.expected, 1e-4);
        engine::Object::DestroyImmediate(element.transform().parent()->gameObject());
    }
}

TEST_F(WidgetsTest, AnimatedNumberTextCountsTowardsItsTarget) {
    struct Case {
        float speed, from, target;
        float after1s;
    };
    // speed 0 never moves unless the target is within 0.1; speed 2 halves the distance in 0.5 s
    // steps of 0.01 s each taking 2 % of what is left.
    for (const Case& c :
         {Case{0, 0, 5, 0}, Case{0, 0, 0.05f, 0.05f}, Case{2, 0, 100, 100 * (1 - std::pow(0.98f, 100.0f))}}) {
        engine::GameObject& object = engine::GameObject::Create("Number");
        auto& label = object.AddComponent<engine::TextMesh>();
        auto& number = object.AddComponent<AnimatedNumberText>();
        number.numberText = &label;
        number.speed = c.speed;
        number.currentNumber = c.from;
        number.SetTarget(c.target);
        Advance(1.0);
        // At speed 2 each of the 100 steps keeps 98 % of the distance, leaving about 13.3 of 100,
        // so the number stands near 86.7. One step more or fewer would shift it by about 0.27,
        // which the tolerance of 0.3 still accepts.
        EXPECT_NEAR(number.currentNumber, c.after1s, 0.3f) << c.speed << " " << c.target;
        // The label drops the fraction instead of rounding, so 86.7 reads 86. It is compared with
        // the number actually reached, which keeps the tolerance above out of this check.
        EXPECT_EQ(label.text(), std::to_string(static_cast<int>(std::trunc(number.currentNumber))));
        engine::Object::DestroyImmediate(object);
    }
}

TEST_F(WidgetsTest, AnimateScalingPulsesWithoutEnd) {
    engine::GameObject& object = engine::GameObject::Create("Pulse");
    object.AddComponent<AnimateScaling>();
    Advance(0.5);
    const float half = object.transform().localScale().x;
    EXPECT_GT(half, 1.0f);
    EXPECT_LT(half, 1.2f);
    // At 1.1 s in all, the second pulse is only 0.1 s old, so its scale must be below the one
    // taken at 0.5 s. A scaling that ran once and stayed at its peak would fail here.
    Advance(0.6);
    EXPECT_LT(object.transform().localScale().x, half) << "restarted from 1 after the first second";
}

TEST_F(WidgetsTest, HoveringMoveDriftsAroundItsStartAndHoldsUnderThePointer) {
    engine::GameObject& object = engine::CreateUiObject("Floating", engine::GameObject::Create("Canvas"));
    object.transform().SetLocalPosition({50, 60, 0});
    auto& hovering = object.AddComponent<HoveringMove>();
    // This stops just short of the one second of rest, while the start position must already be
    // recorded.
    Advance(0.9);
    EXPECT_EQ(hovering.startPos, engine::Vector3(50, 60, 0));
    EXPECT_EQ(object.transform().localPosition(), engine::Vector3(50, 60, 0))
        << "still until a second has passed";
    Advance(2.0);
    const engine::Vector3 drifted = object.transform().localPosition();
    EXPECT_LE(std::fabs(drifted.x - 50), 10.0f);
    EXPECT_LE(std::fabs(drifted.y - 60), 10.0f);

    engine::PointerEventData pointer;
    // The handlers are called directly, so this test needs no camera, raycast or interface driver.
    hovering.OnPointerEnter(pointer);
    Advance(0.25);
    EXPECT_FLOAT_EQ(object.transform().localScale().x, 1.2f);
    // Taken after the growth to 1.2 has finished, so the following second tests the position
    // alone.
    const engine::Vector3 held = object.transform().localPosition();
    Advance(1.0);
    EXPECT_EQ(object.transform().localPosition(), held) << "the drift waits while the pointer rests on it";
    hovering.OnPointerExit(pointer);
    Advance(0.25);
    EXPECT_FLOAT_EQ(object.transform().localScale().x, 1.0f);
    Advance(2.0);
    // Only a change of place is asserted, which shows that leaving the button lets the drift go
    // on.
    EXPECT_NE(object.transform().localPosition(), held);
}

TEST_F(WidgetsTest, MatchViewportWidthKeepsARowAsWideAsItsList) {
    engine::GameObject& list = engine::CreateUiObject("List", engine::GameObject::Create("Canvas"));
    engine::RectTransform::Of(list)->SetSizeDelta({800, 600});
    auto& view = list.AddComponent<engine::ScrollRect>();
    // The list serves as its own viewport, so the width the row has to follow is the list's 800.
    view.SetViewport(engine::RectTransform::Of(list));
    engine::GameObject& row = engine::CreateUiObject("Row", list);
    auto& element = row.AddComponent<engine::LayoutElement>();
    row.AddComponent<MatchViewportWidth>();
    // No frame has run yet, so the width must be applied by the time AddComponent returns. Equal
    // minimum and preferred widths with no flexible width pin the row to exactly that size.
    EXPECT_EQ(element.preferredWidth(), 800.0f);
    EXPECT_EQ(element.minWidth(), 800.0f);
    EXPECT_EQ(element.flexibleWidth(), 0.0f);
    // A later resize is picked up in the next frame, without any call to the row.
    engine::RectTransform::Of(list)->SetSizeDelta({1000, 600});
    Step();
    EXPECT_EQ(element.preferredWidth(), 1000.0f);
}

// Two narration panels, each with its play (shown while playing) and pause (shown while paused)
// buttons and a progress image, and a blinker on a label of the first.
std::string Panel(const std::string& id, bool active) {
    // The ids of the children are built from the panel's id, as in firstPlay, because the
    // controller's references are resolved by id across the whole document. The names are the same
    // in both panels, which is why the tests find them by path. The id goes into the JSON
    // unescaped, so it must hold no quotes or backslashes.
    return R"({"id": ")" + id + R"(", "name": ")" + id + R"(", "active": )" + (active ? "true" : "false") +
           R"(,
      "components": [{"type": "RectTransform", "fields": {"sizeDelta": [600, 300]}},
        {"type": "SoundPlayerController", "fields": {"playButton": {"object": ")" +
           id + R"(Play", "type": "Button"},
          "pauseButton": {"object": ")" +
           id + R"(Pause", "type": "Button"}, "soundSlider": {"object": ")" + id +
           R"(Fill", "type": "Image"}}}],
      "children": [
        {"id": ")" +
           id +
           R"(Play", "name": "PlayingButton", "components": [{"type": "RectTransform", "fields": {"sizeDelta": [200, 100]}},
          {"type": "Image"}, {"type": "Button"}]},
        {"id": ")" +
           id +
           R"(Pause", "name": "PausedButton", "components": [{"type": "RectTransform", "fields": {"sizeDelta": [200, 100]}},
          {"type": "Image"}, {"type": "Button"}]},
        {"id": ")" +
           id +
           R"(Fill", "name": "Fill", "components": [{"type": "RectTransform"}, {"type": "Image", "fields": {"fillAmount": 0}}]}]})";
}

std::string PanelsDocument() {
    // The second panel starts inactive, so a test decides when it first opens. The blinker sits on
    // Hint and switches its child label, so hiding the label leaves the blinker's own object
    // active.
    return R"({"objects": [{"id": "canvas", "name": "Canvas", "layer": "UI",
      "components": [{"type": "RectTransform"}, {"type": "Canvas"}],
      "children": [)" +
           Panel("first", true) + "," + Panel("second", false) + R"(,
        {"id": "hint", "name": "Hint", "components": [{"type": "RectTransform", "fields": {"anchoredPosition": [0, 400]}},
          {"type": "ObjectBlinker", "fields": {"targetObject": "hintLabel"}}],
         "children": [{"id": "hintLabel", "name": "Label", "components": [{"type": "RectTransform"},
           {"type": "Text", "fields": {"text": "اینجا را ببینید", "isRightToLeft": true}}]}]}]}]})";
}

class PanelsTest : public testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        // The length of 2 s is what the tests count on: one second of play fills half the progress
        // image.
        clip = engine::AudioClip::Create("narration", 2.0f);
        // The clip is set before the panels wake, as a template's asset reference would be.
        engine::Json document = engine::JsonModel::ParseText(PanelsDocument());
        canvas = &engine::SceneDocument::Instantiate(document, "Panels");
        for (const char* name : {"first", "second"}) {
            auto* panel = canvas->transform().Find(name)->gameObject().GetComponent<SoundPlayerController>();
            panel->clip = clip;
            panels.push_back(panel);
        }
        panels[0]->Play();
        Step();
    }
    // Paths start below the canvas. activeSelf reads the object's own flag, so an inactive parent
    // doesn't change the answer.
    bool Shown(const std::string& path) { return canvas->transform().Find(path)->gameObject().activeSelf(); }

    std::shared_ptr<engine::AudioClip> clip;
    engine::GameObject* canvas = nullptr;
    std::vector<SoundPlayerController*> panels;
};

TEST_F(PanelsTest, APauseCarriesOverToTheNextPanelUntilAPlay) {
    EXPECT_TRUE(Shown("first/PlayingButton"));
    EXPECT_FALSE(Shown("first/PausedButton"));
    Advance(1.0);
    auto& fill = *canvas->transform().Find("first/Fill")->gameObject().GetComponent<engine::Image>();
    // One second of the 2 s clip is 0.5, and the tolerance of 0.02 allows for 0.04 s of playback.
    EXPECT_NEAR(fill.fillAmount(), 0.5f, 0.02f);

    // The driver's path begins with the canvas itself, unlike the paths given to Find. The button
    // shown while playing is the one that pauses.
    ASSERT_TRUE(engine::UiDriver::Click("Canvas/first/PlayingButton"));
    EXPECT_FALSE(SoundPlayerController::IsSoundEnabled);
    EXPECT_TRUE(Shown("first/PausedButton"));
    const float held = fill.fillAmount();
    Advance(0.5);
    EXPECT_EQ(fill.fillAmount(), held) << "the fill holds while paused";

    // Activation alone must make the panel read the shared flag, since no frame runs before the
    // checks.
    canvas->transform().Find("second")->gameObject().SetActive(true);
    EXPECT_TRUE(Shown("second/PausedButton")) << "the second panel opens paused";
    EXPECT_FALSE(Shown("second/PlayingButton"));

    ASSERT_TRUE(engine::UiDriver::Click("Canvas/second/PausedButton"));
    EXPECT_TRUE(SoundPlayerController::IsSoundEnabled);
    EXPECT_TRUE(Shown("second/PlayingButton"));
    // At the clip's end the panel offers to play again.
    Advance(2.1);
    // The 2.1 s outlast the clip by 0.1 s. The fill must stay at exactly 1 and not fall back to 0.
    EXPECT_TRUE(Shown("second/PausedButton"));
    EXPECT_EQ(
        canvas->transform().Find("second/Fill")->gameObject().GetComponent<engine::Image>()->fillAmount(),
        1.0f);
}

TEST_F(PanelsTest, TheBlinkerShowsTwoSecondsAndHidesOne) {
    struct Case {
        double at;
        bool shown;
    };
    // The table holds absolute times while Advance takes a span, so each case advances by the
    // difference. The cycle is 3 s long: shown up to 2, hidden up to 3, shown up to 5, hidden
    // again. The samples keep 0.1 s away from each switch, which leaves room for the frame SetUp
    // has already run.
    double now = 0;
    for (const Case& c : {Case{0.5, true}, Case{1.9, true}, Case{2.1, false}, Case{2.9, false},
                          Case{3.1, true}, Case{4.9, true}, Case{5.1, false}}) {
        Advance(c.at - now);
        now = c.at;
        EXPECT_EQ(Shown("Hint/Label"), c.shown) << c.at;
    }
}

}  // namespace
}  // namespace lab
