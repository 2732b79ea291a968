// The earth-science scenes as the student gets them: each downloaded from the content server and
// opened by its key, played with the hammer, the buttons and the bags to the mission-complete panel.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/object.h"
#include "engine/input/input_simulator.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_driver.h"
#include "experiments/chemistry_biology_earth/minerals_controller.h"
#include "experiments/chemistry_biology_earth/rock_excavation_controller.h"
#include "experiments/common/experiment_scene_testing.h"

namespace lab::chemistry_biology_earth {
namespace {

class EarthScienceSceneTest : public testing::ExperimentSceneTest {
  protected:
    bool Done(int objective) const {
        return quest->quest->Objectives[static_cast<std::size_t>(objective)]->IsDone;
    }
    int Steps(int objective) const {
        return quest->quest->Objectives[static_cast<std::size_t>(objective)]->CurrentStep;
    }
    static engine::Transform& Object(std::string_view path) {
        engine::GameObject* object = engine::UiDriver::Find(path);
        EXPECT_NE(object, nullptr) << path;
        return object->transform();
    }
    // The hammer carried across the screen onto `target` over ten frames, as a hand swings it, and
    // let go there; it goes back to its place.
    static void Swing(const engine::Transform& hammer, const engine::Transform& target) {
        const engine::Vector3 from = engine::Camera::main()->WorldToScreenPoint(hammer.position());
        const engine::Vector3 to = engine::Camera::main()->WorldToScreenPoint(target.position());
        engine::InputSimulator::MoveMouse({from.x, from.y});
        engine::InputSimulator::PressMouseButton();
        Step();
        for (int i = 1; i <= 10; ++i) {
            const float t = static_cast<float>(i) / 10.0f;
            engine::InputSimulator::MoveMouse({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
            Step(2);
        }
        engine::InputSimulator::ReleaseMouseButton();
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

    Swing(hammer, Object("Experiment/Rock/Zone2"));
    EXPECT_TRUE(rock->shellBroken);
    EXPECT_FALSE(Shown("Experiment/Rock/Shell"));
    EXPECT_TRUE(Done(0));
    EXPECT_EQ(rock->zones[1].currentHits, 1) << "the same swing goes on into the zone";
    EXPECT_EQ(rock->zones[0].currentHits, 0);
    EXPECT_EQ(hammer.position(), rest) << "the hammer goes back to its place";
    EXPECT_EQ(rock->GetComponent<engine::AudioSource>()->playCount(), 1);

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

    Tap("Canvas/PreviousButton");
    EXPECT_EQ(engine::UiDriver::GetText("Canvas/MineralName"), "کوارتز") << "no wrap at the first";
    Tap("Canvas/DescriptionPanel/Panel/CloseButton");
    Advance(0.6);
    EXPECT_FALSE(Shown("Canvas/DescriptionPanel/Panel"));
    EXPECT_EQ(Steps(0), 1);

    Tap("Canvas/NextButton");
    EXPECT_TRUE(Shown("Experiment/Feldspar"));
    EXPECT_FALSE(Shown("Experiment/Quartz"));
    Tap("Canvas/PreviousButton");
    Advance(0.1);
    EXPECT_EQ(Steps(0), 2) << "the feldspar's description, replaced, counts";
    Tap("Canvas/DescriptionPanel/Panel/CloseButton");
    Advance(0.6);
    EXPECT_EQ(Steps(0), 2) << "the quartz seen again carries no objective";

    for (int i = 0; i < 3; ++i) Tap("Canvas/NextButton");
    EXPECT_EQ(engine::UiDriver::GetText("Canvas/MineralName"), "کلسیت");
    Tap("Canvas/DescriptionPanel/Panel/CloseButton");
    Advance(0.6);
    EXPECT_EQ(Steps(0), 4);
    ExpectMissionPanel();
}

}  // namespace
}  // namespace lab::chemistry_biology_earth
