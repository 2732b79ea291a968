/*
 * Exercises quit and pause through Application, then the clipboard and the recording service
 * clients. Deliveries are collected as strings or flags in a local vector, so both order and count
 * are compared. All of these values are process-wide, so several tests rely on state being reset
 * before they start.
 */
#include "engine/device/application.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/process_state.h"
#include "engine/core/runtime.h"
#include "engine/device/attribution_client.h"
#include "engine/device/clipboard.h"
#include "engine/device/game_analytics_client.h"
#include "engine/device/push_messaging_client.h"

namespace engine {
namespace {

using ::testing::ElementsAre;

// Writes what the frame loop delivers to it.
class Listener : public Component {
  public:
    // Keeps a reference, so the vector has to be in scope whenever the frame loop delivers to this
    // component.
    explicit Listener(std::vector<std::string>& calls) : _calls(calls) {}
    void OnApplicationQuit() override { _calls.push_back("OnApplicationQuit"); }
    void OnApplicationPause(bool paused) override { _calls.push_back(paused ? "paused" : "resumed"); }

  private:
    std::vector<std::string>& _calls;
};

// Quit is called twice, yet each entry appears once, with subscribers ahead of components.
TEST(Application, QuitRaisesQuittingThenEndsTheLoopOnce) {
    std::vector<std::string> calls;
    GameObject::Create("listener").AddComponent<Listener>(calls);
    Application::quitting().Add([&] { calls.push_back("quitting"); });
    EXPECT_FALSE(Application::isQuitRequested());
    Application::Quit();
    Application::Quit();
    EXPECT_TRUE(Application::isQuitRequested());
    EXPECT_TRUE(Runtime::Get().hasQuit());
    EXPECT_THAT(calls, ElementsAre("quitting", "OnApplicationQuit"));
}

// The exception must end at the delegate: it turns into one logged error and Quit still goes on to
// Runtime.
TEST(Application, AFaultyQuitListenerDoesNotStopTheQuit) {
    LogCapture log;
    Application::quitting().Add([] { throw std::runtime_error("listener fault"); });
    Application::Quit();
    EXPECT_TRUE(Runtime::Get().hasQuit());
    EXPECT_EQ(log.Count(LogLevel::Error, "listener fault"), 1u);
}

TEST(Application, PauseAndResumeReachComponentsOnChangesOnly) {
    std::vector<std::string> calls;
    GameObject::Create("listener").AddComponent<Listener>(calls);
    std::vector<bool> events;
    Application::pauseChanged().Add([&](bool paused) { events.push_back(paused); });
    // The application is already running, so this is no change and leaves no entry. Of the four
    // calls, the second and the fourth take effect.
    Application::SetPaused(false);
    Application::SetPaused(true);
    Application::SetPaused(true);
    EXPECT_TRUE(Application::isPaused());
    Application::SetPaused(false);
    EXPECT_THAT(calls, ElementsAre("paused", "resumed"));
    EXPECT_THAT(events, ElementsAre(true, false));
}

// The pair runs in this order: the first changes every process-wide value, the second sees defaults.
TEST(Application, ProcessWideValuesReadBackWhatWasSet) {
    Application::SetTargetFrameRate(60);
    Clipboard::SetText("REF-CODE");
    Application::SetPaused(true);
    // An empty subscriber is enough; it gives the next test's Count something that must have been
    // dropped.
    Application::quitting().Add([] {});
    Application::Quit();
    EXPECT_EQ(Application::targetFrameRate(), 60);
    EXPECT_EQ(Clipboard::text(), "REF-CODE");
}

// Sets nothing itself: the values pass only if what the test before left behind was reset.
TEST(Application, ProcessWideValuesAreBackToDefaultsInTheNextTest) {
    EXPECT_EQ(Application::targetFrameRate(), -1);
    EXPECT_EQ(Clipboard::text(), "");
    EXPECT_FALSE(Application::isPaused());
    EXPECT_FALSE(Application::isQuitRequested());
    EXPECT_EQ(Application::quitting().Count(), 0u);
}

// The token has to reach the subscriber yet stay out of the log, whereas the sender name is
// expected in the log. The non-ASCII message checks that its text arrives unchanged.
TEST(ServiceClients, PushMessagingRaisesItsEventsAndNeverLogsTheToken) {
    LogCapture log;
    std::vector<std::string> seen;
    auto& push = PushMessagingClient::Get();
    push.tokenReceived.Add([&](const std::string& token) { seen.push_back("token " + token); });
    push.messageReceived.Add([&](const std::string& sender, const std::string& message) {
        seen.push_back(sender + ": " + message);
    });
    push.DeliverToken("fcm-secret-registration-token");
    push.DeliverMessage("lab-news", "سلام");
    EXPECT_THAT(seen, ElementsAre("token fcm-secret-registration-token", "lab-news: سلام"));
    EXPECT_EQ(push.tokensDelivered(), 1);
    EXPECT_EQ(push.messagesDelivered(), 1);
    EXPECT_FALSE(log.Contains("fcm-secret-registration-token"));
    EXPECT_TRUE(log.Contains("lab-news"));
}

// Both clients start uninitialized, so the test depends on earlier use having been reset.
TEST(ServiceClients, AttributionAndAnalyticsRecordWhatTheyAreAsked) {
    LogCapture log;
    auto& attribution = AttributionClient::Get();
    EXPECT_FALSE(attribution.isInitialized());
    attribution.Init("app-id-1");
    attribution.SetCustomerUserId("user-42");
    EXPECT_THAT(attribution.initCalls(), ElementsAre("app-id-1"));
    EXPECT_THAT(attribution.customerUserIds(), ElementsAre("user-42"));

    auto& analytics = GameAnalyticsClient::Get();
    EXPECT_FALSE(analytics.isInitialized());
    analytics.Initialize();
    EXPECT_EQ(analytics.initializeCalls(), 1);

    // Compares the complete list of Info lines across both clients, so an extra line or a changed
    // order fails too.
    EXPECT_THAT(log.Texts(LogLevel::Info), ElementsAre("AttributionClient: Init app-id-1",
                                                       "AttributionClient: SetCustomerUserId user-42",
                                                       "GameAnalyticsClient: Initialize"));
}

// Runs the reset in mid-test instead of waiting for the next one. Each client is fetched again
// through Get afterwards, since a reset may destroy the instance: AttributionClient's does, and a
// reference kept from before would dangle.
TEST(ServiceClients, TheProcessStateResetEmptiesTheClientsAndTheirSubscribers) {
    PushMessagingClient::Get().tokenReceived.Add([](const std::string&) {});
    PushMessagingClient::Get().DeliverToken("t");
    AttributionClient::Get().Init("app-id-1");
    GameAnalyticsClient::Get().Initialize();

    ResetProcessState();

    EXPECT_EQ(PushMessagingClient::Get().tokenReceived.Count(), 0u);
    EXPECT_EQ(PushMessagingClient::Get().tokensDelivered(), 0);
    EXPECT_FALSE(AttributionClient::Get().isInitialized());
    EXPECT_EQ(GameAnalyticsClient::Get().initializeCalls(), 0);
}

}  // namespace
}  // namespace engine
