// The solubility benches as the student gets them: each scene downloaded from the content server and
// opened by its key, run with its buttons to the mission-complete panel.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_driver.h"
#include "experiments/common/experiment_scene_testing.h"

namespace lab::chemistry_biology_earth {
namespace {

using engine::UiDriver;

class SolubilitySceneTest : public testing::ExperimentSceneTest {
  protected:
    static bool Enabled(std::string_view button) {
        auto* object = UiDriver::Find(button);
        return object != nullptr && object->GetComponent<engine::Button>()->interactable();
    }
};

TEST_F(SolubilitySceneTest, EachOfTheThreePowdersPouredFourTimesCompletesTheSolutesQuest) {
    Open("SolubilityOfSolutes");
    EXPECT_EQ(UiDriver::GetText("Canvas/PowderAmount"), "10 gr ");
    EXPECT_EQ(UiDriver::GetText("Canvas/BalanceReading"), "100");
    const struct {
        const char* button;
        const char* solved[4];
        const char* left;
    } powders[] = {{"Canvas/Powder0", {"10gr", "20gr", "30gr", "36gr"}, "4gr"},
                   {"Canvas/Powder1", {"10gr", "20gr", "30gr", "40gr"}, "0gr"},
                   {"Canvas/Powder2", {"0.2gr", "0.2gr", "0.2gr", "0.2gr"}, "39.8gr"}};
    int done = 0;
    for (const auto& p : powders) {
        Tap(p.button);
        EXPECT_EQ(UiDriver::GetText("Canvas/Solved"), "0gr");
        for (int pour = 0; pour < 4; ++pour) {
            ASSERT_TRUE(Enabled("Canvas/PourButton"));
            Tap("Canvas/PourButton");
            EXPECT_EQ(UiDriver::GetText("Canvas/Solved"), p.solved[pour]);
            EXPECT_EQ(UiDriver::GetText("Canvas/BalanceReading"), std::to_string(110 + 10 * pour));
            Advance(1.1);
        }
        EXPECT_FALSE(Enabled("Canvas/PourButton")) << "four pours at most";
        EXPECT_EQ(UiDriver::GetText("Canvas/Remaining"), p.left);
        EXPECT_FALSE(Shown("Experiment/HeapHolder/Heap")) << "the heap is poured out";
        EXPECT_EQ(quest->quest->Objectives.front()->CurrentStep, ++done);
    }
    ExpectMissionPanel();
}

TEST_F(SolubilitySceneTest, ThePourThenTheBurnerHeatTheWaterStepByStepToTheMissionPanel) {
    Open("SolubilityAndTemperature");
    EXPECT_EQ(UiDriver::GetText("Canvas/Temperature"), "20");
    auto& burner = UiDriver::FindByPath("Experiment/Burner")->transform();
    Drag(burner, 0, 0);
    Advance(1);
    EXPECT_EQ(UiDriver::GetText("Canvas/Temperature"), "20") << "the burner is dead before the pour";
    Tap("Canvas/PourButton");
    Advance(1.1);
    EXPECT_TRUE(Shown("Canvas/Step0"));
    EXPECT_FALSE(Shown("Experiment/HeapHolder/Heap")) << "the heap is poured out";
    EXPECT_EQ(DoneObjectives(), 1);
    Drag(burner, 0, 0);
    Advance(10.1);
    EXPECT_EQ(UiDriver::GetText("Canvas/Temperature"), "40");
    EXPECT_TRUE(Shown("Canvas/Step2"));
    EXPECT_FALSE(Shown("Canvas/Step3"));
    auto* flask = UiDriver::FindByPath("Experiment/Flask");
    ASSERT_NE(flask, nullptr);
    EXPECT_NE(flask->transform().Find("Plane_Side_11"), nullptr) << "the vapour is kept in the flask";
    Advance(20);
    EXPECT_EQ(UiDriver::GetText("Canvas/Temperature"), "100");
    EXPECT_TRUE(Shown("Canvas/Step6"));
    Advance(5);
    ExpectMissionPanel();
}

}  // namespace
}  // namespace lab::chemistry_biology_earth
