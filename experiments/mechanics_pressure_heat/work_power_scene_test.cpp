// The work and power experiments as the student gets them: each scene downloaded from the content
// server and opened by its key, run with its sliders and buttons to the mission-complete panel.
#include <gtest/gtest.h>

#include <string_view>

#include "engine/core/object.h"
#include "engine/render/line_renderer.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_driver.h"
#include "experiments/common/experiment_scene_testing.h"
#include "experiments/mechanics_pressure_heat/power_experiment_controller.h"
#include "experiments/mechanics_pressure_heat/work_experiment_controller.h"

namespace lab::mechanics_pressure_heat {
namespace {

using engine::UiDriver;

// Shared opening step for both experiments: the scene is given time to settle so that its play
// button is there before a test taps it.
class WorkPowerSceneTest : public testing::ExperimentSceneTest {
  protected:
    void OpenAndSettle(std::string_view key) {
        Open(key);
        // Play comes back half a second after the controller is made.
        Advance(0.4);
    }
};

// The first run uses 60 degrees and the second 30. The slider has to move between them, because
// the controller reports the objective again only after a changed choice; two runs with the same
// choice would leave the quest at step 1.
TEST_F(WorkPowerSceneTest, TwoWorkRunsWithDifferentChoicesCompleteTheWorkQuest) {
    OpenAndSettle("WorkExperiment");
    auto* work = engine::FindObjectOfType<WorkExperimentController>();
    ASSERT_NE(work, nullptr);
    auto* rope = UiDriver::Find("Rope");
    ASSERT_NE(rope, nullptr);
    EXPECT_EQ(rope->transform().parent(), nullptr) << "the scale check freed the rope";
    EXPECT_FLOAT_EQ(rope->GetComponent<engine::LineRenderer>()->startWidth, 0.02f);
    EXPECT_EQ(UiDriver::GetText("Canvas/AngleText"), "0°");
    EXPECT_EQ(UiDriver::GetText("Canvas/ForceText"), "10N");

    Slide("Canvas/AngleSliderControl/AngleSlider", 2);
    // The pulley takes 0.5 s to reach its new height and the readout measures the rope as it
    // moves, so the text is settled only after that.
    Advance(0.6);
    EXPECT_EQ(UiDriver::GetText("Canvas/AngleText"), "60°") << "the readout follows the raised pulley";
    Tap("Canvas/PlayButton");
    EXPECT_FALSE(Shown("Canvas/PlayButton"));
    EXPECT_FALSE(Shown("Canvas/ResetButton"));
    // The slider is looked up once and the pointer kept, since the same slider is checked again
    // after the reset.
    auto* angleSlider =
        UiDriver::Find("Canvas/AngleSliderControl/AngleSlider")->GetComponent<engine::Slider>();
    EXPECT_FALSE(angleSlider->interactable());
    // The return of the reset button marks the end of a run, and the result texts are written by
    // then, so they can be read straight away.
    ASSERT_TRUE(RunUntil([&] { return Shown("Canvas/ResetButton"); }, 4));
    EXPECT_EQ(UiDriver::GetText("Canvas/Result/Formula"), "10 * 2 * Cos(60) =  10");
    EXPECT_EQ(UiDriver::GetText("Canvas/Result/Work"), "10 J");
    EXPECT_EQ(quest->quest->Objectives.front()->CurrentStep, 1);

    Tap("Canvas/ResetButton");
    ASSERT_TRUE(RunUntil([&] { return Shown("Canvas/PlayButton"); }, 1));
    EXPECT_TRUE(angleSlider->interactable());
    // Index 1 is 30 degrees: 2 x 10 x cos(30) = 17.32, shown as 17.
    Slide("Canvas/AngleSliderControl/AngleSlider", 1);
    Advance(0.6);
    Tap("Canvas/PlayButton");
    ASSERT_TRUE(RunUntil([&] { return Shown("Canvas/ResetButton"); }, 4));
    EXPECT_EQ(UiDriver::GetText("Canvas/Result/Work"), "17 J");
    EXPECT_EQ(DoneObjectives(), 1);
    ExpectMissionPanel();
}

// Each motor does the same 300 J of work in a different time: 150 W x 2 s, 300 W x 1 s and 600 W x
// 0.5 s. That is why the work text is the same in each pass while the time changes.
TEST_F(WorkPowerSceneTest, EachMotorLiftsTheLoadAndTheThreeRunsCompleteThePowerQuest) {
    OpenAndSettle("PowerExperiment");
    auto* power = engine::FindObjectOfType<PowerExperimentController>();
    ASSERT_NE(power, nullptr);
    EXPECT_TRUE(Shown("Canvas/PlayButton"));

    // The texts are compared exactly, including their leading and trailing spaces. The run field
    // repeats the seconds as a number, because the loop waits by it.
    const struct {
        float slider;
        const char* motor;
        const char* seconds;
        double run;
    } motors[] = {{0, "توان موتور: 150 ,وات", " زمان جابجایی : 2 ثانیه ", 2},
                  {1, "توان موتور: 300 ,وات", " زمان جابجایی : 1 ثانیه ", 1},
                  {2, "توان موتور: 600 ,وات", " زمان جابجایی : 0.5 ثانیه ", 0.5}};
    int runs = 0;
    for (const auto& m : motors) {
        Slide("Canvas/MotorSliderControl/MotorSlider", m.slider);
        EXPECT_EQ(UiDriver::GetText("Canvas/MotorPowerText"), m.motor);
        Tap("Canvas/PlayButton");
        EXPECT_FALSE(Shown("Canvas/PlayButton"));
        Advance(m.run + 0.1);
        EXPECT_EQ(UiDriver::GetText("Canvas/WorkObj/TimeLine"), m.seconds);
        EXPECT_EQ(UiDriver::GetText("Canvas/WorkObj/Work"), "300 ژول");
        EXPECT_FALSE(Shown("Canvas/ResetButton")) << "the run resets itself";
        // Each motor's run completes one objective of its own, so the count must rise by exactly
        // one per pass.
        EXPECT_EQ(DoneObjectives(), ++runs);
        ASSERT_TRUE(RunUntil([&] { return Shown("Canvas/PlayButton"); }, 1));
    }
    // The counter still holds the time of the last motor, 0.5 s.
    EXPECT_EQ(UiDriver::GetText("Canvas/TimeCounter"), "0.5");
    ExpectMissionPanel();
}

}  // namespace
}  // namespace lab::mechanics_pressure_heat
