// The connectivity watch: a component that polls NetworkConnectionUtility every 5 seconds and
// tells its subscribers when the answer changes. It lives on the persistent root object, so its
// subscribers keep hearing across scene loads.
//
// Rules it keeps:
// - It registers itself as CheckInternetConnectionService when created, without an owning
//   reference (the registry must not keep a destroyed component), and unregisters when destroyed
//   only if it is the registered watch: a second watch whose registration was dropped leaves the
//   first one in place.
// - _lastState starts false, so on a connected device the first poll (5 s after creation) reports
//   true; a device that starts offline reports nothing until the network comes.
// - A subscriber that throws is logged; the others still hear and polling goes on.
#pragma once

#include <functional>

#include "engine/core/delegate.h"
#include "engine/core/object.h"
#include "infrastructure/http/check_internet_connection_service.h"

namespace lab {

class CheckInternetConnectionImp : public engine::Component, public CheckInternetConnectionService {
  public:
    static constexpr float kPollSeconds = 5.0f;

    engine::DelegateToken SubscribeToInterConnectionStatus(
        std::function<void(bool)> onStatusChanged) override;
    void UnsubscribeFromInterConnectionStatus(engine::DelegateToken subscription) override;

    bool lastState() const { return _lastState; }

    void Awake() override;
    void OnDestroy() override;

  private:
    engine::Routine CheckInternetConnection();

    engine::MulticastDelegate<bool> InterConnectionState;
    bool _lastState = false;
};

}  // namespace lab
