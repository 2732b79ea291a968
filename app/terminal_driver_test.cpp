/*
 * Runs a TerminalDriver against a small scene built from engine objects and checks what it writes
 * to string streams. Most tests queue commands through LoadScript or AddLine, then alternate
 * Tick(), which runs commands between frames, with Runtime Step(), which moves frame time on and
 * lets delayed callbacks fire. Answers and screens are read from `out`, script failures from
 * `err`, and the widgets' own texts show whether a command reached the app. A loop that ticked
 * without stepping would leave waits and timeouts standing. The last test feeds a driver through a
 * LineInbox instead of calling AddLine itself.
 */
#include "app/terminal_driver.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "engine/ar/ar_camera.h"
#include "engine/ar/image_target_observer.h"
#include "engine/core/runtime.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rtl_text.h"
#include "engine/ui/text.h"

namespace lab {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// A small screen: a label, a button that changes it after a delay, and an AR target that shows a text.
class TerminalDriverTest : public ::testing::Test {
  protected:
    TerminalDriverTest() {
        engine::GameObject& canvas = engine::GameObject::Create("Canvas");
        engine::RectTransform::Ensure(canvas);
        canvas.AddComponent<engine::Canvas>();
        // The rows stand at least 200 units apart and the boxes are at most 120 high, so no label
        // covers the button when a tap looks for it.
        status = &Label(canvas, "Status", "Ready", {0, 300});
        found = &Label(canvas, "Found", "Marker seen", {0, 100});
        // Hidden until the observer's listener below turns it on, so `expect "Marker seen"` can
        // pass only after the target was found.
        found->gameObject().SetActive(false);

        engine::GameObject& buttonObject = Box(canvas, "Go", {400, 120}, {0, -300});
        buttonObject.AddComponent<engine::Image>();
        button = &buttonObject.AddComponent<engine::Button>();
        buttonLabel = &Label(buttonObject, "Text", "Start", {0, 0});
        // The label lies over the button; out of raycasts, it leaves the pointer to the button's
        // own box.
        buttonLabel->SetRaycastTarget(false);
        // The button answers half a second after the tap, as a real screen waits for its work.
        button->onClick.AddListener([this] {
            // The scene never turns the button back on. The tests of refused taps rely on this: a
            // second `tap Start` is refused however long it is retried, unless the test itself
            // calls SetInteractable(true).
            button->SetInteractable(false);
            status->SetText("Working");
            // Half a second spans several ticks but is far below the default 5 s expect time, so
            // `expect Done` straight after the tap has to wait and still succeeds.
            button->Invoke([this] { status->SetText("Done"); }, 0.5f);
        });

        engine::GameObject::Create("ARCamera").AddComponent<engine::ARCamera>();
        auto& observer = engine::GameObject::Create("Marker").AddComponent<engine::ImageTargetObserver>();
        // Must match the name given to `ar show` and `ar hide` in the tests.
        observer.targetName = "LabMarker";
        // Only finding is listened to: once shown, the label stays up when the target is hidden
        // again.
        observer.OnTargetFound.AddListener([this] { found->gameObject().SetActive(true); });
    }

    static engine::GameObject& Box(engine::GameObject& parent, std::string name, engine::Vector2 size,
                                   engine::Vector2 position) {
        engine::GameObject& o = engine::CreateUiObject(std::move(name), parent);
        engine::RectTransform::Of(o)->SetSizeDelta(size);
        engine::RectTransform::Of(o)->SetAnchoredPosition(position);
        return o;
    }
    static engine::Text& Label(engine::GameObject& parent, std::string name, std::string text,
                               engine::Vector2 position) {
        engine::Text& label = Box(parent, std::move(name), {600, 80}, position).AddComponent<engine::Text>();
        label.SetText(std::move(text));
        return label;
    }

    // Frames of fake time until the driver ends (or `maxFrames` ran).
    void RunSession(TerminalDriver& driver, int maxFrames = 2000) {
        // The cap is tested before Tick(), and a frame runs only after Tick() returned true, so no
        // frame follows the end of the session. Reaching the cap is no failure in itself:
        // exitCode() would still be 0 for a driver stuck in a wait, so a test that needs the end
        // checks finished() too.
        for (int i = 0; i < maxFrames && driver.Tick(); ++i) engine::Runtime::Get().Step();
    }

    void RunUntilIdle(TerminalDriver& driver) {
        // idle() is asked after Tick(), so a line just added gets at least one tick, and the loop
        // stops in the tick that finished the last command, without another frame. The session
        // stays open and more lines can be added.
        for (int i = 0; i < 1000 && driver.Tick() && !driver.idle(); ++i) engine::Runtime::Get().Step();
    }

    // Only the mode differs from the defaults, so scripts run with a 5 s expect time and a 2 s
    // retry time; the failure texts below quote the first as "5.00 s".
    TerminalSettings Scripted() {
        TerminalSettings settings;
        settings.scripted = true;
        return settings;
    }

    // The driver keeps references to both streams. Each test's driver is a local of the test body
    // and so goes before these members do.
    std::ostringstream out;
    std::ostringstream err;
    // Set in the constructor and not owned here: they point at components that belong to scene
    // objects.
    engine::Text* status = nullptr;
    engine::Text* found = nullptr;
    engine::Text* buttonLabel = nullptr;
    engine::Button* button = nullptr;
};

TEST_F(TerminalDriverTest, AScriptRunsToItsEndWaitingWhereItMust) {
    TerminalDriver driver(out, err, Scripted());
    ASSERT_TRUE(
        driver.LoadScript("# a short session\n"
                          "expect Ready\n"
                          "tap Start\n"
                          "expect Done\n"
                          "ar show LabMarker\n"
                          "expect \"Marker seen\"\n"
                          "wait 0.2\n"
                          "snapshot\n"));
    RunSession(driver);
    EXPECT_TRUE(driver.finished());
    EXPECT_EQ(driver.exitCode(), 0) << out.str();
    EXPECT_EQ(status->text(), "Done");
    EXPECT_THAT(out.str(), HasSubstr("> [2] tap Start\ntapped \"Start\"\n"));
    EXPECT_THAT(out.str(), HasSubstr("text \"Marker seen\""));
    EXPECT_THAT(out.str(), HasSubstr("button \"Start\" (disabled)")) << "the screen is printed as it changes";
    EXPECT_EQ(err.str(), "");
}

TEST_F(TerminalDriverTest, AnExpectedTextNotSeenFailsTheScriptNamingTheStep) {
    TerminalDriver driver(out, err, Scripted());
    ASSERT_TRUE(driver.LoadScript("expect Ready\n\nexpect Nothing like this\ntap Start\n"));
    RunSession(driver);
    EXPECT_EQ(driver.exitCode(), 1);
    EXPECT_THAT(err.str(), HasSubstr("step 2 (script line 3: expect Nothing like this) failed: "
                                     "\"Nothing like this\" was not seen within 5.00 s"));
    // A tap would have left "Working" or "Done" here.
    EXPECT_EQ(status->text(), "Ready") << "nothing after the failed step ran";
    // Shows that the step used up its whole expect time in frame time instead of giving up early.
    EXPECT_GE(engine::Time::unscaledTime(), 5.0f);
}

// A code is typed only once its message came; each message is read once, the oldest first.
TEST_F(TerminalDriverTest, AnSmsStepWaitsForItsMessageAndReadsEachOnce) {
    TerminalDriver driver(out, err, Scripted());
    ASSERT_TRUE(driver.LoadScript("sms 24680\ntap Start\nsms 24680\nexpect Done\n"));
    // Does not hold 24680, so the first step must pass it over and leave it unread.
    driver.DeliverMessage("one-time code for 09125550002: 13579");
    // These frames must add up to less than the 5 s expect time, or the first step would fail
    // before its message is delivered.
    for (int i = 0; i < 100; ++i) {
        driver.Tick();
        engine::Runtime::Get().Step();
    }
    EXPECT_EQ(status->text(), "Ready") << "no message with the code came yet";
    // Delivered from another thread, as a host may do; joining at once makes sure the message is
    // in before the next tick, so the result does not depend on thread timing.
    std::thread([&driver] { driver.DeliverMessage("one-time code for 09125550002: 24680"); }).join();
    // Stops at the first change of the label. Running on for half a second more would turn
    // "Working" into "Done" and break the check below.
    for (int i = 0; i < 100 && status->text() == "Ready"; ++i) {
        driver.Tick();
        engine::Runtime::Get().Step();
    }
    EXPECT_EQ(status->text(), "Working");
    // The answer quotes the text asked for, not the whole message, and the tap follows it
    // directly.
    EXPECT_THAT(out.str(), HasSubstr("---\na text message came: \"24680\"\n> [2] tap Start\n"));
    // Step 3 asks for 24680 again while only the 13579 message is unread, so it times out and
    // `expect Done` never runs.
    RunSession(driver);
    EXPECT_EQ(driver.exitCode(), 1) << "the message was read by the first step";
    EXPECT_THAT(err.str(), HasSubstr("step 3 (script line 3: sms 24680) failed: no text message holding "
                                     "\"24680\" came within 5.00 s"));
}

TEST_F(TerminalDriverTest, ARefusedTapIsTriedAgainForAWhileThenFailsWithTheReason) {
    TerminalDriver driver(out, err, Scripted());
    // The first tap disables the button. The retries of the second go on for 2 s, longer than the
    // half second of work, so the refusal outlasts "Done" as well.
    ASSERT_TRUE(driver.LoadScript("tap Start\ntap Start\n"));
    RunSession(driver);
    EXPECT_EQ(driver.exitCode(), 1);
    EXPECT_THAT(err.str(), HasSubstr("step 2 (script line 2: tap Start) failed: tap refused: "));
    EXPECT_THAT(err.str(), HasSubstr("not interactable"));
}

TEST_F(TerminalDriverTest, AScriptWithABadLineIsRefusedBeforeAnythingRuns) {
    TerminalDriver driver(out, err, Scripted());
    EXPECT_FALSE(driver.LoadScript("tap Start\nfly away\n"));
    EXPECT_THAT(err.str(), HasSubstr("script line 2: unknown command \"fly\""));
    // The good first line was not queued either, so the very first tick ends the session.
    EXPECT_FALSE(driver.Tick());
    // No step ran, yet a refused script still counts as a failed run.
    EXPECT_EQ(driver.exitCode(), 1);
    EXPECT_EQ(status->text(), "Ready");
}

TEST_F(TerminalDriverTest, InteractivelyMistakesAreReportedAndTheSessionGoesOn) {
    TerminalDriver driver(out, err, TerminalSettings{});
    driver.AddLine("fly away");
    driver.AddLine("tap Nowhere");
    driver.AddLine("tap Start");
    // One tick is enough for all three lines: a mistake is answered at once, an interactive
    // refusal is not retried, and the tap succeeds at once, so nothing holds the next line back.
    driver.Tick();
    EXPECT_THAT(out.str(), HasSubstr("? unknown command \"fly\""));
    EXPECT_THAT(out.str(), HasSubstr("tap refused: "));
    EXPECT_EQ(status->text(), "Working");
    EXPECT_TRUE(driver.Tick()) << "the session waits for more lines";
    driver.AddLine("quit");
    EXPECT_FALSE(driver.Tick());
    // Mistakes and refusals do not touch the exit code in an interactive session.
    EXPECT_EQ(driver.exitCode(), 0);
}

TEST_F(TerminalDriverTest, TheScreenIsPrintedWhenItChangesAndNotOtherwise) {
    TerminalDriver driver(out, err, TerminalSettings{});
    driver.Tick();
    engine::Runtime::Get().RunFrames(3);
    driver.Tick();
    const std::string once = out.str();
    EXPECT_EQ(once.find("--- screen"), once.rfind("--- screen")) << "an unchanged screen is printed once";
    status->SetText("Changed");
    // Has to cover more than the 0.1 s snapshot interval, or the changed screen could be held back
    // in the next tick.
    engine::Runtime::Get().RunFrames(20);
    driver.Tick();
    // Cutting off the earlier output leaves just what was printed after the change.
    EXPECT_THAT(out.str().substr(once.size()), HasSubstr("text \"Changed\""));
    EXPECT_THAT(out.str().substr(once.size()), Not(HasSubstr("Ready")));
}

// Takes the back key the way a closable popup does.
class BackListener : public engine::Component {
  public:
    int taken = 0;
    void Update() override {
        // Reading the key is what makes the driver answer "taken". The count goes up once per
        // frame in which the key is down.
        if (engine::EventSystem::BackKeyDown()) ++taken;
    }
};

TEST_F(TerminalDriverTest, TypedLinesRunAndAnswerStrictlyInTheOrderTyped) {
    TerminalDriver driver(out, err, TerminalSettings{});
    // All six lines are queued before the first tick, so `expect Done` holds four others back
    // while the button works.
    for (const char* line : {"tap Start", "expect Done", "fly away", "tap Nowhere", "wait 0.1", "quit"})
        driver.AddLine(line);
    RunSession(driver);
    const std::string text = out.str();
    const std::size_t tapped = text.find("tapped \"Start\"");
    const std::size_t seen = text.find("seen\n");
    const std::size_t mistake = text.find("? unknown command \"fly\" (help lists the commands)");
    const std::size_t refused = text.find("tap refused: no element \"Nowhere\"");
    const std::size_t waited = text.find("waited 0.10 s");
    const std::size_t bye = text.find("bye");
    // npos is the largest size_t, so once "bye" is known to be there, the chain of EXPECT_LT below
    // also proves that each earlier answer was found.
    ASSERT_NE(bye, std::string::npos) << text;
    EXPECT_LT(tapped, seen);
    EXPECT_LT(seen, mistake) << "a bad line typed during the wait answers after it: " << text;
    EXPECT_LT(mistake, refused);
    EXPECT_LT(refused, waited);
    EXPECT_LT(waited, bye);
    EXPECT_EQ(status->text(), "Done");
}

TEST_F(TerminalDriverTest, EveryCommandAnswers) {
    // One driver runs these in order and the state carries over: the first tap disables the button
    // for the second, `expect Done` needs the tap's delayed work, and `quit` must stay last
    // because it ends the session. `drag Status 10 10` gives no duration and answers with 0.50 s.
    const std::pair<const char*, const char*> cases[] = {
        {"tap Start", "tapped \"Start\""},
        {"tap Start", "tap refused: "},
        {"type Status hello", "type refused: "},
        {"select Status 1", "select refused: "},
        {"toggle Status on", "toggle refused: "},
        {"slide Status 1", "slide refused: "},
        {"drag Status 10 10", "dragged Canvas/Status by 10 10 in 0.50 s"},
        {"hold Nowhere 1", "hold refused: nothing called \"Nowhere\""},
        {"wait 0.05", "waited 0.05 s"},
        {"ar show LabMarker", "image target \"LabMarker\" in view"},
        {"ar hide LabMarker", "image target \"LabMarker\" out of view"},
        {"ar surface 1 0 -2.5", "surface at 1 0 -2.5"},
        {"ar place", "nothing placed"},
        {"ar availability Unsupported", "AR availability answers Unsupported"},
        {"back", "back: nothing took the back key"},
        {"expect Done", "seen"},
        {"snapshot", "text \"Done\""},
        {"help", "  drag <what> <onto> [<seconds>]"},
        {"frobnicate", "? unknown command \"frobnicate\""},
        {"quit", "bye"},
    };
    TerminalDriver driver(out, err, TerminalSettings{});
    engine::Runtime::Get().Step();
    for (const auto& [line, answer] : cases) {
        // Marks where this command's output starts, so an answer or screen left by an earlier case
        // cannot satisfy the check.
        const std::size_t before = out.str().size();
        driver.AddLine(line);
        // The cap must leave room for the longest case, the half-second drag.
        for (int i = 0; i < 200 && driver.Tick() && !driver.idle(); ++i) engine::Runtime::Get().Step();
        EXPECT_THAT(out.str().substr(before), HasSubstr(answer)) << line;
    }
    // The input was never closed, so it is the `quit` case that ends the session.
    EXPECT_TRUE(driver.finished());
}

TEST_F(TerminalDriverTest, BackSaysWhetherAnythingTookTheKey) {
    TerminalDriver driver(out, err, TerminalSettings{});
    driver.AddLine("back");
    RunUntilIdle(driver);
    EXPECT_THAT(out.str(), HasSubstr("back: nothing took the back key"));
    auto& listener = engine::GameObject::Create("Popup").AddComponent<BackListener>();
    driver.AddLine("back");
    RunUntilIdle(driver);
    EXPECT_THAT(out.str(), HasSubstr("back: taken"));
    // The key is down for a single frame: Update() runs in each one and still counts one press.
    EXPECT_EQ(listener.taken, 1);
}

// Counts each "> " wherever it stands, so it fits only sessions whose other output has none. The
// help line `drag <what> <onto> [<seconds>]`, for one, would add two.
std::size_t Prompts(const std::string& text) {
    std::size_t prompts = 0;
    for (std::size_t at = text.find("> "); at != std::string::npos; at = text.find("> ", at + 1)) ++prompts;
    return prompts;
}

TEST_F(TerminalDriverTest, APromptShowsOnceForEachCommandWhileTheDriverWaitsForALine) {
    TerminalDriver driver(out, err, TerminalSettings{});
    // Nothing is printed before the first frame, and the check below wants a screen ahead of the
    // prompt.
    engine::Runtime::Get().Step();
    driver.Tick();
    EXPECT_THAT(out.str(), testing::EndsWith("---\n> ")) << "the screen, then the prompt";
    driver.AddLine("wait 0.05");
    RunUntilIdle(driver);
    driver.AddLine("ar show LabMarker");
    driver.AddLine("ar hide LabMarker");
    RunUntilIdle(driver);
    EXPECT_THAT(out.str(), HasSubstr("---\n> waited 0.05 s\n> image target \"LabMarker\" in view\n> image"));
    EXPECT_THAT(out.str(), testing::EndsWith("out of view\n> "));
    // One waits before `wait`, one before `ar show`, one is printed just ahead of `ar hide`, whose
    // line was there already, and one waits at the end.
    EXPECT_EQ(Prompts(out.str()), 4u);
}

TEST_F(TerminalDriverTest, EchoedInputShowsEachCommandAfterItsPrompt) {
    TerminalSettings settings;
    settings.echo = true;
    TerminalDriver driver(out, err, settings);
    engine::Runtime::Get().Step();
    driver.AddLine("wait 0.05");
    driver.AddLine("snapshot");
    RunUntilIdle(driver);
    EXPECT_THAT(out.str(), HasSubstr("> wait 0.05\nwaited 0.05 s\n> snapshot\n--- screen"));
    EXPECT_THAT(out.str(), testing::EndsWith("---\n")) << "no prompt waits for a line that no one types";
    // One for each command; without echo a third would be waiting at the end.
    EXPECT_EQ(Prompts(out.str()), 2u);
}

// Display order: each line reordered as the screen shows it (runs right to left, joined letter forms,
// numbers and Latin words kept left to right, brackets mirrored), the paragraph direction deciding
// which end the first run takes. Logical order prints the text as the app holds it. Either way,
// expect and tap find a text by the form the app holds.
TEST_F(TerminalDriverTest, ScreensPrintInDisplayOrderUnlessLogicalOrderIsAsked) {
    struct Case {
        bool onButton;
        const char* logical;
        // Set on the label, not worked out from its text: two cases hold the same characters and
        // differ only in this and in the display it leads to.
        bool rightToLeft;
        // Code points from left to right as they stand on the screen, letters in their joined
        // forms. In the first case the string begins with the last letter of the last word, keeps
        // "25" as it is, and ends with the first letter of the first word.
        std::u32string display;
        const char* why;
    };
    const Case cases[] = {
        {false, "وزن 25 گرم", true, U"\uFEE1\uFEAE\uFB94 25 \uFEE5\uFEAF\uFEED",
         "words reversed, the number kept"},
        {false, "مقدار pH برابر 7 است", true,
         U"\uFE96\uFEB3\uFE8D 7 \uFEAE\uFE91\uFE8D\uFEAE\uFE91 pH \uFEAD\uFE8D\uFEAA\uFED8\uFEE3",
         "a Latin word inside keeps its order"},
        {false, "abc به", true, U"\uFEEA\uFE91 abc", "a right-to-left paragraph starts at the right"},
        {false, "abc به", false, U"abc \uFEEA\uFE91", "a left-to-right paragraph starts at the left"},
        {false, "v1.2 (beta)", false, U"v1.2 (beta)", "Latin text is printed as it is"},
        {true, "(۱۲) ارسال", true, U"\uFEDD\uFE8E\uFEB3\uFEAD\uFE8D (\u06F1\u06F2)",
         "a button's label, brackets mirrored"},
    };
    for (const Case& c : cases) {
        engine::Text& label = c.onButton ? *buttonLabel : *status;
        label.SetText(c.logical);
        label.SetIsRightToLeft(c.rightToLeft);
        engine::Runtime::Get().Step();
        const std::string display = engine::RtlText::ToUtf8(c.display);
        for (bool logical : {false, true}) {
            // A new stream and driver for each order, so the screen is printed afresh and a match
            // cannot come from the other order's output.
            std::ostringstream screen;
            TerminalSettings settings;
            settings.logicalText = logical;
            TerminalDriver driver(screen, err, settings);
            // The tap in the pass before left the button disabled, and the next tap would be
            // refused.
            button->SetInteractable(true);
            driver.AddLine(std::string("expect ") + c.logical);
            // This tap writes "Working" and later "Done" into `status`, the label the other cases
            // put their text in, so the button case stands last in the table.
            if (c.onButton) driver.AddLine(std::string("tap ") + c.logical);
            RunUntilIdle(driver);
            // The closing quote makes the match cover the text to its end.
            const std::string line =
                std::string(c.onButton ? "button \"" : "text \"") + (logical ? c.logical : display) + "\"";
            EXPECT_THAT(screen.str(), HasSubstr(line)) << c.why << (logical ? " (logical order)" : "");
            EXPECT_THAT(screen.str(), HasSubstr("> seen\n")) << c.why;
            if (c.onButton) {
                EXPECT_THAT(screen.str(), HasSubstr("tapped \"")) << c.why;
            }
        }
    }
}

TEST(LineInboxTest, LinesReachTheDriverAndClosingEndsTheSession) {
    std::ostringstream out;
    std::ostringstream err;
    TerminalDriver driver(out, err, TerminalSettings{});
    LineInbox inbox;
    inbox.Push("snapshot");
    // Closing drops nothing: the line pushed before it still reaches the driver and runs.
    inbox.Close();
    inbox.DrainInto(driver);
    // A single tick runs the snapshot and, with the input closed and the queue empty, ends the
    // session.
    EXPECT_FALSE(driver.Tick());
    EXPECT_THAT(out.str(), HasSubstr("--- screen"));
}

}  // namespace
}  // namespace lab
