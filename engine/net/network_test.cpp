/*
 * Checks that a set value and then a provider replace what the network interfaces report, and that
 * a process-state reset brings the interface reading back.
 */
#include "engine/net/network.h"

#include <gtest/gtest.h>

#include "engine/core/process_state.h"

namespace engine {
namespace {

TEST(Network, ProviderOverridesTheInterfacesUntilReset) {
    EXPECT_EQ(Network::reachability(), Network::InterfaceReachability())
        << "the default reads the interfaces";

    Network::SetReachability(NetworkReachability::NotReachable);
    EXPECT_EQ(Network::reachability(), NetworkReachability::NotReachable);
    EXPECT_FALSE(Network::IsReachable());

    int asked = 0;
    Network::SetReachabilityProvider([&] {
        ++asked;
        return NetworkReachability::ViaCarrierData;
    });
    EXPECT_EQ(Network::reachability(), NetworkReachability::ViaCarrierData);
    EXPECT_TRUE(Network::IsReachable());
    // One call came from reachability() and one from IsReachable().
    EXPECT_EQ(asked, 2) << "asked on every query, never cached";

    // The provider captures a local by reference, so it must be gone before the test returns.
    ResetProcessState();
    EXPECT_EQ(Network::reachability(), Network::InterfaceReachability());
}

}  // namespace
}  // namespace engine
