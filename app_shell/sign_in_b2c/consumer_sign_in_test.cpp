// The consumer sign-in scene "SignIn-SignUpB2C" as the app loads it, against the stand-in: the page
// table, the login of a registered number, the sign-up of a new one through the registration form,
// the way back to the number page, a refused code, the resend, and the device release after 409.
#include <gtest/gtest.h>

#include <string>

#include "app_shell/sign_in/popup_remove_uuid.h"
#include "app_shell/sign_in_b2c/sign_in_b2c_components.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/device/attribution_client.h"
#include "engine/device/system_info.h"
#include "engine/serial/scene_document.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_driver.h"
#include "infrastructure/data_fields.h"
#include "infrastructure/data_manager.h"
#include "infrastructure/popups/popup_message.h"
#include "services/layer/layer_one_services_installer_b2c.h"
#include "standin/account_routes.h"
#include "testing/lab_test.h"

namespace lab {
namespace {

using engine::UiDriver;
using Page = SignInSignUpB2CController::Page;

constexpr const char* kScene = "SignIn-SignUpB2C";

class ConsumerSignInTest : public testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        // A fixed clock keeps whatever is read from engine::Time the same on each run.
        engine::Time::SetNowSource([] { return *engine::DateTime::FromCivil(2025, 6, 1, 10, 30, 0); });
        SetupLayer();
        LayerOneServicesInstallerB2C().SetupLayer();
        // The services and the scene resolver are set up before the load, so the scene's
        // components find them when they start.
        engine::SceneDocument::InstallSceneResolver();
        ASSERT_TRUE(engine::SceneManager::LoadScene(kScene));
        ASSERT_TRUE(RunUntil([] { return engine::SceneManager::activeSceneName() == kScene; }));
        Step(2);
        controller = engine::FindObjectOfType<SignInSignUpB2CController>();
        ASSERT_TRUE(controller);
        store = ServiceLocator::FindService<IDataManager>();
    }

    // ASSERT_TRUE leaves only the function it is in, so a failed action marks the test as failed
    // but the caller runs on to its next line.
    static void Ok(const engine::UiActionResult& result) { ASSERT_TRUE(result) << result.reason; }

    // The page table as shown: number, code and registration pages, then the two headers.
    std::string Shown() const {
        // The lambda returns characters, so the braces below build a string from them: the number
        // page with its own header reads "100 10".
        auto on = [](const engine::Ref<engine::GameObject>& o) { return o->activeSelf() ? '1' : '0'; };
        return {on(controller->enterNumberPage),  on(controller->enterOtbPage),
                on(controller->registerPage),     ' ',
                on(controller->HeaderNumberPage), on(controller->HeaderOtpPage)};
    }

    CreateUserController& Code() const { return *controller->createUserController; }
    // Joins the boxes in order. An empty result means every box is empty, but a partly filled row
    // does not show which box holds which digit.
    std::string Boxes() const {
        std::string shown;
        for (const auto& box : Code().digitFields) shown += box->text();
        return shown;
    }
    // The text counts only while the error object is shown, so a leftover message in a hidden
    // label reads as no error.
    std::string CodeError() const { return Code().errorObject->activeSelf() ? Code().errorText->text() : ""; }
    // Gives "" while no code exists, which lets AwaitCode poll it.
    std::string IssuedCode(std::string_view phone) {
        return standin::IssuedCode(server().Store(), phone).value_or("");
    }

    void SendNumber(const std::string& typed) {
        Ok(UiDriver::Type("PhoneNumber", typed));
        Ok(UiDriver::Click("SendOtp"));
        // Waits only for the number page to go. Either the code page or the form may follow, so
        // the callers check which one came.
        ASSERT_TRUE(RunUntil([&] { return !controller->enterNumberPage->activeSelf(); }));
        Step(2);  // the page that shows has started
    }
    // A new number, its form shown. Of the two province lists the form fetches (as it starts and as
    // it is set up) one is refused, so the one that fills the drop-down does not reset a choice
    // made after it.
    void SendNewNumber(const std::string& typed) {
        // Scripted before the number is sent, because the form fetches the list as soon as it
        // appears. Times(1) limits the refusal to one of the two requests.
        server().Script("GET", "/corva-configs/city/all",
                        standin::ScriptedReply::Json(500, {{"message", "busy"}}).Times(1));
        SendNumber(typed);
    }
    // The code page for `phone`, its code issued.
    void AwaitCode(std::string_view phone) {
        // Both conditions are needed: the page can show before the server has issued the code, and
        // reading the code too early would submit an empty text.
        ASSERT_TRUE(
            RunUntil([&] { return controller->enterOtbPage->activeSelf() && !IssuedCode(phone).empty(); }));
        Step(2);
    }
    void SubmitCode(const std::string& code) {
        Ok(UiDriver::Type("Code", code));
        Ok(UiDriver::Click("SubmitCode"));
    }
    // Reaching this scene is how the tests recognise a completed sign-in.
    bool InPreload() const { return engine::SceneManager::activeSceneName() == "SplashScreenB2C"; }

    void FillForm() {
        Ok(UiDriver::Toggle("Student", true));
        Ok(UiDriver::Type("FirstName", "مریم"));
        Ok(UiDriver::Type("LastName", "احمدی"));
        // Year 1385, month 6, day 15 in the Persian calendar is 2006-09-06, the birth date the
        // sign-up test expects in the request.
        Ok(UiDriver::Type("Year", "1385"));
        Ok(UiDriver::Type("Month", "6"));
        Ok(UiDriver::Type("Day", "15"));
        Ok(UiDriver::Toggle("Female", true));
        // Retried until it succeeds, because option 1 exists only once the province list has
        // arrived.
        ASSERT_TRUE(RunUntil([] { return UiDriver::Select("Province", 1).ok; }));
        Ok(UiDriver::Type("City", "تهران"));
        // Options count from zero, so 7 picks the eighth grade, the degree the request is expected
        // to carry.
        Ok(UiDriver::Select("Grade", 7));
        Ok(UiDriver::Type("SchoolName", "فرزانگان"));
    }

    SignInSignUpB2CController* controller = nullptr;
    ServiceHandle<IDataManager> store;
};

TEST_F(ConsumerSignInTest, EachStateShowsItsRowOfThePageTable) {
    EXPECT_EQ(Shown(), "100 10") << "the number state at start";
    const struct {
        Page page;
        const char* shown;
    } rows[] = {{Page::Code, "010 01"}, {Page::Registration, "001 00"}, {Page::Number, "100 10"}};
    // The last row goes back to the number page, so leaving the form is covered as well as
    // entering it.
    for (const auto& row : rows) {
        controller->ShowPage(row.page);
        EXPECT_EQ(Shown(), row.shown);
    }
}

TEST_F(ConsumerSignInTest, ARegisteredNumberLogsInWithItsCode) {
    const std::string phone(standin::SeededConsumerPhone);
    // Persian digits here; the sign-up test types Arabic-Indic ones, so both keyboards' digits are
    // covered.
    SendNumber("۰۹۱۲۲۲۲۲۲۲۲");
    EXPECT_EQ(Shown(), "010 01") << "straight to the code page";
    AwaitCode(phone);
    // A countdown just started reads 44. The resend test advances 45.1 seconds to get past its
    // end.
    EXPECT_EQ(Code().timerText->text(), "44");
    SubmitCode(IssuedCode(phone));
    // Checked before any further frame is run, so the boxes must empty within the click itself and
    // not when the reply arrives.
    EXPECT_EQ(Boxes(), "") << "the boxes empty at once";
    ASSERT_TRUE(RunUntil([&] { return InPreload(); }));

    // No sign-up was posted. Code requests have a path of their own, /users/request-otp, and do
    // not count here.
    EXPECT_EQ(server().RequestsTo("/users").size(), 0u);
    EXPECT_EQ(server().RequestsTo("/corva-configs/city/all").size(), 0u) << "the form was never shown";
    EXPECT_EQ(store->GetValue<UserId>().Value.value_or(""), "u-consumer-1");
    EXPECT_FALSE(store->GetValue<AccessToken>().Value.value_or("").empty());
    EXPECT_FALSE(store->GetValue<RefreshToken>().Value.value_or("").empty());
    // The stored value is optional, so this passes when nothing is stored as well as when another
    // number is.
    EXPECT_NE(store->GetValue<IsUserRegisterCompleted>().Value, 1) << "only the next start's renewal sets it";
    EXPECT_EQ(engine::AttributionClient::Get().customerUserIds().back(), "u-consumer-1");
}

TEST_F(ConsumerSignInTest, ANewNumberSignsUpThroughTheForm) {
    const std::string phone(standin::UnregisteredConsumerPhone);
    SendNewNumber("٠٩١٢٧٦٥٤٣٢١");
    EXPECT_EQ(Shown(), "001 00") << "the form, both headers hidden";
    FillForm();
    Ok(UiDriver::Type("ReferralCode", "LAB20002"));
    Ok(UiDriver::Click("CheckReferralCode"));
    ASSERT_TRUE(RunUntil([] { return engine::FindObjectOfType<Popup_Message>() != nullptr; }));
    // The popup answering the referral check is closed first, so that the form's own submit button
    // can be reached.
    Ok(UiDriver::PressBack());
    ASSERT_TRUE(RunUntil([] { return engine::FindObjectOfType<Popup_Message>() == nullptr; }));
    Ok(UiDriver::Click("Submit"));
    // Read straight after the click: the code page replaces the form without waiting for the
    // server, and AwaitCode then waits for the code.
    EXPECT_EQ(Shown(), "010 01");
    AwaitCode(phone);
    const std::string code = IssuedCode(phone);
    SubmitCode(code);
    ASSERT_TRUE(RunUntil([&] { return InPreload(); }));

    // An ASSERT, because the body is read from element 0 below.
    ASSERT_EQ(server().RequestsTo("/users").size(), 1u);
    // The ordered type keeps the keys as written and the comparison is on the dumped text, so the
    // order of the fields is checked along with their values.
    const nlohmann::ordered_json expected = {{"otp", code},
                                             {"phoneNumber", phone},
                                             {"firstName", "مریم"},
                                             {"lastName", "احمدی"},
                                             {"city", "تهران"},
                                             {"address", "تهران"},
                                             {"degrees", "هشتم"},
                                             {"schoolName", "فرزانگان"},
                                             {"birthDate", "2006-09-06"},
                                             {"gender", "female"},
                                             {"referralCode", "LAB20002"},
                                             {"deviceUuid", engine::SystemInfo::deviceUniqueIdentifier()},
                                             {"role", "client-student"}};
    EXPECT_EQ(server().RequestsTo("/users")[0].body, expected.dump());
    const auto account = standin::FindAccount(server().Store(), phone);
    ASSERT_TRUE(account);
    EXPECT_EQ(store->GetValue<UserId>().Value.value_or(""), account->value("id", ""));
    EXPECT_EQ(engine::AttributionClient::Get().customerUserIds().back(), account->value("id", ""));
}

TEST_F(ConsumerSignInTest, TheFormsBackButtonAndChangeNumberReturnToTheNumberPage) {
    SendNewNumber(std::string(standin::UnregisteredConsumerPhone));
    Ok(UiDriver::Click("Back"));
    EXPECT_EQ(Shown(), "100 10");

    // A new number's code page, then another number that is registered: submit logs in.
    SendNewNumber("");
    // The empty text typed above adds nothing: the number from the first attempt is still in the
    // field and is sent again.
    FillForm();
    Ok(UiDriver::Click("Submit"));
    AwaitCode(standin::UnregisteredConsumerPhone);
    Ok(UiDriver::Click("ChangePhoneNumber"));
    EXPECT_EQ(Shown(), "100 10");
    // The old number is still there after the return, so its eleven digits are deleted before the
    // registered one is typed.
    Ok(UiDriver::Backspace("PhoneNumber", 11));
    const std::string phone(standin::SeededConsumerPhone);
    SendNumber(phone);
    AwaitCode(phone);
    SubmitCode(IssuedCode(phone));
    ASSERT_TRUE(RunUntil([&] { return InPreload(); }));
    // The form filled for the first number must not turn the second number's login into a sign-up.
    EXPECT_EQ(server().RequestsTo("/users").size(), 0u);
    EXPECT_EQ(server().RequestsTo("/auth/login").size(), 1u);
}

TEST_F(ConsumerSignInTest, ARefusedCodeShowsTheServersMessageAndResendKeepsTheBoxes) {
    const std::string phone(standin::SeededConsumerPhone);
    SendNumber(phone);
    AwaitCode(phone);
    // The refusal is scripted for one request only and must be in place before the code is
    // submitted.
    server().Script("POST", "/auth/login",
                    standin::ScriptedReply::Json(401, {{"message", "کد وارد شده درست نیست"}}).Times(1));
    SubmitCode("00000");
    ASSERT_TRUE(RunUntil([&] { return !CodeError().empty(); }));
    EXPECT_EQ(CodeError(), "کد وارد شده درست نیست");
    EXPECT_EQ(Boxes(), "");
    // With the boxes emptied, the same code cannot be sent again by another press.
    EXPECT_FALSE(Code().submitButton->interactable());
    EXPECT_EQ(Shown(), "010 01");

    // Three digits are an unfinished code, left in the boxes to see whether the resend clears
    // them.
    Ok(UiDriver::Type("Code", "123"));
    Advance(45.1);
    // Counted before the click because the first code already made a request; only one more is
    // expected.
    const std::size_t codes = server().RequestsTo("/users/request-otp").size();
    Ok(UiDriver::Click("Resend"));
    // The countdown restarts with the click, before the new request is seen at the server.
    EXPECT_EQ(Code().timerText->text(), "44");
    EXPECT_EQ(Boxes(), "123") << "the boxes keep their content";
    ASSERT_TRUE(RunUntil([&] { return server().RequestsTo("/users/request-otp").size() == codes + 1; }));
}

TEST_F(ConsumerSignInTest, ABoundAccountIsReleasedAndSignsInAgain) {
    const std::string phone(standin::BoundConsumerPhone);
    SendNumber(phone);
    AwaitCode(phone);
    SubmitCode(IssuedCode(phone));
    ASSERT_TRUE(RunUntil([] { return engine::FindObjectOfType<Popup_RemoveUUID>() != nullptr; }));
    // Valid only while the popup exists. It is not used after the wait below that sees the popup
    // gone.
    auto* popup = engine::FindObjectOfType<Popup_RemoveUUID>();
    Advance(0.6);
    EXPECT_EQ(popup->messageText->text(),
              "این حساب به دستگاه دیگری متصل است؛ برای ورود با این دستگاه آن را آزاد کنید");
    EXPECT_EQ(Shown(), "010 01") << "the code page stays under the popup";

    Ok(UiDriver::Type("ReleaseNumber", phone));
    Ok(UiDriver::Click("SendRelease"));
    ASSERT_TRUE(RunUntil([&] { return popup->enterOtbPage->activeSelf(); }));
    Ok(UiDriver::Type("ReleaseCode", IssuedCode(phone)));
    Ok(UiDriver::Click("SubmitRelease"));
    ASSERT_TRUE(RunUntil([] { return engine::FindObjectOfType<Popup_RemoveUUID>() == nullptr; }));
    EXPECT_EQ(Shown(), "100 10") << "back on the number page";

    // No number is typed this time: the one sent before the release is still in the field.
    Ok(UiDriver::Click("SendOtp"));
    ASSERT_TRUE(RunUntil([&] { return controller->enterOtbPage->activeSelf(); }));
    ASSERT_TRUE(RunUntil([&] { return !IssuedCode(phone).empty(); }));
    SubmitCode(IssuedCode(phone));
    ASSERT_TRUE(RunUntil([&] { return InPreload(); }));
    // Signing in again reaches the same bound account, so the release freed the device and did not
    // create a new user.
    EXPECT_EQ(store->GetValue<UserId>().Value.value_or(""), "u-consumer-bound");
}

TEST_F(ConsumerSignInTest, ARefusedSignUpFor409OpensTheRelease) {
    const std::string phone(standin::UnregisteredConsumerPhone);
    SendNewNumber(phone);
    FillForm();
    Ok(UiDriver::Click("Submit"));
    AwaitCode(phone);
    // A new number has no bound device to cause a conflict, so the 409 is scripted. It tests that
    // the sign-up request opens the same popup as the login does.
    server().Script("POST", "/users",
                    standin::ScriptedReply::Json(409, {{"message", "دستگاه دیگر"}}).Times(1));
    SubmitCode(IssuedCode(phone));
    ASSERT_TRUE(RunUntil([] { return engine::FindObjectOfType<Popup_RemoveUUID>() != nullptr; }));
    Advance(0.6);
    EXPECT_EQ(engine::FindObjectOfType<Popup_RemoveUUID>()->messageText->text(), "دستگاه دیگر");
    // A 409 goes to the popup alone, whereas the 401 in the refused-code test is shown beside the
    // boxes.
    EXPECT_EQ(CodeError(), "");
    EXPECT_EQ(Shown(), "010 01");
}

}  // namespace
}  // namespace lab
