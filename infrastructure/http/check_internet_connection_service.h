// Subscription to connectivity changes. Subscribers hear only changes, on the main thread, never
// the same value twice in a row; the first report is true once the network is first seen.
#pragma once

#include <functional>

#include "engine/core/delegate.h"
#include "infrastructure/service_locator.h"

namespace lab {

class CheckInternetConnectionService : public Service {
  public:
    // The token unsubscribes exactly this subscription.
    virtual engine::DelegateToken SubscribeToInterConnectionStatus(
        std::function<void(bool)> onStatusChanged) = 0;
    virtual void UnsubscribeFromInterConnectionStatus(engine::DelegateToken subscription) = 0;
};

}  // namespace lab
