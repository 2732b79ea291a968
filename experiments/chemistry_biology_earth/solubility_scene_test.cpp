// The solubility benches as the student gets them: each scene downloaded from the content server and
// opened by its key, run with its buttons to the mission-complete panel.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/object.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_driver.h"
#include "experiments/chemistry_biology_earth/saturated_solution_effects.h"
#include "experiments/common/experiment_scene_testing.h"

namespace lab::chemistry_biology_earth {
namespace {

using engine::UiDriver;

class SolubilitySceneTest : public testing::ExperimentSceneTest {
  protected:
    // A path that finds nothing counts as disabled, so EXPECT_FALSE(Enabled(...)) would also pass
    // on a misspelt path; ASSERT_TRUE earlier on the same path rules that out. The object found
    // must carry a Button, because the component is dereferenced directly.
    static bool Enabled(std::string_view button) {
        auto* object = UiDriver::Find(button);
        return object != nullptr && object->GetComponent<engine::Button>()->interactable();
    }
};

// Pours are 10 g each, so the dissolved amount follows min(solubility, 10 × pours). The first
// powder gives 10, 20, 30 and then 36 instead of 40, leaving 4; the third stays at 0.2 from the
// first pour, leaving 39.8.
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
        // Choosing a powder sets the pour count back to zero, so the reading must not carry over
        // the previous powder's amount.
        EXPECT_EQ(UiDriver::GetText("Canvas/Solved"), "0gr");
        for (int pour = 0; pour < 4; ++pour) {
            ASSERT_TRUE(Enabled("Canvas/PourButton"));
            Tap("Canvas/PourButton");
            // The readings are compared before time advances, because the pour writes them at
            // once; the balance goes 110, 120, 130, 140.
            EXPECT_EQ(UiDriver::GetText("Canvas/Solved"), p.solved[pour]);
            EXPECT_EQ(UiDriver::GetText("Canvas/BalanceReading"), std::to_string(110 + 10 * pour));
            Advance(1.1);
        }
        EXPECT_FALSE(Enabled("Canvas/PourButton")) << "four pours at most";
        EXPECT_EQ(UiDriver::GetText("Canvas/Remaining"), p.left);
        EXPECT_FALSE(Shown("Experiment/HeapHolder/Heap")) << "the heap is poured out";
        // The three powders share one objective, and each advances it by one step on its fourth
        // pour.
        EXPECT_EQ(quest->quest->Objectives.front()->CurrentStep, ++done);
    }
    ExpectMissionPanel();
}

// The times follow the heating from the moment the burner is lit: two steps are over at 10.1 s and
// all six at 30.1 s.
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
    // The pour's objective is done at this point; the heating's is still open.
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
    // Five seconds cover the 3 s wait after the last step and the 1.3 s delay passed on with the
    // objective, 4.3 s together.
    Advance(5);
    ExpectMissionPanel();
}

// Each powder is chosen with the slider and poured until its objective: sugar four times, silver
// nitrate five, sodium nitrate and calcium chloride twice, table salt once.
TEST_F(SolubilitySceneTest, EachPowderPouredPastItsSolubilityCompletesTheSaturatedQuest) {
    Open("SaturatedSolution");
    EXPECT_EQ(UiDriver::GetText("Canvas/PouringAmount"), "50 g ");
    EXPECT_EQ(UiDriver::GetText("Canvas/BalanceReading"), "100");
    EXPECT_FALSE(Shown("Canvas/DissolvedPanel"));
    EXPECT_FALSE(Shown("Canvas/ExcessPanel"));
    ASSERT_EQ(quest->quest->Objectives.size(), 2u);
    EXPECT_EQ(quest->quest->Objectives[0]->CurrentStep, 1) << "the first powder is chosen at the start";
    auto* effects = engine::FindObjectOfType<E_ParticleHandler>();
    ASSERT_NE(effects, nullptr);

    // Each pour adds 50 g, and the balance less its starting 100 must equal dissolved plus excess:
    // for powder 1, 350 - 100 = 250 = 222 + 28. Powder 0 reaches 200 g with no excess, hence no
    // sediment.
    const struct {
        int powder;
        int pours;
        const char* last[3];
        int sediments;
    } powders[] = {{0, 4, {"300", "200", "0"}, 0},
                   {1, 5, {"350", "222", "28"}, 1},
                   {2, 2, {"200", "88", "12"}, 1},
                   {3, 2, {"200", "74.5", "25.5"}, 1}};
    int done = 0;
    for (const auto& p : powders) {
        // Powder 0 is already chosen when the scene opens, so the slider moves only for the later
        // ones.
        if (p.powder > 0) Slide("Canvas/PowderSliderControl/PowderSlider", static_cast<float>(p.powder));
        // The heap comes back half a second after the choice.
        Advance(0.6);
        EXPECT_EQ(effects->whirpoolVfxList.size(), 0u) << "the whirlpools went with the heap's return";
        EXPECT_EQ(UiDriver::GetText("Canvas/BalanceReading"), "100");
        for (int pour = 0; pour < p.pours; ++pour) {
            ASSERT_TRUE(Enabled("Canvas/PourButton")) << p.powder;
            Tap("Canvas/PourButton");
            // The wait has to pass the two seconds after which the readings change; the checks
            // below rely on the last pour having been counted.
            Advance(2.1);
        }
        EXPECT_EQ(UiDriver::GetText("Canvas/BalanceReading"), p.last[0]) << p.powder;
        EXPECT_EQ(UiDriver::GetText("Canvas/DissolvedPanel/Dissolved"), p.last[1]) << p.powder;
        EXPECT_EQ(UiDriver::GetText("Canvas/ExcessPanel/Excess"), p.last[2]) << p.powder;
        EXPECT_EQ(Shown("Canvas/ExcessPanel"), p.sediments > 0) << p.powder;
        EXPECT_EQ(effects->tahneshinIndex, p.sediments) << p.powder;
        // One whirlpool is added per pour and they stay until the next powder is chosen, so the
        // list size equals the pours of this powder alone.
        EXPECT_EQ(effects->whirpoolVfxList.size(), static_cast<std::size_t>(p.pours)) << p.powder;
        EXPECT_EQ(quest->quest->Objectives[1]->CurrentStep, ++done) << p.powder;
        // Completing the objective does not switch the button off: powders 0, 2 and 3 stop at four
        // or two pours and can still be poured.
        EXPECT_EQ(Enabled("Canvas/PourButton"), p.pours < 5) << p.powder << ": off after the fifth pour";
    }

    // Table salt saturates at once: the readings two seconds later, the sediment fading in and the
    // stirrer stopping five seconds after the pour.
    Slide("Canvas/PowderSliderControl/PowderSlider", 4);
    Advance(0.6);
    auto& stirrer = UiDriver::FindByPath("Experiment/Stirrer")->transform();
    Tap("Canvas/PourButton");
    // The balance must still read 100 just short of two seconds; the next 0.2 s crosses that mark.
    Advance(1.9);
    EXPECT_EQ(UiDriver::GetText("Canvas/BalanceReading"), "100");
    Advance(0.2);
    EXPECT_EQ(UiDriver::GetText("Canvas/BalanceReading"), "150");
    // One 50 g pour is split into 36 dissolved and 14 in excess, matching the balance's rise from
    // 100 to 150.
    EXPECT_EQ(UiDriver::GetText("Canvas/DissolvedPanel/Dissolved"), "36");
    EXPECT_EQ(UiDriver::GetText("Canvas/ExcessPanel/Excess"), "14");
    // This is 3.1 s after the pour, when the sediment must be fully opaque while the stirrer still
    // turns; two more seconds pass the five-second stop.
    Advance(1);
    auto* sediment = UiDriver::FindByPath("Experiment/Sediments/Sediment0");
    ASSERT_NE(sediment, nullptr);
    EXPECT_FLOAT_EQ(sediment->GetComponent<engine::MeshRenderer>()->material()->GetFloat("_Opacity"), 1);
    EXPECT_NE(stirrer.rotation(), engine::Quaternion::identity()) << "still stirring";
    Advance(2);
    EXPECT_EQ(stirrer.rotation(), engine::Quaternion::identity()) << "stopped 5 s after the pour";
    EXPECT_EQ(DoneObjectives(), 2);
    ExpectMissionPanel();
}

}  // namespace
}  // namespace lab::chemistry_biology_earth
