// The showcase models as the student gets them: the frog in the 3D view and on its marker, the
// space telescope opened and closed, and every body of the solar system tapped, each to the
// mission-complete panel.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "engine/ar/ar_simulator.h"
#include "engine/core/object.h"
#include "engine/render/animator.h"
#include "engine/ui/ui_driver.h"
#include "experiment_framework/view_mode/change_view_mode.h"
#include "experiments/chemistry_biology_earth/frog_controller.h"
#include "experiments/chemistry_biology_earth/hubble_telescope.h"
#include "experiments/chemistry_biology_earth/solar_system_description_panel.h"
#include "experiments/common/experiment_scene_testing.h"

namespace lab::chemistry_biology_earth {
namespace {

// Each test opens its own scene, since the fixture leaves that to the test body. The helpers hold
// what both frog tests share: reading the animator's flag, and the label taps that complete the
// mission.
class ShowcaseModelsSceneTest : public testing::ExperimentSceneTest {
  protected:
    static bool FrogActive() {
        // Looked up anew on each call, so no pointer is kept from one scene to the next. A scene
        // without a frog reads as not active.
        auto* frog = engine::FindObjectOfType<FrogController>();
        return frog != nullptr && frog->animator->GetBool("isActive");
    }
    // The frog's labels shown and the two that report tapped.
    void NameTheFrogsParts() {
        // The labels have to be switched on before they can be tapped. MouthFlag stands for the
        // whole set here: once it is shown, the two other flags are tapped. A failed ASSERT leaves
        // only this helper, and the calling test goes on to its next line.
        ASSERT_TRUE(engine::UiDriver::Toggle("Canvas/FlagsToggle", true).ok);
        ASSERT_TRUE(RunUntil([] { return Shown("Canvas/Flags/MouthFlag"); }, 3));
        Tap("Canvas/Flags/EyeFlag");
        Tap("Canvas/Flags/HindLegFlag");
        Step(2);
    }
};

TEST_F(ShowcaseModelsSceneTest, TheFrogJumpsInTheThreeDViewAndItsNamedPartsCompleteTheMission) {
    Open("Frog");
    EXPECT_TRUE(FrogActive()) << "shown in the 3D view";
    NameTheFrogsParts();
    ExpectMissionPanel();
}

TEST_F(ShowcaseModelsSceneTest, OnItsMarkerTheFrogWaitsForTheTargetAndThenJumps) {
    // Chosen before the scene opens, so that the scene already starts in marker mode.
    framework::ChangeViewMode::viewMode = 1;
    Open("Frog");
    EXPECT_FALSE(FrogActive()) << "nothing in view yet";
    EXPECT_TRUE(Shown("MarkerAR/FrogMarker"));
    engine::ARSimulator::ShowTarget("Frog");
    Step(2);
    EXPECT_TRUE(FrogActive());
    // Losing the target must not reset the flag; the labels are then tapped with the target still
    // hidden.
    engine::ARSimulator::HideTarget("Frog");
    Step(2);
    EXPECT_TRUE(FrogActive()) << "never set back";
    NameTheFrogsParts();
    EXPECT_TRUE(quest->isCompleted);
}

TEST_F(ShowcaseModelsSceneTest, TheTelescopeOpensAndClosesWithItsButtons) {
    Open("SpaceTelescope");
    auto* telescope = engine::FindObjectOfType<HubbleTelescope>();
    ASSERT_NE(telescope, nullptr);
    Tap("Canvas/OpenButton");
    EXPECT_TRUE(telescope->animator->GetBool("IsOpen"));
    Advance(1.2);
    EXPECT_NEAR(engine::UiDriver::Find("Experiment/Telescope/LeftPanel")->transform().localScale().x, 0.8f,
                0.01f)
        << "the solar panels are out";
    Advance(0.2);
    Tap("Canvas/CloseButton");
    EXPECT_FALSE(telescope->animator->GetBool("IsOpen"));
    ExpectMissionPanel();
}

TEST_F(ShowcaseModelsSceneTest, EveryBodyOfTheSolarSystemShowsItsDescriptionToTheMissionPanel) {
    Open("SolarSystem");
    auto* panel = engine::FindObjectOfType<SolarSystemDescriptionPanel>();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->planetDescriptions.size(), 11u);
    // Each pair is an object name under Experiment/Planets and the title its tap must bring up.
    // There are eleven, as many as the entries asserted above.
    const std::pair<const char*, const char*> bodies[] = {
        {"Sun", "خورشید"},     {"Mercury", "عطارد"}, {"Venus", "زهره"},    {"Earth", "زمین"},
        {"Moon", "ماه"},       {"Mars", "مریخ"},     {"Jupiter", "مشتری"}, {"Saturn", "زحل"},
        {"Uranus", "اورانوس"}, {"Neptune", "نپتون"}, {"Pluto", "پلوتو"}};
    for (const auto& [name, title] : bodies) {
        auto* object = engine::UiDriver::Find(std::string("Experiment/Planets/") + name);
        ASSERT_NE(object, nullptr) << name;
        // A drag of zero distance serves as the tap.
        Drag(object->transform(), 0, 0);
        EXPECT_EQ(engine::UiDriver::GetText("Canvas/Descriptions/DescriptionPanel/Title"), title) << name;
    }
    // The argument is the value of the Planet enum, not a position in a list: 7 is Pluto, although
    // Pluto stands eleventh in the table above.
    panel->ShowPlanet(7);
    EXPECT_EQ(engine::UiDriver::GetText("Canvas/Descriptions/DescriptionPanel/Title"), "پلوتو");
    ExpectMissionPanel();
}

}  // namespace
}  // namespace lab::chemistry_biology_earth
