// Experiments of the school road map run by a signed-in student through the terminal front end on
// the in-process stand-in: the card is found under its course, the bundle downloaded and started
// from the detail panel, and the scene's quest played by taps and slides to the mission panel.
#include <gtest/gtest.h>

#include <string>

#include "app/scripted_session_fixture.h"
#include "engine/core/object.h"
#include "engine/ui/ui_driver.h"
#include "experiments/chemistry_biology_earth/pipe_molecule_instancer.h"

namespace lab {
namespace {

class SchoolExperimentSessionTest : public testing::ScriptedSessionTest {
  protected:
    void SetUp() override {
        ScriptedSessionTest::SetUp();
        testing::SignedInStudent student;
        student.userId = student.Subject();
        student.Put(server());
    }

    // The road-map card `title` under `course` downloaded and started.
    static std::string OpenFromRoadMap(const std::string& course, const std::string& title) {
        return "expect همه\ntap " + course + "\ntap " + title +
               "\ntap دانلود\nexpect شروع آزمایش\ntap شروع آزمایش\nexpect اطلاعات آزمایش\ntap شروع\n"
               // The loading dialog slides away over the scene.
               "wait 1\n";
    }

    void Publish(const std::string& folder) {
        standin::ContentShelf shelf(server().Store());
        standin::PublishContentFolder(shelf, engine::testing::SourceDir() / "content" / folder,
                                      folder + ".bundle");
    }
};

TEST_F(SchoolExperimentSessionTest, TheLiquidAirDistillationIsRunThroughItsStepsAndHeatLevels) {
    Publish("LiquidAirDistillation");
    const std::string script =
        OpenFromRoadMap("شیمی", "تقطیر جزءبه‌جزء هوای مایع") + R"(expect جریان هوا
tap Canvas/AirFlowButton
wait 1.6
tap Canvas/CompressButton
wait 1.6
tap Canvas/FreezeButton
wait 1.6
tap Canvas/LiquidButton
wait 6
slide Canvas/HeatSliderControl/HeatSlider 1
wait 3
slide Canvas/HeatSliderControl/HeatSlider 2
wait 3
slide Canvas/HeatSliderControl/HeatSlider 3
wait 4
expect -183 درجه سلسیوس
expect مأموریت در حالت سه بعدی انجام شد
)";
    ASSERT_EQ(Run(AppVariant::School, script, {}, 200000), 0) << out.str();
    for (const char* fraction : {"Red", "Blue", "Yellow"}) {
        auto* liquid = engine::UiDriver::Find(std::string("Experiment/Pipes/Liquid") + fraction);
        auto* gas = engine::UiDriver::Find(std::string("Experiment/Pipes/Gas") + fraction);
        ASSERT_TRUE(liquid != nullptr && gas != nullptr) << fraction;
        using Pipe = chemistry_biology_earth::PipeMoleculeInstancer;
        EXPECT_FLOAT_EQ(liquid->GetComponent<Pipe>()->bounceFill, 0) << fraction << " boiled off";
        EXPECT_FLOAT_EQ(gas->GetComponent<Pipe>()->bounceFill, 1) << fraction;
    }
    LetDownloadsLand();
    EXPECT_EQ(server().RequestsTo("/storage/addressables/LiquidAirDistillation.bundle").size(), 1u);
}

}  // namespace
}  // namespace lab
