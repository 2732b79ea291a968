// The school edition's menu driven by the terminal front end on the in-process stand-in, as a
// student uses it: from a fresh install through the issued code and the preload to the road map,
// where a card offers the sample experiment's download, the download marks the card and opens the
// detail panel, whose start opens the experiment and whose back control lands in the menu again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/scripted_session_fixture.h"
#include "app_shell/content_delivery/popup_download_experiment.h"
#include "engine/core/object.h"
#include "engine/ui/ui_driver.h"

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
expect Sample experiment (placeholder)
tap Back to the start scene
expect همه
)";
    ProgressWatch progress;
    ASSERT_EQ(Run(AppVariant::School, script, std::ref(progress), 200000), 0) << out.str();
    LetCardPicturesLand();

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
    LetCardPicturesLand();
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
    LetCardPicturesLand();
    const std::string screen = ScreenText();
    EXPECT_NE(screen.find("نیروسنج"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("محلول‌ها"), std::string::npos) << "a chemistry row under physics\n"
                                                                   << screen;
}

}  // namespace
}  // namespace lab
