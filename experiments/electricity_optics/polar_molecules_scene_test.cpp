// The polar-molecule lesson as the student gets it: the scene downloaded from the content server
// and opened by its key, each molecule kind chosen with its button and the voltage raised with the
// slider, to the mission-complete panel.
#include <gtest/gtest.h>

#include "engine/core/object.h"
#include "engine/render/graphics.h"
#include "engine/render/line_renderer.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_driver.h"
#include "experiments/common/experiment_scene_testing.h"
#include "experiments/electricity_optics/lightning_bolt_script.h"
#include "experiments/electricity_optics/polar_system_instanced.h"

namespace lab::electricity_optics {
namespace {

using engine::UiDriver;

// Opens the lesson anew for each test and finds its molecule box; the static helpers look objects
// up by their path in the scene.
class PolarMoleculesSceneTest : public lab::testing::ExperimentSceneTest {
  protected:
    void SetUp() override {
        ExperimentSceneTest::SetUp();
        Open("PolarMolecules");
        box = engine::FindObjectOfType<PolarSystem_Instanced>();
        ASSERT_NE(box, nullptr);
    }

    static bool ModelShown(const char* name) { return Shown(std::string("Experiment/Models/") + name); }
    static std::string Voltage() { return UiDriver::GetText("Experiment/VoltageLabel"); }
    static LightningBoltScript& Bolt(const char* name) {
        return *UiDriver::Find(std::string("Experiment/") + name)->GetComponent<LightningBoltScript>();
    }

    PolarSystem_Instanced* box = nullptr;
};

TEST_F(PolarMoleculesSceneTest, EachKindChosenAndTheVoltageRaisedCompletesTheQuest) {
    EXPECT_EQ(DoneObjectives(), 1) << "choosing a molecule is done as the scene starts";
    EXPECT_EQ(engine::DrawLog::Get().instanceCount(), 800);
    EXPECT_EQ(Voltage(), "0");
    EXPECT_TRUE(ModelShown("WaterModel"));
    EXPECT_FALSE(Shown("Experiment/ForceTowardPositive"));
    EXPECT_EQ(UiDriver::Find("Experiment/BoltTop")->GetComponent<engine::LineRenderer>()->positionCount(), 3)
        << "no progress: three points on the first path point";

    Tap("Canvas/WaterButton");
    // The slider's handler sets electricFieldOn during this call, 0.5 being above 0.01, so the
    // field is checked before a frame has run.
    Slide("Canvas/VoltageControl/VoltageSlider", 0.5f);
    EXPECT_TRUE(box->electricFieldOn);
    // Leaves time for the force value to climb to 1, which brings the bolts to full progress and
    // shows the two force markers.
    Advance(1.2);
    EXPECT_EQ(Voltage(), "50");
    EXPECT_FLOAT_EQ(Bolt("BoltTop").travelProgress, 1.0f);
    EXPECT_FLOAT_EQ(Bolt("BoltBottom").travelProgress, 1.0f);
    EXPECT_EQ(UiDriver::Find("Experiment/BoltTop")->GetComponent<engine::LineRenderer>()->positionCount(), 5);
    EXPECT_TRUE(Shown("Experiment/ForceTowardPositive"));
    EXPECT_TRUE(Shown("Experiment/ForceTowardNegative"));
    EXPECT_EQ(quest->quest->Objectives[1]->CurrentStep, 1);

    Tap("Canvas/HydrogenChlorideButton");
    // The tap merely stores the index; the box swaps the models in its next Update.
    Step();
    EXPECT_TRUE(ModelShown("HydrogenChlorideModel"));
    EXPECT_FALSE(ModelShown("WaterModel"));
    Slide("Canvas/VoltageControl/VoltageSlider", 0.125f);
    Step();
    // An eighth of the range from 0 to 100 is 12.5, and the half is rounded to the even 12.
    EXPECT_EQ(Voltage(), "12");

    Tap("Canvas/MethaneButton");
    Step();
    EXPECT_FALSE(box->isPolar);
    // Moving down to 0 counts as well: the handler reports the slider objective for methane
    // whatever the value, even as it switches the field off. Methane is the third kind to report,
    // which completes the quest.
    Slide("Canvas/VoltageControl/VoltageSlider", 0);
    EXPECT_FALSE(box->electricFieldOn);
    ExpectMissionPanel();
    EXPECT_EQ(DoneObjectives(), 2);
}

}  // namespace
}  // namespace lab::electricity_optics
