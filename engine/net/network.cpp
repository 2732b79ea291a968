/*
 * Answers reachability from a provider when one is set, and otherwise from a fresh scan of the
 * network interfaces on each call. The provider is one process-wide slot, which the setters fill
 * and the reset empties.
 */
#include "engine/net/network.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <string_view>
#include <utility>

#include "engine/core/process_state.h"

namespace engine {

namespace {

// A local static is built on first use, so the order of static initialization does not matter.
std::function<NetworkReachability()>& Provider() {
    static std::function<NetworkReachability()> provider;
    return provider;
}

// Names Linux gives to mobile-data modems.
bool IsCarrierInterface(std::string_view name) {
    // Compares beginnings, since a number usually follows: "wwan0" matches "wwan".
    for (std::string_view prefix : {"wwan", "wwp", "rmnet", "ccmni", "ppp"})
        if (name.substr(0, prefix.size()) == prefix) return true;
    return false;
}

}  // namespace

NetworkReachability Network::reachability() {
    const auto& provider = Provider();
    return provider ? provider() : InterfaceReachability();
}

void Network::SetReachabilityProvider(std::function<NetworkReachability()> provider) {
    AddProcessStateReset("engine.net.reachability", [] { Provider() = nullptr; });
    Provider() = std::move(provider);
}

void Network::SetReachability(NetworkReachability fixed) {
    SetReachabilityProvider([fixed] { return fixed; });
}

void Network::ResetReachabilityProvider() {
    Provider() = nullptr;
}

NetworkReachability Network::InterfaceReachability() {
    ifaddrs* list = nullptr;
    // A failed scan counts as offline.
    if (getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
    bool localArea = false;
    bool carrier = false;
    for (ifaddrs* it = list; it != nullptr; it = it->ifa_next) {
        // An interface may have no address entry, so the null test must come before the family is
        // read.
        if (it->ifa_addr == nullptr || (it->ifa_flags & IFF_UP) == 0 || (it->ifa_flags & IFF_LOOPBACK) != 0)
            continue;
        int family = it->ifa_addr->sa_family;
        // Skips link-layer entries: an interface that is up but has no IP address does not count.
        if (family != AF_INET && family != AF_INET6) continue;
        if (IsCarrierInterface(it->ifa_name != nullptr ? it->ifa_name : ""))
            carrier = true;
        else
            localArea = true;
    }
    freeifaddrs(list);
    // Local area wins when both kinds are up.
    if (localArea) return NetworkReachability::ViaLocalAreaNetwork;
    if (carrier) return NetworkReachability::ViaCarrierData;
    return NetworkReachability::NotReachable;
}

}  // namespace engine
