// The consumer registration form on its page template, against the stand-in: the birth-date
// check, the message of an incomplete form, the roles, the province list, the referral check and
// the sign-up body a complete form hands on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_shell/sign_in_b2c/persian_date_validator.h"
#include "app_shell/sign_in_b2c/update_user_profile_b2c_presenter.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/serial/json_model.h"
#include "engine/serial/scene_document.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_driver.h"
#include "infrastructure/popups/popup_message.h"
#include "services/layer/layer_one_services_installer_b2c.h"
#include "standin/account_routes.h"
#include "testing/lab_test.h"

namespace lab {
namespace {

using engine::UiDriver;
using Json = engine::Json;

// Replaces the engine's clock with a fixed one: each reading gives 10:30 on that day, so the
// "before today" step doesn't depend on when the tests run. The lambda keeps its own copies of the
// parts. The result of FromCivil is dereferenced unchecked, so pass only real dates.
void SetToday(int year, int month, int day) {
    engine::Time::SetNowSource([=] { return *engine::DateTime::FromCivil(year, month, day, 10, 30, 0); });
}

// Runs the validator through a table in the order of its steps: year is an integer, year is above
// 1300, month is an integer, day is an integer, the three form a real date, the date lies before
// today. The row "1300", "x", "x" pins that order, because the bad month and day are not reached
// once the year has failed.
TEST(PersianDateValidatorTest, TheFirstFailingStepGivesItsText) {
    // The three rows for 1404/3 hang on this day: 3/11 is today and fails, 3/12 is later and
    // fails, 3/10 is the latest date that passes. Changing the clock means changing those rows.
    SetToday(2025, 6, 1);  // 1404/3/11
    struct Case {
        const char* year;
        const char* month;
        const char* day;
        const char* error;  // "" when the date passes
        const char* why;
    };
    const Case cases[] = {
        {"", "1", "1", " سال معتبر نیست ", "an empty year"},
        {"۱۳۸۵", "1", "1", " سال معتبر نیست ", "Persian digits are not converted here"},
        {"1385.5", "1", "1", " سال معتبر نیست ", "no fractions"},
        {"99999999999", "1", "1", " سال معتبر نیست ", "too large for an integer"},
        {"1300", "x", "x", " سال باید بیشتر از ۱۳۰۰ باشد ", "1300 is not after 1300, whatever follows"},
        {"-1385", "1", "1", " سال باید بیشتر از ۱۳۰۰ باشد ", "a sign is read"},
        {"1301", "1", "1", "", "1301 passes the year step"},
        {"1385", "", "1", " ماه معتبر نیست ", "an empty month"},
        {"1385", "6", "a", " روز معتبر نیست ", "a day that is no number"},
        {"1385", "13", "1", " تاریخ تولد معتبر نیست ", "month 13"},
        {"1385", "0", "1", " تاریخ تولد معتبر نیست ", "month 0"},
        {"1385", "1", "32", " تاریخ تولد معتبر نیست ", "day 32"},
        {"1385", "7", "31", " تاریخ تولد معتبر نیست ", "Mehr has 30 days"},
        {"1402", "12", "30", " تاریخ تولد معتبر نیست ", "1402 is no leap year"},
        {"1403", "12", "30", "", "1403 is a leap year"},
        {"9379", "1", "1", " تاریخ تولد معتبر نیست ", "past the calendar's range"},
        {"1404", "3", "11", " تاریخ باید قبل از امروز باشد ", "today"},
        {"1404", "3", "12", " تاریخ باید قبل از امروز باشد ", "tomorrow"},
        {"1404", "3", "10", "", "yesterday"},
        {" 1385 ", "+6", "\t15 ", "", "blanks around and a plus sign"},
        {"1385", "- 6", "15", " ماه معتبر نیست ", "a blank after the sign"},
        {"1385", "++6", "15", " ماه معتبر نیست ", "two signs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Starts with text in it, so a passing row also proves that TryValidate empties `error`
        // and doesn't just leave it alone.
        std::string error = "left over";
        // The expected result is derived from the expected text: an empty text means the date
        // passes. The blanks at both ends of the messages belong to them and are compared too.
        EXPECT_EQ(PersianDateValidator::TryValidate(c.year, c.month, c.day, error), *c.error == '\0');
        EXPECT_EQ(error, c.error);
    }
}

// The clock matters here as well, because GregorianDate gives a date only for parts that pass
// TryValidate. 1385/6/15 lies five months of 31 days and 14 days after 1385/1/1 (2006-03-21), 169
// days in all, which is 2006-09-06. 1403/12/30 is the leap day, the last day before 1404 begins on
// 2025-03-21.
TEST(PersianDateValidatorTest, APassingDateIsWrittenInTheGregorianCalendar) {
    SetToday(2025, 6, 1);
    const struct {
        const char* year;
        const char* month;
        const char* day;
        const char* gregorian;
    } cases[] = {
        {"1380", "1", "1", "2001-03-21"},
        {"1385", "6", "15", "2006-09-06"},
        {"1403", "12", "30", "2025-03-20"},
    };
    for (const auto& c : cases) {
        auto date = PersianDateValidator::GregorianDate(c.year, c.month, c.day);
        // Must stop the test on failure, since the next line dereferences the optional.
        ASSERT_TRUE(date) << c.gregorian;
        EXPECT_EQ(PersianDateValidator::FormatGregorian(*date), c.gregorian);
    }
    EXPECT_FALSE(PersianDateValidator::GregorianDate("1404", "3", "11")) << "today does not pass";
}

// Puts the real page template under a canvas and works it by control name through UiDriver. What
// the form raises is recorded in `bodies` and `resets`, so the tests need neither the scene
// controller nor the code step.
class RegistrationFormTest : public testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        SetToday(2025, 6, 1);
        SetupLayer();
        LayerOneServicesInstallerB2C().SetupLayer();
        engine::GameObject& canvas = engine::SceneManager::GetActiveScene().CreateObject("Canvas");
        engine::RectTransform::Ensure(canvas);
        canvas.AddComponent<engine::Canvas>();
        page = &engine::Templates::Instantiate("templates/sign_in_b2c/RegisterPage", &canvas.transform());
        form = page->GetComponent<UpdateUserProfileB2CPresenter>();
        ASSERT_TRUE(form);
        // Each body is turned into JSON as it arrives, so the tests can look members up by name
        // and tell null from empty text.
        form->OnCreateUser.AddListener(
            [this](b2c::CreateUserDto body) { bodies.push_back(engine::JsonModel::ToJson(body)); });
        form->ResetModel.AddListener([this] { ++resets; });
        // The placeholder alone makes one option, so a count above one shows that the server's
        // answer is in.
        ASSERT_TRUE(RunUntil([&] { return Provinces().size() > 1; })) << "the province list arrives at start";
        // Shown as the scene shows it; the list it fetches again puts the placeholder back.
        form->cityName->SetValue(1);
        // Setup fetches the list a second time. The value was moved to 1 just before so that its
        // return to 0 marks the second answer. Without that the wait below would end at once, and
        // the late answer could undo a province that a test had already chosen.
        form->Setup();
        ASSERT_TRUE(RunUntil([&] { return form->cityName->value() == 0; }));
    }

    // The texts in list order, the placeholder at index 0 included; empty when the form has no
    // dropdown.
    std::vector<std::string> Provinces() const {
        std::vector<std::string> texts;
        if (const engine::Dropdown* list = form->cityName.Get())
            for (const auto& option : list->options()) texts.push_back(option.text);
        return texts;
    }

    // What the open message dialog says; empty when none is open.
    static std::string Dialog() {
        // A dialog that is closing counts as none, so a test doesn't read the message it has just
        // dismissed. Title and message are joined by "|", which is how the expected texts are
        // written.
        auto* popup = engine::FindObjectOfType<Popup_Message>();
        if (!popup || popup->isClosing()) return {};
        return popup->titleText->text() + "|" + popup->messageText->text();
    }

    // ASSERT leaves only this helper, not the calling test: a failed action marks the test as
    // failed and prints its reason, and the test goes on.
    static void Ok(const engine::UiActionResult& result) { ASSERT_TRUE(result) << result.reason; }

    // Runs until the dialog is open; returns what it says.
    std::string AwaitDialog() {
        // EXPECT, because ASSERT can't be used in a function that returns a value. After a timeout
        // the text is empty, and the caller's comparison fails as well.
        EXPECT_TRUE(RunUntil([] { return !Dialog().empty(); }));
        return Dialog();
    }
    // The back key closes the message dialog; runs until it is gone.
    void CloseDialog() {
        // Waits until the object itself is gone, not just closing, so that a later search for
        // Popup_Message can only find a new one.
        Ok(UiDriver::PressBack());
        ASSERT_TRUE(RunUntil([] { return engine::FindObjectOfType<Popup_Message>() == nullptr; }));
    }
    // Runs until the stand-in has had `count` requests to `path`, and a little longer for the answer.
    void AwaitRequests(const std::string& path, std::size_t count) {
        // `count` is the total for the path, not the number of new requests: a caller adds the
        // earlier ones, as in `asked + 1`.
        ASSERT_TRUE(RunUntil([&] { return server().RequestsTo(path).size() >= count; })) << path;
        Advance(0.5);
    }

    // Everything a student fills in, as a student would; the role is left as it is.
    void Fill() {
        // Typing adds to what a field already holds, so calling this twice would double the texts.
        // Index 2 in the province list is مشهد, as index 0 is the placeholder, and index 7 in the
        // grade list is هشتم.
        Ok(UiDriver::Type("FirstName", "مریم"));
        Ok(UiDriver::Type("LastName", "احمدی"));
        Ok(UiDriver::Type("Year", "1385"));
        Ok(UiDriver::Type("Month", "6"));
        Ok(UiDriver::Type("Day", "15"));
        Ok(UiDriver::Select("Province", 2));
        Ok(UiDriver::Type("City", "کاشان"));
        Ok(UiDriver::Select("Grade", 7));
        Ok(UiDriver::Type("SchoolName", "فرزانگان"));
    }

    void Submit() { Ok(UiDriver::Click("Submit")); }

    // Both pointers are set in SetUp and refer to objects of the scene, which the fixture doesn't
    // own.
    engine::GameObject* page = nullptr;
    UpdateUserProfileB2CPresenter* form = nullptr;
    // Grows by one for each OnCreateUser; tests that count per step clear it first.
    std::vector<Json> bodies;
    int resets = 0;
};

// The birth date adds one item only, the validator's first failing text, which brings its own
// blanks; hence the uneven spacing around that line. The school name is not on the list although
// the starting role shows its row. The dialog is read right after the tap, so it has to open
// within the click.
TEST_F(RegistrationFormTest, AnEmptyFormListsEveryMissingItemInOrder) {
    Submit();
    EXPECT_EQ(Dialog(),
              "اشتباه در وارد کردن اطلاعات|موارد زیر را باید پر کنید"
              "\n  نام خود را وارد کنید"
              "\n  نام خانوادگی خود را وارد کنید"
              " \n  سال معتبر نیست "
              "\n  نام شهر خود را وارد کنید"
              "\n  نام استان خود را وارد کنید"
              "\n  پایه خود را وارد کنید");
    EXPECT_TRUE(bodies.empty());
    EXPECT_EQ(UiDriver::GetText("FirstName"), "") << "the form keeps its entries";
}

TEST_F(RegistrationFormTest, OnlyTheFailedItemsAreListed) {
    Fill();
    // The digit lands behind the 15 from Fill. 150 is still an integer, so the date fails as a
    // whole and the text is the one for the birth date, not the one for the day.
    Ok(UiDriver::Type("Day", "0"));  // "150"
    // Index 0 is the placeholder and counts as no province.
    Ok(UiDriver::Select("Province", 0));
    Submit();
    EXPECT_EQ(Dialog(),
              "اشتباه در وارد کردن اطلاعات|موارد زیر را باید پر کنید"
              " \n  تاریخ تولد معتبر نیست "
              "\n  نام استان خود را وارد کنید");
    EXPECT_TRUE(bodies.empty());
}

// The names in the body differ from those on the page: the Province choice goes out as "city" and
// the City text as "address". The phone number, device id and code stay null here because the
// scene controller and the code step fill them in later.
TEST_F(RegistrationFormTest, ACompleteFormHandsOnTheSignUpBody) {
    Ok(UiDriver::Toggle("Student", true));
    Fill();
    Ok(UiDriver::Toggle("Female", true));
    Submit();
    EXPECT_EQ(Dialog(), "");
    ASSERT_EQ(bodies.size(), 1u);
    const Json expected = Json::parse(R"({
        "otp": null, "phoneNumber": null, "firstName": "مریم", "lastName": "احمدی",
        "city": "مشهد", "address": "کاشان", "degrees": "هشتم", "schoolName": "فرزانگان",
        "birthDate": "2006-09-06", "gender": "female", "referralCode": null, "deviceUuid": null,
        "role": "client-student"})");
    EXPECT_EQ(bodies[0].dump(), expected.dump()) << "every member in order, the unset ones null";

    // Setup must not bind the submit button a second time; if it did, the next tap would add two
    // bodies and the total would be 3. A province is chosen again because showing the page starts
    // the list over at the placeholder.
    form->Setup();  // the page shown again
    Ok(UiDriver::Select("Province", 1));
    Submit();
    EXPECT_EQ(bodies.size(), 2u) << "one body per tap, however often the page was shown";
}

// Teacher comes last because the form starts with it: by then its toggle is a real change from
// Student. The form is filled once, while the grade row shows, so the rows for Manager and Other
// prove that a grade chosen earlier is held back once its row is hidden.
TEST_F(RegistrationFormTest, EachRoleShowsItsRowsAndSendsItsText) {
    const struct {
        const char* toggle;
        const char* role;
        bool grade, school, job;
        bool sendsGrade;
    } roles[] = {
        {"Manager", "client-manager", false, true, false, false},
        {"Other", "client-other", false, false, true, false},
        {"Student", "client-student", true, true, false, true},
        {"Teacher", "client-teacher", true, true, false, true},
    };
    EXPECT_EQ(form->userRole(), UserRole::Teacher) << "teacher is the role the form starts with";
    EXPECT_EQ(form->userRoleName, "client-teacher");
    Fill();
    for (const auto& r : roles) {
        SCOPED_TRACE(r.toggle);
        Ok(UiDriver::Toggle(r.toggle, true));
        EXPECT_EQ(form->userRoleName, r.role);
        EXPECT_EQ(form->educationObj->activeSelf(), r.grade);
        EXPECT_EQ(form->schoolNameObj->activeSelf(), r.school);
        EXPECT_EQ(form->jobNameObj->activeSelf(), r.job);
        // Cleared for each role, so the size check below speaks of this submit alone. If no body
        // came, the dialog's text in the failure message names the item that blocked it.
        bodies.clear();
        Submit();
        ASSERT_EQ(bodies.size(), 1u) << Dialog();
        EXPECT_EQ(bodies[0]["role"], r.role);
        EXPECT_EQ(bodies[0]["degrees"], r.sendsGrade ? Json("هشتم") : Json(nullptr));
        EXPECT_EQ(bodies[0]["schoolName"], "فرزانگان") << "the school name goes for every role";
    }
}

TEST_F(RegistrationFormTest, AGradeIsRequiredOnlyOfTeachersAndStudents) {
    Fill();
    // Takes back the grade that Fill chose; -1 stands for no choice, since the list's indexes
    // start at 0.
    form->educationLevel->SetValue(-1);
    for (const char* role : {"Manager", "Other"}) {
        Ok(UiDriver::Toggle(role, true));
        Submit();
        EXPECT_EQ(Dialog(), "") << role;
    }
    // Nothing is cleared between the roles, so 2 means one body from each of them.
    EXPECT_EQ(bodies.size(), 2u);
    Ok(UiDriver::Toggle("Student", true));
    Submit();
    EXPECT_EQ(Dialog(), "اشتباه در وارد کردن اطلاعات|موارد زیر را باید پر کنید\n  پایه خود را وارد کنید");
}

// The steps build on one another. Switching Female on must also switch Male off: otherwise the
// last step, which switches Female off, would give "male" and not "other". That step also shows
// that both toggles may be off.
TEST_F(RegistrationFormTest, TheGenderIsWhicheverToggleIsOnElseOther) {
    Fill();
    const struct {
        const char* toggle;
        bool on;
        const char* gender;
    } steps[] = {{nullptr, false, "other"},
                 {"Male", true, "male"},
                 {"Female", true, "female"},
                 {"Female", false, "other"}};
    for (const auto& s : steps) {
        if (s.toggle) Ok(UiDriver::Toggle(s.toggle, s.on));
        EXPECT_EQ(form->GetGender(), s.gender);
        bodies.clear();
        Submit();
        ASSERT_EQ(bodies.size(), 1u);
        EXPECT_EQ(bodies[0]["gender"], s.gender);
    }
}

// Covers both outcomes of a new fetch: an answer rebuilds the list and returns it to the
// placeholder, while a lost answer leaves both options and choice alone. Index 3 is chosen each
// time so that a return to 0 can be seen.
TEST_F(RegistrationFormTest, TheProvincesAreTheServersCitiesAfterThePlaceholder) {
    EXPECT_EQ(Provinces(),
              (std::vector<std::string>{"استان", "تهران", "مشهد", "اصفهان", "شیراز", "تبریز", "کرج"}));
    Ok(UiDriver::Select("Province", 3));
    form->Setup();
    ASSERT_TRUE(RunUntil([&] { return form->cityName->value() == 0; }))
        << "shown again, the list starts over";
    EXPECT_EQ(Provinces().size(), 7u);

    server().Script("GET", "/corva-configs/city/all", standin::ScriptedReply::Close());
    Ok(UiDriver::Select("Province", 3));
    // Counted before Setup, so the wait below is for the fetch that Setup starts and not for an
    // earlier one.
    const std::size_t asked = server().RequestsTo("/corva-configs/city/all").size();
    form->Setup();
    AwaitRequests("/corva-configs/city/all", asked + 1);
    EXPECT_EQ(Provinces().size(), 7u) << "without an answer the options stay";
    EXPECT_EQ(form->cityName->value(), 3);
}

// Follows the code through its states: null before a check, the checked text after a pass, empty
// text after a refusal, and no change when the server doesn't answer. The field's current text is
// never what goes out by itself.
TEST_F(RegistrationFormTest, TheReferralCodeSentIsTheLastOneThatPassedTheCheck) {
    Fill();
    Submit();
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies.back()["referralCode"], nullptr) << "no check, no code";

    const std::string seeded = "LAB20002";  // the seeded consumer's own code
    Ok(UiDriver::Type("ReferralCode", seeded));
    Submit();
    EXPECT_EQ(bodies.back()["referralCode"], nullptr) << "typing alone is no check";

    Ok(UiDriver::Click("CheckReferralCode"));
    EXPECT_EQ(AwaitDialog(), "کد معرف|کد معرف با موفقیت ثبت شد");
    CloseDialog();
    // Leaves "LAB200" in the field while the body still carries "LAB20002". The next check sends
    // the shortened text and is refused.
    Ok(UiDriver::Backspace("ReferralCode", 2));
    Submit();
    EXPECT_EQ(bodies.back()["referralCode"], seeded) << "an edit after the check changes nothing";

    Ok(UiDriver::Click("CheckReferralCode"));
    EXPECT_EQ(AwaitDialog(), "کد معرف|کد معرف وارد شده صحیح نمی باشد");
    CloseDialog();
    Submit();
    EXPECT_EQ(bodies.back()["referralCode"], "") << "a failed check sends the empty text";

    server().Script("POST", "/users/check/referral-code", standin::ScriptedReply::Close());
    Ok(UiDriver::Click("CheckReferralCode"));
    // Three in all: the passed check, the refused one and this one.
    AwaitRequests("/users/check/referral-code", 3);
    EXPECT_EQ(engine::FindObjectOfType<Popup_Message>(), nullptr) << "no answer, no referral dialog";
    Submit();
    EXPECT_EQ(bodies.back()["referralCode"], "") << "and the last outcome stays";
}

// The form only raises ResetModel; changing the page is up to the listener, which in the scene is
// SignInSignUpB2CController::OnResetPage.
TEST_F(RegistrationFormTest, TheBackButtonAsksForTheNumberPage) {
    Ok(UiDriver::Click("Back"));
    EXPECT_EQ(resets, 1);
    EXPECT_TRUE(bodies.empty());
}

}  // namespace
}  // namespace lab
