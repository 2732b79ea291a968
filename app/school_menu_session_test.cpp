// The school edition's menu driven by the terminal front end on the in-process stand-in, as a
// student uses it: from a fresh install through the issued code and the preload to the road map,
// where a card offers the sample experiment's download, the download marks the card and opens the
// detail panel, whose start opens the experiment and whose back control lands in the menu again;
// the achievements and report-card tabs with a course's filter; a test level taken by taps to its
// reward and a lab report sent.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/scripted_session_fixture.h"
#include "app_shell/content_delivery/popup_download_experiment.h"
#include "engine/core/object.h"
#include "engine/ui/ui_driver.h"
#include "infrastructure/data_fields.h"
#include "infrastructure/data_manager.h"
#include "infrastructure/register_data_fields.h"

namespace lab {
namespace {

class SchoolMenuSessionTest : public testing::ScriptedSessionTest {
  protected:
    // The seeded school student signed in on this device earlier: the start runs to the menu.
    void SignIn() {
        testing::SignedInStudent student;
        student.userId = student.Subject();
        student.Put(server());
    }
};

// The percentages the download popup showed, in order, each once.
struct ProgressWatch {
    std::vector<std::string> seen;
    void operator()() {
        auto* popup = engine::FindObjectOfType<Popup_DownloadExperiment>();
        engine::Text* label = popup ? popup->progressText.Get() : nullptr;
        if (!label || label->text().empty()) return;
        if (seen.empty() || seen.back() != label->text()) seen.push_back(label->text());
    }
};

TEST_F(SchoolMenuSessionTest, AFreshInstallSignsInAndDownloadsOpensAndLeavesTheSampleFromTheRoadMap) {
    PutSampleOnTheRoadMap(5767168);
    const std::string script = FreshSchoolSignIn() + R"(tap اطلاعات درست است
expect همه
tap فیزیک
tap آزمایش نمونه
expect 5مگابایت
tap دانلود
expect دانلود شده
expect شروع آزمایش
tap شروع آزمایش
expect اطلاعات آزمایش
tap شروع
expect وزن کردن
tap ExperimentHud/BackButton
tap بازگشت
expect همه
)";
    ProgressWatch progress;
    ASSERT_EQ(Run(AppVariant::School, script, std::ref(progress), 200000), 0) << out.str();
    LetDownloadsLand();

    ASSERT_GE(progress.seen.size(), 3u) << ::testing::PrintToString(progress.seen);
    EXPECT_EQ(progress.seen.front(), "0%");
    for (std::size_t i = 1; i < progress.seen.size(); ++i)
        EXPECT_LT(std::stoi(progress.seen[i - 1]), std::stoi(progress.seen[i])) << "the percentage rises";
    EXPECT_EQ(testing::StoredValue<DownloadedExperiment>()->size(), 1u);
    ExpectTheBearerOnEveryContentRequest();
    ExpectNoSecretLogged();
}

// The lines of the screen as the student reads them.
std::string ScreenText() {
    return engine::UiDriver::Snapshot({.logicalText = true});
}

// The achievements tab lists the badge categories in rows; a course's button leaves only the rows
// with a badge of that course.
TEST_F(SchoolMenuSessionTest, TheAchievementsTabShowsTheRowsAndACourseButtonFiltersThem) {
    SignIn();
    ASSERT_EQ(Run(AppVariant::School,
                  "expect همه\n"
                  "tap دستاوردها\n"
                  "expect آزمون‌ها\n"
                  "expect گنجه\n"
                  "tap شیمی\n",
                  {}, 200000),
              0)
        << out.str();
    LetDownloadsLand();
    const std::string screen = ScreenText();
    EXPECT_NE(screen.find("آزمایش‌ها"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("آزمون‌ها"), std::string::npos) << "no chemistry badge is a test's\n"
                                                                   << screen;
    // "گنجه" names a tab of the menu too; its row has gone.
    EXPECT_EQ(screen.find("گنجه"), screen.rfind("گنجه")) << screen;
}

// The report-card tab lists each experiment with a completed item; a course's button keeps its
// rows, and "بیشتر" opens a row's lines: the missions, each test level, the lab report.
TEST_F(SchoolMenuSessionTest, TheReportCardTabShowsTheExperimentsRowAndItsDetailLines) {
    SignIn();
    ASSERT_EQ(Run(AppVariant::School,
                  "expect همه\n"
                  "tap کارنامه\n"
                  "expect نیروسنج\n"
                  "expect محلول‌ها\n"
                  "expect  3 از 9 امتیاز\n"
                  "tap فیزیک\n"
                  "tap بیشتر\n"
                  "expect انجام ماموریت\n"
                  "expect آزمون سطح1\n"
                  "expect آزمون سطح2\n"
                  "expect گزارش کار\n",
                  {}, 200000),
              0)
        << out.str();
    LetDownloadsLand();
    const std::string screen = ScreenText();
    EXPECT_NE(screen.find("نیروسنج"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("محلول‌ها"), std::string::npos) << "a chemistry row under physics\n"
                                                                   << screen;
}

// Level 1 of a downloaded experiment taken by taps to its reward and the pass look, then a lab
// report written and sent to the thanks popup.
TEST_F(SchoolMenuSessionTest, ALevelIsPassedByTapsAndALabReportIsSent) {
    SignIn();
    PutSampleOnTheRoadMap(256 * 1024, "H", 3);
    {
        DataManager store(RegisterDataFields().GetData());
        store.SetValue<DownloadedExperiment>(std::make_shared<std::vector<std::string>>(1, kSampleRoadmapId));
    }
    const std::string script = R"(expect همه
tap فیزیک
tap آزمایش نمونه
expect شروع آزمایش
tap آزمون ها
expect آزمون شماره ی 1
expect 3 سوال 9 دقیقه
tap شروع
expect شروع آزمون سطح
tap شروع آزمون
expect 1 از 5
tap کیلوگرم بر متر مکعب
tap بررسی
tap بعدی
expect 2 از 5
tap ۱
tap بررسی
tap بعدی
expect 3 از 5
tap کمتر است
tap بررسی
tap بعدی
expect 4 از 5
tap جرم بر حجم
tap بررسی
tap بعدی
expect 5 از 5
tap عسل
tap بررسی
expect نشان جدید گرفتی!
tap متوجه شدم
tap مشاهده نتیجه
expect آفرین، قبول شدی
expect + 20
tap تایید
tap گزارش کار
expect نوشتن گزارش
tap نوشتن گزارش
expect چگالی کدام مایع از همه بیشتر بود؟
type ReportInputRow1/Answer عسل
type ReportInputRow2/Answer "چون چگالی روغن از آب کمتر است"
tap ارسال
expect تایید ارسال
tap بله
expect گزارش کار با موفقیت ارسال شد
)";
    ASSERT_EQ(Run(AppVariant::School, script, {}, 200000), 0) << out.str();
    LetDownloadsLand();

    const auto submits = server().RequestsTo("/experiments-v2/H/test/1/submit");
    ASSERT_EQ(submits.size(), 1u);
    EXPECT_EQ(submits[0].Json()["answers"].size(), 5u);
    const auto reports = server().RequestsTo("/experiments-v2/H/1/submit-report");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].body.find("چون چگالی روغن از آب کمتر است"), std::string::npos) << reports[0].body;
}

}  // namespace
}  // namespace lab
