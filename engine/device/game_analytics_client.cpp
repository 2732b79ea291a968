/*
 * Keeps one process-wide client, built on the first Get(), that counts and logs its Initialize()
 * calls; a process state reset destroys it, so the next Get() starts again from zero.
 */
#include "engine/device/game_analytics_client.h"

#include <memory>

#include "engine/core/log.h"
#include "engine/core/process_state.h"

namespace engine {

GameAnalyticsClient& GameAnalyticsClient::Get() {
    static std::unique_ptr<GameAnalyticsClient>* instance = [] {
        static std::unique_ptr<GameAnalyticsClient> value;
        AddProcessStateReset("engine.device.game_analytics_client", [] { value.reset(); });
        return &value;
    }();
    if (!*instance) *instance = std::make_unique<GameAnalyticsClient>();
    return **instance;
}

void GameAnalyticsClient::Initialize() {
    ++_initializeCalls;
    Log::Info("GameAnalyticsClient: Initialize");
}

}  // namespace engine
