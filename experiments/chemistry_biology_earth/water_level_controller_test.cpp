/*
 * Runs the level controller on a small column through simulated time and checks the level, the
 * material's cut height, the fraction progress and the pipe fillings. The holder object stays
 * inactive during SetUp, so a test can change targets, lists and durations before Begin activates
 * it. Fill goes further and completes a rise from zero, which the pipe coupling needs. The timings
 * rest on a default transition of 2 s and frames of 0.01 s, and the waits run slightly past each
 * end to take in the closing frame.
 */
#include "experiments/chemistry_biology_earth/water_level_controller.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/render/shader.h"
#include "testing/lab_test.h"

namespace lab::chemistry_biology_earth {
namespace {

using engine::GameObject;
using engine::Vector3;

// Three liquid pipes (each with its first point at local height 1) and three gas pipes.
class WaterLevelControllerTest : public testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        holder = &GameObject::Create("Column");
        holder->SetActive(false);
        level = &holder->AddComponent<WaterLevelController>();
        level->levelMaterial = std::make_shared<engine::Material>();
        // Lies between the targets 0.5 and 1.0, so from here slider values 1 and 2 go down and 3
        // goes up.
        level->waterValue = 0.9f;
        for (int i = 0; i < 3; ++i) {
            liquids.push_back(&Pipe("Liquid" + std::to_string(i), true));
            gases.push_back(&Pipe("Gas" + std::to_string(i), false));
            level->waterMovingsystem.push_back(liquids.back());
            level->fillGas.push_back(gases.back());
        }
        // Only the fraction is noted, which is enough to tell whether any progress was reported.
        level->onDownProgressChanged.AddListener(
            [this](int fraction, float) { notified.push_back(fraction); });
    }

    // The pipe objects stay inactive; the tests read only the fields and points that the
    // controller changes on them.
    PipeMoleculeInstancer& Pipe(const std::string& name, bool withPoint) {
        auto& object = GameObject::Create(name);
        object.SetActive(false);
        auto& pipe = object.AddComponent<PipeMoleculeInstancer>();
        if (withPoint) {
            auto& point = GameObject::Create("Point", object);
            point.transform().SetLocalPosition(Vector3(0, 1, 0));
            pipe.points.push_back(&point.transform());
        }
        return pipe;
    }

    void Begin() {
        holder->SetActive(true);
        Step();
    }

    // The rise from zero run to its end, the column full.
    void Fill() {
        Begin();
        level->StartFromZero();
        // Covers the 2 s transition and its closing frame, provided `startDelay` is still 0.
        Advance(2.1);
        // A failed ASSERT leaves only this helper, so the calling test would still run on.
        ASSERT_TRUE(level->waterfill);
    }

    float Cut() const { return level->levelMaterial->GetFloat("_CutHeight"); }
    float FirstPointY(int pipe) const { return liquids[pipe]->points.front()->localPosition().y; }

    GameObject* holder = nullptr;
    WaterLevelController* level = nullptr;
    std::vector<PipeMoleculeInstancer*> liquids;
    std::vector<PipeMoleculeInstancer*> gases;
    std::vector<int> notified;
};

TEST_F(WaterLevelControllerTest, TheRiseFromZeroFillsTheColumnToItsLevelAndCouplesThePipes) {
    level->startDelay = 0.5f;
    Begin();
    EXPECT_FLOAT_EQ(Cut(), 0);
    EXPECT_EQ(level->downProgress, (std::vector<float>{0, 0, 0}));
    level->StartFromZero();
    EXPECT_FLOAT_EQ(level->waterValue, 0);
    // Just short of the 0.5 s delay.
    Advance(0.49);
    EXPECT_FLOAT_EQ(level->waterValue, 0) << "after its delay";
    // Now 1.5 s in all, so the rise is 1 s into its 2 s: half of 0.9 is 0.45. One frame moves the
    // level by 0.0045, and the tolerance allows for a few of them.
    Advance(1.01);
    EXPECT_NEAR(level->waterValue, 0.45f, 0.02f);
    EXPECT_FLOAT_EQ(Cut(), level->waterValue);
    EXPECT_FALSE(level->waterfill);
    // At 2.6 s the rise, due to end at 2.5 s, has also had its closing frame.
    Advance(1.1);
    EXPECT_TRUE(level->waterfill);
    EXPECT_FLOAT_EQ(level->waterValue, 0.9f);
    EXPECT_FLOAT_EQ(level->progress01, 1);
    EXPECT_FALSE(level->runningTransition.IsRunning());
    // One more frame lets Update run with `waterfill` set.
    Step();
    EXPECT_FLOAT_EQ(liquids[0]->bounceFill, 1);
    EXPECT_FLOAT_EQ(gases[0]->bounceFill, 0);
}

TEST_F(WaterLevelControllerTest, ASliderValueRoundsToItsTargetAndIgnoresZero) {
    Begin();
    // Covers halves that round to even (1.5 and 2.5 both give 2, index 1), values beyond either
    // end (7 and -3) and 0.6, which rounds up to 1.
    const struct {
        float slider;
        int index;
    } cases[] = {{1.5f, 1}, {2.5f, 1}, {7, 2}, {1, 0}, {0.6f, 0}, {-3, 0}};
    for (const auto& c : cases) {
        level->OnSliderChanged(c.slider);
        EXPECT_EQ(level->lastTargetIndex, c.index) << c.slider;
        EXPECT_FLOAT_EQ(level->lastTargetValue, level->targets[c.index]) << c.slider;
    }
    // Put back to -1 so that an unwanted write would show.
    level->lastTargetIndex = -1;
    level->OnSliderChanged(0.4f);
    EXPECT_EQ(level->lastTargetIndex, -1) << "0.4 rounds to 0";
    level->targets.clear();
    // Has to round to something other than 0, or the call would return before it looks at the
    // empty list.
    level->OnSliderChanged(2);
    EXPECT_EQ(log().Count(engine::LogLevel::Warning,
                          "WaterLevelController: targets must contain at least 1 value."),
              1u);
}

TEST_F(WaterLevelControllerTest, ALevelGoingDownBoilsItsFractionFromTheLiquidIntoTheGas) {
    Fill();
    level->OnSliderChanged(1);
    // One 0.01 s frame out of 2 s.
    EXPECT_FLOAT_EQ(level->downProgress[0], 0.005f) << "its first step runs at once";
    Advance(1);
    const float p = level->downProgress[0];
    EXPECT_NEAR(p, 0.5f, 0.01f);
    // The level and the fraction share the same p: 0.9 + p * (0.2 - 0.9).
    EXPECT_NEAR(level->waterValue, 0.9f - 0.7f * p, 1e-4f);
    // The pipes follow in the next frame's update.
    EXPECT_NEAR(liquids[0]->bounceFill, 1 - p, 0.01f);
    EXPECT_NEAR(gases[0]->bounceFill, p, 0.01f);
    EXPECT_FLOAT_EQ(liquids[1]->bounceFill, 1) << "the other fractions stay";
    Advance(1.1);
    EXPECT_FLOAT_EQ(level->downProgress[0], 1);
    EXPECT_FLOAT_EQ(level->waterValue, 0.2f);
    EXPECT_FLOAT_EQ(gases[0]->bounceFill, 1);
    EXPECT_FLOAT_EQ(liquids[0]->bounceFill, 0);

    notified.clear();
    // Moves from 0.2 up to 1.0, so the index is passed along but no progress is written.
    level->OnSliderChanged(3);
    Advance(2.1);
    EXPECT_TRUE(notified.empty()) << "going up changes no fraction";
    EXPECT_FLOAT_EQ(level->waterValue, 1);
}

TEST_F(WaterLevelControllerTest, EveryAcceptedValueLowersTheLiquidPipesFirstPointsEvenARepeatedOne) {
    Begin();
    level->OnSliderChanged(2);
    level->OnSliderChanged(2);
    Advance(0.6);
    // The second change stops the first transition but not its lowering, so both count in full: 1
    // - 2 * 0.03 = 0.94. The 0.6 s wait outlasts the 0.5 s tween.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(FirstPointY(i), 0.94f, 1e-5f);
    level->OnSliderChanged(0.2f);
    Advance(0.6);
    EXPECT_NEAR(FirstPointY(0), 0.94f, 1e-5f) << "an ignored value moves nothing";
}

TEST_F(WaterLevelControllerTest, ASliderChangeDuringTheRiseStopsItAndTheColumnNeverFills) {
    Begin();
    level->StartFromZero();
    Advance(1);
    // About 0.45, halfway to 0.9, and still above the target of 0.2 that the slider sets next.
    const float reached = level->waterValue;
    level->OnSliderChanged(1);
    Advance(0.01);
    EXPECT_LT(level->waterValue, reached) << "from where it was towards 0.2";
    Advance(3);
    EXPECT_FLOAT_EQ(level->waterValue, 0.2f);
    EXPECT_FALSE(level->waterfill);
    Step();
    // The liquid pipe is the one that tells: fraction 0 has boiled off completely, so a coupled
    // liquid pipe would be at 0, while a coupled gas pipe would read 1 as well.
    EXPECT_FLOAT_EQ(liquids[0]->bounceFill, 1) << "uncoupled";
    EXPECT_FLOAT_EQ(gases[0]->bounceFill, 1);
}

TEST_F(WaterLevelControllerTest, AZeroDurationSetsTheFractionAtOnceAndARiseToAnIndexIsChecked) {
    level->transitionDuration = 0;
    Fill();
    level->OnSliderChanged(2);
    // Checked before any frame passes: with no duration the fraction goes to 1 within the call
    // itself.
    EXPECT_FLOAT_EQ(level->downProgress[1], 1);
    Step();
    EXPECT_FLOAT_EQ(level->waterValue, 0.5f);

    // Three targets make 0 to 2 the valid indices, so 3 is the first one refused.
    level->StartFromZeroToIndex(3);
    EXPECT_EQ(log().Count(engine::LogLevel::Warning,
                          "WaterLevelController: StartFromZeroToIndex failed - index out of range."),
              1u);
    level->StartFromZeroToIndexWithDelay(2, 0.5f);
    EXPECT_EQ(level->lastTargetIndex, 2);
    // The level drops to 0 at once and stays there for the delay; with the duration still 0 it
    // then jumps to 1.0.
    EXPECT_FLOAT_EQ(level->waterValue, 0);
    Advance(0.6);
    EXPECT_FLOAT_EQ(level->waterValue, 1);
}

TEST_F(WaterLevelControllerTest, ListsOfUnequalLengthAndPipesWithoutPointsArePassedOver) {
    // Four fractions, two gas pipes and five liquid entries, the last two without points or
    // without a pipe. Update therefore couples two pairs only.
    level->targets = {0.2f, 0.5f, 1.0f, 0.1f};
    level->fillGas.pop_back();
    level->waterMovingsystem.push_back(&Pipe("NoPoints", false));
    level->waterMovingsystem.push_back(nullptr);
    Fill();
    EXPECT_EQ(level->downProgress.size(), 4u);
    EXPECT_EQ(level->downFloats, (std::vector<float>{0, 0, 0, 0}));
    // Selects the fourth target, 0.1, which is below 0.9, so fraction 3 boils off although no pipe
    // pair belongs to it.
    level->OnSliderChanged(4);
    Advance(2.1);
    EXPECT_FLOAT_EQ(level->downProgress[3], 1);
    EXPECT_NEAR(FirstPointY(0), 0.97f, 1e-5f);
    EXPECT_FLOAT_EQ(liquids[2]->bounceFill, 1) << "its gas pipe is missing";
}

TEST_F(WaterLevelControllerTest, ASecondRiseDoesNotStopTheFirst) {
    Begin();
    level->StartFromZero();
    Advance(1);
    const float reached = level->waterValue;
    // Takes the level of this moment, about 0.45, as its target, while the first rise still heads
    // for 0.9.
    level->StartFromZero();
    // At 2.05 s the first rise is over and the second only about halfway, so `waterfill` can only
    // come from the first.
    Advance(1.05);
    EXPECT_TRUE(level->waterfill) << "the first rise ran on to its end";
    // At 3.15 s the second rise, which ends at about 3 s, has written the level last.
    Advance(1.1);
    EXPECT_NEAR(level->waterValue, reached, 1e-5f) << "the second rose to the level it was started at";
}

}  // namespace
}  // namespace lab::chemistry_biology_earth
