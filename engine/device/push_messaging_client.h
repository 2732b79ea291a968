// Recording stand-in for the push-messaging service client. Nothing arrives by itself: tests and
// the driver deliver a registration token or a message, and the client raises its events.
//
// Rules it keeps:
// - Every delivery is logged on one line; a token's value never is (it names this device to the
//   messaging service).
// - Process-wide, reset between tests (subscribers included).
#pragma once

#include <string>

#include "engine/core/delegate.h"

namespace engine {

class PushMessagingClient {
  public:
    static PushMessagingClient& Get();

    MulticastDelegate<const std::string&> tokenReceived;
    MulticastDelegate<const std::string& /*sender*/, const std::string& /*message*/> messageReceived;

    void DeliverToken(const std::string& token);
    void DeliverMessage(const std::string& sender, const std::string& message);

    int tokensDelivered() const { return _tokens; }
    int messagesDelivered() const { return _messages; }

  private:
    int _tokens = 0;
    int _messages = 0;
};

}  // namespace engine
