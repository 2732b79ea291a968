/*
 * Checks the encoded frame by building small interfaces, encoding them and parsing the text back,
 * so the assertions see what the page would read. The later tests cover the JSON writer, the
 * pacing of the stream and the files that may be served. Expected positions follow from a 1080 x
 * 1920 screen, where a box at offset (0, 0) is centred on (540, 960). The pacing test supplies its
 * own clock, so it doesn't depend on real time.
 */
#include "app/web/web_frame_encoder.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/web/web_front_end.h"
#include "app/web/web_json.h"
#include "app/web/web_test_ui.h"
#include "engine/serial/json_model.h"
#include "engine/testing/engine_test.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/input_field.h"
#include "engine/ui/scroll_rect.h"

namespace lab {
namespace {

using engine::GameObject;
using engine::Vector2;

// Gives each test a fresh canvas to build on; Frame then encodes whatever the test has made.
class WebFrameEncoderTest : public engine::testing::EngineTest {
  protected:
    using Ui = lab::testing::WebTestUi;

    // The base class goes first, since the canvas is made inside the engine state it prepares.
    void SetUp() override {
        EngineTest::SetUp();
        canvas = &Ui::MakeCanvas("Canvas");
    }

    // Parsing also proves that the text is valid JSON. Each call encodes anew, so a test keeps one
    // result when several checks must look at the same frame.
    engine::Json Frame() {
        std::string text;
        WebFrameEncoder().EncodeInterface(text);
        return engine::JsonModel::ParseText(text);
    }

    // The encoded element named `name`, or null.
    static engine::Json ElementNamed(const engine::Json& frame, std::string_view name) {
        // The first match wins, so names must be unique within a test. Tests that read several
        // keys assert is_object first, to fail clearly when the element is absent.
        for (const auto& e : frame["elements"])
            if (e["name"] == name) return e;
        return nullptr;
    }

    // Keeps the frame's order, which lets one comparison check both what is present and how it is
    // layered.
    static std::vector<std::string> Names(const engine::Json& frame) {
        std::vector<std::string> names;
        for (const auto& e : frame["elements"]) names.push_back(e["name"].get<std::string>());
        return names;
    }

    GameObject* canvas = nullptr;
};

TEST_F(WebFrameEncoderTest, ALabelGoesInLogicalOrderWithItsDirectionSizeAndAlignment) {
    // Persian with digits, a Latin word and a minus sign: the page's bidi orders it, so the frame must
    // carry exactly what the app set, never the display form the terminal prints.
    const std::string logical = "دمای -۱۲ درجه در Lab ۳";
    engine::Text& label = Ui::Label("Caption", *canvas, logical, {600, 80}, {0, 200});
    label.SetFontSize(40);
    label.SetAlignment(engine::TextAnchor::MiddleRight);
    label.SetColor({0.2f, 0.4f, 0.6f, 1.0f});
    Ui::Label("Code", *canvas, "v1.2", {200, 40}, {0, -200}, /*rightToLeft=*/false);

    const engine::Json frame = Frame();
    EXPECT_EQ(frame["screen"], engine::Json::parse("[1080,1920]"));
    const engine::Json caption = ElementNamed(frame, "Caption");
    ASSERT_TRUE(caption.is_object());
    EXPECT_EQ(caption["kind"], "text");
    EXPECT_EQ(caption["text"], logical);
    // Makes sure the sample really has a different display form; otherwise the equality above
    // would pass even if the encoder converted the text.
    EXPECT_NE(caption["text"], engine::RtlText::DisplayForm(logical));
    EXPECT_EQ(caption["dir"], "rtl");
    EXPECT_EQ(caption["size"], 40);
    // MiddleRight is right (1) horizontally and middle (0.5) vertically.
    EXPECT_EQ(caption["align"], engine::Json::parse("[1,0.5]"));
    // Read back as float, because 0.4f and the double 0.4 are not equal.
    EXPECT_EQ(caption["color"][1].get<float>(), 0.4f);
    EXPECT_EQ(ElementNamed(frame, "Code")["dir"], "ltr");
}

// Uses unequal sides and a quarter turn, so that a bounding box would show up as 40 x 300. The
// offset (100, -50) from the canvas centre gives 540 + 100 = 640 and 960 - 50 = 910.
TEST_F(WebFrameEncoderTest, TheRectangleIsTheElementsOwnCentreSizeAndTurn) {
    GameObject& box = Ui::Box("Needle", *canvas, {300, 40}, {100, -50});
    box.AddComponent<engine::Image>();
    engine::RectTransform::Of(box)->SetLocalRotationZ(90);

    const engine::Json needle = ElementNamed(Frame(), "Needle");
    ASSERT_TRUE(needle.is_object());
    const auto& r = needle["rect"];
    // The canvas centre is (540, 960); a turned element keeps its 300 x 40, not its bounding box.
    EXPECT_NEAR(r[0].get<double>(), 640, 1e-3);
    EXPECT_NEAR(r[1].get<double>(), 910, 1e-3);
    EXPECT_NEAR(r[2].get<double>(), 300, 1e-3);
    EXPECT_NEAR(r[3].get<double>(), 40, 1e-3);
    EXPECT_NEAR(needle["rot"].get<double>(), 90, 1e-3);
}

// Each box that must be missing has its own single reason, so an unexpected name in the list
// points at the rule that failed.
TEST_F(WebFrameEncoderTest, OnlyWhatIsShownGoesAndInDrawOrder) {
    GameObject& back = Ui::Box("Back", *canvas, {1080, 1920});
    back.AddComponent<engine::Image>();
    Ui::Box("Container", *canvas, {100, 100});  // draws nothing
    GameObject& hidden = Ui::Box("Hidden", *canvas, {100, 100});
    hidden.AddComponent<engine::Image>();
    hidden.SetActive(false);
    GameObject& clear = Ui::Box("Clear", *canvas, {100, 100});
    // Invisible through the graphic's own colour, while the next box has an opaque colour and is
    // hidden by its group.
    clear.AddComponent<engine::Image>().SetColor({1, 1, 1, 0});
    GameObject& faded = Ui::Box("Faded", *canvas, {100, 100});
    faded.AddComponent<engine::Image>();
    faded.AddComponent<engine::CanvasGroup>().SetAlpha(0);
    // Partly faded elements must stay, with the group's share reported in "alpha" and not mixed
    // into the colour.
    GameObject& half = Ui::Box("Half", *canvas, {100, 100});
    half.AddComponent<engine::Image>();
    half.AddComponent<engine::CanvasGroup>().SetAlpha(0.5f);
    // Centred at x = 540 + 5000 = 5540, so its left edge at 5490 is far beyond the screen's 1080.
    GameObject& away = Ui::Box("Away", *canvas, {100, 100}, {5000, 0});
    away.AddComponent<engine::Image>();
    GameObject& popup = Ui::MakeCanvas("PopupCanvas", 10);
    Ui::Box("Dialog", popup, {500, 300}).AddComponent<engine::Image>();
    GameObject& off = Ui::MakeCanvas("OffCanvas", 20);
    Ui::Box("OffDialog", off, {500, 300}).AddComponent<engine::Image>();
    // Only the canvas component is turned off; the object stays active, so this checks the canvas
    // rule apart from the one for inactive objects.
    off.GetComponent<engine::Canvas>()->SetEnabled(false);
    // Created after the popup canvas, drawn below it: sorting order first.
    Ui::Box("Late", *canvas, {100, 100}).AddComponent<engine::Image>();

    const engine::Json frame = Frame();
    EXPECT_EQ(Names(frame), (std::vector<std::string>{"Back", "Half", "Late", "Dialog"}));
    EXPECT_EQ(ElementNamed(frame, "Half")["alpha"].get<float>(), 0.5f);
}

// The view is 400 x 200 around (540, 960), which gives the clip 340..740 by 860..1060. Row1 spans
// y 910..1010, inside it. Row9 is centred at 960 - 900 = 60 and spans 10..110, on the screen but
// outside the view, so only the scroll view can be what removes it.
TEST_F(WebFrameEncoderTest, AScrollViewClipsItsContentAndHidesWhatIsScrolledAway) {
    GameObject& view = Ui::Box("View", *canvas, {400, 200});
    auto& scroll = view.AddComponent<engine::ScrollRect>();
    GameObject& content = Ui::Box("Content", view, {400, 2000});
    scroll.SetContent(engine::RectTransform::Of(content));
    Ui::Box("Row1", content, {400, 100}, {0, 0}).AddComponent<engine::Image>();
    Ui::Box("Row9", content, {400, 100}, {0, -900}).AddComponent<engine::Image>();

    const engine::Json frame = Frame();
    EXPECT_EQ(Names(frame), (std::vector<std::string>{"Row1"}));
    EXPECT_EQ(ElementNamed(frame, "Row1")["clip"], engine::Json::parse("[340,860,740,1060]"));
}

// Covers an enabled button, a disabled one and a text input being edited, each looked up by the
// element drawn on the widget's own object.
TEST_F(WebFrameEncoderTest, WidgetPartsCarryTheirControlAndItsState) {
    engine::Button& go = Ui::MakeButton("Go", *canvas, "برو", {0, 300});
    engine::Button& stop = Ui::MakeButton("Stop", *canvas, "ایست", {0, 0});
    stop.SetInteractable(false);
    GameObject& phone = Ui::Box("Phone", *canvas, {500, 100}, {0, -300});
    phone.AddComponent<engine::Image>();
    auto& input = phone.AddComponent<engine::InputField>();
    input.SetTextComponent(&Ui::Label("Text", phone, "", {500, 100}));
    // Both steps count: "focus" names the selected object, while its "input" and the control's
    // "focused" come from the field being active.
    engine::EventSystem::current().SetSelectedGameObject(&phone);
    input.ActivateInputField();

    const engine::Json frame = Frame();
    const auto goImage = ElementNamed(frame, "Go");
    EXPECT_EQ(goImage["control"]["id"], go.gameObject().id());
    EXPECT_EQ(goImage["control"]["interactable"], true);
    // The key is absent for a button, not false.
    EXPECT_FALSE(goImage["control"].contains("input"));
    EXPECT_EQ(ElementNamed(frame, "Stop")["control"]["interactable"], false);
    EXPECT_EQ(ElementNamed(frame, "Phone")["control"]["input"], true);
    EXPECT_EQ(ElementNamed(frame, "Phone")["control"]["focused"], true);
    EXPECT_EQ(frame["focus"]["id"], phone.id());
    EXPECT_EQ(frame["focus"]["input"], true);
}

// Checks the writer's exact text, since a parser would hide differences in escaping, number form
// and commas.
TEST(WebJsonTest, EscapesWhatJsonNeedsAndKeepsTheRest) {
    struct Case {
        std::string in;
        std::string out;
        const char* why;
    };
    const Case cases[] = {
        {"plain", "\"plain\"", "nothing to escape"},
        {"a\"b\\c", "\"a\\\"b\\\\c\"", "quote and backslash"},
        {"line\nnext\t\x01", "\"line\\u000anext\\u0009\\u0001\"", "control characters"},
        {"سلام ۱۲", "\"سلام ۱۲\"", "UTF-8 goes through"},
    };
    for (const Case& c : cases) {
        std::string out;
        WebJson(out).String(c.in);
        EXPECT_EQ(out, c.out) << c.why;
    }
    // The chain shows that a float is written in its short form (0.1f as 0.1, not its longer
    // double value) and that NaN, which JSON cannot express, becomes 0.
    std::string out;
    WebJson json(out);
    json.BeginObject()
        .Field("a", 0.1f)
        .Field("b", std::nan(""))
        .Key("c")
        .BeginArray()
        .Integer(1)
        .Bool(true)
        .Null();
    // Numbers adds to the array already open and writes no brackets of its own. Two runs, an empty
    // one and a single number must join as 1,2.5,1,2.5,3 with no stray comma.
    const float m[] = {1, 2.5f};
    json.End().Key("d").BeginArray().Numbers(m).Numbers(m).Numbers({}).Number(3.0f).End().End();
    EXPECT_EQ(out, "{\"a\":0.1,\"b\":0,\"c\":[1,true,null],\"d\":[1,2.5,1,2.5,3]}");
}

// Holds one label whose text the test changes to make the screen differ from the frame last sent.
class WebFrontEndTest : public engine::testing::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        label = &Ui::Label("Status", Ui::MakeCanvas("Canvas"), "آماده");
    }

    using Ui = lab::testing::WebTestUi;
    engine::Text* label = nullptr;
};

// Start is not called: the test counts what Tick publishes and needs no port.
TEST_F(WebFrontEndTest, TheStreamIsCappedAndSilentWhileNothingChanges) {
    WebFrontEnd web({});
    double now = 0;
    // Moves the clock by 1/120 s per tick, so one minimum interval is about four ticks.
    const auto tick = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            now += 1.0 / 120;
            web.Tick(now);
        }
    };
    // The first tick always sends, as the last sent time starts far in the past and no text has
    // been sent. Interface and scene together count as one frame.
    tick(1);
    EXPECT_EQ(web.framesSent(), 1u);
    // A second of a still screen at 120 frames a second sends nothing.
    tick(120);
    EXPECT_EQ(web.framesSent(), 1u);
    // A screen that changes every frame for a second is sent at most 30 times.
    for (int i = 0; i < 120; ++i) {
        label->SetText(std::to_string(i));
        tick(1);
    }
    // One send per four ticks makes about 30 in 120 ticks. The range leaves room for rounding that
    // stretches some waits to a fifth tick.
    EXPECT_GE(web.framesSent(), 25u);
    EXPECT_LE(web.framesSent(), 31u);
    // After a still moment a change goes at once; one right after it waits out the interval, then
    // goes once.
    tick(120);
    // Counted after the still second, which lets the last change of the burst go out first and the
    // interval run down.
    const auto sent = web.framesSent();
    label->SetText("یک");
    tick(1);
    EXPECT_EQ(web.framesSent(), sent + 1);
    label->SetText("دو");
    // Only 1/120 s after the last send, so the change is held back.
    tick(1);
    EXPECT_EQ(web.framesSent(), sent + 1);
    // Ten ticks are about 0.083 s, well past the interval. The held change goes once and the
    // remaining ticks find nothing new.
    tick(10);
    EXPECT_EQ(web.framesSent(), sent + 2);
    tick(120);
    EXPECT_EQ(web.framesSent(), sent + 2);
}

TEST(WebFrontEndFilesTest, ServesFilesOnlyFromInsideTheirFolder) {
    const auto page = DefaultWebFrontEndSettings().pageFolder;
    struct Case {
        std::string path;
        bool served;
        const char* why;
    };
    // The first refused path names a source file beside the page folder, and the dot path names
    // the page itself, so they are turned down for their form and not because the file is missing.
    const Case cases[] = {
        {"index.html", true, "the page"},
        {"main.js", true, "a module"},
        {"../web_front_end.cpp", false, "climbs out"},
        {"./index.html", false, "a dot segment"},
        {"/etc/passwd", false, "absolute"},
        {"missing.js", false, "no such file"},
        {"", false, "empty"},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadServedFile(page, c.path).has_value(), c.served) << c.why;
    EXPECT_EQ(MediaTypeOf("main.js"), "text/javascript; charset=utf-8");
    EXPECT_EQ(MediaTypeOf("nazli.ttf"), "font/ttf");
}

}  // namespace
}  // namespace lab
