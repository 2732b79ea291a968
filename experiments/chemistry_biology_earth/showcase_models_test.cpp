// The showcase models: the frog that starts when it is shown, the telescope that opens, and the
// solar system's planet descriptions.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ar/image_target_observer.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/object.h"
#include "experiment_framework/hubs/audio_event_manager.h"
#include "experiment_framework/hubs/event_manager.h"
#include "experiments/chemistry_biology_earth/frog_controller.h"
#include "experiments/chemistry_biology_earth/hubble_telescope.h"
#include "experiments/chemistry_biology_earth/solar_system_description_panel.h"
#include "experiments/common/timed_run_testing.h"
#include "testing/lab_test.h"

namespace lab::chemistry_biology_earth {
namespace {

using engine::GameObject;
using framework::EventManager;

// A frog with its animation and two image targets, one of them on an inactive object.
class FrogControllerTest : public testing::LabTest {
  protected:
    // Both targets exist before the frog is added, so its search can find them at whatever point
    // of its start-up it runs. The second object is made inactive before it gets its observer,
    // which makes it the case a search of active objects alone would miss.
    void SetUp() override {
        LabTest::SetUp();
        shown = &GameObject::Create("FrogTarget").AddComponent<engine::ImageTargetObserver>();
        auto& hidden = GameObject::Create("CubeTarget");
        hidden.SetActive(false);
        asleep = &hidden.AddComponent<engine::ImageTargetObserver>();
        animator = &testing::StageAnimator("Frog", {"isActive"});
        frog = &animator->gameObject().AddComponent<FrogController>();
        Step();
    }
    bool Active() { return animator->GetBool("isActive"); }

    // Borrowed from scene objects. The frog sits on the animator's object, so destroying that
    // object ends both pointers at once.
    engine::ImageTargetObserver* shown = nullptr;
    engine::ImageTargetObserver* asleep = nullptr;
    engine::Animator* animator = nullptr;
    FrogController* frog = nullptr;
};

TEST_F(FrogControllerTest, TheFrogStartsInTheThreeDViewAndStaysStarted) {
    // The fixture never assigns this reference; the frog has to find the animator on its own
    // object.
    EXPECT_EQ(frog->animator.Get(), animator) << "its own animator";
    EventManager::InvokeIs3DMode(false);
    EXPECT_FALSE(Active()) << "an AR view starts nothing";
    EventManager::InvokeIs3DMode(true);
    EXPECT_TRUE(Active());
    EventManager::InvokeIs3DMode(false);
    EXPECT_TRUE(Active()) << "never set back";
}

TEST_F(FrogControllerTest, EveryTargetOfTheSceneStartsItInactiveOnesIncluded) {
    ASSERT_EQ(frog->observers.size(), 2u);
    // Only the inactive target's observer fires, so the flag can have come from nowhere else.
    asleep->OnTargetFound.Invoke();
    EXPECT_TRUE(Active()) << "the observer on the inactive object was found too";
}

TEST_F(FrogControllerTest, NoHandlerOutlivesTheFrog) {
    // Compared with the count before rather than with zero, so other subscribers to the hub do not
    // disturb the check.
    const std::size_t before = EventManager::is3DMode.Count();
    GameObject::Destroy(frog->gameObject());
    Step();
    EXPECT_EQ(EventManager::is3DMode.Count(), before - 1);
    // All three sources the frog listened to are fired once more. A handler left behind would run
    // on the destroyed frog here, so reaching the end is the result.
    EventManager::InvokeIs3DMode(true);
    shown->OnTargetFound.Invoke();
    asleep->OnTargetFound.Invoke();
    SUCCEED() << "nothing reached the destroyed frog";
}

// Needs no shared set-up; each test builds the one component it looks at.
class ShowcaseModelsTest : public testing::LabTest {};

TEST_F(ShowcaseModelsTest, TheTelescopeFollowsTheButton) {
    engine::Animator& animator = testing::StageAnimator("Telescope", {"IsOpen"});
    auto& telescope = animator.gameObject().AddComponent<HubbleTelescope>();
    Step();
    telescope.ChangeAnimationMode(true);
    EXPECT_TRUE(animator.GetBool("IsOpen"));
    telescope.ChangeAnimationMode(false);
    EXPECT_FALSE(animator.GetBool("IsOpen"));
}

TEST_F(ShowcaseModelsTest, APlanetShowsItsFirstEntryAndEveryTapPlaysTheSound) {
    auto& panel = GameObject::Create("SolarSystem").AddComponent<SolarSystemDescriptionPanel>();
    panel.audioClip = std::make_shared<engine::AudioClip>();
    // Two entries are of kind Pluto, and only the earlier may be shown. The list has three entries
    // while Pluto's value is 7, so the lookup has to go by planetType and not by position.
    panel.planetDescriptions = {{"پلوتو", Planet::Pluto, "سیاره‌ی کوتوله"},
                                {"خورشید", Planet::Sun, "ستاره"},
                                {"پلوتوی دوم", Planet::Pluto, "هرگز دیده نمی‌شود"}};
    std::vector<std::string> shownTitles;
    // Both handlers capture locals of this test by reference, so they are usable only while its
    // body runs.
    EventManager::ShowFlagDescription.Add([&](const std::shared_ptr<framework::ObjectiveID>& objective,
                                              float delay, const std::string& description,
                                              const std::string& title,
                                              const std::shared_ptr<engine::AudioClip>& narration) {
        // A planet's description belongs to no objective, comes without delay and has no
        // narration; the sound goes through the other hub.
        EXPECT_EQ(objective, nullptr);
        EXPECT_EQ(delay, 0);
        EXPECT_EQ(narration, nullptr);
        shownTitles.push_back(title + ": " + description);
    });
    int sounds = 0;
    framework::AudioEventManager::StartSfxAudio.Add([&](const std::shared_ptr<engine::AudioClip>& clip) {
        EXPECT_EQ(clip, panel.audioClip);
        ++sounds;
    });

    panel.ShowPlanet(7);
    EXPECT_EQ(shownTitles, (std::vector<std::string>{"پلوتو: سیاره‌ی کوتوله"}))
        << "the first Pluto entry";
    // Venus has the value 10 and no entry: the titles stay at one while the sound count rises to
    // two.
    panel.ShowPlanet(static_cast<int>(Planet::Venus));
    EXPECT_EQ(shownTitles.size(), 1u) << "Venus has no entry";
    EXPECT_EQ(sounds, 2) << "the sound plays either way";
}

}  // namespace
}  // namespace lab::chemistry_biology_earth
