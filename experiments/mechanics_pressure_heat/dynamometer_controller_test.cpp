/*
 * Drives the controller through its public calls and the real quest hub, and checks the scenery,
 * spring, reading, puff and reported ids. SetUp builds the scene with the controller disabled,
 * Begin enables it and runs a step so that OnEnable and Start take effect, and Announce then plays
 * the quest's part. Reports made through the two hub events land in separate lists, so a test can
 * tell an ordered step from an unordered one.
 */
#include "experiments/mechanics_pressure_heat/dynamometer_controller.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "testing/lab_test.h"

namespace lab::mechanics_pressure_heat {
namespace {

using engine::GameObject;
using framework::QuestEventManager;
using Mode = DynamometerController::DynanometerExpMode;

// The Earth, Mars and the Moon, each with its ground and planet; the spring, its reading and the
// puff; the reports the controller makes, ordered and not.
class DynamometerControllerTest : public lab::testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        scale = &GameObject::Create("Scale").AddComponent<DynamometerController>();
        // Kept disabled while the fields are filled, because Start reads the planet list; a test
        // can also alter the scene before it calls Begin.
        scale->SetEnabled(false);
        const std::pair<float, float> planets[] = {{1.0f, 20.0f}, {0.4f, 3.7f}, {0.2f, 1.6f}};
        for (const auto& [stretch, amount] : planets) {
            Mode mode;
            mode.groundObj = &GameObject::Create("Ground");
            mode.planetObj = &GameObject::Create("Planet");
            mode.dynanometerFinalScale = stretch;
            mode.dynanometerAmount = amount;
            scale->experimentModes.push_back(mode);
        }
        spring = &GameObject::Create("Spring").transform();
        // The y scale 0.7 matches none of the three planets' lengths, so an untouched spring can
        // be told from a stretched one.
        spring->SetLocalScale({0.5f, 0.7f, 0.5f});
        scale->dynanometerSpring = spring;
        reading = &GameObject::Create("Reading").AddComponent<engine::TextMesh>();
        reading->SetText("0");
        scale->dynanometerTxt = reading;
        puff = &GameObject::Create("Puff").AddComponent<engine::ParticleSystem>();
        scale->changeModeParticle = puff;
        scale->changePlanetQuestID = changePlanet;
        changePlanetObjective->ObjectiveId = changePlanet;
        otherObjective->ObjectiveId = std::make_shared<framework::ObjectiveID>();
        QuestEventManager::DoneTheQuestObjective.Add([this](auto id) { ordered.push_back(id); });
        QuestEventManager::DoneObjectiveWithoutOrder.Add([this](auto id) { unordered.push_back(id); });
    }

    // Enabling subscribes the controller to the hub, and the step lets Start run.
    void Begin() {
        scale->SetEnabled(true);
        Step();
    }
    // Goes through the hub rather than setting currentObjective, so the controller's own
    // subscription is tested too.
    static void Announce(const std::shared_ptr<framework::QuestObjectiveSO>& objective) {
        QuestEventManager::InvokeCurrentObjectiveChanged(objective);
    }
    // Returns the index of the shown planet, or -1 when none is shown. It also fails the test if a
    // ground and its planet disagree or if two planets are shown together.
    int ShownMode() const {
        int shown = -1;
        for (int i = 0; i < static_cast<int>(scale->experimentModes.size()); ++i) {
            const Mode& m = scale->experimentModes[i];
            const bool ground = m.groundObj->activeSelf(), planet = m.planetObj->activeSelf();
            EXPECT_EQ(ground, planet) << i;
            if (!ground) continue;
            EXPECT_EQ(shown, -1) << "one planet at a time";
            shown = i;
        }
        return shown;
    }

    DynamometerController* scale = nullptr;
    engine::Transform* spring = nullptr;
    engine::TextMesh* reading = nullptr;
    engine::ParticleSystem* puff = nullptr;
    std::shared_ptr<framework::ObjectiveID> changePlanet = std::make_shared<framework::ObjectiveID>();
    std::shared_ptr<framework::QuestObjectiveSO> changePlanetObjective =
        std::make_shared<framework::QuestObjectiveSO>();
    std::shared_ptr<framework::QuestObjectiveSO> otherObjective =
        std::make_shared<framework::QuestObjectiveSO>();
    std::vector<std::shared_ptr<framework::ObjectiveID>> ordered;
    std::vector<std::shared_ptr<framework::ObjectiveID>> unordered;
};

TEST_F(DynamometerControllerTest, TheEarthIsShownAndItsStepDoneOutOfOrderAtTheStart) {
    Begin();
    EXPECT_EQ(ShownMode(), 0);
    ASSERT_EQ(unordered.size(), 1u);
    EXPECT_EQ(unordered[0], changePlanet);
    // A second call shows the Earth again but finds its flag set, so the count stays at 1.
    scale->DoneEarthQuest();
    EXPECT_EQ(unordered.size(), 1u) << "once";
    EXPECT_TRUE(ordered.empty());
}

TEST_F(DynamometerControllerTest, APlanetReportsItsStepOnceAndOnlyWhileTheChangePlanetObjectiveIsCurrent) {
    Begin();
    // currentObjective is still null here, which ChangeMode must accept without reporting.
    scale->ChangeMode(1);
    EXPECT_TRUE(ordered.empty()) << "no objective announced yet";
    Announce(otherObjective);
    scale->ChangeMode(1);
    EXPECT_TRUE(ordered.empty()) << "another objective is current";
    EXPECT_EQ(ShownMode(), 1) << "the planet is visited all the same";

    Announce(changePlanetObjective);
    // Of these four visits the first to Mars and the one to the Moon report, which makes 2; the
    // repeat and the Earth find their flags already set.
    scale->ChangeMode(1);
    scale->ChangeMode(1);
    scale->ChangeMode(2);
    scale->ChangeMode(0);
    ASSERT_EQ(ordered.size(), 2u) << "Mars later, once, and the Moon; the Earth reported at the start";
    for (const auto& id : ordered) EXPECT_EQ(id, changePlanet);

    // Disabling removes the subscription, so the next announcement must leave the stored objective
    // as it was.
    scale->SetEnabled(false);
    Announce(otherObjective);
    EXPECT_EQ(scale->currentObjective, changePlanetObjective) << "announcements are heard while enabled";
}

TEST_F(DynamometerControllerTest, WithoutTheWeightAPlanetOnlySwapsTheSceneryAndPuffs) {
    Begin();
    scale->ChangeMode(2);
    EXPECT_TRUE(puff->isPlaying());
    EXPECT_EQ(ShownMode(), 2);
    EXPECT_EQ(scale->modeIndex, 2);
    // Twice the default balanceDuration of 1 s, so a stretch started by mistake would have shown
    // by now.
    Advance(2);
    EXPECT_FLOAT_EQ(spring->localScale().y, 0.7f);
    EXPECT_EQ(reading->text(), "0");
}

TEST_F(DynamometerControllerTest, WithTheWeightTheSpringStretchesToThePlanetsLengthInTheBalanceTime) {
    Begin();
    scale->SetIsWeightOnDynanometer(true);
    Advance(1.5);
    EXPECT_FLOAT_EQ(spring->localScale().y, 0.7f) << "hanging the weight stretches nothing by itself";

    scale->ChangeMode(1);
    EXPECT_EQ(reading->text(), "3.7");
    // 0.3 s falls inside the 1 s stretch; with the 0.75 s below the total is 1.05 s, just past its
    // end.
    Advance(0.3);
    EXPECT_NE(spring->localScale().y, 0.7f) << "on its way";
    Advance(0.75);
    EXPECT_FLOAT_EQ(spring->localScale().y, 0.4f) << "there after 1 s";
    EXPECT_FLOAT_EQ(spring->localScale().x, 0.5f) << "only y";

    scale->ChangeMode(0);
    EXPECT_EQ(reading->text(), "20");
    Advance(1.05);
    EXPECT_FLOAT_EQ(spring->localScale().y, 1.0f);
}

TEST_F(DynamometerControllerTest, APlanetTheSceneDoesNotListIsRefusedWithOneErrorLine) {
    Begin();
    // Registered before the call that logs it. The list has indices 0 to 2, so 3 is the first one
    // outside.
    ExpectError("DynamometerController: planet 3 is not in the scene's 3 planets");
    scale->SetIsWeightOnDynanometer(true);
    // Stopped first, so that the puff can be playing afterwards only if the refused call started
    // it.
    puff->Stop();
    scale->ChangeMode(3);
    EXPECT_EQ(scale->modeIndex, 0);
    EXPECT_EQ(ShownMode(), 0);
    EXPECT_FALSE(puff->isPlaying());
    EXPECT_EQ(reading->text(), "0");

    // The weight is still hung, so this visit gets as far as the missing reading instead of
    // returning early.
    scale->dynanometerTxt = nullptr;
    scale->changeModeParticle = nullptr;
    scale->ChangeMode(1);
    EXPECT_EQ(ShownMode(), 1) << "a scene without the reading or the puff still swaps";
}

TEST_F(DynamometerControllerTest, AStartWithoutPlanetsIsRefusedWithOneErrorLine) {
    ExpectError("DynamometerController: the scene lists no planets, not even the Earth");
    // Cleared before Begin, since Start is what looks for the Earth's entry.
    scale->experimentModes.clear();
    Begin();
    EXPECT_TRUE(unordered.empty());
}

}  // namespace
}  // namespace lab::mechanics_pressure_heat
