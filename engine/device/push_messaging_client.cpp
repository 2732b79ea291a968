/*
 * Hands registration tokens and messages to subscribers when a caller delivers them, counting and
 * logging each one first. The single client is built on demand and dropped by a process state
 * reset.
 */
#include "engine/device/push_messaging_client.h"

#include <memory>

#include "engine/core/log.h"
#include "engine/core/process_state.h"

namespace engine {

PushMessagingClient& PushMessagingClient::Get() {
    static std::unique_ptr<PushMessagingClient>* instance = [] {
        static std::unique_ptr<PushMessagingClient> value;
        AddProcessStateReset("engine.device.push_messaging_client", [] { value.reset(); });
        return &value;
    }();
    if (!*instance) *instance = std::make_unique<PushMessagingClient>();
    return **instance;
}

void PushMessagingClient::DeliverToken(const std::string& token) {
    // Counted before the event is raised, so a subscriber that reads tokensDelivered() finds this
    // token included.
    ++_tokens;
    Log::Info("PushMessagingClient: registration token delivered");
    tokenReceived.Invoke(token);
}

void PushMessagingClient::DeliverMessage(const std::string& sender, const std::string& message) {
    ++_messages;
    Log::Info("PushMessagingClient: message delivered from " + sender);
    messageReceived.Invoke(sender, message);
}

}  // namespace engine
