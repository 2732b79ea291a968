// The earth-science scenes run by a signed-in student through the terminal front end on the
// in-process stand-in: each card found at the end of the chemistry list, its bundle downloaded and
// started, and the scene played by drags and taps to the mission panel.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/scripted_session_fixture.h"

namespace lab {
namespace {

class EarthScienceSessionTest : public testing::ScriptedSessionTest {
  protected:
    void SetUp() override {
        ScriptedSessionTest::SetUp();
        testing::SignedInStudent student;
        student.userId = student.Subject();
        student.Put(server());
        standin::ContentShelf shelf(server().Store());
        standin::PublishContentFolder(shelf, engine::testing::SourceDir() / "content" / "EarthScience",
                                      "EarthScience.bundle");
    }

    // The card `title`, near the end of the chemistry list, reached by pushing the list up `pushes`
    // times as a finger does, downloaded and started; then `steps` to the mission panel.
    void RunToMissionPanel(const std::string& title, const std::string& shown, const std::string& steps,
                           int pushes = kPushesToTheEndOfChemistry) {
        std::string script = "expect همه\ntap شیمی\n";
        for (int i = 0; i < pushes; ++i) script += "drag Canvas/Menu/Pages/HomePage/RoadMapView 0 900\n";
        script +=
            "tap " + title +
            "\ntap دانلود\nexpect شروع آزمایش\ntap شروع آزمایش\nexpect اطلاعات آزمایش\ntap شروع\nwait 1\n" +
            "expect " + shown + "\n" + steps + "expect مأموریت در حالت سه بعدی انجام شد\n";
        ASSERT_EQ(Run(AppVariant::School, script, {}, 200000), 0) << out.str() << err.str();
        LetDownloadsLand();
        EXPECT_EQ(server().RequestsTo("/storage/addressables/EarthScience.bundle").size(), 1u);
    }

    static constexpr int kPushesToTheEndOfChemistry = 4;
    // The rock and the minerals come before the burning benches, above the list's last four.
    static constexpr int kPushesToTheRockCards = 3;
};

TEST_F(EarthScienceSessionTest, TheRockIsStruckUntilEveryZoneIsCleared) {
    // The loading dialog is still sliding away when the scene's hint shows.
    std::string blows = "wait 1\n";
    for (const char* zone : {"Zone1", "Zone2", "Zone3"})
        for (int i = 0; i < 3; ++i)
            blows += std::string("drag Experiment/Hammer Experiment/Rock/") + zone + " 0.3\n";
    RunToMissionPanel("کاوش در سنگ", "چکش را روی سنگ بکش", blows, kPushesToTheRockCards);
}

TEST_F(EarthScienceSessionTest, EveryMineralIsSeenAndItsDescriptionClosed) {
    std::string steps = "expect کوارتز\n";
    for (const char* next : {"فلدسپار", "میکا", "کلسیت"})
        steps += std::string("tap بستن\nwait 0.6\ntap بعدی\nexpect ") + next + "\n";
    steps += "tap بستن\nwait 0.6\n";
    RunToMissionPanel("کانی‌ها", "کانی‌ها را ببین", steps, kPushesToTheRockCards);
}

TEST_F(EarthScienceSessionTest, BothPlateButtonsArePressedAndWatched) {
    RunToMissionPanel("حرکت ورقه‌های زمین", "به سوی هم حرکت بده",
                      "tap Canvas/MoveOnTopButton\nwait 5.5\ntap Canvas/MoveToEachOtherButton\nwait 5.5\n");
}

TEST_F(EarthScienceSessionTest, TheBagsAreClickedForEachMixtureAndThePotsWatered) {
    // The loading dialog is still sliding away when the scene's hint shows.
    std::string steps = "wait 1\n";
    for (const char* mixture :
         {"SandBag SandBag SandBag", "ClayBag SandBag ClayBag", "ClayBag ClayBag ClayBag"}) {
        std::istringstream bags(mixture);
        for (std::string bag; bags >> bag;) steps += "hold Experiment/" + bag + " 0.05\nwait 4.2\n";
        steps += "wait 6.2\n";
    }
    steps += "expect 2 واحد خاک  رس\ntap Canvas/WateringButton\nwait 14\n";
    RunToMissionPanel("نفوذپذیری خاک", "روی کیسه‌های ماسه و خاک رس بزن", steps);
}

}  // namespace
}  // namespace lab
