/*
 * Drives the browser through its public methods and compares the text lines that come out of its
 * two channels. SetUp builds three models and records and connects a listener to each channel;
 * both write into heard, which Heard empties between steps. The browser's object stays inactive
 * until Begin, so a test can still change the list before Start reads it. Growth is checked by
 * stepping time and reading the models' local scales.
 */
#include "experiments/chemistry_biology_earth/minerals_controller.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "experiment_framework/hubs/event_manager.h"
#include "testing/lab_test.h"

namespace lab::chemistry_biology_earth::EighthGrade {
namespace {

using engine::GameObject;
using engine::Vector3;

// A browser of three minerals whose models have their own scales; what reaches the description
// panel and the name label is written down as one line each.
class MineralsTest : public testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        auto& object = GameObject::Create("Minerals");
        // Inactive while its fields are filled, because Start reads the list and announces the
        // first mineral.
        object.SetActive(false);
        browser = &object.AddComponent<MineralsController>();
        browser->_selectStonesObjectiveID = objective;
        browser->_setNameScriptableEvent = nameChannel;
        for (const char* name : {"Quartz", "Mica", "Calcite"}) {
            auto& model = GameObject::Create(name);
            // The list size is read before the push, so the factors are 1, 2 and 3: Quartz gets
            // (0.5, 1, 2), Mica (1, 2, 4) and Calcite (1.5, 3, 6). Different, uneven scales make a
            // mixed-up index or a uniform reset visible.
            model.transform().SetLocalScale(Vector3(0.5f, 1.0f, 2.0f) *
                                            static_cast<float>(browser->_mineralDataList.size() + 1));
            MineralData mineral;
            mineral.Object = model;
            mineral.Title = name;
            mineral.Description = std::string("About ") + name;
            mineral.AudioClip = std::make_shared<engine::AudioClip>();
            browser->_mineralDataList.push_back(mineral);
        }
        auto& labelObject = GameObject::Create("NameLabel");
        // The listener gets its channel while its object is inactive, so the channel is already
        // set when the object is activated.
        labelObject.SetActive(false);
        auto& label = labelObject.AddComponent<framework::StringScriptableEventListener>();
        label.scriptableEvent = nameChannel;
        labelObject.SetActive(true);
        label.response.AddListener([this](std::string title) { heard.push_back("name " + title); });
        token = framework::EventManager::ShowFlagDescription.Add(
            [this](std::shared_ptr<framework::ObjectiveID> id, float delay, std::string description,
                   std::string title, std::shared_ptr<engine::AudioClip> clip) {
                EXPECT_EQ(delay, 0.0f);
                EXPECT_EQ(description, "About " + title);
                EXPECT_NE(clip, nullptr) << "the mineral's narration";
                // The suffix tells three cases apart: the fixture's own objective, some other
                // objective, and null, which adds nothing.
                heard.push_back("description " + title +
                                (id == objective ? " objective"
                                 : id            ? " other"
                                                 : ""));
            });
    }
    void TearDown() override {
        // The event is static and its handler captures this fixture, so it has to be removed
        // before the fixture goes away.
        framework::EventManager::ShowFlagDescription.Remove(token);
        LabTest::TearDown();
    }
    // Activates the browser and steps once so that Start has run; changes to the list belong
    // before this call.
    void Begin() {
        browser->gameObject().SetActive(true);
        Step();
    }
    GameObject& Model(int i) const {
        return *browser->_mineralDataList[static_cast<std::size_t>(i)].Object.Get();
    }
    // Repeats the formula from SetUp instead of reading the model, whose scale changes during
    // growth: index 1 gives (1, 2, 4).
    Vector3 AuthoredScale(int i) const { return Vector3(0.5f, 1.0f, 2.0f) * static_cast<float>(i + 1); }
    // Hands over the lines gathered since the last call and leaves the list empty, so each
    // expectation covers only the steps just made.
    std::vector<std::string> Heard() { return std::exchange(heard, {}); }

    std::shared_ptr<framework::ObjectiveID> objective = std::make_shared<framework::ObjectiveID>();
    std::shared_ptr<framework::StringScriptableEvent> nameChannel =
        std::make_shared<framework::StringScriptableEvent>();
    MineralsController* browser = nullptr;
    std::vector<std::string> heard;
    engine::DelegateToken token;
};

// Follows the x scale, whose final value is 0.5. The loop counts 0.01 s a step, first to 0.5 s and
// then 0.55 s more, just past the one-second growth. A largest value above 0.5 can only come from
// the overshoot, since the scale ends at exactly 0.5.
TEST_F(MineralsTest, TheFirstMineralGrowsInWithABackOvershootAndItsDescriptionAndName) {
    Begin();
    EXPECT_EQ(Heard(), (std::vector<std::string>{"description Quartz objective", "name Quartz"}));
    EXPECT_TRUE(Model(0).activeSelf());
    EXPECT_FALSE(Model(1).activeSelf()) << "every other model is hidden";
    EXPECT_FALSE(Model(2).activeSelf());
    float largest = 0.0f;
    const auto until = [&](double seconds) {
        for (double t = 0; t < seconds; t += 0.01) {
            Step();
            largest = std::max(largest, Model(0).transform().localScale().x);
        }
    };
    until(0.5);
    EXPECT_LT(Model(0).transform().localScale().x, 0.5f) << "still growing halfway";
    until(0.55);
    EXPECT_GT(largest, 0.5f) << "the ease overshoots before it lands";
    EXPECT_EQ(Model(0).transform().localScale(), AuthoredScale(0));
}

TEST_F(MineralsTest, SteppingStopsAtBothEndsAndAMineralSeenAgainCarriesNoObjective) {
    Begin();
    // Drops the lines of the first mineral, which Begin has already caused.
    Heard();
    browser->PreviousMineral();
    EXPECT_TRUE(Heard().empty()) << "previous on the first";
    browser->NextMineral();
    browser->NextMineral();
    EXPECT_EQ(Heard(), (std::vector<std::string>{"description Mica objective", "name Mica",
                                                 "description Calcite objective", "name Calcite"}));
    EXPECT_EQ(browser->CurrentMineralData()->Title, "Calcite");
    browser->NextMineral();
    EXPECT_TRUE(Heard().empty()) << "next on the last: no wrap";
    browser->PreviousMineral();
    EXPECT_EQ(Heard(), (std::vector<std::string>{"description Mica", "name Mica"})) << "seen before";
    EXPECT_TRUE(Model(1).activeSelf());
    EXPECT_FALSE(Model(2).activeSelf());
}

// Leaves Quartz and then Mica before their growth is over and returns to each. Advancing 1.1 s
// outlasts the one-second growth, so the final scale shows whether the target was the recorded
// scale or one caught midway.
TEST_F(MineralsTest, AModelLeftWhileGrowingComesBackToItsOwnScale) {
    Begin();
    Step(30);
    browser->NextMineral();
    Step(30);
    browser->PreviousMineral();
    Advance(1.1);
    EXPECT_EQ(Model(0).transform().localScale(), AuthoredScale(0));
    browser->NextMineral();
    Advance(1.1);
    EXPECT_EQ(Model(1).transform().localScale(), AuthoredScale(1));
}

// The list is cleared before Begin, so Start returns early and _shown stays false; both steps and
// the getter then take their early exits.
TEST_F(MineralsTest, AnEmptyListShowsNothing) {
    browser->_mineralDataList.clear();
    Begin();
    browser->NextMineral();
    browser->PreviousMineral();
    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(browser->CurrentMineralData(), nullptr);
}

}  // namespace
}  // namespace lab::chemistry_biology_earth::EighthGrade
