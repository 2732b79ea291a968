// Both variants started as the executables start them, driven by the terminal driver's commands on
// the in-process stand-in: a fresh school install signs in through the slides, the number and the
// issued code to the preload and the school menu; a fresh consumer install signs up through
// the registration form and is renewed at the next start; an account bound to another device is
// released and signed in again in either variant; a signed-in consumer runs through the preload to
// the menu; and from the consumer menu's worlds or the school road map a signed-in
// student downloads, opens and leaves the sample experiment.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/scripted_session_fixture.h"
#include "app_shell/startup/signed_in_student.h"
#include "engine/ui/ui_driver.h"
#include "infrastructure/data_fields.h"
#include "standin/account_routes.h"

namespace lab {
namespace {

class StartUpSessionTest : public testing::ScriptedSessionTest {};

// The consumer's number page, and the code page once the number was sent.
std::string ConsumerCodeFor(const std::string& typedNumber, const std::string& code) {
    return "expect ورود یا ثبت نام\ntype PhoneNumber " + typedNumber +
           "\ntap SendOtp\nexpect کد پیامک شده را وارد کنید\nsms " + code + "\ntype Code " + code +
           "\ntap SubmitCode\n";
}

// The release popup from its number to its code, with the stand-in's code.
std::string ReleaseOf(const std::string& number, const std::string& code) {
    return "expect انتقال حساب به این دستگاه\ntype ReleaseNumber " + number +
           "\ntap SendRelease\nexpect کد تایید انتقال را وارد کنید\nsms " + code + "\ntype ReleaseCode " +
           code + "\ntap SubmitRelease\n";
}

// The script a student's first start reads as: three slides, the with-school page, the number in
// Persian digits, the code the stand-in sent, the profile confirmed, the preload, the menu.
TEST_F(StartUpSessionTest, AFreshSchoolInstallSignsInToTheMenu) {
    const std::string script = FreshSchoolSignIn() + R"(expect دبیرستان علامه حلی
tap اطلاعات درست است
expect همه
)";
    std::vector<std::string> percentages;
    auto watchProgress = [&percentages] {
        engine::GameObject* progress = engine::UiDriver::FindByPath("Canvas/InterAccessOk/ProgressText");
        if (!progress || !progress->activeInHierarchy()) return;
        const std::string shown = engine::UiDriver::GetText("Canvas/InterAccessOk/ProgressText");
        if (!shown.empty() && (percentages.empty() || percentages.back() != shown))
            percentages.push_back(shown);
    };
    EXPECT_EQ(Run(AppVariant::School, script, watchProgress), 0) << out.str();
    LetDownloadsLand();
    EXPECT_EQ(server().RequestsTo("/auth/refresh").size(), 0u);
    EXPECT_EQ(server().RequestsTo("/corva-configs").size(), 0u)
        << "a student who must sign in is not checked";
    ASSERT_EQ(server().RequestsTo("/users/check").size(), 1u);
    EXPECT_EQ(server().RequestsTo("/users/check")[0].Json()["phoneNumber"], "09121111111");
    // A frame may take more than one step: what was seen is the steps' sequence, in order.
    const std::vector<std::string> steps = {"0%", "16%", "33%", "50%", "66%", "83%"};
    ASSERT_FALSE(percentages.empty());
    EXPECT_EQ(percentages.front(), "0%");
    auto next = steps.begin();
    for (const std::string& seen : percentages) {
        next = std::find(next, steps.end(), seen);
        EXPECT_NE(next, steps.end()) << seen << " out of order in " << ::testing::PrintToString(percentages);
    }
    EXPECT_EQ(testing::StoredValue<IsUserRegisterCompleted>(), 1);
    ExpectNoSecretLogged();
}

// A new consumer: checked for an update, not renewed; the number in Arabic-Indic digits, the form,
// the code the stand-in sent, the preload. Only the next start's renewal marks the sign-up done.
TEST_F(StartUpSessionTest, AFreshConsumerInstallSignsUpAndTheNextStartRenews) {
    const std::string script = std::string(R"(expect ورود یا ثبت نام
type PhoneNumber ٠٩١٢٧٦٥٤٣٢١
tap SendOtp
expect تاریخ تولد
toggle Student on
type FirstName مریم
type LastName احمدی
type Year 1385
type Month 6
type Day 15
toggle Female on
type City کاشان
select Grade 7
type SchoolName "مدرسه فرزانگان"
select Province 3
tap Submit
expect کد پیامک شده را وارد کنید
sms )") + kFixedCode + R"(
type Code )" + kFixedCode + R"(
tap SubmitCode
expect دنیای حرکت
wait 2
)";
    EXPECT_EQ(Run(AppVariant::Consumer, script), 0) << out.str();
    EXPECT_EQ(server().RequestsTo("/corva-configs").size(), 1u);
    EXPECT_EQ(server().RequestsTo("/auth/refresh").size(), 0u);
    ASSERT_EQ(server().RequestsTo("/users").size(), 1u);
    const auto body = server().RequestsTo("/users")[0].Json();
    EXPECT_EQ(body["phoneNumber"], "09127654321");
    EXPECT_EQ(body["otp"], kFixedCode);
    EXPECT_EQ(body["city"], "اصفهان");
    EXPECT_EQ(body["referralCode"], nullptr);
    EXPECT_EQ(body["role"], "client-student");
    EXPECT_NE(testing::StoredValue<IsUserRegisterCompleted>(), 1);
    ExpectNoSecretLogged();

    // The next start renews the sign-up's tokens, which marks the consumer registered; the preload
    // follows, no sign-in.
    EXPECT_EQ(Run(AppVariant::Consumer, "expect 50%\nexpect دنیای حرکت\nwait 2\n"), 0) << out.str();
    EXPECT_EQ(server().RequestsTo("/auth/refresh").size(), 1u);
    EXPECT_EQ(testing::StoredValue<IsUserRegisterCompleted>(), 1);
}

TEST_F(StartUpSessionTest, ABoundConsumerAccountIsReleasedAndSignsInAgain) {
    const std::string phone(standin::BoundConsumerPhone);
    const std::string script = ConsumerCodeFor(phone, kFixedCode) + ReleaseOf(phone, kFixedCode) +
                               "expect ورود یا ثبت نام\ntap SendOtp\nexpect کد پیامک شده را وارد کنید\n"
                               "sms " +
                               kFixedCode + "\ntype Code " + kFixedCode +
                               "\ntap SubmitCode\n"
                               "expect دنیای حرکت\nwait 2\n";
    EXPECT_EQ(Run(AppVariant::Consumer, script), 0) << out.str();
    EXPECT_EQ(server().RequestsTo("/users/change-device").size(), 2u);
    EXPECT_EQ(testing::StoredValue<UserId>().value_or(""), "u-consumer-bound");
    ExpectNoSecretLogged();
}

TEST_F(StartUpSessionTest, ABoundSchoolAccountIsReleasedAndSignsInAgain) {
    const std::string phone(standin::BoundSchoolPhone);
    const std::string code = kFixedCode;
    const std::string script =
        "expect آزمایشگاه در جیب شما\ntap بعدی\ntap بعدی\ntap ورود\n"
        "toggle WithSchool on\ntap ادامه\ntype NumberField " +
        phone + "\ntap دریافت کد\nexpect تأیید شماره موبایل\nsms " + code + "\ntype CodeInput " + code +
        "\ntap تأیید\n" + ReleaseOf(phone, code) + "tap دریافت کد\nexpect 44\nsms " + code +
        "\ntype CodeInput " + code +
        "\ntap تأیید\nexpect اطلاعات شما را درست وارد کرده‌ایم؟\n"
        "tap اطلاعات درست است\nexpect همه\n";
    EXPECT_EQ(Run(AppVariant::School, script), 0) << out.str();
    LetDownloadsLand();
    EXPECT_EQ(server().RequestsTo("/users/change-device").size(), 2u);
    EXPECT_EQ(testing::StoredValue<UserId>().value_or(""), "u-school-bound");
    ExpectNoSecretLogged();
}

// A consumer who signed in earlier runs through the preload to the menu placeholder, renewed.
TEST_F(StartUpSessionTest, ASignedInConsumerReachesTheMenuPlaceholderRenewed) {
    testing::SignedInStudent student;
    student.school = false;
    student.userId = student.Subject();
    student.Put(server());
    EXPECT_EQ(Run(AppVariant::Consumer, "expect دنیای حرکت\nwait 2\n"), 0) << out.str();
    EXPECT_NE(testing::StoredValue<AccessToken>().value_or(""), student.accessToken);
    EXPECT_EQ(testing::StoredValue<IsUserRegisterCompleted>(), 1);
}

// A signed-in student of either variant reaches the menu, which offers the sample experiment: the
// download offer, the download, the launch popup (at school through the road-map card and the
// detail panel). The experiment opens, and its back button lands in the variant's menu again. Every
// content request carries the sign-in renewed at this start.
class ContentSessionTest : public StartUpSessionTest, public ::testing::WithParamInterface<AppVariant> {};

TEST_P(ContentSessionTest, TheSampleExperimentIsDownloadedOpenedAndLeftWithTheRenewedBearer) {
    const bool school = GetParam() == AppVariant::School;
    // The consumer's first world offers the sample; the school road map lists it as a card.
    PutSampleOnTheRoadMap(256 * 1024);
    testing::SignedInStudent student;
    student.school = school;
    student.userId = student.Subject();
    student.Put(server());
    const std::string script = school ? "expect همه\n"
                                        "tap فیزیک\n"
                                        "tap آزمایش نمونه\n"
                                        "expect 0مگابایت\n"
                                        "tap دانلود\n"
                                        "expect شروع آزمایش\n"
                                        "tap شروع آزمایش\n"
                                        "expect اطلاعات آزمایش\n"
                                        "tap شروع\n"
                                        "expect وزن کردن\n"
                                        "tap ExperimentHud/BackButton\n"
                                        "tap بازگشت\n"
                                        "expect همه\n"
                                      : "expect دنیای حرکت\n"
                                        "tap دنیای حرکت\n"
                                        "wait 1\n"
                                        "tap قانون دوم نیوتن\n"
                                        "expect 0مگابایت\n"
                                        "tap دانلود\n"
                                        "expect شروع آزمایش\n"
                                        "tap شروع آزمایش\n"
                                        "expect اطلاعات آزمایش\n"
                                        "tap شروع\n"
                                        "expect وزن کردن\n"
                                        "tap ExperimentHud/BackButton\n"
                                        "tap بازگشت\n"
                                        "expect شروع آزمایش\n"
                                        "wait 2\n";
    ASSERT_EQ(Run(GetParam(), script, {}, 200000), 0) << out.str();
    if (school) LetDownloadsLand();

    EXPECT_EQ(testing::StoredValue<DownloadedExperiment>()->size(), 1u);
    const std::string renewed = testing::StoredValue<AccessToken>().value_or("");
    ASSERT_NE(renewed, student.accessToken);
    ExpectTheBearerOnEveryContentRequest();
}

INSTANTIATE_TEST_SUITE_P(BothVariants, ContentSessionTest,
                         ::testing::Values(AppVariant::School, AppVariant::Consumer),
                         [](const ::testing::TestParamInfo<AppVariant>& info) {
                             return info.param == AppVariant::School ? "School" : "Consumer";
                         });

// The renewal rotates the refresh token: the next start must send the one the last renewal stored,
// or the stand-in, which closed the old session, refuses it.
TEST_F(StartUpSessionTest, TheNextStartSendsTheRenewedRefreshToken) {
    testing::SignedInStudent student;
    student.school = false;
    student.userId = student.Subject();
    student.Put(server());
    ASSERT_EQ(Run(AppVariant::Consumer, "expect دنیای حرکت\nwait 2\n"), 0) << out.str();
    const std::string renewed = testing::StoredValue<RefreshToken>().value_or("");
    ASSERT_FALSE(renewed.empty());
    ASSERT_NE(renewed, student.refreshToken);

    // The menu placeholder is still up when the script starts: the preload's figure shows the
    // start ran again.
    EXPECT_EQ(Run(AppVariant::Consumer, "expect 0%\nexpect دنیای حرکت\nwait 2\n"), 0) << out.str();
    const auto renewals = server().RequestsTo("/auth/refresh");
    ASSERT_EQ(renewals.size(), 2u);
    EXPECT_NE(renewals[1].body.find(renewed), std::string::npos) << renewals[1].body;
    EXPECT_NE(testing::StoredValue<RefreshToken>().value_or(""), renewed);
}

}  // namespace
}  // namespace lab
