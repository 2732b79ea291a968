// The phone-number rule and the code boxes with their cooldown, on a small code page built in C++
// and driven as a student types.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_shell/sign_in/otp_code_entry.h"
#include "app_shell/sign_in/phone_number_entry.h"
#include "engine/core/object.h"
#include "engine/testing/engine_test.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_driver.h"

namespace lab {
namespace {

// Conversion and validation are checked together on each row: the typed text is converted first
// and the rule is applied to the result. The valid rows are those whose converted text starts with
// 09 and is eleven characters long.
TEST(PhoneNumberRule, DigitsOfEveryScriptAndTheRule) {
    struct Case {
        const char* typed;
        const char* converted;
        bool valid;
        const char* why;
    };
    const Case cases[] = {
        {"09121234567", "09121234567", true, "ASCII digits"},
        {"۰۹۱۲۱۲۳۴۵۶۷", "09121234567", true, "Persian digits"},
        {"٠٩١٢١٢٣٤٥٦٧", "09121234567", true, "Arabic-Indic digits"},
        {"0۹١2۱٢3۴٥6۷", "09121234567", true, "the three sets mixed"},
        {"09abcdefghi", "09abcdefghi", true, "only the prefix and the length are checked"},
        {"۰۹ab-cd efgh", "09ab-cd efgh", false, "twelve characters after conversion"},
        {"9121234567", "9121234567", false, "ten digits without the leading 0"},
        {"+989121234567", "+989121234567", false, "the country prefix"},
        {" 09121234567", " 09121234567", false, "a leading blank is not trimmed"},
        {"091212345678", "091212345678", false, "twelve digits"},
        {"09۱۲", "0912", false, "too short"},
        {"", "", false, "nothing typed"},
        {"۰۹۱۲۳۴۵۶۷۸۹۰", "091234567890", false, "twelve Persian digits"},
        {"09١٢٣٤٥٦٧٨٩x", "09123456789x", false, "twelve characters, mixed"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ConvertPersianToEnglish(c.typed), c.converted) << c.why;
        // Validation needs the converted text because a Persian or Arabic-Indic digit takes two
        // bytes in UTF-8. Eleven such digits are 22 bytes as typed but 11 after conversion, so a
        // length check on the raw text would measure something else.
        EXPECT_EQ(ValidateNumber(ConvertPersianToEnglish(c.typed)), c.valid) << c.why;
    }
    // Digits inside ordinary text are replaced one by one, here two Persian digits and one
    // Arabic-Indic digit, while the letters around them are left alone.
    EXPECT_EQ(ConvertPersianToEnglish("شماره ۰۹ و ٥"), "شماره 09 و 5") << "other letters stay";
}

// The host a sign-in surface would be: the two shared pieces on one component.
class TestEntryHost : public engine::Component, public PhoneNumberEntry, public OtpCodeEntry {
  public:
    // A count rather than a flag, so a test can tell one return to the number step from a repeated
    // one.
    int returnedToNumberStep = 0;

  protected:
    engine::Component& EntryHost() override { return *this; }
    void ReturnToNumberStep() override { ++returnedToNumberStep; }
};

// Builds a fresh code page for each test and wires it to the host by hand. A test calls
// InitializeInputSystem itself when it needs the hidden input, so the cooldown tests can run
// without it.
class SignInEntryTest : public engine::testing::EngineTest {
  protected:
    void SetUp() override {
        // This override replaces the base SetUp, so the base version has to be called here, before
        // the first object is created.
        EngineTest::SetUp();
        engine::GameObject& canvas = engine::GameObject::Create("Canvas");
        canvas.AddComponent<engine::RectTransform>();
        canvas.AddComponent<engine::Canvas>();
        page = &Box("CodePage", canvas, {1000, 1600});
        host = &page->AddComponent<TestEntryHost>();

        engine::GameObject& hidden = Box("HiddenInput", *page, {900, 160}, {0, 200});
        hidden.AddComponent<engine::Image>();
        input = &hidden.AddComponent<engine::InputField>();
        // The order of digitFields decides which character a box shows, so the boxes are added by
        // index. Their x positions run the other way: 200, 100, 0, -100, -200.
        for (int i = 0; i < 5; ++i) {
            engine::GameObject& box =
                Box("Digit" + std::to_string(i), *page, {150, 150}, {200.0f - 100 * i, 200});
            auto& label = box.AddComponent<engine::Text>();
            // The boxes lie over the hidden input, which is 900 wide at the same height. Labels
            // that took the pointer would keep it from reaching the field beneath.
            label.SetRaycastTarget(false);
            host->digitFields.emplace_back(&label);
        }
        host->hiddenInputField = input;
        submit = &MakeButton("Submit", *page, {0, -100});
        resend = &MakeButton("Resend", *page, {0, -300});
        host->submitButton = submit;
        host->resendButton = resend;
        timer = &Box("Timer", *page, {300, 80}, {0, -450}).AddComponent<engine::Text>();
        host->timerText = timer;
        // The error object and its label are one game object here, so hiding errorObject hides the
        // text too.
        error = &Box("Error", *page, {900, 80}, {0, -600});
        errorLabel = &error->AddComponent<engine::Text>();
        host->errorObject = error;
        host->errorText = errorLabel;
    }

    static engine::GameObject& Box(std::string name, engine::GameObject& parent, engine::Vector2 size,
                                   engine::Vector2 at = {}) {
        engine::GameObject& o = engine::CreateUiObject(std::move(name), parent);
        engine::RectTransform::Of(o)->SetSizeDelta(size);
        engine::RectTransform::Of(o)->SetAnchoredPosition(at);
        return o;
    }

    static engine::Button& MakeButton(std::string name, engine::GameObject& parent, engine::Vector2 at) {
        engine::GameObject& o = Box(std::move(name), parent, {300, 100}, at);
        o.AddComponent<engine::Image>();
        return o.AddComponent<engine::Button>();
    }

    // Writes one bracket pair per box, so an empty box still shows up and keeps its place: 12
    // typed gives [1][2][][][].
    std::string Boxes() const {
        std::string shown;
        for (const auto& box : host->digitFields) shown += "[" + box.Get()->text() + "]";
        return shown;
    }

    // Borrowed pointers to objects in the scene, null until SetUp fills them; the fixture never
    // deletes them.
    engine::GameObject* page = nullptr;
    TestEntryHost* host = nullptr;
    engine::InputField* input = nullptr;
    engine::Button* submit = nullptr;
    engine::Button* resend = nullptr;
    engine::Text* timer = nullptr;
    engine::GameObject* error = nullptr;
    engine::Text* errorLabel = nullptr;
};

TEST_F(SignInEntryTest, TheHiddenInputIsSetUpAndFocusedAFrameLater) {
    host->InitializeInputSystem();
    EXPECT_EQ(input->characterLimit(), 5) << "one character per box";
    EXPECT_EQ(input->contentType(), engine::InputField::ContentType::IntegerNumber);
    EXPECT_TRUE(input->customCaretColor());
    EXPECT_EQ(input->caretColor().a, 0.0f) << "nothing marks the hidden field";
    EXPECT_FALSE(submit->interactable());
    EXPECT_FALSE(input->isFocused()) << "the focus waits a frame";
    // One frame is enough for the pending focus; the checks before this line ran in the same frame
    // as the initialisation.
    Step();
    EXPECT_TRUE(input->isFocused());
    EXPECT_TRUE(input->keyboardShown());
}

// The rows share one input field, so their order matters: each starts from the text the row before
// it left. Typing 45 fills the row only because 123 is already there, and the field is emptied by
// code before the first and second pastes.
TEST_F(SignInEntryTest, TheBoxesFollowTheHiddenInput) {
    host->InitializeInputSystem();
    Step();
    struct Action {
        const char* what;
        std::function<void()> act;
        const char* boxes;
        bool submitEnabled;
    };
    // A code in Persian digits is dropped here, not converted as a phone number is. That row and
    // the sixth-digit row ignore the driver's return value, since the boxes are what is being
    // tested.
    const Action actions[] = {
        {"three digits typed", [] { ASSERT_TRUE(engine::UiDriver::Type("HiddenInput", "123")); },
         "[1][2][3][][]", false},
        {"two more fill the row", [] { ASSERT_TRUE(engine::UiDriver::Type("HiddenInput", "45")); },
         "[1][2][3][4][5]", true},
        {"a sixth digit is cut by the limit", [] { engine::UiDriver::Type("HiddenInput", "6"); },
         "[1][2][3][4][5]", true},
        {"backspace empties the last box", [] { ASSERT_TRUE(engine::UiDriver::Backspace("HiddenInput")); },
         "[1][2][3][4][]", false},
        {"the input emptied", [this] { input->SetText(""); }, "[][][][][]", false},
        {"an ASCII paste fills every box",
         [] { ASSERT_TRUE(engine::UiDriver::Paste("HiddenInput", "54321")); }, "[5][4][3][2][1]", true},
        {"the input emptied again", [this] { input->SetText(""); }, "[][][][][]", false},
        {"a code in Persian digits is dropped", [] { engine::UiDriver::Paste("HiddenInput", "۱۲۳۴۵"); },
         "[][][][][]", false},
        {"a longer paste is cut to five",
         [] { ASSERT_TRUE(engine::UiDriver::Paste("HiddenInput", "9876543")); }, "[9][8][7][6][5]", true},
        {"text set by code loses what is not an ASCII digit", [this] { input->SetText("1a۲2-"); },
         "[1][2][][][]", false},
    };
    // A failed ASSERT_TRUE inside an action returns from that lambda only, so the loop still makes
    // both checks for the row and goes on.
    for (const Action& a : actions) {
        a.act();
        EXPECT_EQ(Boxes(), a.boxes) << a.what;
        EXPECT_EQ(submit->interactable(), a.submitEnabled) << a.what;
    }
    // Checks the field itself after the last row: from 1a۲2- only the 1 and the final 2 survive,
    // as the letter, the Persian digit and the dash are dropped.
    EXPECT_EQ(input->text(), "12") << "the clean text is written back";
}

// TakeCode returns the code either way; its argument decides whether the boxes are emptied. The
// submit button follows the boxes, so it stays enabled when the code is kept and is disabled when
// it is cleared.
TEST_F(SignInEntryTest, SubmittingEmptiesTheBoxesOrKeepsThem) {
    host->InitializeInputSystem();
    Step();
    ASSERT_TRUE(engine::UiDriver::Type("HiddenInput", "12345"));
    // Shown first, so that TakeCode has an error to hide.
    host->ShowError("کد اشتباه");
    EXPECT_EQ(host->TakeCode(false), "12345");
    EXPECT_FALSE(error->activeSelf()) << "a submission hides the last error";
    EXPECT_EQ(Boxes(), "[1][2][3][4][5]") << "kept for the popup";
    EXPECT_TRUE(submit->interactable());

    // Still returns the full code because the call before it kept the text.
    EXPECT_EQ(host->TakeCode(true), "12345");
    EXPECT_EQ(Boxes(), "[][][][][]") << "emptied at once";
    EXPECT_FALSE(submit->interactable());

    // A partly filled row is used to show that a reset does not need a complete code. The input
    // text has to be cleared with the boxes, or the next digits typed would follow the old ones.
    ASSERT_TRUE(engine::UiDriver::Type("HiddenInput", "777"));
    host->ResetOTPFields();
    EXPECT_EQ(Boxes(), "[][][][][]");
    EXPECT_EQ(input->text(), "");
    EXPECT_FALSE(submit->interactable());
}

// After n whole seconds the label shows 44 - n, so 0 appears at 44 seconds and resend opens at 45.
// The advances add up to that: 1 + 43 + 1. The text 0 belongs to the running countdown, while 00
// marks its end.
TEST_F(SignInEntryTest, TheCooldownCountsDownThenEnablesResend) {
    host->InitializeInputSystem();
    host->StartResendCooldown();
    EXPECT_EQ(timer->text(), "44") << "the first step runs at once";
    EXPECT_FALSE(resend->interactable());
    EXPECT_TRUE(host->isTimerRunning);
    Advance(1.0);
    EXPECT_EQ(timer->text(), "43");
    Advance(43.0);
    EXPECT_EQ(timer->text(), "0");
    EXPECT_FALSE(resend->interactable()) << "0 is shown for a second before resend opens";
    Advance(1.0);
    EXPECT_EQ(timer->text(), "00");
    EXPECT_TRUE(resend->interactable());
    EXPECT_FALSE(host->isTimerRunning);
}

// With a cooldown of 0 no step runs, and the end state is reached inside the StartResendCooldown
// call, without any time passing.
TEST_F(SignInEntryTest, ACooldownOfNothingOrOfAFraction) {
    host->resendCooldown = 0;
    host->StartResendCooldown();
    EXPECT_EQ(timer->text(), "00");
    EXPECT_TRUE(resend->interactable());
    EXPECT_FALSE(host->isTimerRunning);

    // Each step takes off a whole second while the value is above zero. From 2.5 it shows 1.5, 0.5
    // and -0.5, and ends one second after the last, so a fraction makes the wait three seconds
    // long.
    host->resendCooldown = 2.5f;
    host->StartResendCooldown();
    EXPECT_EQ(timer->text(), "1.5");
    Advance(1.0);
    EXPECT_EQ(timer->text(), "0.5");
    Advance(1.0);
    EXPECT_EQ(timer->text(), "-0.5") << "counted down to below zero, as a plain number";
    Advance(1.0);
    EXPECT_EQ(timer->text(), "00");
}

// The restart comes at 10 seconds. At 46 seconds the first countdown would be over, but the second
// is only 36 seconds in and shows 44 - 36 = 8. Nine more seconds complete its own 45.
TEST_F(SignInEntryTest, ARestartedCooldownIsTheOnlyOne) {
    host->StartResendCooldown();
    Advance(10.0);
    host->StartResendCooldown();
    EXPECT_EQ(timer->text(), "44");
    Advance(36.0);
    EXPECT_FALSE(resend->interactable()) << "the first countdown would have ended by now";
    EXPECT_EQ(timer->text(), "8");
    Advance(9.0);
    EXPECT_EQ(timer->text(), "00");
}

TEST_F(SignInEntryTest, ChangingTheNumberStopsTheFocusAndTheCountdown) {
    host->InitializeInputSystem();
    host->StartResendCooldown();
    // No frame has passed since the initialisation, so the focus step is still waiting when the
    // number is changed.
    host->ChangePhoneNumber();
    EXPECT_EQ(host->returnedToNumberStep, 1);
    // Longer than the full 45 seconds, so a countdown that was still running would have reached 00
    // and enabled resend.
    Advance(50.0);
    EXPECT_FALSE(input->isFocused()) << "the focus step was stopped";
    EXPECT_EQ(timer->text(), "44") << "the countdown was stopped";
    EXPECT_FALSE(resend->interactable());
}

TEST_F(SignInEntryTest, HidingThePageStopsTheCountdown) {
    host->StartResendCooldown();
    // The host is a component on this page object, so deactivating the page also deactivates the
    // component the countdown runs on.
    page->SetActive(false);
    Advance(50.0);
    EXPECT_EQ(timer->text(), "44");
}

// The number field and its error label are built here because the fixture makes only the code
// page. The test runs three attempts in a row on one host, since the last check depends on the
// message left by the second.
TEST_F(SignInEntryTest, TheNumberStepShowsTheFormatMessageOrARepliesText) {
    engine::GameObject& field = Box("NumberField", *page, {800, 100}, {0, 600});
    field.AddComponent<engine::Image>();
    auto& typed = field.AddComponent<engine::InputField>();
    auto& overlay = field.AddComponent<PersianInputField>();
    overlay.inputField = &typed;
    host->inputField = &overlay;
    auto& label = Box("NumberError", *page, {800, 80}, {0, 500}).AddComponent<engine::Text>();
    // The format message is the label's own starting text and is not passed to the host anywhere
    // else. ReadNumber must therefore be able to bring it back after ShowNumberError has replaced
    // it.
    label.SetText("شماره را درست وارد کنید");
    label.gameObject().SetActive(false);
    host->numberValidtionError = &label;

    typed.SetText("۰۹۱۲");
    // The four Persian digits fail on length, and ReadNumber then returns an empty optional, which
    // tests as false.
    EXPECT_FALSE(host->ReadNumber());
    EXPECT_TRUE(label.gameObject().activeSelf());
    EXPECT_EQ(label.text(), "شماره را درست وارد کنید");

    typed.SetText("۰۹۱۲۱۲۳۴۵۶۷");
    EXPECT_EQ(host->ReadNumber(), "09121234567");
    EXPECT_FALSE(label.gameObject().activeSelf()) << "hidden at the start of every attempt";
    host->ShowNumberError("شماره تلفن در دیتابیس موجود نمی باشد ");
    EXPECT_EQ(label.text(), "شماره تلفن در دیتابیس موجود نمی باشد ");

    typed.SetText("0912");
    EXPECT_FALSE(host->ReadNumber());
    EXPECT_EQ(label.text(), "شماره را درست وارد کنید")
        << "a later format failure shows the format message again";
}

}  // namespace
}  // namespace lab
