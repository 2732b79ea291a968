// The liquid-air distillation as the student gets it: the scene downloaded from the content server
// and opened by its key, its four step buttons pressed in order and the heat slider raised through
// its three levels to the mission-complete panel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/render/graphics.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_driver.h"
#include "experiments/chemistry_biology_earth/distillation_controller.h"
#include "experiments/chemistry_biology_earth/distillation_main_controller.h"
#include "experiments/chemistry_biology_earth/pipe_molecule_instancer.h"
#include "experiments/common/experiment_scene_testing.h"

namespace lab::chemistry_biology_earth {
namespace {

using engine::UiDriver;

// Adds two lookups by scene path to the scene fixture: whether a button can be pressed, and the
// molecule system of a named pipe.
class LiquidAirDistillationSceneTest : public testing::ExperimentSceneTest {
  protected:
    // A button that is not found counts as disabled, so a wait on it times out and the test fails
    // with the button's path.
    static bool Enabled(std::string_view button) {
        auto* object = UiDriver::Find(button);
        return object != nullptr && object->GetComponent<engine::Button>()->interactable();
    }

    static PipeMoleculeInstancer& Pipe(std::string_view name) {
        auto* object = UiDriver::Find(std::string("Experiment/Pipes/") + std::string(name));
        EXPECT_NE(object, nullptr) << name;
        return *object->GetComponent<PipeMoleculeInstancer>();
    }
};

TEST_F(LiquidAirDistillationSceneTest, TheFourStepsAndThreeHeatLevelsBoilEveryFractionOffToTheMissionPanel) {
    Open("LiquidAirDistillation");
    EXPECT_EQ(UiDriver::GetText("Canvas/Temperature"), "-200 درجه سلسیوس");
    // The draw log counts molecule instances, so zero here gives the later total a known start.
    EXPECT_EQ(engine::DrawLog::Get().instanceCount(), 0) << "no molecule before the air flows";
    auto* slider = UiDriver::Find("Canvas/HeatSliderControl/HeatSlider")->GetComponent<engine::Slider>();
    EXPECT_FALSE(slider->interactable());

    const char* buttons[] = {"Canvas/AirFlowButton", "Canvas/CompressButton", "Canvas/FreezeButton",
                             "Canvas/LiquidButton"};
    // Each press must unlock the next button within 2 s. Before the press, the later buttons are
    // checked to be still locked, and afterwards the pressed one must lock itself, so no step can
    // be skipped or repeated.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(RunUntil([&] { return Enabled(buttons[i]); }, 2)) << buttons[i];
        for (int other = i + 1; other < 4; ++other) EXPECT_FALSE(Enabled(buttons[other]));
        Tap(buttons[i]);
        EXPECT_FALSE(Enabled(buttons[i]));
    }
    EXPECT_TRUE(Pipe("AirFlowPipe").valveOpen);
    EXPECT_TRUE(Pipe("FreezingPipe").valveOpen);
    EXPECT_FLOAT_EQ(Pipe("CompressorGas").bounceFill, 1) << "filled in about a second";
    // The slider stays locked until the liquid step is over; by then the four buttons have
    // completed one objective each and the three liquids are full.
    ASSERT_TRUE(RunUntil([&] { return slider->interactable(); }, 6));
    EXPECT_EQ(DoneObjectives(), 4);
    for (const char* liquid : {"LiquidRed", "LiquidBlue", "LiquidYellow"})
        EXPECT_FLOAT_EQ(Pipe(liquid).bounceFill, 1);

    // The levels go up one at a time because a jump is refused, as the next test shows. Each
    // accepted level locks the slider, so the loop waits for it to unlock before the next slide.
    for (int level = 1; level <= 3; ++level) {
        Slide("Canvas/HeatSliderControl/HeatSlider", static_cast<float>(level));
        EXPECT_FALSE(slider->interactable()) << "locked for 2 s";
        ASSERT_TRUE(RunUntil([&] { return slider->interactable(); }, 3)) << "level " << level;
        Advance(1);
    }
    ASSERT_TRUE(RunUntil([] { return Shown("Experiment/Apparatus/ExitArrow"); }, 5)) << "the gas left";
    EXPECT_EQ(UiDriver::GetText("Canvas/Temperature"), "-183 درجه سلسیوس");
    ExpectMissionPanel();
    // Four button steps and three heat levels make seven.
    EXPECT_EQ(DoneObjectives(), 7);
    // Each fraction has moved from its liquid system to its gas pipe. The three emptied liquids
    // draw nothing, which leaves six of the nine systems at 300 instances each, 1800 in all.
    for (const char* fraction : {"Red", "Blue", "Yellow"}) {
        EXPECT_FLOAT_EQ(Pipe(std::string("Liquid") + fraction).bounceFill, 0) << fraction;
        EXPECT_FLOAT_EQ(Pipe(std::string("Gas") + fraction).bounceFill, 1) << fraction;
    }
    // Nine systems: the two flows and the compressor, the three gas pipes full.
    EXPECT_EQ(engine::DrawLog::Get().instanceCount(), 6 * 300);
}

TEST_F(LiquidAirDistillationSceneTest, AHeatLevelThatSkipsOneSnapsTheSliderBack) {
    Open("LiquidAirDistillation");
    for (const char* button :
         {"Canvas/AirFlowButton", "Canvas/CompressButton", "Canvas/FreezeButton", "Canvas/LiquidButton"}) {
        // The order and locking of the buttons are covered above; here 1.6 s between taps is
        // enough to get through the steps.
        Tap(button);
        Advance(1.6);
    }
    auto* slider = UiDriver::Find("Canvas/HeatSliderControl/HeatSlider")->GetComponent<engine::Slider>();
    ASSERT_TRUE(RunUntil([&] { return slider->interactable(); }, 6));
    // Going from 0 straight to 2 leaves out level 1. The slider must return to 0 without the 2 s
    // lock, and the controller must still hold 0 as its last level.
    Slide("Canvas/HeatSliderControl/HeatSlider", 2);
    EXPECT_FLOAT_EQ(slider->value(), 0);
    EXPECT_TRUE(slider->interactable()) << "a refused value does not lock the slider";
    auto* steps = engine::FindObjectOfType<Distillation::DistillationController>();
    EXPECT_EQ(steps->lastWaterHeatLevel, 0);
}

}  // namespace
}  // namespace lab::chemistry_biology_earth
