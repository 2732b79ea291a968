// The school sign-in scene as shipped (assets/scenes/singin_singup.json) on the stand-in: slides,
// the with-school page, the number and code pages, the profile confirmation, its edit page, the
// grade choice and the web-site popup. The stand-in issues one fixed code, so a test types what a
// student would read off the message; no code or token may reach a log line (AccountTest).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_shell/sign_in/otp_input_presenter.h"
#include "app_shell/sign_in/sign_in_singn_up_controller.h"
#include "app_shell/sign_in/update_user_profile_presenter.h"
#include "engine/core/scene.h"
#include "engine/device/attribution_client.h"
#include "engine/device/url_opener.h"
#include "engine/serial/scene_document.h"
#include "engine/ui/button.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_driver.h"
#include "services/auth/account_test_fixture.h"
#include "services/layer/layer_one_services_installer.h"
#include "standin/coin_wallet.h"

namespace lab {
namespace {

using engine::UiDriver;

// Five digits, one for each code box, so typing it whole enables the submit button.
constexpr const char* kCode = "24680";
constexpr const char* kPersianPhone = "۰۹۱۲۱۱۱۱۱۱۱";  // the seeded school student, one grade

class SchoolSignInTest : public testing::AccountTest {
  protected:
    // With the code fixed, the tests can type kCode for whichever number asked for one, without
    // reading the store.
    standin::StandInServer::Options StandInOptions() const override {
        standin::StandInServer::Options options;
        options.fixedOneTimeCode = kCode;
        return options;
    }

    // The code is handed to Remember before anything runs that could log it, and the services and
    // the scene resolver are in place before the scene loads. The two scenes that follow sign-in
    // are registered empty, so a test can see the jump in Scene() without running them.
    void SetUp() override {
        AccountTest::SetUp();
        Remember(kCode);
        LayerOneServicesInstaller().SetupLayer();
        engine::SceneDocument::InstallSceneResolver();
        // What follows the sign-in is other scenes' business.
        for (const char* next : {"SplashScreen", "ChooseExperience"})
            engine::SceneManager::RegisterScene(next, [](engine::Scene&) {});
        engine::SceneManager::LoadScene("singin_singup");
        Step(2);
        ASSERT_EQ(Scene(), "singin_singup");
    }

    static std::string Scene() { return engine::SceneManager::GetActiveScene().name(); }
    // Looks at the whole parent chain: an active object under a hidden page is not shown. A path
    // that finds nothing reads as hidden too, so a false result does not prove that the object
    // exists.
    static bool Shown(std::string_view path) {
        engine::GameObject* found = UiDriver::FindByPath(path);
        return found != nullptr && found->activeInHierarchy();
    }
    static std::string TextOf(std::string_view path) { return UiDriver::GetText(path); }
    // False when the object is missing, has no button or has one that is not interactable.
    static bool Enabled(std::string_view path) {
        engine::GameObject* found = UiDriver::FindByPath(path);
        auto* button = found ? found->GetComponent<engine::Button>() : nullptr;
        return button != nullptr && button->interactable();
    }
    static bool ToggleOn(std::string_view path) {
        engine::GameObject* found = UiDriver::FindByPath(path);
        auto* toggle = found ? found->GetComponent<engine::Toggle>() : nullptr;
        return toggle != nullptr && toggle->isOn();
    }
    // The brackets keep the positions visible: typing 246 gives "[2][4][6][][]". A box that cannot
    // be found reads "[?]", so it is not mistaken for an empty one.
    static std::string Boxes() {
        std::string shown;
        for (int i = 0; i < 5; ++i) {
            engine::GameObject* box = UiDriver::FindByPath("CodeBoxes/Digit" + std::to_string(i) + "/Text");
            shown += "[" + (box ? box->GetComponent<engine::Text>()->text() : std::string("?")) + "]";
        }
        return shown;
    }
    // Returns the stored value in the field's own type, which is why callers use value_or on the
    // tokens but compare the completion flag with 1.
    template <class TField>
    auto Stored() {
        return dataManager->GetValue<TField>().Value;
    }
    // Counts since the server started. Tests that load the scene more than once take the count
    // first and compare with that plus one.
    std::size_t Sent(std::string_view path) { return server().RequestsTo(path).size(); }

    // A failed tap ends this helper and not the test that called it, so the checks after it still
    // run and may fail as a consequence.
    void Tap(std::string_view target) { ASSERT_TRUE(UiDriver::Click(target)) << target; }

    // Slides, the with-school page, then the number page.
    void ToNumberPage() {
        // Two taps lead from slide 0 over 1 to 2, and the sign-in button is shown only on that
        // last slide.
        Tap("IntroSlides/NextButton");
        Tap("IntroSlides/NextButton");
        Tap("IntroSlides/SignInButton");
        ASSERT_TRUE(UiDriver::Toggle("SchoolChoice/WithSchool", true));
        Tap("SchoolChoice/ContinueButton");
        ASSERT_TRUE(Shown("SignIn/NumberPage"));
        Step();  // the pages start
    }

    // Returns as soon as the code page shows. The page does not wait for the code request, so a
    // test that needs the code issued has to wait for that request itself.
    void ToCodePage(const std::string& phone = kPersianPhone) {
        ToNumberPage();
        ASSERT_TRUE(UiDriver::Type("NumberField", phone));
        Tap("SendOtpButton");
        ASSERT_TRUE(RunUntil([] { return Shown("SignIn/CodePage"); }));
        Step(2);  // the code page starts, then focuses its input a frame later
    }

    void SignIn(const std::string& phone = kPersianPhone) {
        ToCodePage(phone);
        // The code page can be up before the code was asked for. Without this wait the login could
        // reach the server before there is a code to accept.
        ASSERT_TRUE(RunUntil([&] { return Sent("/users/request-otp") > 0; }));
        ASSERT_TRUE(UiDriver::Type("CodeInput", kCode));
        Tap("CodePage/SubmitButton");
        ASSERT_TRUE(RunUntil([] { return Shown("UserInfo"); })) << TextOf("CodeError/Text");
        // The tokens are new with each sign-in, so they can be handed over only now, unlike the
        // fixed code.
        Remember(Stored<AccessToken>().value_or(""));
        Remember(Stored<RefreshToken>().value_or(""));
    }

    // Dereferences what it finds without a check, so it is for use while the sign-in scene is
    // loaded. The reference ends with that scene.
    static UpdateUserProfilePresenter& EditPage() {
        return *UiDriver::FindByPath("Canvas/EditInfo")->GetComponent<UpdateUserProfilePresenter>();
    }
};

TEST_F(SchoolSignInTest, ThreeSlidesThenTheWithSchoolPageThenTheNumberPage) {
    EXPECT_EQ(TextOf("IntroSlides/Header"), "آزمایشگاه در جیب شما");
    EXPECT_FALSE(Shown("IntroSlides/PrevButton"));
    Tap("IntroSlides/NextButton");
    EXPECT_TRUE(Shown("IntroSlides/PrevButton"));
    EXPECT_TRUE(Shown("PageDots/Dot1"));
    EXPECT_FALSE(Shown("PageDots/Dot0"));
    Tap("IntroSlides/NextButton");
    EXPECT_FALSE(Shown("IntroSlides/NextButton")) << "the last slide";
    EXPECT_TRUE(Shown("IntroSlides/SignInButton"));
    EXPECT_EQ(TextOf("IntroSlides/Header"), "سکه و الماس جمع کن");
    Tap("IntroSlides/PrevButton");
    EXPECT_FALSE(Shown("IntroSlides/SignInButton"));
    EXPECT_TRUE(Shown("IntroSlides/NextButton"));
    EXPECT_TRUE(Shown("IntroSlides/PrevButton")) << "slide 1 of 0..2";
    Tap("IntroSlides/PrevButton");
    EXPECT_FALSE(Shown("IntroSlides/PrevButton")) << "back at the first slide";
    EXPECT_TRUE(Shown("PageDots/Dot0"));

    Tap("IntroSlides/NextButton");
    Tap("IntroSlides/NextButton");
    Tap("IntroSlides/SignInButton");
    EXPECT_FALSE(Shown("IntroSlides"));
    ASSERT_TRUE(UiDriver::Toggle("SchoolChoice/WithSchool", true));
    ASSERT_TRUE(UiDriver::Toggle("SchoolChoice/WithoutSchool", true));
    EXPECT_FALSE(ToggleOn("SchoolChoice/WithSchool")) << "one choice at a time";
    // WithSchool went off when the other was chosen, so this leaves neither choice on. The
    // continue button still leads to the number page.
    ASSERT_TRUE(UiDriver::Toggle("SchoolChoice/WithoutSchool", false));
    EXPECT_FALSE(ToggleOn("SchoolChoice/WithSchool")) << "switching one off does nothing to the other";
    Tap("SchoolChoice/ContinueButton");
    EXPECT_FALSE(Shown("SchoolChoice"));
    EXPECT_TRUE(Shown("SignIn/NumberPage"));
    EXPECT_TRUE(Shown("SignIn/FirstHeader"));
    EXPECT_FALSE(Shown("SignIn/SecondHeader"));
    EXPECT_FALSE(Shown("SignIn/CodePage"));
}

TEST_F(SchoolSignInTest, AMalformedNumberSendsNothing) {
    ToNumberPage();
    // In order: the leading zero missing (10 digits), the international prefix, a leading space
    // before a good number, and one digit too many (12). The space case shows that the input is
    // not trimmed before the check.
    for (const char* typed : {"9121111111", "+989121111111", " 09121111111", "091211111111"}) {
        engine::InputField* field = UiDriver::FindByPath("NumberField")->GetComponent<engine::InputField>();
        // SetText replaces the content where Type would add to it, so each row is tested alone.
        field->SetText(typed);
        Tap("SendOtpButton");
        Step(5);
        EXPECT_TRUE(Shown("NumberPage/NumberError")) << typed;
        EXPECT_EQ(TextOf("NumberPage/NumberError"), "شماره موبایل را درست وارد کنید؛ مانند ۰۹۱۲۱۲۳۴۵۶۷");
    }
    // Checked after the loop, because the count covers all four attempts.
    EXPECT_EQ(Sent("/users/check"), 0u);
}

TEST_F(SchoolSignInTest, ARegisteredNumberInPersianDigitsGoesToTheCodePage) {
    ToCodePage();
    ASSERT_EQ(Sent("/users/check"), 1u);
    // The number was typed in Persian digits. The server and the stored value both get the plain
    // form.
    EXPECT_EQ(server().RequestsTo("/users/check")[0].Json()["phoneNumber"], "09121111111");
    // Awaited separately, since the code page may show before this request has arrived.
    ASSERT_TRUE(RunUntil([&] { return Sent("/users/request-otp") == 1; }));
    EXPECT_EQ(server().RequestsTo("/users/request-otp")[0].Json()["phoneNumber"], "09121111111");
    EXPECT_EQ(Stored<PhoneNumber>(), "09121111111");
    EXPECT_FALSE(Shown("SignIn/NumberPage"));
    EXPECT_FALSE(Shown("SignIn/FirstHeader"));
    EXPECT_TRUE(Shown("SignIn/SecondHeader"));
    EXPECT_EQ(TextOf("CodePage/Timer"), "44");
    EXPECT_FALSE(Enabled("CodePage/ResendButton"));
    EXPECT_FALSE(Enabled("CodePage/SubmitButton"));
    // Focus comes a frame after the page starts, which is what the last Step(2) in ToCodePage
    // allows for.
    EXPECT_TRUE(UiDriver::FindByPath("CodeInput")->GetComponent<engine::InputField>()->isFocused());
}

TEST_F(SchoolSignInTest, ARegisteredNumberMovesOnEvenWhenTheCodeRequestFails) {
    // In this scene a failed code request does not hold the student back: the page shows, the
    // cooldown runs its 45 s, and resending is then the way to get a code.
    server().Script("POST", "/users/request-otp", standin::ScriptedReply::Json(500, {{"message", "down"}}));
    ToCodePage();
    Advance(45.0);
    EXPECT_EQ(TextOf("CodePage/Timer"), "00");
    EXPECT_TRUE(Enabled("CodePage/ResendButton"));
}

TEST_F(SchoolSignInTest, AnUnknownNumberIsToldAndOfferedTheWebSite) {
    ToNumberPage();
    ASSERT_TRUE(UiDriver::Type("NumberField", "09129990000"));
    Tap("SendOtpButton");
    ASSERT_TRUE(RunUntil([] { return Shown("PopupLayer/Popup_RedirectToWeb"); }));
    EXPECT_EQ(TextOf("NumberPage/NumberError"), kUnregisteredNumberText);
    EXPECT_TRUE(Shown("NumberPage/NumberError"));
    EXPECT_EQ(Sent("/users/request-otp"), 0u);
    // Gives the popup time to slide in before its button is tapped.
    Advance(0.6);
    // The list of opened addresses is not tied to this test's scene, so the check is for one more
    // entry than before.
    const std::size_t opened = engine::UrlOpener::openedUrls().size();
    Tap("Popup_RedirectToWeb/Content/Buttons/RedirectButton");
    ASSERT_EQ(engine::UrlOpener::openedUrls().size(), opened + 1);
    EXPECT_EQ(engine::UrlOpener::openedUrls().back(), "https://www.example.org/signup");
    ASSERT_TRUE(RunUntil([] { return UiDriver::FindByPath("PopupLayer/Popup_RedirectToWeb") == nullptr; }));

    // A later format failure shows the format message again, not the reply's text.
    engine::InputField* field = UiDriver::FindByPath("NumberField")->GetComponent<engine::InputField>();
    // The label showed the reply's text a moment ago. Four digits fail the format check, and the
    // label has to return to its first message.
    field->SetText("0912");
    Tap("SendOtpButton");
    EXPECT_EQ(TextOf("NumberPage/NumberError"), "شماره موبایل را درست وارد کنید؛ مانند ۰۹۱۲۱۲۳۴۵۶۷");
}

TEST_F(SchoolSignInTest, TheIssuedCodeSignsInAndTheProfileIsShown) {
    ToCodePage();
    ASSERT_TRUE(RunUntil([&] { return Sent("/users/request-otp") > 0; }));
    ASSERT_TRUE(UiDriver::Type("CodeInput", "246"));
    EXPECT_EQ(Boxes(), "[2][4][6][][]");
    EXPECT_FALSE(Enabled("CodePage/SubmitButton"));
    // Adds to the three digits already there, which makes 24680 and fills the fifth box, the point
    // at which submitting becomes possible.
    ASSERT_TRUE(UiDriver::Type("CodeInput", "80"));
    EXPECT_TRUE(Enabled("CodePage/SubmitButton"));
    Tap("CodePage/SubmitButton");
    // Read right after the tap, before a reply can have come. This page empties its boxes on
    // submission, while the release popup keeps them until the code is called wrong.
    EXPECT_EQ(Boxes(), "[][][][][]") << "emptied at once";
    EXPECT_FALSE(Enabled("CodePage/SubmitButton"));
    ASSERT_TRUE(RunUntil([] { return Shown("UserInfo"); }));

    const auto login = server().RequestsTo("/auth/login");
    ASSERT_EQ(login.size(), 1u);
    EXPECT_EQ(login[0].Json()["phoneNumber"], "09121111111");
    EXPECT_EQ(login[0].Json()["deviceUuid"], kDevice);
    EXPECT_EQ(Stored<Gender>(), "male");
    EXPECT_EQ(Stored<UserId>(), "u-school-1");
    EXPECT_TRUE(Stored<AccessToken>().value_or("").starts_with("AT-"));
    EXPECT_TRUE(Stored<RefreshToken>().value_or("").starts_with("RT-"));
    Remember(Stored<AccessToken>().value_or(""));
    Remember(Stored<RefreshToken>().value_or(""));
    // Asserted and not just expected, because calling back() on an empty list is undefined.
    ASSERT_FALSE(engine::AttributionClient::Get().customerUserIds().empty());
    EXPECT_EQ(engine::AttributionClient::Get().customerUserIds().back(), "u-school-1");

    EXPECT_FALSE(Shown("Canvas/SignIn")) << "the number and code pages go";
    EXPECT_EQ(TextOf("UserInfo/Name"), "علی");
    EXPECT_EQ(TextOf("UserInfo/LastName"), "رضایی");
    EXPECT_EQ(TextOf("UserInfo/School"), "دبیرستان علامه حلی");
    EXPECT_EQ(TextOf("UserInfo/Grade"), "هفتم");
    EXPECT_EQ(TextOf("UserInfo/City"), "تهران");
    EXPECT_TRUE(ToggleOn("UserInfo/Male"));
    EXPECT_FALSE(ToggleOn("UserInfo/Female"));
    // The teacher rows are picked out of the whole screen by their surnames. Comparing the
    // complete list then fixes their order and fails if a teacher is listed twice.
    const std::vector<std::string> snapshot = UiDriver::SnapshotLines({.logicalText = true});
    std::vector<std::string> rows;
    for (const std::string& line : snapshot)
        if (line.find("کریمی") != std::string::npos || line.find("موسوی") != std::string::npos)
            rows.push_back(line);
    EXPECT_EQ(rows, (std::vector<std::string>{"text \"مریم کریمی\"", "text \"حسن موسوی\""}));
    EXPECT_EQ(Stored<Degree>(), "هفتم");
    EXPECT_EQ(Stored<SchoolId>(), "school-1");
    EXPECT_EQ(Stored<City>(), "تهران");
    // Compared with the balance in the server's store and not with a written number, so the seed
    // can change without touching this test.
    EXPECT_EQ(Stored<CoinAmount>(), standin::CoinBalance(server().Store(), "u-school-1"));
}

TEST_F(SchoolSignInTest, ARefusedCodeShowsWhyAndEmptiesTheBoxes) {
    struct Case {
        const char* phone;
        const char* code;
        const char* shown;
        const char* why;
    };
    // The second row types the right code: there the account's role is the reason for the refusal,
    // and the text comes from the client's own constant. In the first row the server's words are
    // shown as they came.
    const Case cases[] = {
        {"09121111111", "13579", "کد تأیید اشتباه است", "a wrong code shows the server's message"},
        {"09126666666", kCode, kRestrictedRoleText,
         "a restricted role reads the fixed text, not the server's"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A fresh scene for each row, so the error seen is that of this row and not one left
        // showing by the row before.
        engine::SceneManager::LoadScene("singin_singup");
        Step(2);
        ToCodePage(c.phone);
        ASSERT_TRUE(RunUntil([&] { return Sent("/users/request-otp") > 0; }));
        ASSERT_TRUE(UiDriver::Type("CodeInput", c.code));
        const std::size_t before = Sent("/auth/login");
        Tap("CodePage/SubmitButton");
        ASSERT_TRUE(RunUntil([] { return Shown("CodePage/CodeError"); }));
        EXPECT_EQ(Sent("/auth/login"), before + 1);
        EXPECT_EQ(TextOf("CodeError/Text"), c.shown);
        EXPECT_EQ(Boxes(), "[][][][][]");
        EXPECT_FALSE(Enabled("CodePage/SubmitButton"));
        EXPECT_TRUE(Shown("SignIn/CodePage"));
        // A refused login must leave no token behind.
        EXPECT_EQ(Stored<AccessToken>().value_or(""), "");
    }
}

TEST_F(SchoolSignInTest, AnAccountOnAnotherDeviceOpensTheReleasePopupWithTheServersMessage) {
    // The account is taken out, bound to another device and put back before the login. The code
    // itself is right, so the device binding is the only reason for the refusal.
    auto account = standin::FindAccount(server().Store(), "09121111111");
    (*account)["deviceUuid"] = kOtherDevice;
    standin::PutAccount(server().Store(), *account);
    ToCodePage();
    ASSERT_TRUE(RunUntil([&] { return Sent("/users/request-otp") > 0; }));
    ASSERT_TRUE(UiDriver::Type("CodeInput", kCode));
    Tap("CodePage/SubmitButton");
    ASSERT_TRUE(RunUntil([] { return Shown("PopupLayer/Popup_RemoveUUID"); }));
    EXPECT_EQ(TextOf("Popup_RemoveUUID/Content/Message"),
              "این حساب به دستگاه دیگری متصل است؛ برای ورود با این دستگاه آن را آزاد کنید");
    EXPECT_TRUE(Shown("SignIn/CodePage")) << "the code page stays until the popup finishes";
    EXPECT_FALSE(Shown("CodePage/CodeError"));
}

TEST_F(SchoolSignInTest, ChangingTheNumberKeepsTheSecondHeaderAndANewNumberGetsACode) {
    ToCodePage();
    Tap("CodePage/ChangeNumberButton");
    EXPECT_TRUE(Shown("SignIn/NumberPage"));
    EXPECT_FALSE(Shown("SignIn/CodePage"));
    EXPECT_TRUE(Shown("SignIn/SecondHeader"));
    EXPECT_FALSE(Shown("SignIn/FirstHeader"));
    engine::InputField* field = UiDriver::FindByPath("NumberField")->GetComponent<engine::InputField>();
    // The field may still hold the earlier number, so it is replaced and not typed into.
    field->SetText("09123333333");
    Tap("SendOtpButton");
    // The first request was for the earlier number. The second shows that a changed number goes
    // through the check and gets its own code without waiting for the old cooldown.
    ASSERT_TRUE(RunUntil([&] { return Sent("/users/request-otp") == 2; }));
    EXPECT_EQ(server().RequestsTo("/users/request-otp")[1].Json()["phoneNumber"], "09123333333");
    ASSERT_TRUE(RunUntil([] { return Shown("SignIn/CodePage"); }));
    EXPECT_EQ(TextOf("CodePage/Timer"), "44") << "the cooldown starts again";
}

TEST_F(SchoolSignInTest, ResendAsksForANewCodeClearsTheBoxesAndRestartsTheCooldown) {
    ToCodePage();
    ASSERT_TRUE(UiDriver::Type("CodeInput", "123"));
    Advance(45.0);
    ASSERT_TRUE(Enabled("CodePage/ResendButton"));
    Tap("CodePage/ResendButton");
    // Cleared by the tap itself, before the new request is answered. In the release popup a resend
    // leaves the digits in place.
    EXPECT_EQ(Boxes(), "[][][][][]");
    EXPECT_EQ(TextOf("CodePage/Timer"), "44");
    EXPECT_FALSE(Enabled("CodePage/ResendButton"));
    ASSERT_TRUE(RunUntil([&] { return Sent("/users/request-otp") == 2; }));
    EXPECT_EQ(server().RequestsTo("/users/request-otp")[1].Json()["phoneNumber"], "09121111111");
}

TEST_F(SchoolSignInTest, ConfirmingOneGradeGoesStraightToThePreload) {
    SignIn();
    Tap("UserInfo/ConfirmButton");
    // The completion flag is stored by the tap, before the next scene loads.
    EXPECT_EQ(Stored<IsUserRegisterCompleted>(), 1);
    ASSERT_TRUE(RunUntil([] { return Scene() == "SplashScreen"; }));
    // With a single grade there is nothing to choose, so no default is sent to the server.
    EXPECT_EQ(Sent("/users/me/default-degree"), 0u);
}

TEST_F(SchoolSignInTest, TwoGradesAskWhichOneWithTheCurrentOneOn) {
    // This account has two grades, the second being its current one, so the popup has to preselect
    // by value: a popup that turned on the first toggle would fail below.
    SignIn("09125555555");
    EXPECT_EQ(TextOf("UserInfo/Grade"), "هشتم");
    Tap("UserInfo/ConfirmButton");
    EXPECT_EQ(Stored<IsUserRegisterCompleted>(), 1);
    ASSERT_TRUE(Shown("PopupLayer/Popup_MultiGrade"));
    EXPECT_TRUE(Shown("Popup_MultiGrade/Content/Grades/Grade0"));
    EXPECT_TRUE(Shown("Popup_MultiGrade/Content/Grades/Grade1"));
    EXPECT_FALSE(Shown("Popup_MultiGrade/Content/Grades/Grade2")) << "as many toggles as grades";
    EXPECT_EQ(TextOf("Grade0/Label"), "هفتم");
    EXPECT_EQ(TextOf("Grade1/Label"), "هشتم");
    EXPECT_FALSE(ToggleOn("Popup_MultiGrade/Content/Grades/Grade0"));
    EXPECT_TRUE(ToggleOn("Popup_MultiGrade/Content/Grades/Grade1"));
    // Lets the popup finish sliding in before the tap.
    Advance(0.6);
    Tap("Popup_MultiGrade/Content/SubmitButton");
    ASSERT_TRUE(RunUntil([] { return Scene() == "SplashScreen"; }));
    const auto sent = server().RequestsTo("/users/me/default-degree");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "PUT");
    // Nothing was toggled, so the body carries the preselected grade. Comparing it whole also
    // rules out further fields.
    EXPECT_EQ(sent[0].Json(), nlohmann::json({{"defaultDegree", "هشتم"}}));
}

TEST_F(SchoolSignInTest, AnotherGradeCanBeChosenAndTheBackKeyGoesOnWithoutSettingOne) {
    SignIn("09125555555");
    Tap("UserInfo/ConfirmButton");
    Advance(0.6);
    ASSERT_TRUE(UiDriver::Toggle("Popup_MultiGrade/Content/Grades/Grade0", true));
    EXPECT_FALSE(ToggleOn("Popup_MultiGrade/Content/Grades/Grade1")) << "the template's group keeps one on";
    // A different grade is on by now, yet leaving with the back key discards it: the flow goes on
    // to the preload and no default is sent.
    ASSERT_TRUE(UiDriver::PressBack());
    ASSERT_TRUE(RunUntil([] { return Scene() == "SplashScreen"; }));
    EXPECT_EQ(Sent("/users/me/default-degree"), 0u);
}

TEST_F(SchoolSignInTest, EditingTwiceFillsOnceAndSubmitSendsOneUpdate) {
    SignIn();
    Tap("UserInfo/EditButton");
    EXPECT_FALSE(Shown("Canvas/UserInfo"));
    ASSERT_TRUE(Shown("Canvas/EditInfo"));
    Step();
    // Cancelling and opening again shows the page a second time. If its lists were filled on each
    // showing, the 31 cities would become 62 and each teacher would appear twice.
    Tap("EditInfo/CancelButton");
    EXPECT_TRUE(Shown("Canvas/UserInfo"));
    EXPECT_FALSE(Shown("Canvas/EditInfo"));
    Tap("UserInfo/EditButton");
    Step();

    UpdateUserProfilePresenter& edit = EditPage();
    const auto* cities = edit.cityName.Get();
    EXPECT_EQ(cities->options().size(), 31u) << "each city of \"cityName\" once";
    EXPECT_EQ(cities->shownText(), "تهران");
    // The profile says only "هفتم" while the option carries a word before it, so comparing the
    // full texts would select nothing.
    EXPECT_EQ(edit.educationLevel.Get()->shownText(), "پایه هفتم") << "matched by the grade's last word";
    EXPECT_EQ(UiDriver::GetText("EditInfo/NameField"), "علی");
    std::size_t rows = 0;
    for (const std::string& line : UiDriver::SnapshotLines({.logicalText = true}))
        rows += line == "text \"مریم کریمی\"" || line == "text \"حسن موسوی\"";
    EXPECT_EQ(rows, 2u) << "each teacher once";

    UiDriver::FindByPath("EditInfo/NameField")->GetComponent<engine::InputField>()->SetText("علیرضا");
    // Entry 6 is the city the expected body below names, so reordering the city list breaks this
    // test.
    ASSERT_TRUE(UiDriver::Select("EditInfo/CityDropdown", 6));
    Tap("EditInfo/SaveButton");
    ASSERT_TRUE(RunUntil([] { return Scene() == "SplashScreen"; }));
    ASSERT_TRUE(RunUntil([&] { return Sent("/users/u-school-1") > 0; }));
    // Ten more frames give a second update, if one were sent, time to arrive before the count is
    // taken.
    Step(10);
    const auto sent = server().RequestsTo("/users/u-school-1");
    ASSERT_EQ(sent.size(), 1u) << "one update per submit";
    EXPECT_EQ(sent[0].method, "PUT");
    // Values the page does not supply go out as explicit nulls, not as absent keys. The grade is
    // sent in the option's wording, "پایه هفتم", and is stored in that form too.
    EXPECT_EQ(sent[0].Json(), nlohmann::json::parse(R"({"firstName": "علیرضا", "lastName": "رضایی",
        "gender": "male", "city": "قم", "degree": "پایه هفتم", "schoolName": "دبیرستان علامه حلی",
        "birthDate": null, "teacherName": null, "userRoles": null})"));
    EXPECT_EQ(Stored<Degree>(), "پایه هفتم");
    EXPECT_EQ(Stored<IsUserRegisterCompleted>(), 1);
    EXPECT_EQ(Sent("/users/me/default-degree"), 0u) << "the edit page asks no grade";
}

TEST_F(SchoolSignInTest, NothingChosenOnTheEditPageSendsTheProfilesOwnValues) {
    SignIn();
    Tap("UserInfo/EditButton");
    Step();
    // An index of -1 means that no option is chosen. Setting it without notifying keeps change
    // handlers from reacting.
    EditPage().cityName.Get()->SetValueWithoutNotify(-1);
    EditPage().educationLevel.Get()->SetValueWithoutNotify(-1);
    const UpdateUserInfoDto dto = EditPage().BuildUpdate();
    EXPECT_EQ(dto.city, "تهران");
    // The fallback is the profile's own wording, "هفتم", and not the matching option "پایه هفتم",
    // which shows that the value did not come from the dropdown.
    EXPECT_EQ(dto.degree, "هفتم");
}

TEST_F(SchoolSignInTest, AFemaleProfileAndTheGenderTogglesOfTheEditPage) {
    SignIn("09123333333");
    EXPECT_TRUE(ToggleOn("UserInfo/Female"));
    EXPECT_FALSE(ToggleOn("UserInfo/Male"));
    Tap("UserInfo/EditButton");
    Step();
    EXPECT_TRUE(ToggleOn("EditInfo/Female"));
    EXPECT_FALSE(ToggleOn("EditInfo/Male"));
    EXPECT_EQ(EditPage().GetGender(), "female");
    // Only one toggle is touched. The other has to go off by itself, and GetGender has to follow
    // the toggles and not the loaded profile.
    ASSERT_TRUE(UiDriver::Toggle("EditInfo/Male", true));
    EXPECT_FALSE(ToggleOn("EditInfo/Female"));
    EXPECT_EQ(EditPage().GetGender(), "male");
}

// The last words are compared, not any part of the text: "هشتم" gives 1, because option 2 has that
// word first but ends in "ویژه", and a three-word grade ending in "ویژه" gives 2. No match and an
// empty grade both give -1, the dropdown's value for nothing chosen.
TEST(GradeOption, MatchedByTheLastWord) {
    const std::vector<std::string> options = {"پایه هفتم", "پایه هشتم", "هشتم ویژه"};
    EXPECT_EQ(GradeOptionOf(options, "هشتم"), 1);
    EXPECT_EQ(GradeOptionOf(options, "پایه ی ویژه"), 2);
    EXPECT_EQ(GradeOptionOf(options, "نهم"), -1);
    EXPECT_EQ(GradeOptionOf(options, ""), -1);
}

TEST_F(SchoolSignInTest, TheReferralPageGoesToTheMenuWithOrWithoutACode) {
    // The test switches the pages by hand, without passing through the number and code pages, so
    // nobody is signed in here.
    UiDriver::FindByPath("Canvas/IntroSlides")->SetActive(false);
    UiDriver::FindByPath("Canvas/ReferralCode")->SetActive(true);
    Step();
    Tap("ReferralCode/OkButton");
    EXPECT_EQ(Stored<IsUserRegisterCompleted>(), 1);
    ASSERT_TRUE(RunUntil([] { return Scene() == "ChooseExperience"; }));
    // An empty field skips the check request altogether and still completes the registration.
    EXPECT_EQ(Sent("/users/check/referral-code"), 0u);

    // The first half ended in another scene, so the page has to be loaded again before it can be
    // used with a code.
    engine::SceneManager::LoadScene("singin_singup");
    Step(2);
    UiDriver::FindByPath("Canvas/IntroSlides")->SetActive(false);
    UiDriver::FindByPath("Canvas/ReferralCode")->SetActive(true);
    Step();
    ASSERT_TRUE(UiDriver::Type("ReferralField", "LAB10003"));
    Tap("ReferralCode/OkButton");
    ASSERT_TRUE(RunUntil([] { return Scene() == "ChooseExperience"; }));
    // The scene change and the request are awaited one after the other, so the test does not
    // depend on which comes first.
    ASSERT_TRUE(RunUntil([&] { return Sent("/users/check/referral-code") == 1; }));
    EXPECT_EQ(server().RequestsTo("/users/check/referral-code")[0].Json()["referralCode"], "LAB10003");
}

TEST_F(SchoolSignInTest, TheFixedCodeIsStillGoodForOneUseAndExpires) {
    Await(sign_in::SendRequestOtpCode(handler, PhoneNumberDto{"09121111111"}));
    EXPECT_EQ(standin::IssuedCode(server().Store(), "09121111111"), kCode);
    auto auth = ServiceLocator::FindService<AuthService>();
    Remember(Await(auth->Login("09121111111", kCode))->AccessToken);
    auto reused = AwaitFailure<LoginException>(auth->Login("09121111111", kCode));
    ASSERT_TRUE(reused);
    EXPECT_EQ(reused->ErrorCode(), 401);
    Await(sign_in::SendRequestOtpCode(handler, PhoneNumberDto{"09121111111"}));
    // Expires the code in the store, so the test need not wait for its lifetime to pass. Both
    // refusals give 401, the same as a wrong code.
    standin::ExpireOneTimeCode(server().Store(), "09121111111");
    auto expired = AwaitFailure<LoginException>(auth->Login("09121111111", kCode));
    ASSERT_TRUE(expired);
    EXPECT_EQ(expired->ErrorCode(), 401);
}

}  // namespace
}  // namespace lab
