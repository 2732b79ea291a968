// The synchronous connectivity test clients use to choose between the network and their offline
// copies. It reports whether the platform sees any network, not whether the server answers.
#pragma once

namespace lab {

class NetworkConnectionUtility {
  public:
    // True for carrier data or a local network, false when the platform reports none.
    static bool IsConnectedToInternet();
};

}  // namespace lab
