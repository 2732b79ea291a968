// What runs beside the start-up sequence and shares nothing with it: the frame rate, the
// attribution and push-messaging clients, the delayed game-analytics start, and the line written
// before the first scene loads.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/serial/type_registry.h"

namespace lab {

// Lives for the process; a first scene loaded again keeps the one it made first.
class ApplicationConfig : public engine::Component {
  public:
    static constexpr int kTargetFrameRate = 60;

    void Awake() override;
    void ConfigApplication();

    static void Describe(engine::Fields<ApplicationConfig>& f);
};

class AttributionController : public engine::Component {
  public:
    std::string appId;

    void Start() override;
    // The token names this device to the messaging service: it is never logged, kept or sent.
    void OnTokenReceived(const std::string& token);
    void OnMessageReceived(const std::string& sender, const std::string& message);

    static void Describe(engine::Fields<AttributionController>& f);
};

class UsageAnalyticsStarter : public engine::Component {
  public:
    float delayToInit = 3.0f;

    void Start() override;
    engine::Routine DelayToInit();

    static void Describe(engine::Fields<UsageAnalyticsStarter>& f);
};

class CustomResourceProviderSetup {
  public:
    // Run once per process by the app's start before the first scene loads.
    static void RegisterCustomProvider();
};

}  // namespace lab
