// The pressure scenes as the student gets them: downloaded from the content server and opened by
// their keys, run with taps and slides to the mission-complete panel.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/object.h"
#include "engine/render/animator.h"
#include "engine/render/line_renderer.h"
#include "engine/ui/ui_driver.h"
#include "experiment_framework/effects/motion_effects.h"
#include "experiments/common/experiment_scene_testing.h"
#include "experiments/mechanics_pressure_heat/air_barometer_controller.h"
#include "experiments/mechanics_pressure_heat/bernoli_controller.h"
#include "experiments/mechanics_pressure_heat/bottle_water_arcs.h"

namespace lab::mechanics_pressure_heat {
namespace {

using engine::UiDriver;

class PressureSceneTest : public testing::ExperimentSceneTest {
  protected:
    // Reads the jet's line: 0 points means no water is drawn. The object must exist under
    // Experiment and carry a LineRenderer, as neither lookup is checked here.
    static int Points(const std::string& jet) {
        return UiDriver::Find("Experiment/" + jet)->GetComponent<engine::LineRenderer>()->positionCount();
    }
};

TEST_F(PressureSceneTest, TheManometerGoesFromWaterToTheDeepestMercuryToTheMissionPanel) {
    Open("Manometer");
    EXPECT_EQ(DoneObjectives(), 1) << "the water tube is reported as the scene starts";
    Advance(0.5);
    EXPECT_EQ(UiDriver::GetText("Experiment/Labels/CmCounter"), "0میلیمتر");
    EXPECT_EQ(UiDriver::GetText("Canvas/WaterFormula"), "P = 1000 * 9.8* 0 =  0 <Size=60%>KPa</Size>");
    EXPECT_TRUE(Shown("Experiment/Water/WaterLeft"));
    EXPECT_FALSE(Shown("Experiment/Mercury/MercuryLeft"));

    Slide("Canvas/DepthControl/DepthSlider", 1);
    EXPECT_EQ(UiDriver::GetText("Experiment/Labels/CmCounter"), "100میلیمتر");
    // 1000 * 9.8 * 0.1 m is 980 Pa, or 0.98 KPa, so the expected 0 shows that the result is cut to
    // whole KPa, not rounded.
    EXPECT_EQ(UiDriver::GetText("Canvas/WaterFormula"), "P = 1000 * 9.8* 100 =  0 <Size=60%>KPa</Size>");
    EXPECT_EQ(DoneObjectives(), 1) << "the deepest level counts with mercury only";

    Tap("Canvas/LiquidToggle");
    EXPECT_TRUE(Shown("Experiment/Mercury/MercuryRight"));
    EXPECT_FALSE(Shown("Experiment/Water/WaterRight"));
    EXPECT_TRUE(Shown("Canvas/MercuryFormula"));
    EXPECT_EQ(DoneObjectives(), 2);
    Advance(0.1);  // the next objective becomes current
    // The slider already stands at 1, so it is moved away first to make the return to 1 a real
    // change. The two readings fit a straight scale from -100 mm at 0 to 100 mm at 1: -100 + 200 *
    // 0.25 = -50.
    Slide("Canvas/DepthControl/DepthSlider", 0.25f);
    // The texts are compared exactly: with mercury a space stands before the unit, with water
    // there is none.
    EXPECT_EQ(UiDriver::GetText("Experiment/Labels/CmCounter"), "-50 میلیمتر");
    Slide("Canvas/DepthControl/DepthSlider", 1);
    EXPECT_EQ(UiDriver::GetText("Experiment/Labels/CmCounter"), "100 میلیمتر");
    // 13600 * 9.8 * 0.1 m is 13328 Pa, shown as 13 KPa.
    EXPECT_EQ(UiDriver::GetText("Canvas/MercuryFormula"),
              "P = 13600 * 9.8* 100 mm =  13 <Size=60%>KPa</Size>");
    EXPECT_EQ(DoneObjectives(), 3);
    ExpectMissionPanel();
}

TEST_F(PressureSceneTest, TheBottlesThreeJetsRunOneAfterTheOtherToTheMissionPanel) {
    Open("WaterBottle");
    auto* arcs = engine::FindObjectOfType<BottleWaterArcs>();
    ASSERT_NE(arcs, nullptr);
    // A point count cannot be negative, so a sum of 0 proves that each of the three jets is empty.
    EXPECT_EQ(Points("Jet1") + Points("Jet2") + Points("Jet3"), 0) << "no water before the holes open";
    EXPECT_FALSE(arcs->GetComponent<engine::Animator>()->enabled());

    Tap("Canvas/StartButton");
    EXPECT_FALSE(Shown("Experiment/Highlight"));
    EXPECT_TRUE(arcs->GetComponent<engine::Animator>()->enabled());
    Advance(0.8);
    EXPECT_EQ(Points("Jet1"), 24);
    EXPECT_EQ(Points("Jet2"), 0);
    // Now 2.1 s after the tap. Both later jets are complete by this point, so their order between
    // themselves is not checked.
    Advance(1.3);
    EXPECT_EQ(Points("Jet2"), 24);
    EXPECT_EQ(Points("Jet3"), 24);
    EXPECT_EQ(DoneObjectives(), 0);
    // 0.8 + 1.3 + 3 is 5.1 s since the tap, just past the five-second mark; at 2.1 s the objective
    // was still open.
    Advance(3);
    EXPECT_EQ(DoneObjectives(), 1) << "five seconds after the start";
    ExpectMissionPanel();
}

TEST_F(PressureSceneTest, TheBernoulliPipeFillsSectionBySectionToTheMissionPanel) {
    Open("BernoulliPipe");
    auto* bernoli = engine::FindObjectOfType<BernoliController>();
    ASSERT_NE(bernoli, nullptr);
    Advance(0.4);
    ASSERT_TRUE(Shown("Canvas/PlayButton"));
    EXPECT_FALSE(Shown("Canvas/ResetButton"));
    EXPECT_FALSE(Shown("Experiment/Stream"));

    Tap("Canvas/PlayButton");
    EXPECT_FALSE(Shown("Canvas/PlayButton"));
    EXPECT_TRUE(Shown("Experiment/Stream"));
    // Stops 0.1 s after the second section is due, early enough to see that the third has not
    // started.
    Advance(2.1);
    EXPECT_TRUE(bernoli->RotationMotors[1]->enabled()) << "the narrow section at 2 s";
    EXPECT_FALSE(bernoli->RotationMotors[2]->enabled());
    // 6.1 s after the tap: the result is already on screen, but the objective is not reported
    // until some time in the next 0.5 s.
    Advance(4);
    EXPECT_TRUE(Shown("Canvas/ResetButton"));
    EXPECT_TRUE(Shown("Canvas/Result"));
    EXPECT_FLOAT_EQ(bernoli->pressuresText[1]->value, 95);
    EXPECT_TRUE(bernoli->Oscillators[1]->enabled()) << "trembling once turned";
    EXPECT_EQ(DoneObjectives(), 0);
    Advance(0.5);
    EXPECT_EQ(DoneObjectives(), 1);
    ExpectMissionPanel();
}

TEST_F(PressureSceneTest, TheBarometerClimbsToThePeakWithTheAirShownToTheMissionPanel) {
    Open("Barometer");
    Advance(1);
    EXPECT_EQ(quest->quest->Objectives[1]->CurrentStep, 1) << "sea level counted a second after the start";
    Slide("Canvas/AltitudeControl/AltitudeSlider", 1);
    // 13600 * 9.8 * 0.56 m is about 74637 Pa, shown as 74 because the fraction is dropped.
    EXPECT_EQ(UiDriver::GetText("Canvas/PressureText"), "P = 13600 * 9.8* 56 =  74 <Size=60%>KPa</Size>");
    EXPECT_EQ(quest->quest->Objectives[1]->CurrentStep, 1) << "not counted with the air hidden";

    Tap("Canvas/MoleculesToggle");
    ASSERT_TRUE(Shown("Experiment/AirScope"));
    EXPECT_EQ(DoneObjectives(), 1);
    Advance(0.1);  // the altitudes become the current objective
    auto* air = engine::FindObjectOfType<AirBarometerController>();
    ASSERT_NE(air, nullptr);
    // The pool is larger than the number of molecules in use: 600 at position 1, and 360 at
    // position 3 further down.
    EXPECT_EQ(air->pool.size(), 800u);
    EXPECT_EQ(air->active().size(), 600u);
    // Starts at 2 because the slider already stands at 1. Ending on 1 gives the 56 and the hills
    // checked below, and makes the later slide to 3 a change again.
    for (int position : {2, 3, 1}) {
        Slide("Canvas/AltitudeControl/AltitudeSlider", static_cast<float>(position));
        Advance(0.3);
    }
    EXPECT_EQ(UiDriver::GetText("Canvas/RulerText"), "56");
    EXPECT_TRUE(Shown("Experiment/Hills"));
    EXPECT_FALSE(Shown("Experiment/Peak"));
    Slide("Canvas/AltitudeControl/AltitudeSlider", 3);
    // One step lets the scene react to the slider before the molecules are counted.
    Step();
    EXPECT_EQ(air->active().size(), 360u);
    // 13600 * 9.8 * 0.38 m is about 50646 Pa, cut to 50 KPa.
    EXPECT_EQ(UiDriver::GetText("Canvas/PressureText"), "P = 13600 * 9.8* 38 =  50 <Size=60%>KPa</Size>");
    EXPECT_EQ(DoneObjectives(), 2);
    ExpectMissionPanel();
}

}  // namespace
}  // namespace lab::mechanics_pressure_heat
