// One consumer's session against the stand-in through the client interfaces the consumer layer
// installs, then another consumer on the same device.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "infrastructure/data_fields.h"
#include "services/b2c_user_authentication/i_authenticate_user_service.h"
#include "services/layer/client_flow_fixture.h"
#include "services/layer/layer_one_services_installer_b2c.h"
#include "services/missions/mission_service.h"
#include "services/world/i_world_service.h"
#include "services/world_progress/i_world_progress_service.h"
#include "standin/world_routes.h"

namespace lab {
namespace {

const std::string kWorld = "world-motion";
const std::string kExperiment = standin::NewtonExperimentId;

class ConsumerClientFlowTest : public testing::ClientFlowTest {
  protected:
    void SetUp() override {
        ClientFlowTest::SetUp();
        LayerOneServicesInstallerB2C().SetupLayer();
    }

    std::shared_ptr<UserProfileData> SignIn(const std::string& phone) {
        return SignInWith<b2c::IAuthenticateUserService, b2c::IAuthenticateUserService>(phone);
    }
    std::shared_ptr<UserProfileData> RefreshProfile(const std::string& phone) {
        return KeepProfile<b2c::IAuthenticateUserService>(phone);
    }

    // The app's logout: the server session, then the data store.
    void LogOut() {
        EXPECT_TRUE(Await(Client<b2c::IAuthenticateUserService>().Logout()));
        dataManager->RemoveAll();
    }

    int WorldProgressOf(const std::string& experimentId) {
        auto progress = Await(Client<IWorldProgressService>().GetWorldProgress(kWorld));
        EXPECT_TRUE(progress);
        if (!progress) return -1;
        for (const auto& experiment : progress->Experiments)
            if (experiment.ExperimentId == experimentId) return experiment.Progress;
        return -1;
    }
};

TEST_F(ConsumerClientFlowTest, AConsumersSessionThenAnotherConsumerSeesNoneOfIt) {
    const std::string first(standin::SeededConsumerPhone);
    const std::string second(standin::SecondConsumerPhone);

    auto profile = SignIn(first);
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->name, "سارا");
    const int startingCoins = profile->totalCoin;

    // The worlds and the experiment picked in one of them.
    auto worlds = Await(Client<IWorldService>().GetWorld());
    ASSERT_TRUE(worlds);
    auto world = std::find_if(worlds->Worlds.begin(), worlds->Worlds.end(),
                              [](const ExperienceItem& item) { return item.Id == kWorld; });
    ASSERT_NE(world, worlds->Worlds.end());
    ASSERT_TRUE(std::any_of(world->ExperimentsData.begin(), world->ExperimentsData.end(),
                            [](const ExperimentItem& item) { return item.Id == kExperiment; }));
    EXPECT_EQ(WorldProgressOf(kExperiment), 0);

    auto levels = OpenExperiment(kExperiment);
    ASSERT_TRUE(levels);
    auto& missions = Client<MissionService>();

    // A mission online; offline there is no queue in this variant, so the completion fails and
    // nothing is posted, then or later.
    auto online = Await(missions.MissionCompleted(kExperiment, "3d"));
    ASSERT_TRUE(online);
    EXPECT_TRUE(online->iscomplete);
    EXPECT_GT(WorldProgressOf(kExperiment), 0);

    SetOnline(false);
    EXPECT_TRUE(Fails(missions.MissionCompleted(kExperiment, "ar")));
    Advance(6.0);
    SetOnline(true);
    Advance(6.0);
    EXPECT_EQ(Sent("/experiments-v2/" + kExperiment + "/1/mission/complete"), 1u);
    auto after = Await(missions.RetrieveMission(kExperiment));
    ASSERT_TRUE(after);
    EXPECT_EQ(Completed(*after), std::vector<std::string>{"3d"});

    // A test level, the lab report and a closet item bought with the coins earned.
    PassATestLevelAndReport(kExperiment, *levels);

    profile = RefreshProfile(first);
    ASSERT_TRUE(profile);
    EXPECT_GT(profile->totalCoin, startingCoins);
    auto bought = BuyAnAffordableItem(profile->totalCoin);
    ASSERT_TRUE(bought);

    LogOut();

    auto other = SignIn(second);
    ASSERT_TRUE(other);
    EXPECT_NE(other->name, profile->name);
    EXPECT_EQ(other->totalCoin, startingCoins);
    EXPECT_EQ(other->Id, "u-consumer-2");
    EXPECT_EQ(WorldProgressOf(kExperiment), 0);
    ExpectAFreshStart(kExperiment, *bought);
}

}  // namespace
}  // namespace lab
