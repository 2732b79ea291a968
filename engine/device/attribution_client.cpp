/*
 * Creates the client on demand and appends each request to a list before logging it; a process
 * state reset destroys the instance, and the next Get builds an empty one.
 */
#include "engine/device/attribution_client.h"

#include <memory>

#include "engine/core/log.h"
#include "engine/core/process_state.h"

namespace engine {

AttributionClient& AttributionClient::Get() {
    static std::unique_ptr<AttributionClient>* instance = [] {
        static std::unique_ptr<AttributionClient> value;
        AddProcessStateReset("engine.device.attribution_client", [] { value.reset(); });
        return &value;
    }();
    if (!*instance) *instance = std::make_unique<AttributionClient>();
    return **instance;
}

// Repeated calls add up, and even an empty id makes isInitialized true, because it tests only
// whether the list has entries.
void AttributionClient::Init(const std::string& appId) {
    _appIds.push_back(appId);
    Log::Info("AttributionClient: Init " + appId);
}

void AttributionClient::SetCustomerUserId(const std::string& customerUserId) {
    _customerUserIds.push_back(customerUserId);
    Log::Info("AttributionClient: SetCustomerUserId " + customerUserId);
}

}  // namespace engine
