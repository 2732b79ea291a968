// The four-stroke engine scene as the student gets it: downloaded from the content server, opened by
// its key and run with its stage player's buttons to the mission-complete panel.
#include <gtest/gtest.h>

#include "engine/core/object.h"
#include "engine/ui/ui_driver.h"
#include "experiments/common/experiment_scene_testing.h"
#include "experiments/mechanics_pressure_heat/path_flow.h"
#include "experiments/mechanics_pressure_heat/playback_controller.h"
#include "experiments/mechanics_pressure_heat/stage_playback_ui.h"

namespace lab::mechanics_pressure_heat {
namespace {

using engine::UiDriver;

class EngineCycleSceneTest : public testing::ExperimentSceneTest {};

TEST_F(EngineCycleSceneTest, PlayPauseSpeedAndFourStepsCompleteTheQuest) {
    Open("EngineCycle");
    auto* playback = engine::FindObjectOfType<PlaybackController>();
    auto* fuel = engine::FindObjectOfType<FuelPathFlow>();
    auto* smoke = engine::FindObjectOfType<SmokePathOutflow>();
    ASSERT_NE(playback, nullptr);
    ASSERT_NE(fuel, nullptr);
    ASSERT_NE(smoke, nullptr);
    EXPECT_TRUE(Shown("Canvas/PlayPauseButton/PauseIcon"));
    EXPECT_TRUE(Shown("Canvas/ShortPanel/EnterMarker"));
    const engine::Transform& piston = *playback->transform().Find("Piston");
    const float pistonTop = piston.localPosition().y;

    // The fuel flows in early in the intake stroke, while the piston goes down.
    Advance(0.6);
    EXPECT_TRUE(fuel->isRunning);
    EXPECT_LT(piston.localPosition().y, pistonTop);

    Tap("Canvas/PlayPauseButton");
    EXPECT_TRUE(playback->IsPaused());
    EXPECT_TRUE(Shown("Canvas/PlayPauseButton/PlayIcon"));
    const double held = playback->PlaybackTime();
    Advance(0.5);
    EXPECT_EQ(playback->PlaybackTime(), held);
    EXPECT_EQ(DoneObjectives(), 1);
    Tap("Canvas/PlayPauseButton");
    EXPECT_FALSE(playback->IsPaused());
    Advance(0.3);

    // Fast play runs into the power stroke, the smoke going out in the exhaust stroke.
    Tap("Canvas/SpeedButton");
    EXPECT_FLOAT_EQ(playback->playbackSpeed, 2);
    Tap("Canvas/SpeedButton");
    EXPECT_FLOAT_EQ(playback->playbackSpeed, 3);
    EXPECT_TRUE(Shown("Canvas/SpeedButton/Speed3Icon"));
    EXPECT_EQ(DoneObjectives(), 2);
    ASSERT_TRUE(RunUntil([&] { return playback->PlaybackTime() > 8; }));
    EXPECT_TRUE(smoke->isRunning);

    // Four steps: each pauses at its stroke's end with the stroke's title.
    const char* titles[] = {"مرحله‌ی مکش", "مرحله‌ی تراکم",
                            "مرحله‌ی احتراق", "مرحله‌ی تخلیه"};
    // The last ends just before the loop wraps the cycle at 9.98.
    const float ends[] = {2.5f, 5, 7.5f, 9.95f};
    for (int i = 0; i < 4; ++i) {
        Tap("Canvas/StepButton");
        ASSERT_TRUE(RunUntil([&] { return playback->IsPaused(); })) << "step " << i;
        EXPECT_NEAR(playback->PlaybackTime(), ends[i], 0.011) << "step " << i;
        EXPECT_EQ(UiDriver::GetText("Canvas/LongPanel/StageTitle"), titles[i]);
    }
    ExpectMissionPanel();
}

}  // namespace
}  // namespace lab::mechanics_pressure_heat
