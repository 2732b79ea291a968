/*
 * Holds small start-up pieces that do not call one another. ApplicationConfig keeps one copy of
 * itself across scene loads and sets the frame rate; the others start outside clients or write log
 * lines. The copy to keep is remembered in a function-local static and not in a scene object, so a
 * copy from a later load can find it.
 */
#include "app_shell/startup/startup_companions.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/device/attribution_client.h"
#include "engine/device/game_analytics_client.h"
#include "engine/device/push_messaging_client.h"

namespace lab {

namespace {

engine::Ref<ApplicationConfig>& KeptConfig() {
    static engine::Ref<ApplicationConfig> kept;
    return kept;
}

}  // namespace

void ApplicationConfig::Awake() {
    // Each load of a first scene brings another copy; the first one made stays the only one.
    if (ApplicationConfig* kept = KeptConfig().Get(); kept != nullptr && kept != this) {
        // The extra copy leaves before the calls below, so it is neither kept across loads nor
        // sets the frame rate again.
        engine::Object::Destroy(gameObject());
        return;
    }
    // Recorded first, so that a copy waking later sees this one and gives way.
    KeptConfig() = this;
    engine::SceneManager::DontDestroyOnLoad(gameObject());
    ConfigApplication();
}

void ApplicationConfig::ConfigApplication() {
    engine::Time::SetTargetFrameRate(kTargetFrameRate);
}

void ApplicationConfig::Describe(engine::Fields<ApplicationConfig>& f) {
    (void)f;
}

void AttributionController::Start() {
    engine::AttributionClient::Get().Init(appId);
    auto& messaging = engine::PushMessagingClient::Get();
    messaging.tokenReceived.Add(this, &AttributionController::OnTokenReceived);
    messaging.messageReceived.Add(this, &AttributionController::OnMessageReceived);
}

void AttributionController::OnTokenReceived(const std::string& token) {
    (void)token;
    engine::Log::Info("token received");
}

void AttributionController::OnMessageReceived(const std::string& sender, const std::string& message) {
    (void)message;
    engine::Log::Info("Received a new message from: " + sender);
}

void AttributionController::Describe(engine::Fields<AttributionController>& f) {
    f.Field("appId", &AttributionController::appId);
}

void UsageAnalyticsStarter::Start() {
    StartRoutine(DelayToInit());
}

engine::Routine UsageAnalyticsStarter::DelayToInit() {
    // The wait suspends this routine alone; with the default of 3 the client is initialized three
    // seconds after Start.
    co_await engine::WaitForSeconds{delayToInit};
    engine::GameAnalyticsClient::Get().Initialize();
}

void UsageAnalyticsStarter::Describe(engine::Fields<UsageAnalyticsStarter>& f) {
    f.Field("delayToInit", &UsageAnalyticsStarter::delayToInit);
}

void CustomResourceProviderSetup::RegisterCustomProvider() {
    engine::Log::Info("Custom Resource Provider registered successfully!");
}

}  // namespace lab
