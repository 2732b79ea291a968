/*
 * Drives the connectivity watch by setting the network state by hand, moving the runtime clock
 * forward and comparing the collected reports with an expected list. Subscriptions made through
 * the fixture's helper append to one vector, so both the order and the number of callbacks are
 * checked. The tests also follow the watch's entry in the service locator from creation to
 * destruction.
 */
#include "infrastructure/http/check_internet_connection_imp.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/object.h"
#include "engine/core/runtime.h"
#include "engine/net/network.h"
#include "infrastructure/http/network_connection_utility.h"

namespace lab {
namespace {

using engine::Network;
using engine::NetworkReachability;

class CheckInternetConnectionImpTest : public ::testing::Test {
  protected:
    // Reachability is set through a static call, so a test that ended offline would otherwise pass
    // its state on to the next one.
    void SetUp() override { Online(true); }

    static void Online(bool online) {
        Network::SetReachability(online ? NetworkReachability::ViaLocalAreaNetwork
                                        : NetworkReachability::NotReachable);
    }
    static void Advance(double seconds) { engine::Runtime::Get().AdvanceSeconds(seconds); }

    CheckInternetConnectionImp& CreateWatch() {
        return engine::GameObject::Create("Watch").AddComponent<CheckInternetConnectionImp>();
    }
    void Subscribe(CheckInternetConnectionService& watch) {
        watch.SubscribeToInterConnectionStatus([this](bool state) { reports.push_back(state); });
    }

    std::vector<bool> reports;
};

TEST_F(CheckInternetConnectionImpTest, ReachabilityKinds) {
    const std::pair<NetworkReachability, bool> cases[] = {{NetworkReachability::NotReachable, false},
                                                          {NetworkReachability::ViaCarrierData, true},
                                                          {NetworkReachability::ViaLocalAreaNetwork, true}};
    for (const auto& [reachability, connected] : cases) {
        Network::SetReachability(reachability);
        EXPECT_EQ(NetworkConnectionUtility::IsConnectedToInternet(), connected);
    }
}

TEST_F(CheckInternetConnectionImpTest, ReportsTrueOnceAfterFiveSecondsThenOnlyChanges) {
    auto& watch = CreateWatch();
    auto registered = ServiceLocator::FindService<CheckInternetConnectionService>();
    ASSERT_EQ(registered.get(), static_cast<CheckInternetConnectionService*>(&watch))
        << "registers when created";
    Subscribe(*registered);

    // At 4.9 s the first report is not yet due; 0.2 s more brings the clock to 5.1 s, just past
    // the five-second mark.
    Advance(4.9);
    EXPECT_TRUE(reports.empty());
    Advance(0.2);
    EXPECT_EQ(reports, std::vector<bool>{true});
    Advance(30.0);
    EXPECT_EQ(reports, std::vector<bool>{true}) << "the same state is never reported twice";

    // Going offline adds false and coming back adds true. The second Online(true) changes nothing,
    // so the last ten seconds must add no entry.
    Online(false);
    Advance(5.0);
    Online(true);
    Advance(5.0);
    Online(true);
    Advance(10.0);
    EXPECT_EQ(reports, (std::vector<bool>{true, false, true}));
}

TEST_F(CheckInternetConnectionImpTest, StartingOfflineReportsNothingUntilTheNetworkComes) {
    Online(false);
    Subscribe(CreateWatch());
    Advance(30.0);
    EXPECT_TRUE(reports.empty());
    Online(true);
    Advance(5.0);
    EXPECT_EQ(reports, std::vector<bool>{true});
}

TEST_F(CheckInternetConnectionImpTest, AnUnsubscribedCallbackHearsNothingMore) {
    auto& watch = CreateWatch();
    int other = 0;
    // Two subscriptions on one watch show that the token removes its own callback and leaves the
    // other counting.
    auto token = watch.SubscribeToInterConnectionStatus([this](bool state) { reports.push_back(state); });
    watch.SubscribeToInterConnectionStatus([&](bool) { ++other; });
    watch.UnsubscribeFromInterConnectionStatus(token);
    Advance(5.1);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(other, 1);
}

TEST_F(CheckInternetConnectionImpTest, OnlyTheRegisteredWatchUnregistersWhenDestroyed) {
    auto& first = CreateWatch();
    // The locator already holds the first watch, so this one stays a duplicate.
    auto& second = CreateWatch();
    auto* registered = static_cast<CheckInternetConnectionService*>(&first);

    engine::Object::Destroy(second.gameObject());
    // Time has to pass after Destroy before the locator is asked, so that the removal has been
    // carried out.
    Advance(0.1);
    EXPECT_EQ(ServiceLocator::FindService<CheckInternetConnectionService>().get(), registered)
        << "a dropped duplicate must leave the registered watch in place";

    engine::Object::Destroy(first.gameObject());
    Advance(0.1);
    EXPECT_FALSE(ServiceLocator::IsServiceExist<CheckInternetConnectionService>());
}

TEST_F(CheckInternetConnectionImpTest, AFaultySubscriberDoesNotStopThePolling) {
    auto& watch = CreateWatch();
    // The throwing listener subscribes first: the recording one gets its true only if the
    // exception does not end that round, and its false only if polling goes on.
    watch.SubscribeToInterConnectionStatus([](bool) { throw std::runtime_error("listener fault"); });
    Subscribe(watch);
    Advance(5.1);
    Online(false);
    Advance(5.0);
    EXPECT_EQ(reports, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace lab
