/*
 * Awake starts an endless polling routine and publishes the component as a service; the routine
 * passes on only changes of the answer, through the delegate that subscribers are added to.
 */
#include "infrastructure/http/check_internet_connection_imp.h"

#include <memory>
#include <utility>

#include "engine/core/routine.h"
#include "infrastructure/http/network_connection_utility.h"

namespace lab {

engine::DelegateToken CheckInternetConnectionImp::SubscribeToInterConnectionStatus(
    std::function<void(bool)> onStatusChanged) {
    return InterConnectionState.Add(std::move(onStatusChanged));
}

void CheckInternetConnectionImp::UnsubscribeFromInterConnectionStatus(engine::DelegateToken subscription) {
    InterConnectionState.Remove(subscription);
}

void CheckInternetConnectionImp::Awake() {
    StartRoutine(CheckInternetConnection());
    // Not owning: the registry asks this component's Ref, and OnDestroy takes the entry away.
    ServiceLocator::RegisterService<CheckInternetConnectionService>(
        static_cast<CheckInternetConnectionService*>(this));
}

void CheckInternetConnectionImp::OnDestroy() {
    auto registered = ServiceLocator::FindService<CheckInternetConnectionService>();
    // The cast gives the address of the service base, which can differ from that of the component,
    // so like is compared with like.
    if (registered.get() == static_cast<CheckInternetConnectionService*>(this)) {
        ServiceLocator::UnRegister<CheckInternetConnectionService>();
    }
}

engine::Routine CheckInternetConnectionImp::CheckInternetConnection() {
    while (true) {
        co_await engine::WaitForSeconds{kPollSeconds};
        const bool connected = NetworkConnectionUtility::IsConnectedToInternet();
        // With answers true, true, false at 5, 10 and 15 seconds, subscribers hear true at 5 and
        // false at 15.
        if (connected == _lastState) continue;
        // Stored before the call, so a subscriber reading lastState() sees the new answer.
        _lastState = connected;
        InterConnectionState.Invoke(connected);
    }
}

}  // namespace lab
