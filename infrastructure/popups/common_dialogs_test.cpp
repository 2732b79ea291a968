// The three common dialogs as their templates build them.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/core/runtime.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_driver.h"
#include "infrastructure/popups/popup_loading_popup.h"
#include "infrastructure/popups/popup_message.h"
#include "infrastructure/popups/popup_no_internet.h"
#include "infrastructure/popups/popup_static_text.h"
#include "infrastructure/popups/popup_test_fixture.h"

namespace lab {
namespace {

// Paths run from the popup's root. Both buttons sit in the row "Content/Buttons", which can be
// hidden as a whole.
constexpr std::string_view kOk = "Content/Buttons/OkButton";
constexpr std::string_view kCancel = "Content/Buttons/CancelButton";

class PopupMessageTest : public testing::PopupTest {};

TEST_F(PopupMessageTest, SetupFillsTheTextsAndLabelsOverTheirPlaceholders) {
    Popup_Message* popup = manager->OpenPopup<Popup_Message>(true);
    // One label is emptied beforehand for contrast: the other three texts are overwritten by
    // Setup, while this one must ignore the "خیر" passed for it.
    popup->cancelText->SetText("");

    popup->Setup(
        "عنوان", "پیام", [] {}, [] {}, "بله", "خیر");

    EXPECT_EQ(popup->titleText->text(), "عنوان");
    EXPECT_EQ(popup->messageText->text(), "پیام");
    EXPECT_EQ(popup->okText->text(), "بله");
    // An empty label keeps its empty text.
    EXPECT_EQ(popup->cancelText->text(), "");
}

TEST_F(PopupMessageTest, WithoutActionsNoButtonShowsAndTheRowHides) {
    Popup_Message* popup = manager->OpenPopup<Popup_Message>(true);
    popup->Setup("t", "m", nullptr, nullptr, "", "");

    // activeSelf reads each object's own flag. activeInHierarchy would be false for both buttons
    // as soon as the row is hidden, and so would not show that each button was switched off
    // itself.
    EXPECT_FALSE(ButtonAt(*popup, kOk).gameObject().activeSelf());
    EXPECT_FALSE(ButtonAt(*popup, kCancel).gameObject().activeSelf());
    EXPECT_FALSE(Child(*popup, "Content/Buttons").gameObject().activeSelf());
}

TEST_F(PopupMessageTest, AButtonShowsExactlyWhenItsActionIsGiven) {
    Popup_Message* popup = manager->OpenPopup<Popup_Message>(true);
    popup->Setup(
        "t", "m", nullptr, [] {}, "", "متوجه شدم");

    EXPECT_FALSE(ButtonAt(*popup, kOk).gameObject().activeSelf());
    // Being active in the hierarchy needs the row to be active too, so this also shows that one
    // action is enough to keep the row visible.
    EXPECT_TRUE(ButtonAt(*popup, kCancel).gameObject().activeInHierarchy());
}

TEST_F(PopupMessageTest, EachButtonRunsItsOwnActionThenCloses) {
    struct Case {
        std::string_view pressed;
        int confirms;
        int cancels;
    };
    for (const Case& c : {Case{kOk, 1, 0}, Case{kCancel, 0, 1}}) {
        SCOPED_TRACE(c.pressed);
        // Held as a Ref because the popup is destroyed within the loop body and IsAlive is asked
        // afterwards.
        engine::Ref<Popup_Message> popup = manager->OpenPopup<Popup_Message>(true);
        int confirms = 0;
        int cancels = 0;
        // Starts as true so that the check below passes only if an action ran and saw the popup
        // not yet closing.
        bool closingWhenRun = true;
        popup->Setup(
            "t", "m",
            [&] {
                ++confirms;
                closingWhenRun = popup->isClosing();
            },
            [&] {
                ++cancels;
                closingWhenRun = popup->isClosing();
            },
            "بله", "خیر");
        // The slide lasts 0.5 s by default, so 0.6 s lets it finish before the button is pressed.
        Advance(0.6);

        EXPECT_TRUE(ButtonAt(*popup, c.pressed).Press());

        EXPECT_EQ(confirms, c.confirms);
        EXPECT_EQ(cancels, c.cancels);
        EXPECT_FALSE(closingWhenRun);
        // The action saw isClosing as false, and right after the press it is true: the button runs
        // its action first and closes second. The object itself lives on until the closing slide
        // has ended, hence the further 0.6 s before IsAlive is checked.
        EXPECT_TRUE(popup->isClosing());
        Advance(0.6);
        EXPECT_FALSE(popup.IsAlive());
    }
}

// Builds a small screen with one button under the dialog, to show that the dialog blocks what lies
// beneath it until it is gone.
TEST_F(PopupMessageTest, TheDriverSeesTheDialogOverTheScreenAndTapsItsButtonsByText) {
    engine::GameObject& screen = engine::GameObject::Create("Screen");
    engine::RectTransform::Ensure(screen);
    screen.AddComponent<engine::Canvas>();
    engine::GameObject& start = engine::GameObject::Create("StartButton", screen);
    engine::RectTransform::Ensure(start).SetSizeDelta({300, 100});
    start.AddComponent<engine::Image>();
    start.AddComponent<engine::Button>();
    int confirms = 0;
    engine::Ref<Popup_Message> popup = manager->OpenPopup<Popup_Message>(true);
    popup->Setup(
        "خروج", "آیا می خواهید خارج شوید؟", [&] { ++confirms; }, [] {}, "بله", "خیر");
    Advance(0.6);

    const std::vector<std::string> lines = engine::UiDriver::SnapshotLines({.logicalText = true});
    // The popup's lines come before the screen's. A button with a text is listed by that text in
    // quotes; the start button has none, so it appears under its object name in brackets, marked
    // as covered.
    const std::vector<std::string> expected = {
        "[popup Popup_Message]", "text \"خروج\"", "text \"آیا می خواهید خارج شوید؟\"", "button \"بله\"",
        "button \"خیر\"",        "[screen]",      "button [StartButton] (covered)",
    };
    EXPECT_EQ(lines, expected);
    // The same click is refused while the dialog is open and accepted at the end of the test,
    // after the dialog has been destroyed.
    EXPECT_FALSE(engine::UiDriver::Click("StartButton").ok);
    EXPECT_TRUE(engine::UiDriver::Click("Popup_Message/Content/Buttons/OkButton").ok);
    EXPECT_EQ(confirms, 1);
    Advance(0.6);
    EXPECT_FALSE(popup.IsAlive());
    EXPECT_TRUE(engine::UiDriver::Click("StartButton").ok);
}

class PopupNoInternetTest : public testing::PopupTest {};

TEST_F(PopupNoInternetTest, RetryRunsTheActionThenCloses) {
    engine::Ref<Popup_NoInternet> popup = manager->OpenPopup<Popup_NoInternet>(true);
    int retries = 0;
    popup->Setup([&] { ++retries; }, false);
    Advance(0.6);

    ButtonAt(*popup, "Content/Buttons/RetryButton").Press();
    // Checked before time advances, so the retry must have run during the press and not at the end
    // of the closing slide.
    EXPECT_EQ(retries, 1);
    Advance(0.6);
    EXPECT_FALSE(popup.IsAlive());
}

// A caller that sets a dialog up again must not get the old action too, nor one action twice.
TEST_F(PopupMessageTest, ASecondSetupReplacesTheActionsInsteadOfAddingToThem) {
    // Each button gets a fresh dialog, since a press closes the one it belongs to.
    for (std::string_view pressed : {kOk, kCancel}) {
        SCOPED_TRACE(pressed);
        Popup_Message* popup = manager->OpenPopup<Popup_Message>(true);
        int first = 0;
        int second = 0;
        // Both old actions raise the same counter, so a leftover from either button would show in
        // first. The new pair shares second, which must end at exactly 1: a value of 2 would mean
        // the new action was attached twice.
        popup->Setup(
            "t", "m", [&] { ++first; }, [&] { ++first; }, "بله", "خیر");
        popup->Setup(
            "t", "m", [&] { ++second; }, [&] { ++second; }, "بله", "خیر");
        Advance(0.6);

        EXPECT_TRUE(ButtonAt(*popup, pressed).Press());
        EXPECT_EQ(first, 0);
        EXPECT_EQ(second, 1);
        Advance(0.6);
    }

    Popup_Message* popup = manager->OpenPopup<Popup_Message>(true);
    int confirms = 0;
    // The first Setup hides the row and both buttons. The second gives a confirm action alone, so
    // it has to show the row again as well as the OK button, and leave the cancel button hidden.
    popup->Setup("t", "m", nullptr, nullptr, "", "");
    popup->Setup(
        "t", "m", [&] { ++confirms; }, nullptr, "بله", "");
    Advance(0.6);
    EXPECT_TRUE(ButtonAt(*popup, kOk).gameObject().activeInHierarchy())
        << "the row comes back with an action";
    EXPECT_FALSE(ButtonAt(*popup, kCancel).gameObject().activeSelf());
    EXPECT_TRUE(ButtonAt(*popup, kOk).Press());
    EXPECT_EQ(confirms, 1);
}

// An action that sets its own dialog up again replaces itself while it runs; what it captured
// must stay alive until it returns.
TEST_F(PopupMessageTest, AnActionMaySetItsOwnDialogUpAgain) {
    Popup_Message* popup = manager->OpenPopup<Popup_Message>(true);
    std::string seen;
    // With 64 characters the text is too long for the inline buffer of the common std::string
    // implementations, so the captured copy lives on the heap and is freed together with the
    // action that holds it.
    const std::string note(64, 'n');
    popup->Setup(
        "t", "m",
        [&, popup, note] {
            popup->Setup(
                "t2", "m2", [] {}, nullptr, "بله", "");
            // Read after the inner Setup has replaced the running action. The text still matches
            // only if the dialog keeps the old action alive until it returns.
            seen = note;
        },
        nullptr, "بله", "");
    Advance(0.6);

    EXPECT_TRUE(ButtonAt(*popup, kOk).Press());
    EXPECT_EQ(seen, note);
}

TEST_F(PopupNoInternetTest, ARetryMaySetItsOwnDialogUpAgain) {
    Popup_NoInternet* popup = manager->OpenPopup<Popup_NoInternet>(true);
    std::string seen;
    const std::string note(64, 'n');
    // The same check for the retry action: note belongs to the action and is read after the action
    // has been replaced.
    popup->Setup(
        [&, popup, note] {
            popup->Setup([] {}, false);
            seen = note;
        },
        false);
    Advance(0.6);

    ButtonAt(*popup, "Content/Buttons/RetryButton").Press();
    EXPECT_EQ(seen, note);
}

TEST_F(PopupNoInternetTest, ASecondSetupReplacesTheRetryInsteadOfAddingToIt) {
    Popup_NoInternet* popup = manager->OpenPopup<Popup_NoInternet>(true);
    int first = 0;
    int second = 0;
    popup->Setup([&] { ++first; }, false);
    popup->Setup([&] { ++second; }, false);
    Advance(0.6);

    // One press tells both cases apart: first stays 0 if the old retry was dropped, and second is
    // 1 if the new one was attached once.
    ButtonAt(*popup, "Content/Buttons/RetryButton").Press();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(PopupNoInternetTest, TheCloseButtonClosesWithoutRetryingUnlessHidden) {
    engine::Ref<Popup_NoInternet> popup = manager->OpenPopup<Popup_NoInternet>(true);
    int retries = 0;
    popup->Setup([&] { ++retries; }, false);
    Advance(0.6);
    ButtonAt(*popup, "Content/Buttons/CloseButton").Press();
    Advance(0.6);
    EXPECT_FALSE(popup.IsAlive());
    // Checked after the popup is gone, so a retry fired late, at the end of the closing slide,
    // would be counted too.
    EXPECT_EQ(retries, 0);

    Popup_NoInternet* locked = manager->OpenPopup<Popup_NoInternet>(true);
    // Passing true hides the close button and leaves retry as the one visible way out of the row.
    // No time has to pass, because Setup changes the buttons at once.
    locked->Setup([] {}, true);
    EXPECT_FALSE(ButtonAt(*locked, "Content/Buttons/CloseButton").gameObject().activeSelf());
    EXPECT_TRUE(ButtonAt(*locked, "Content/Buttons/RetryButton").gameObject().activeInHierarchy());
}

class PopupLoadingPopupTest : public testing::PopupTest {
  protected:
    // Frames until the overlay is gone; the lowest content position seen and when it went.
    struct Ending {
        float lowestY = 0.0f;
        double goneAt = 0.0;
    };
    // Runs the engine until the popup is destroyed or maxSeconds have passed. On a timeout goneAt
    // is simply the time reached, so the callers' comparison with the expected moment fails.
    // lowestY starts at 0, the resting height, and so records only movement below it.
    Ending RunUntilGone(const engine::Ref<Popup_LoadingPopup>& popup, double maxSeconds) {
        Ending ending;
        engine::Runtime::Get().RunUntil(
            [&] {
                // Must come before ContentY, which needs a living popup.
                if (!popup.IsAlive()) return true;
                ending.lowestY = std::min(ending.lowestY, ContentY(*popup));
                return false;
            },
            maxSeconds);
        ending.goneAt = Now();
        return ending;
    }
};

TEST_F(PopupLoadingPopupTest, ClosesItselfAfterTheDelayWithoutTheSlide) {
    engine::Ref<Popup_LoadingPopup> popup = manager->OpenPopup<Popup_LoadingPopup>(true);
    // Taken before Setup because the delay counts from that call, not from the end of the opening
    // slide.
    const double start = Now();
    popup->Setup(nullptr, 10.0f);
    // The opening slide starts at -2000, so it has to be over before tracking begins; otherwise
    // lowestY would record the opening as if it were a closing slide.
    Advance(0.6);
    ASSERT_FLOAT_EQ(ContentY(*popup), 0.0f);

    Ending ending = RunUntilGone(popup, 20.0);

    EXPECT_NEAR(ending.goneAt - start, 10.0, 0.03);
    // The content was never seen below its resting place, so the overlay went without sliding
    // down.
    EXPECT_FLOAT_EQ(ending.lowestY, 0.0f);
}

TEST_F(PopupLoadingPopupTest, FinishLoadingClosesItSoonerWithTheSlide) {
    engine::Ref<Popup_LoadingPopup> popup = manager->OpenPopup<Popup_LoadingPopup>(true);
    const double start = Now();
    popup->Setup(nullptr, 10.0f);
    Advance(2.0);
    engine::LogCapture log;

    popup->FinishLoading();
    Ending ending = RunUntilGone(popup, 20.0);

    // FinishLoading is called 2.0 s after the start and the closing slide takes 0.5 s, which gives
    // 2.5 s, well before the 10 s delay.
    EXPECT_NEAR(ending.goneAt - start, 2.5, 0.03);
    // The full slide ends at -2000, but the last position sampled before the popup is destroyed
    // can lie a little above that, so the bound is looser.
    EXPECT_LT(ending.lowestY, -1500.0f);
    // Runs past the original 10 s deadline, so a timer still waiting for the destroyed popup would
    // show itself as a logged error.
    Advance(10.0);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
}

// Set up again with a longer delay: the first timer must not take the overlay away early, and the
// spinner must not turn twice per tick.
TEST_F(PopupLoadingPopupTest, ASecondSetupRestartsTheTimerAndKeepsOneSpinner) {
    engine::Ref<Popup_LoadingPopup> popup = manager->OpenPopup<Popup_LoadingPopup>(true);
    popup->Setup(nullptr, 10.0f);
    Advance(1.0);
    const double second = Now();
    popup->Setup(nullptr, 20.0f);
    engine::RectTransform& spinner = *popup->loadingPanel;
    // The spinner has already turned during the first second, so the test measures the change from
    // here and not the absolute angle.
    const float turned = spinner.localRotationZ();

    Advance(0.35);
    // Three ticks of -30 degrees fit into 0.35 s. Two spinners running side by side would give
    // -180.
    EXPECT_NEAR(spinner.localRotationZ() - turned, -90.0f, 0.01f);

    Ending ending = RunUntilGone(popup, 30.0);
    // The first timer was due about 9 s after the second Setup. Lasting 20 s from that second call
    // shows that the old timer was dropped and the new delay counted in full.
    EXPECT_NEAR(ending.goneAt - second, 20.0, 0.03);
}

TEST_F(PopupLoadingPopupTest, TheOpenActionMaySetTheOverlayUpAgain) {
    Popup_LoadingPopup* popup = manager->OpenPopup<Popup_LoadingPopup>(true);
    std::string seen;
    const std::string note(64, 'n');
    // This action runs when the opening slide ends, not on a press, and sets its own overlay up
    // again while running. As in the dialog tests, the copied note is read after the replacement.
    popup->Setup(
        [&, popup, note] {
            popup->Setup(nullptr, 10.0f);
            seen = note;
        },
        10.0f);
    Advance(0.6);
    EXPECT_EQ(seen, note);
}

TEST_F(PopupLoadingPopupTest, OnOpenRunsAfterTheOpeningSlideOnly) {
    int opened = 0;
    Popup_LoadingPopup* animated = manager->OpenPopup<Popup_LoadingPopup>(true);
    animated->Setup([&] { ++opened; }, 10.0f);
    Advance(0.4);
    // The two checks enclose the slide's end at 0.5 s: at 0.4 s the action has not run, at 0.6 s
    // it has run once.
    EXPECT_EQ(opened, 0);
    Advance(0.2);
    EXPECT_EQ(opened, 1);

    int openedAtOnce = 0;
    Popup_LoadingPopup* atOnce = manager->OpenPopup<Popup_LoadingPopup>(false);
    atOnce->Setup([&] { ++openedAtOnce; }, 10.0f);
    Advance(2.0);
    // Two seconds is far longer than a slide, so the action is not merely late: opening without
    // animation skips it.
    EXPECT_EQ(openedAtOnce, 0);
}

TEST_F(PopupLoadingPopupTest, TheSpinnerTurnsEachTickUntilLoadingFinishes) {
    Popup_LoadingPopup* popup = manager->OpenPopup<Popup_LoadingPopup>(true);
    popup->Setup(nullptr, 10.0f);
    engine::RectTransform& spinner = *popup->loadingPanel;

    Advance(0.35);
    // Three ticks of 0.1 s, each -30 degrees about the forward axis.
    EXPECT_NEAR(spinner.localRotationZ(), -90.0f, 0.01f);

    popup->FinishLoading();
    // The tick already waiting may still land; after it the spinner stands still.
    Advance(0.15);
    const float stopped = spinner.localRotationZ();
    // This covers two more tick periods. Together with the 0.15 s above it makes 0.35 s since
    // FinishLoading, less than the 0.5 s closing slide, so the popup and the spinner reference are
    // still valid here.
    Advance(0.2);
    EXPECT_FLOAT_EQ(spinner.localRotationZ(), stopped);
}

TEST(PopupStaticTextTest, EveryTextIsExact) {
    struct Case {
        const char* name;
        std::string_view actual;
        std::string_view expected;
    };
    // The expected texts are spelled out again here so that a change to a constant needs a
    // matching change in the test. Doubled, leading and trailing spaces count, and the invisible
    // joiner is written as an escape to keep it visible.
    const Case cases[] = {
        {"missionFinish", PopupStaticText::missionFinish, "مأموریت در حالت  {0}  انجام شد."},
        {"title_AreYouSure", PopupStaticText::title_AreYouSure, "تایید ارسال"},
        {"message_AreYouSure", PopupStaticText::message_AreYouSure, " مطمنی می خوای گزارش رو ارسال کنی ؟!"},
        {"Title_CommingSoon", PopupStaticText::Title_CommingSoon, "به زودی"},
        {"Message_CommingSoon", PopupStaticText::Message_CommingSoon,
         "این بخش به\u200cزودی در دسترس قرار می\u200cگیرد و می\u200cتوانید استفاده کنید."},
        {"Title_QuestCompleted", PopupStaticText::Title_QuestCompleted, "مرور سوالات"},
        {"Message_QuestCompleted", PopupStaticText::Message_QuestCompleted,
         "آزمون را قبلا انجام داده اید ، آیا مایل به مرور آن هستید ؟ "},
        {"Title_ReportSend", PopupStaticText::Title_ReportSend, "مرور گزارش"},
        {"Message_ReportSend", PopupStaticText::Message_ReportSend,
         "گزارش کار را قبلا ارسال کرده اید ، آیا مایل به مرور آن هستید؟"},
    };
    // The name is printed on failure, since the texts alone do not say which constant differs.
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
}

TEST(PopupStaticTextTest, KeepsItsSpacingAndJoiners) {
    constexpr std::string_view zwnj = "\u200c";
    // The placeholder keeps two spaces on each side.
    EXPECT_NE(PopupStaticText::missionFinish.find("  {0}  "), std::string_view::npos);
    EXPECT_EQ(PopupStaticText::message_AreYouSure.front(), ' ');
    EXPECT_EQ(PopupStaticText::Message_QuestCompleted.back(), ' ');

    std::size_t joiners = 0;
    // Searching on from at + 1 cannot count a joiner twice: it takes three bytes in UTF-8, and a
    // match cannot begin in the middle of one.
    for (std::size_t at = PopupStaticText::Message_CommingSoon.find(zwnj); at != std::string_view::npos;
         at = PopupStaticText::Message_CommingSoon.find(zwnj, at + 1))
        ++joiners;
    EXPECT_EQ(joiners, 3u);
    EXPECT_NE(PopupStaticText::Message_CommingSoon.find("به\u200cزودی"), std::string_view::npos);
    // The title has a plain space in the words that the message joins with a zero-width
    // non-joiner, so the two spellings must not be unified.
    EXPECT_EQ(PopupStaticText::Title_CommingSoon, "به زودی");
}

}  // namespace
}  // namespace lab

namespace lab {
namespace {

// Both dialogs are placed on one shared frame; what a person sees and the tree they are built as are
// held in golden files, so a change to the frame shows in both at once.
class SharedDialogFrameTest : public testing::PopupTest {};

TEST_F(SharedDialogFrameTest, EachDialogShowsAndIsBuiltAsItsGoldenFilesSay) {
    Popup_Message* message = manager->OpenPopup<Popup_Message>(true);
    message->Setup(
        "خروج", "آیا می خواهید خارج شوید؟", [] {}, [] {}, "بله", "خیر");
    // Both golden files describe the dialog at rest, so the opening slide has to finish first.
    Advance(0.6);
    ExpectSnapshot("infrastructure/popups/testdata/popup_message_screen.txt");
    EXPECT_TRUE(engine::testing::MatchesGolden(engine::testing::DescribeTree(message->gameObject()),
                                               "infrastructure/popups/testdata/popup_message_tree.txt"));
    manager->RemovePopup<Popup_Message>();
    // Lets the first dialog leave before the second opens. ExpectSnapshot is given no popup, so a
    // dialog still on screen could end up in the other one's golden file.
    Advance(0.6);

    Popup_NoInternet* noInternet = manager->OpenPopup<Popup_NoInternet>(true);
    noInternet->Setup([] {}, false);
    Advance(0.6);
    ExpectSnapshot("infrastructure/popups/testdata/popup_no_internet_screen.txt");
    EXPECT_TRUE(engine::testing::MatchesGolden(engine::testing::DescribeTree(noInternet->gameObject()),
                                               "infrastructure/popups/testdata/popup_no_internet_tree.txt"));
}

}  // namespace
}  // namespace lab
