// Tapping objects on a bench: a switch that answers twice, a valve that can be made unclickable, one
// too far away and one outside the picker's layers.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/input/input_simulator.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "experiment_framework/interaction/clickable_object.h"
#include "experiment_framework/interaction/interaction_scene.h"

namespace lab::framework {
namespace {

// Counts, by object name, how often each OnClick fires in the click_lab scene, so the tests can
// tell an answered tap from one that was dropped.
class ClickTest : public InteractionTest {
  protected:
    void SetUp() override {
        InteractionTest::SetUp();
        Load("click_lab");
        for (const char* name : {"Switch", "Valve", "FarValve", "PlainBox"})
            Get<ClickableObject>(name).OnClick.AddListener([this, name] { ++clicks[name]; });
    }
    void Tap(std::string_view name) {
        // Taps at the object's screen position, so the press takes the whole way through the
        // picker's ray; the two steps give Update time to see it.
        engine::InputSimulator::Tap(ScreenOf(Named(name).transform().position()));
        Step(2);
    }
    // Reading a name that never fired adds it with 0, so expecting 0 needs no entry beforehand.
    std::map<std::string, int> clicks;
};

TEST_F(ClickTest, AnObjectAnswersAsManyTapsAsTheSceneAllows) {
    for (int i = 0; i < 3; ++i) Tap("Switch");
    EXPECT_EQ(clicks["Switch"], 2);
    EXPECT_EQ(Get<ClickableObject>("Switch").currentClickCount, 2);
    EXPECT_TRUE(Named("Lamp").activeSelf()) << "the scene's binding ran";

    Tap("Valve");
    Get<ClickableObject>("Valve").SetUnclickable(true);
    Tap("Valve");
    EXPECT_EQ(clicks["Valve"], 1) << "unclickable at once";

    Tap("FarValve");
    Tap("PlainBox");
    EXPECT_EQ(clicks["FarValve"], 0) << "beyond the picker's reach";
    EXPECT_EQ(clicks["PlainBox"], 0) << "outside the picker's layers";
}

TEST_F(ClickTest, NothingAnswersBetweenTheEndOfTheQuestAndTheMissionCompletePanel) {
    QuestEventManager::InvokeQuestIsComplete(QuestModeEnum::Mode3D, 0, 30, nullptr);
    Tap("Valve");
    EXPECT_EQ(clicks["Valve"], 0);
    QuestEventManager::InvokeShowQuestCompeltePanel();
    // The tap made during the gap is not replayed: the count ends at 1, not 2.
    Tap("Valve");
    EXPECT_EQ(clicks["Valve"], 1);
}

TEST_F(ClickTest, AnObjectWithoutATapCountNeverAnswers) {
    auto& valve = Get<ClickableObject>("Valve");
    valve.maximumClickCount = 0;
    // Calls Click directly, past the picker, so it is the count check alone that refuses: 0 >= 0.
    valve.Click();
    EXPECT_EQ(clicks["Valve"], 0);
}

}  // namespace
}  // namespace lab::framework
