// Network reachability as the platform reports it, queried synchronously and often.
//
// Rules it keeps:
// - The default answer comes from the interfaces that are up: a non-loopback interface with an
//   address means a network (a mobile-data interface alone means carrier data).
// - Tests and the demo replace the answer with a provider (the stand-in is on loopback, which
//   the default ignores); the process-state reset restores the default.
// - When the answer is NotReachable every transfer of this module fails at once, without
//   touching the network, so "offline" looks the same everywhere.
#pragma once

#include <functional>

namespace engine {

enum class NetworkReachability { NotReachable, ViaCarrierData, ViaLocalAreaNetwork };

class Network {
  public:
    static NetworkReachability reachability();
    // Any answer but NotReachable.
    static bool IsReachable() { return reachability() != NetworkReachability::NotReachable; }

    static void SetReachabilityProvider(std::function<NetworkReachability()> provider);
    // Shorthand for a provider that always gives `fixed`.
    static void SetReachability(NetworkReachability fixed);
    static void ResetReachabilityProvider();

    // The default answer, from getifaddrs().
    static NetworkReachability InterfaceReachability();
};

}  // namespace engine
