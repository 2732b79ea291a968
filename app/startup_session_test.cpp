// Both variants started as the executables start them, driven by the terminal driver's commands on
// the in-process stand-in: a fresh school install signs in through the slides, the number and the
// issued code to the preload and the menu; a fresh consumer install signs up through the
// registration form and is renewed at the next start; an account bound to another device is
// released and signed in again in either variant; a signed-in consumer runs through the preload to
// the menu; and from the consumer menu's worlds a signed-in consumer downloads, opens and leaves the
// sample experiment.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_variant.h"
#include "app/placeholder_scenes.h"
#include "app/terminal_driver.h"
#include "app_shell/content_delivery/addressable_boot_strap.h"
#include "app_shell/startup/signed_in_student.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/serial/scene_document.h"
#include "engine/ui/ui_driver.h"
#include "infrastructure/data_fields.h"
#include "standin/account_routes.h"
#include "standin/content_pack.h"
#include "standin/content_shelf.h"
#include "testing/lab_test.h"

namespace lab {
namespace {

class StartUpSessionTest : public testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        engine::SceneDocument::InstallSceneResolver();
    }

    standin::StandInServer::Options StandInOptions() const override {
        standin::StandInServer::Options options;
        options.fixedOneTimeCode = kFixedCode;
        return options;
    }

    static constexpr const char* kFixedCode = "24680";

    // Starts the variant's first scene and runs the script to its end; the driver's exit code.
    // `everyFrame` runs after each frame.
    int Run(AppVariant variant, const std::string& script, const std::function<void()>& everyFrame = {}) {
        // As the executables start: the content hooks are set before the first scene.
        AddressableBootStrap::Init();
        engine::SceneManager::LoadScene(std::string(FirstSceneName(variant)));
        TerminalSettings settings;
        settings.scripted = true;
        // Frames here run on a fake clock; the stand-in answers in wall time.
        settings.expectTimeout = 60.0;
        TerminalDriver driver(out, err, settings);
        if (!driver.LoadScript(script)) return -1;
        // The codes the stand-in issues reach the phone as text messages, which the script reads
        // before it types them.
        standin::SetOneTimeCodeAnnouncer([&driver](const std::string& phoneNumber, const std::string& code) {
            driver.DeliverMessage("one-time code for " + phoneNumber + ": " + code);
        });
        for (int i = 0; i < 20000 && driver.Tick(); ++i) {
            engine::Runtime::Get().Step();
            if (everyFrame) everyFrame();
        }
        standin::SetOneTimeCodeAnnouncer(nullptr);
        return driver.exitCode();
    }

    // Neither the code nor the stored tokens reach a log line.
    void ExpectNoSecretLogged() {
        std::vector<std::string> secrets = {kFixedCode, testing::StoredValue<AccessToken>().value_or("?"),
                                            testing::StoredValue<RefreshToken>().value_or("?")};
        const std::string baseUrl = server().BaseUrl();  // its port may hold the code's digits
        for (const auto& line : log().Lines()) {
            std::string text = line.text;
            for (auto at = text.find(baseUrl); at != std::string::npos; at = text.find(baseUrl, at))
                text.erase(at, baseUrl.size());
            for (const auto& secret : secrets) {
                if (secret.empty()) continue;
                EXPECT_EQ(text.find(secret), std::string::npos) << "logged: " << line.text;
            }
        }
    }

    std::ostringstream out;
    std::ostringstream err;
};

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
    const std::string script = std::string(R"(expect آزمایشگاه در جیب شما
tap بعدی
tap بعدی
tap ورود
toggle WithSchool on
tap ادامه
type NumberField ۰۹۱۲۱۱۱۱۱۱۱
tap دریافت کد
expect تأیید شماره موبایل
sms )") + kFixedCode + R"(
type CodeInput )" + kFixedCode +
                               R"(
tap تأیید
expect اطلاعات شما را درست وارد کرده‌ایم؟
expect دبیرستان علامه حلی
tap اطلاعات درست است
expect همه
wait 2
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
        "tap اطلاعات درست است\nexpect همه\nwait 2\n";
    EXPECT_EQ(Run(AppVariant::School, script), 0) << out.str();
    EXPECT_EQ(server().RequestsTo("/users/change-device").size(), 2u);
    EXPECT_EQ(testing::StoredValue<UserId>().value_or(""), "u-school-bound");
    ExpectNoSecretLogged();
}

// A consumer who signed in earlier runs through the preload to the menu, renewed.
TEST_F(StartUpSessionTest, ASignedInConsumerReachesTheMenuRenewed) {
    testing::SignedInStudent student;
    student.school = false;
    student.userId = student.Subject();
    student.Put(server());
    EXPECT_EQ(Run(AppVariant::Consumer, "expect دنیای حرکت\nwait 2\n"), 0) << out.str();
    EXPECT_NE(testing::StoredValue<AccessToken>().value_or(""), student.accessToken);
    EXPECT_EQ(testing::StoredValue<IsUserRegisterCompleted>(), 1);
}

// A signed-in consumer picks the first world in the worlds panel and its sample experiment: the
// download offer, the download, the detail panel, the launch popup. The experiment opens, and its
// back button lands in the menu again, which reopens the experiment's panel. Every content request
// carries the sign-in renewed at this start.
TEST_F(StartUpSessionTest, TheSampleExperimentIsDownloadedOpenedAndLeftWithTheRenewedBearer) {
    standin::ContentShelf shelf(server().Store());
    standin::PublishOptions options;
    options.padToBytes = 256 * 1024;
    standin::PublishContentFolder(shelf, engine::testing::SourceDir() / "content" / kSampleExperimentKey,
                                  "placeholderexperiment.bundle", options);
    testing::SignedInStudent student;
    student.school = false;
    student.userId = student.Subject();
    student.Put(server());
    const std::string script =
        "expect دنیای حرکت\n"
        "tap دنیای حرکت\n"
        "wait 1\n"
        "tap قانون دوم نیوتن\n"
        "expect 0مگابایت\n"
        "tap دانلود\n"
        "expect شروع آزمایش\n"
        "tap شروع آزمایش\n"
        "expect اطلاعات آزمایش\n"
        "tap شروع\n"
        "expect Sample experiment (placeholder)\n"
        "tap Back to the start scene\n"
        "expect شروع آزمایش\n"
        "wait 2\n";
    ASSERT_EQ(Run(AppVariant::Consumer, script), 0) << out.str();

    EXPECT_EQ(testing::StoredValue<DownloadedExperiment>()->size(), 1u);
    const std::string renewed = testing::StoredValue<AccessToken>().value_or("");
    ASSERT_FALSE(renewed.empty());
    ASSERT_NE(renewed, student.accessToken);
    for (const char* path :
         {"/storage/addressables/catalog.json", "/storage/addressables/placeholderexperiment.bundle"}) {
        const auto requests = server().RequestsTo(path);
        ASSERT_EQ(requests.size(), 1u) << path;
        EXPECT_EQ(requests[0].Header("Authorization"), "Bearer " + renewed) << path;
    }
}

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

    // The menu is still up when the script starts: the preload's figure shows the start ran again.
    EXPECT_EQ(Run(AppVariant::Consumer, "expect 0%\nexpect دنیای حرکت\nwait 2\n"), 0) << out.str();
    const auto renewals = server().RequestsTo("/auth/refresh");
    ASSERT_EQ(renewals.size(), 2u);
    EXPECT_NE(renewals[1].body.find(renewed), std::string::npos) << renewals[1].body;
    EXPECT_NE(testing::StoredValue<RefreshToken>().value_or(""), renewed);
}

}  // namespace
}  // namespace lab
