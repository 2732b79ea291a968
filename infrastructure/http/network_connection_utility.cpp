/*
 * Asks the engine for reachability on each call and keeps no result here.
 */
#include "infrastructure/http/network_connection_utility.h"

#include "engine/net/network.h"

namespace lab {

bool NetworkConnectionUtility::IsConnectedToInternet() {
    return engine::Network::IsReachable();
}

}  // namespace lab
