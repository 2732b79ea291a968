/*
 * Checks the rules that the static hubs share, using a few events from each hub as samples.
 * Subscribers append short strings to a local list, and comparing the whole list proves both which
 * callbacks ran and in what order. Most tests run on the lab harness; the one that resets the
 * process state stands alone.
 */
#include <gtest/gtest.h>

#include "testing/lab_test.h"

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/process_state.h"
#include "experiment_framework/hubs/audio_event_manager.h"
#include "experiment_framework/hubs/data_analytics_event_manager.h"
#include "experiment_framework/hubs/event_manager.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "experiment_framework/hubs/view_mode_events.h"

namespace lab::framework {
namespace {

class HubsTest : public lab::testing::LabTest {};

// Gives the tests a member function to bind, so Add and Remove are exercised with an owner and a
// method instead of a token. The list is borrowed from the test and must outlive the listener's
// calls.
struct Listener {
    std::vector<std::string>* calls;
    std::string name;
    void OnFlag(bool value) { calls->push_back(name + (value ? ":on" : ":off")); }
};

TEST_F(HubsTest, SubscriptionSemanticsHoldOnEveryHub) {
    std::vector<std::string> calls;
    Listener a{&calls, "a"};

    // A raise with nobody listening does nothing, on every hub.
    EventManager::InvokeActivateFlags(true);
    QuestEventManager::InvokeUpdateUiElements();
    DataAnalyticsEventManager::InvokeShowGoalPanel();
    AudioEventManager::InvokeStopNarrationAudio();
    ViewModeEvents::OnViewModeChangeRequested.Invoke(2);

    // Subscribed twice runs twice; one removal removes one registration.
    EventManager::activateFlags.Add(&a, &Listener::OnFlag);
    EventManager::activateFlags.Add(&a, &Listener::OnFlag);
    EventManager::InvokeActivateFlags(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:on", "a:on"}));
    calls.clear();
    // One of the two registrations remains, which is why the next raise is recorded once and not
    // twice.
    EventManager::activateFlags.Remove(&a, &Listener::OnFlag);
    EventManager::InvokeActivateFlags(false);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:off"}));
    EventManager::activateFlags.Remove(&a, &Listener::OnFlag);
    EXPECT_EQ(EventManager::activateFlags.Count(), 0u);
}

TEST_F(HubsTest, ARaiseInsideASubscriberRunsNestedBeforeItsOwnRaiseReturns) {
    std::vector<std::string> calls;
    QuestEventManager::UpdateUiElements.Add([&] {
        calls.push_back("quest:begin");
        AudioEventManager::InvokeSetAmbientAudio(true);
        calls.push_back("quest:end");
    });
    QuestEventManager::UpdateUiElements.Add([&] { calls.push_back("quest:second"); });
    // Subscribed after the quest callbacks but before the raise. It still runs between quest:begin
    // and quest:end, because the inner raise finishes before the first callback continues.
    AudioEventManager::SetAmbientAudio.Add([&](bool on) { calls.push_back(on ? "audio:on" : "audio:off"); });

    QuestEventManager::InvokeUpdateUiElements();
    EXPECT_EQ(calls, (std::vector<std::string>{"quest:begin", "audio:on", "quest:end", "quest:second"}));
}

// Not on the harness: it resets the very process state the harness stands on.
TEST(HubResetTest, TheProcessStateResetEmptiesEveryHub) {
    // One subscriber on each of three hubs gives the reset something to remove; without them the
    // counts would be zero anyway.
    QuestEventManager::UpdateUiElements.Add([] {});
    AudioEventManager::SetAmbientAudio.Add([](bool) {});
    ViewModeEvents::OnViewModeChangeRequested.Add([](int) {});
    engine::ResetProcessState();
    EXPECT_EQ(QuestEventManager::UpdateUiElements.Count(), 0u);
    EXPECT_EQ(AudioEventManager::SetAmbientAudio.Count(), 0u);
    EXPECT_EQ(ViewModeEvents::OnViewModeChangeRequested.Count(), 0u);
}

TEST_F(HubsTest, QuestIsCompleteWritesTheModeLineFirst) {
    engine::LogCapture log;
    std::vector<std::string> order;
    // The log is searched inside the subscriber, at the moment it is called. A check after the
    // raise would also pass if the line were written last.
    QuestEventManager::QuestIsComplete.Add([&](QuestModeEnum mode, int count, float, auto) {
        order.push_back(log.Contains("MODE = Mode3DRepeat compeletedModeCount 1") ? "logged first"
                                                                                  : "not logged");
        EXPECT_EQ(mode, QuestModeEnum::Mode3DRepeat);
        EXPECT_EQ(count, 1);
    });
    QuestEventManager::InvokeQuestIsComplete(QuestModeEnum::Mode3DRepeat, 1, 2.5f, nullptr);
    EXPECT_EQ(order, (std::vector<std::string>{"logged first"}));
}

}  // namespace
}  // namespace lab::framework
