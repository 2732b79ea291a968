/*
 * Posts JSON bodies to ApplyWebInput and checks the effect on a real canvas button, the engine's
 * key state and an input field. The return value tells how many events were accepted, and it is
 * known at once. Clicks and key presses appear only as frames run, so those tests call Step before
 * looking; typed text is checked right after the call. Warnings are counted through a LogCapture
 * that must exist before the body is applied.
 */
#include "app/web/web_input.h"

#include <gtest/gtest.h>

#include "app/web/web_test_ui.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/testing/engine_test.h"
#include "engine/ui/input_field.h"

namespace lab {
namespace {

using Ui = lab::testing::WebTestUi;

class WebInputTest : public engine::testing::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        canvas = &Ui::MakeCanvas("Canvas");
        // Centred at (540, 1260) on the 1080 x 1920 screen.
        engine::Button& go = Ui::MakeButton("Go", *canvas, "برو", {0, 300});
        // The listener captures the fixture, so clicks counts what reaches this button through the
        // whole input path.
        go.onClick.AddListener([this] { ++clicks; });
    }

    engine::GameObject* canvas = nullptr;
    int clicks = 0;
};

TEST_F(WebInputTest, ATapThatArrivesWholeBetweenFramesClicksTheButtonUnderIt) {
    // Both events go in before any frame runs. The press and the release each take a frame of
    // their own, so the click can be seen only after several steps.
    EXPECT_EQ(ApplyWebInput(R"([{"type":"pointer","phase":"down","x":540,"y":1260,"button":0},
                                {"type":"pointer","phase":"up","x":540,"y":1260,"button":0}])"),
              2);
    Step(3);
    EXPECT_EQ(clicks, 1);
    // Away from the button: nothing.
    ApplyWebInput(R"({"type":"pointer","phase":"down","x":100,"y":100})");
    ApplyWebInput(R"({"type":"pointer","phase":"up","x":100,"y":100})");
    Step(3);
    // The count stays at 1: the second tap at (100, 100) was applied but hit nothing.
    EXPECT_EQ(clicks, 1);
}

TEST_F(WebInputTest, AFingerTapsAsTheMouseDoes) {
    ApplyWebInput(R"([{"type":"touch","phase":"begin","id":3,"x":540,"y":1260},
                      {"type":"touch","phase":"end","id":3,"x":540,"y":1260}])");
    Step(3);
    EXPECT_EQ(clicks, 1);
}

TEST_F(WebInputTest, EscapeIsTheBackKey) {
    // Taken before the key goes in, so the last check measures growth from here, whatever the
    // counter already held.
    const auto answers = engine::Input::keyDownAnswers(engine::KeyCode::Escape);
    bool seen = false;
    ApplyWebInput(
        R"([{"type":"key","phase":"down","key":"Escape"},{"type":"key","phase":"up","key":"Escape"}])");
    for (int i = 0; i < 3; ++i) {
        Step();
        // A key-down can show for a single frame, so it is polled after each step and remembered;
        // one look after the third step could miss it.
        seen = seen || engine::Input::GetKeyDown(engine::KeyCode::Escape);
    }
    EXPECT_TRUE(seen);
    EXPECT_GT(engine::Input::keyDownAnswers(engine::KeyCode::Escape), answers);
}

TEST_F(WebInputTest, TextGoesIntoTheFocusedInputOnly) {
    engine::GameObject& phone = Ui::Box("Phone", *canvas, {500, 100}, {0, -300});
    phone.AddComponent<engine::Image>();
    auto& input = phone.AddComponent<engine::InputField>();
    input.SetTextComponent(&Ui::Label("Text", phone, "", {500, 100}));

    ApplyWebInput(R"({"type":"text","text":"۰۹"})");
    // The event is well formed, but no input has the focus yet, so its text goes nowhere.
    EXPECT_EQ(input.text(), "");
    engine::EventSystem::current().SetSelectedGameObject(&phone);
    input.ActivateInputField();
    ApplyWebInput(R"([{"type":"text","text":"۰۹"},{"type":"text","text":"12"},
                      {"type":"key","phase":"down","key":"Backspace"}])");
    // "۰۹" and then "12" make "۰۹12", and Backspace removes the last character. No Step is needed,
    // and the order of events within the body is kept.
    EXPECT_EQ(input.text(), "۰۹1");
}

TEST_F(WebInputTest, AMalformedEventIsIgnoredWithAWarningAndTheRestStillCount) {
    struct Case {
        const char* body;
        // Printed when a check fails, to tell which row of the table it was.
        const char* why;
    };
    const Case cases[] = {
        {"", "empty"},
        {"{\"type\":", "cut off"},
        {"\"pointer\"", "not an object"},
        {"{}", "no type"},
        {R"({"type":7})", "type not a text"},
        {R"({"type":"teleport"})", "unknown type"},
        {R"({"type":"pointer","phase":"down","x":"540","y":1260})", "x a text"},
        {R"({"type":"pointer","phase":"down","y":1260})", "x missing"},
        {R"({"type":"pointer","phase":"down","x":1e999,"y":1})", "x not finite"},
        {R"({"type":"pointer","phase":"hover","x":1,"y":1})", "unknown phase"},
        {R"({"type":"pointer","phase":"down","x":1,"y":1,"button":9})", "no such button"},
        {R"({"type":"touch","phase":"begin","id":-1,"x":1,"y":1})", "negative finger"},
        {R"({"type":"touch","phase":"begin","id":1.5,"x":1,"y":1})", "fractional finger"},
        {R"({"type":"wheel","x":1,"y":1})", "no notches"},
        {R"({"type":"key","phase":"down","key":"F13"})", "unknown key"},
        {R"({"type":"key","phase":"down"})", "no key"},
        {R"({"type":"text","text":5})", "text not a text"},
        {"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]"
         "]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]",
         "nested too deep"},
    };
    for (const Case& c : cases) {
        // A new capture for each row, so the expected count of 1 belongs to that body alone.
        engine::LogCapture log;
        EXPECT_EQ(ApplyWebInput(c.body), 0) << c.why;
        EXPECT_EQ(log.Count(engine::LogLevel::Warning, "web front end: ignored an input event"), 1u) << c.why;
    }
    // A bad event in a batch costs only itself.
    engine::LogCapture log;
    // Neither pointer event has a "button", and both are still counted. The unknown type between
    // them is skipped without breaking the press and release into separate halves, so they still
    // make one click.
    EXPECT_EQ(ApplyWebInput(R"([{"type":"pointer","phase":"down","x":540,"y":1260},{"type":"?"},
                                {"type":"pointer","phase":"up","x":540,"y":1260}])"),
              2);
    Step(3);
    EXPECT_EQ(clicks, 1);
    // Counts warnings of every text, so the two good events must not have logged any.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1u);
}

}  // namespace
}  // namespace lab
