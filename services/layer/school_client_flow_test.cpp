// One school student's session against the stand-in through the client interfaces the school
// layer installs, then a second student on the same device.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "infrastructure/data_fields.h"
#include "services/auth/auth_service.h"
#include "services/course/course_service.h"
#include "services/layer/client_flow_fixture.h"
#include "services/layer/layer_one_services_installer.h"
#include "services/missions/mission_service.h"
#include "services/retrieve_roadmap/i_retrieve_roadmap.h"
#include "services/user_authentication/i_authenticate_user_service.h"

namespace lab {
namespace {

constexpr const char* kExperiment = "A";

class SchoolClientFlowTest : public testing::ClientFlowTest {
  protected:
    void SetUp() override {
        ClientFlowTest::SetUp();
        LayerOneServicesInstaller().SetupLayer();
    }

    std::shared_ptr<UserProfileData> SignIn(const std::string& phone) {
        return SignInWith<IAuthenticateUserService, AuthService>(phone);
    }
    std::shared_ptr<UserProfileData> RefreshProfile(const std::string& phone) {
        return KeepProfile<IAuthenticateUserService>(phone);
    }

    std::vector<RequestCacheModel> Queued() {
        auto queue = dataManager->GetValue<RequestCache>().Value;
        return queue ? *queue : std::vector<RequestCacheModel>{};
    }
};

TEST_F(SchoolClientFlowTest, AStudentsSessionThenAnotherStudentSeesNoneOfIt) {
    const std::string first(standin::SeededSchoolPhone);
    const std::string second(standin::SecondSchoolPhone);

    auto profile = SignIn(first);
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->name, "علی");
    EXPECT_FALSE(profile->schoolName.empty());
    const int startingCoins = profile->totalCoin;

    // The menu: courses and the road map of the student's grade.
    const std::vector<CourseModel> courses = Await(Client<CourseService>().GetCourses());
    ASSERT_GT(courses.size(), 1u);
    EXPECT_EQ(courses.front().Id, "all");
    auto roadmap = Await(Client<IRetrieveRoadmap>().GetAllRoadmapForEducationalBackGround(profile->degree));
    ASSERT_TRUE(std::any_of(roadmap.begin(), roadmap.end(),
                            [](const RoadmapModel& item) { return item.ExperimentId == kExperiment; }));

    // The experiment's detail panel.
    auto levels = OpenExperiment(kExperiment);
    ASSERT_TRUE(levels);
    auto& missions = Client<MissionService>();

    // A mission online, then one offline: queued, and posted once the watch sees the network.
    auto online = Await(missions.MissionCompleted(kExperiment, "3d"));
    ASSERT_TRUE(online);
    EXPECT_TRUE(online->iscomplete);
    EXPECT_GT(online->rewardCoin, 0);

    SetOnline(false);
    auto offline = Await(missions.MissionCompleted(kExperiment, "ar"));
    ASSERT_TRUE(offline);
    EXPECT_FALSE(offline->iscomplete);
    ASSERT_EQ(Queued().size(), 1u);
    Advance(6.0);
    EXPECT_EQ(Sent("/experiments-v2/A/1/mission/complete"), 1u) << "nothing is posted while offline";
    SetOnline(true);
    ASSERT_TRUE(RunUntil([&] { return Queued().empty(); }, 12.0)) << "the queue was not replayed";
    EXPECT_EQ(Sent("/experiments-v2/A/1/mission/complete"), 2u);
    auto after = Await(missions.RetrieveMission(kExperiment));
    ASSERT_TRUE(after);
    EXPECT_EQ(Completed(*after), (std::vector<std::string>{"3d", "ar"}));

    // A test level and the lab report.
    PassATestLevelAndReport(kExperiment, *levels);

    // The coins earned show in the profile and buy a closet item.
    profile = RefreshProfile(first);
    ASSERT_TRUE(profile);
    EXPECT_GT(profile->totalCoin, startingCoins);
    auto bought = BuyAnAffordableItem(profile->totalCoin);
    ASSERT_TRUE(bought);

    // Logging out empties the store; the next student starts from nothing of the first one's.
    EXPECT_TRUE(Await(Client<AuthService>().LogOut()));
    EXPECT_EQ(dataManager->GetValue<UserId>().Value.value_or(""), "");

    auto other = SignIn(second);
    ASSERT_TRUE(other);
    EXPECT_NE(other->name, profile->name);
    EXPECT_EQ(other->totalCoin, startingCoins);
    EXPECT_EQ(other->Id, "u-school-2");
    ExpectAFreshStart(kExperiment, *bought);
    EXPECT_TRUE(Queued().empty());
}

}  // namespace
}  // namespace lab
