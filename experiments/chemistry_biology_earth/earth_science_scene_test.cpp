// The earth-science scenes as the student gets them: each downloaded from the content server and
// opened by its key, played with the hammer, the buttons and the bags to the mission-complete panel.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/object.h"
#include "engine/input/input_simulator.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_driver.h"
#include "experiments/chemistry_biology_earth/agricultural_soil_controller.h"
#include "experiments/chemistry_biology_earth/minerals_controller.h"
#include "experiments/chemistry_biology_earth/rock_excavation_controller.h"
#include "experiments/common/experiment_scene_testing.h"

namespace lab::chemistry_biology_earth {
namespace {

// The helpers read objectives by their index in the quest of the opened scene, so a test has to
// call Open before any of them.
class EarthScienceSceneTest : public testing::ExperimentSceneTest {
  protected:
    bool Done(int objective) const {
        return quest->quest->Objectives[static_cast<std::size_t>(objective)]->IsDone;
    }
    int Steps(int objective) const {
        return quest->quest->Objectives[static_cast<std::size_t>(objective)]->CurrentStep;
    }
    // EXPECT_NE only records a failure and the object is used right after it, so the path must
    // exist in the opened scene. An ASSERT cannot stand here because the function returns a value.
    static engine::Transform& Object(std::string_view path) {
        engine::GameObject* object = engine::UiDriver::Find(path);
        EXPECT_NE(object, nullptr) << path;
        return object->transform();
    }
    // A press and release where the camera shows the object, as a tap on it.
    static void TapOn(const engine::Transform& object) { Drag(object, 0, 0); }
    // The hammer carried across the screen onto `target` over ten frames, as a hand swings it, and
    // let go there; it goes back to its place.
    static void Swing(const engine::Transform& hammer, const engine::Transform& target) {
        // Both screen points are taken before the press. The hammer moves during the swing, so
        // reading its position later would shift the start of the line.
        const engine::Vector3 from = engine::Camera::main()->WorldToScreenPoint(hammer.position());
        const engine::Vector3 to = engine::Camera::main()->WorldToScreenPoint(target.position());
        engine::InputSimulator::MoveMouse({from.x, from.y});
        engine::InputSimulator::PressMouseButton();
        Step();
        // t runs from 0.1 to 1.0, so the pointer passes nine points between the two objects and
        // ends exactly on the target. Each point is held for two frames, which lets the hammer
        // meet whatever lies on the way.
        for (int i = 1; i <= 10; ++i) {
            const float t = static_cast<float>(i) / 10.0f;
            engine::InputSimulator::MoveMouse({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
            Step(2);
        }
        engine::InputSimulator::ReleaseMouseButton();
        // The tests compare the hammer with its resting position right after a swing, so its
        // return has to fit into these three frames.
        Step(3);
    }
};

TEST_F(EarthScienceSceneTest, TheHammerBreaksTheShellAndEachZoneOnItsThirdBlow) {
    Open("RockExcavation");
    auto* rock = engine::FindObjectOfType<RockExcavationController>();
    ASSERT_NE(rock, nullptr);
    ASSERT_EQ(rock->zones.size(), 3u);
    EXPECT_TRUE(Shown("Experiment/Rock/Shell"));
    const engine::Transform& hammer = Object("Experiment/Hammer");
    const engine::Vector3 rest = hammer.position();

    // One swing is expected to do two things: break the shell, which completes objective 0, and
    // land the first of three blows on Zone2.
    Swing(hammer, Object("Experiment/Rock/Zone2"));
    EXPECT_TRUE(rock->shellBroken);
    EXPECT_FALSE(Shown("Experiment/Rock/Shell"));
    EXPECT_TRUE(Done(0));
    EXPECT_EQ(rock->zones[1].currentHits, 1) << "the same swing goes on into the zone";
    EXPECT_EQ(rock->zones[0].currentHits, 0);
    EXPECT_EQ(hammer.position(), rest) << "the hammer goes back to its place";
    EXPECT_EQ(rock->GetComponent<engine::AudioSource>()->playCount(), 1);

    // Zone2 already has one blow, so two more break it. Zone1 gets all three and Zone3 only two,
    // which leaves two broken zones and objective 1 still open.
    for (const char* zone : {"Zone2", "Zone2", "Zone1", "Zone1", "Zone1", "Zone3", "Zone3"})
        Swing(hammer, Object(std::string("Experiment/Rock/") + zone));
    EXPECT_FALSE(Shown("Experiment/Rock/Zone2")) << "broken on its third blow";
    EXPECT_FALSE(Shown("Experiment/Rock/Zone1"));
    EXPECT_EQ(rock->brokenZoneCount, 2);
    EXPECT_FALSE(Done(1));
    Swing(hammer, Object("Experiment/Rock/Zone3"));
    EXPECT_EQ(rock->brokenZoneCount, 3);
    EXPECT_TRUE(Done(1));
    ExpectMissionPanel();
}

TEST_F(EarthScienceSceneTest, EachMineralCountsOnceWhenItsDescriptionIsClosed) {
    Open("Minerals");
    auto* browser = engine::FindObjectOfType<EighthGrade::MineralsController>();
    ASSERT_NE(browser, nullptr);
    ASSERT_EQ(browser->_mineralDataList.size(), 4u);
    EXPECT_EQ(engine::UiDriver::GetText("Canvas/MineralName"), "کوارتز");
    EXPECT_TRUE(Shown("Canvas/DescriptionPanel/Panel"));
    EXPECT_EQ(engine::UiDriver::GetText("Canvas/DescriptionPanel/Panel/Title"), "کوارتز");

    // On the first mineral the button has no effect, so the quartz and its open description stay
    // for the close that follows.
    Tap("Canvas/PreviousButton");
    EXPECT_EQ(engine::UiDriver::GetText("Canvas/MineralName"), "کوارتز") << "no wrap at the first";
    Tap("Canvas/DescriptionPanel/Panel/CloseButton");
    // The panel is checked only after 0.6 s because closing is not finished on the tap itself. The
    // count is read after the same wait.
    Advance(0.6);
    EXPECT_FALSE(Shown("Canvas/DescriptionPanel/Panel"));
    EXPECT_EQ(Steps(0), 1);

    Tap("Canvas/NextButton");
    EXPECT_TRUE(Shown("Experiment/Feldspar"));
    EXPECT_FALSE(Shown("Experiment/Quartz"));
    // Leaving the feldspar without closing its panel still counts it, since the quartz's
    // description takes its place. The count goes from 1 to 2.
    Tap("Canvas/PreviousButton");
    Advance(0.1);
    EXPECT_EQ(Steps(0), 2) << "the feldspar's description, replaced, counts";
    Tap("Canvas/DescriptionPanel/Panel/CloseButton");
    Advance(0.6);
    EXPECT_EQ(Steps(0), 2) << "the quartz seen again carries no objective";

    // From the quartz, three taps pass the feldspar, already counted, and a third mineral, and end
    // on the fourth. Replacing the third description makes the count 3, and closing the last makes
    // it 4.
    for (int i = 0; i < 3; ++i) Tap("Canvas/NextButton");
    EXPECT_EQ(engine::UiDriver::GetText("Canvas/MineralName"), "کلسیت");
    Tap("Canvas/DescriptionPanel/Panel/CloseButton");
    Advance(0.6);
    EXPECT_EQ(Steps(0), 4);
    ExpectMissionPanel();
}

TEST_F(EarthScienceSceneTest, BothPlateMovementsAreObservedFiveSecondsAfterTheirFirstPress) {
    Open("PlateTectonics");
    const engine::Transform& right = Object("Experiment/Plates/RightPlate");
    Tap("Canvas/MoveOnTopButton");
    // The second press during the movement must neither restart the five seconds nor add a second
    // observation.
    Tap("Canvas/MoveOnTopButton");
    Advance(3.2);
    EXPECT_NEAR(right.localPosition().y, 0.1f, 1e-3f) << "the continent rides over the ocean plate";
    // This brings the time since the taps to about 4.8 s, just short of five, and the next 0.3 s
    // takes it past.
    Advance(1.6);
    EXPECT_EQ(Steps(0), 0);
    Advance(0.3);
    EXPECT_EQ(Steps(0), 1) << "5 s after the first press, once";

    Tap("Canvas/MoveToEachOtherButton");
    Advance(3.2);
    EXPECT_NEAR(right.localPosition().x, 0.3f, 1e-3f);
    // The first movement had lifted the plate to 0.1, so this also shows that the second one
    // brings it back down.
    EXPECT_NEAR(right.localPosition().y, 0.0f, 1e-3f);
    EXPECT_FALSE(Done(0));
    // With 3.2 s already gone, the 2.5 s limit covers the five-second mark with some room.
    ASSERT_TRUE(RunUntil([&] { return Done(0); }, 2.5));
    ExpectMissionPanel();
}

TEST_F(EarthScienceSceneTest, ThreeMixturesArePottedAndWateredToTheMissionPanel) {
    Open("SoilPermeability");
    auto* soil = engine::FindObjectOfType<AgriculturalSoilController>();
    ASSERT_NE(soil, nullptr);
    ASSERT_TRUE(soil->enabled());
    EXPECT_EQ(engine::UiDriver::GetText("Canvas/BowlLabels/SandLabel"), "3 واحد ماسه ");
    EXPECT_EQ(engine::UiDriver::GetText("Canvas/BowlLabels/ClayLabel"), "0 واحد خاک رس ");
    engine::Transform& sand = Object("Experiment/SandBag");
    engine::Transform& clay = Object("Experiment/ClayBag");
    // The first mixture asks for no clay, so a tap on that bag must not count as a pour.
    TapOn(clay);
    EXPECT_EQ(soil->currentBagClickCount, 0) << "the clay bag is out of the click ray";

    // Pours one mixture: each bag gets 4.1 s before the next tap, and the closing 6.1 s lets the
    // full bowl go into its pot and the labels move to the next mixture. A tap made too early
    // could be lost.
    const auto fill = [&](std::initializer_list<engine::Transform*> bags) {
        for (engine::Transform* bag : bags) {
            TapOn(*bag);
            Advance(4.1);
        }
        Advance(6.1);
    };
    fill({&sand, &sand, &sand});
    EXPECT_TRUE(Done(0));
    EXPECT_EQ(engine::UiDriver::GetText("Canvas/Pot1Labels/Sand"), "3 واحد ماسه ");
    // The bowl labels already show the second mixture, two parts clay to one part sand, once the
    // first is potted.
    EXPECT_EQ(engine::UiDriver::GetText("Canvas/BowlLabels/ClayLabel"), "2 واحد خاک رس ");
    // The sand goes in between the two clay pours, so the mixture is tested with the bags
    // alternating.
    fill({&clay, &sand, &clay});
    EXPECT_TRUE(Done(1));
    // The text is compared exactly, and the pot label has two spaces inside the clay's name where
    // the bowl label has one.
    EXPECT_EQ(engine::UiDriver::GetText("Canvas/Pot2Labels/Clay"), "2 واحد خاک  رس ");
    fill({&clay, &clay, &clay});
    EXPECT_TRUE(Done(2));
    // The second pot holds two parts clay out of three, so its slider stands at 2/3.
    EXPECT_FLOAT_EQ(soil->glassPotList[1].SoilMesh->material()->GetFloat("_Slider"), 2.0f / 3.0f);

    Tap("Canvas/WateringButton");
    // The two waits bracket the appearance of the water circle: still hidden at 8.4 s after the
    // tap, visible at 8.6 s.
    Advance(8.4);
    EXPECT_FALSE(Shown("Experiment/WaterCircle"));
    Advance(0.2);
    EXPECT_TRUE(Shown("Experiment/WaterCircle"));
    EXPECT_FALSE(Done(3));
    ASSERT_TRUE(RunUntil([&] { return Done(3); }, 6));
    EXPECT_FLOAT_EQ(soil->glassPotList[2].SoilMesh->material()->GetFloat("_Wet_Slider"), 1.0f);
    ExpectMissionPanel();
}

}  // namespace
}  // namespace lab::chemistry_biology_earth
