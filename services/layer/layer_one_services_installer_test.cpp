/*
 * Checks both variants of the client layer by running their installers and looking at two things:
 * the captured log, which gives the order of the steps, and the service registry, which gives the
 * objects left behind. Expected names and service lookups are kept in parallel lists, so a
 * position in one means the same step in the other. The fixture first sets up the layer beneath,
 * which the installers rely on. From there the tests cover a first run, a repeated run and a run
 * that fails partway.
 */
#include "services/layer/layer_one_services_installer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/ref.h"
#include "infrastructure/config/permission_service.h"
#include "infrastructure/http/check_internet_connection_imp.h"
#include "services/achievement/achievement_service.h"
#include "services/analytics/analytics_service.h"
#include "services/auth/auth_service.h"
#include "services/avatar/avatar_service.h"
#include "services/b2c_user_authentication/i_authenticate_user_service.h"
#include "services/city/i_city_service.h"
#include "services/course/course_service.h"
#include "services/download_link/download_link_service.h"
#include "services/experiment_tests/i_experiment_quests_system.h"
#include "services/experiments/retrieve_experiment_service.h"
#include "services/experiments/retrieve_report_service.h"
#include "services/feed_back/feed_back_service.h"
#include "services/force_update/force_update_service.h"
#include "services/force_update_description/force_update_description_service.h"
#include "services/karname/karname_service.h"
#include "services/layer/layer_one_services_installer_b2c.h"
#include "services/leader_board/leader_board_filter_service.h"
#include "services/leader_board/leader_board_service.h"
#include "services/missions/cache_request_service.h"
#include "services/missions/mission_service.h"
#include "services/missions/mission_service_imp.h"
#include "services/multi_grade/multi_grade_service.h"
#include "services/referral_code/referral_code_service.h"
#include "services/resource_data/i_resource_data.h"
#include "services/retrieve_roadmap/i_retrieve_roadmap.h"
#include "services/review/i_review_service.h"
#include "services/study_closet/study_closet_service.h"
#include "services/submit_comment/submit_comment_service.h"
#include "services/tutorial_video/tutorial_video_service.h"
#include "services/user_authentication/i_authenticate_user_service.h"
#include "services/video_player/video_player_service.h"
#include "services/world/i_world_service.h"
#include "services/world_progress/i_world_progress_service.h"
#include "testing/lab_test.h"

namespace lab {
namespace {

using engine::LogLevel;

// The registered object of each interface, in the order given; null where absent.
template <class... TService>
std::vector<const void*> Registered() {
    // A pack expanded inside braces is evaluated left to right, so the result follows the template
    // arguments. The addresses serve for null checks and identity comparisons and are never
    // dereferenced.
    return {static_cast<const void*>(ServiceLocator::FindService<TService>().get())...};
}

// Serves as the expected log order and, by index, as the step names for SchoolServices(). A
// service added to the layer needs the same position in both lists.
const std::vector<std::string> kSchoolOrder = {
    "DownloadLinkService",
    "ForceUpdateService",
    "ForceUpdateDescriptionService",
    "TutorialVideoService",
    "VideoPlayerService",
    "CacheRequestService",
    "CourseService",
    "RetrieveExperimentService",
    "IAuthenticateUserService",
    "IRetrieveRoadmap",
    "IExperimentQuestsSystem",
    "LeaderBoardFilterService",
    "LeaderBoardService",
    "StudyClosetService",
    "AchievementService",
    "AuthService",
    "SubmitCommentService",
    "RetrieveReportService",
    "MissionService",
    "KarnameService",
    "AvatarService",
    "FeedBackService",
    "AnalyticsService",
    "IReferralCodeService",
    "MultiGradeService",
};

// Looks the registry up afresh on each call, so the results of two calls show whether an object
// was replaced in between.
std::vector<const void*> SchoolServices() {
    return Registered<DownloadLinkService, ForceUpdateService, ForceUpdateDescriptionService,
                      TutorialVideoService, VideoPlayerService, CacheRequestService, CourseService,
                      RetrieveExperimentService, IAuthenticateUserService, IRetrieveRoadmap,
                      IExperimentQuestsSystem, LeaderBoardFilterService, LeaderBoardService,
                      StudyClosetService, AchievementService, AuthService, SubmitCommentService,
                      RetrieveReportService, MissionService, KarnameService, AvatarService, FeedBackService,
                      AnalyticsService, IReferralCodeService, MultiGradeService>();
}

// The first entry belongs to b2c::IAuthenticateUserService: the log name carries no namespace, so
// it reads the same as the school variant's.
const std::vector<std::string> kConsumerOrder = {
    "IAuthenticateUserService",
    "ForceUpdateService",
    "ForceUpdateDescriptionService",
    "TutorialVideoService",
    "IReferralCodeService",
    "IWorldService",
    "AchievementService",
    "RetrieveExperimentService",
    "MissionService",
    "IExperimentQuestsSystem",
    "VideoPlayerService",
    "StudyClosetService",
    "CourseService",
    "KarnameService",
    "LeaderBoardFilterService",
    "LeaderBoardService",
    "IResourceData",
    "ICityService",
    "RetrieveReportService",
    "AnalyticsService",
    "PermissionService",
    "AvatarService",
    "IWorldProgressService",
    "IReviewService",
    "DownloadLinkService",
};

std::vector<const void*> ConsumerServices() {
    return Registered<b2c::IAuthenticateUserService, ForceUpdateService, ForceUpdateDescriptionService,
                      TutorialVideoService, IReferralCodeService, IWorldService, AchievementService,
                      RetrieveExperimentService, MissionService, IExperimentQuestsSystem, VideoPlayerService,
                      StudyClosetService, CourseService, KarnameService, LeaderBoardFilterService,
                      LeaderBoardService, IResourceData, ICityService, RetrieveReportService,
                      AnalyticsService, PermissionService, AvatarService, IWorldProgressService,
                      IReviewService, DownloadLinkService>();
}

// The services only the school variant installs, and those only the consumer variant installs.
std::vector<const void*> SchoolOnly() {
    // PermissionService is missing from both lists of exclusive services, because it is registered
    // before either layer runs.
    return Registered<CacheRequestService, IAuthenticateUserService, IRetrieveRoadmap, AuthService,
                      SubmitCommentService, FeedBackService, MultiGradeService>();
}
std::vector<const void*> ConsumerOnly() {
    return Registered<b2c::IAuthenticateUserService, IWorldService, IWorldProgressService, IReviewService,
                      ICityService, IResourceData>();
}

struct Variant {
    const char* name;
    std::function<void()> setupLayer;
    const std::vector<std::string>* order;
    std::function<std::vector<const void*>()> services;
};

// The repeated-run tests pick entries by index, 0 for school and 1 for consumer, so the order here
// matters.
const Variant kVariants[] = {
    {"school", [] { LayerOneServicesInstaller().SetupLayer(); }, &kSchoolOrder, SchoolServices},
    {"consumer", [] { LayerOneServicesInstallerB2C().SetupLayer(); }, &kConsumerOrder, ConsumerServices},
};

// The service names of the installer lines "[serviceInstaller] service with <name> <ending>".
std::vector<std::string> Named(const std::vector<std::string>& lines, const std::string& ending) {
    const std::string prefix = "[serviceInstaller] service with ";
    std::vector<std::string> names;
    for (const std::string& line : lines) {
        // With the ending " is exist", the line for PermissionService has 58 characters; the
        // prefix takes 32 and the ending 9, so substr(32, 17) yields "PermissionService".
        if (line.starts_with(prefix) && line.ends_with(ending))
            names.push_back(line.substr(prefix.size(), line.size() - prefix.size() - ending.size()));
    }
    return names;
}

// Gives the concrete type, since the tests read cacheRequestService() through MissionServiceImp.
// The result is null when the registered service is of another type or absent, so callers assert
// it before use.
std::shared_ptr<MissionServiceImp> Missions() {
    return std::dynamic_pointer_cast<MissionServiceImp>(
        std::shared_ptr<MissionService>(ServiceLocator::FindService<MissionService>()));
}

class LayerOneServicesInstallerTest : public testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        // Resolves to the base fixture's SetupLayer, not an installer's. The tests need it to
        // leave a PermissionService and the connectivity component in place.
        SetupLayer();
    }
};

TEST_F(LayerOneServicesInstallerTest, TheSchoolLayerInstallsItsTwentyFiveServicesInOrderWithTheQueue) {
    engine::LogCapture capture;
    LayerOneServicesInstaller().SetupLayer();

    EXPECT_EQ(Named(capture.Texts(LogLevel::Info), " installed successfully"), kSchoolOrder);
    // No warning means that none of the school services was registered before this run.
    EXPECT_EQ(capture.Count(LogLevel::Warning), 0u);
    for (const void* service : SchoolServices()) EXPECT_NE(service, nullptr);
    EXPECT_EQ(ConsumerOnly(), std::vector<const void*>(6, nullptr));

    auto missions = Missions();
    ASSERT_TRUE(missions);
    ASSERT_NE(missions->cacheRequestService(), nullptr);
    // The queue is installed at step 6 and the mission service at step 19, so the mission service
    // can hold the registered queue itself and not a second one.
    EXPECT_EQ(ServiceLocator::FindService<CacheRequestService>(), missions->cacheRequestService());
}

TEST_F(LayerOneServicesInstallerTest, TheConsumerLayerHasNoQueueAndKeepsTheInfrastructurePermissionReport) {
    // Taken before the layer runs, so that the later comparison can tell whether the object was
    // replaced.
    const auto permission = ServiceLocator::FindService<PermissionService>();
    ASSERT_NE(permission, nullptr);

    engine::LogCapture capture;
    LayerOneServicesInstallerB2C().SetupLayer();

    // PermissionService is in this list too: its step logs the success line even though the
    // registry kept the earlier object, so the warning checked below is what tells the two cases
    // apart.
    EXPECT_EQ(Named(capture.Texts(LogLevel::Info), " installed successfully"), kConsumerOrder);
    EXPECT_EQ(capture.Texts(LogLevel::Warning),
              std::vector<std::string>{"[serviceInstaller] service with PermissionService is exist"});
    for (const void* service : ConsumerServices()) EXPECT_NE(service, nullptr);
    EXPECT_EQ(SchoolOnly(), std::vector<const void*>(7, nullptr));
    EXPECT_EQ(ServiceLocator::FindService<PermissionService>(), permission);

    auto missions = Missions();
    ASSERT_TRUE(missions);
    EXPECT_EQ(missions->cacheRequestService(), nullptr) << "an offline completion fails in this variant";
}

void ExpectASecondRunRegistersNothingNew(const Variant& variant) {
    // The first run stays outside the capture, so the warning that the consumer layer gives for
    // PermissionService even then isn't counted.
    variant.setupLayer();
    const std::vector<const void*> first = variant.services();

    engine::LogCapture capture;
    variant.setupLayer();

    EXPECT_EQ(Named(capture.Texts(LogLevel::Warning), " is exist"), *variant.order);
    // Named drops lines of any other form, so the total is checked as well: 25 warnings for 25
    // steps leave no room for an unrelated one.
    EXPECT_EQ(capture.Count(LogLevel::Warning), variant.order->size());
    // Equal addresses show that each service is still the object from the first run.
    EXPECT_EQ(variant.services(), first);
}

TEST_F(LayerOneServicesInstallerTest, ASecondSchoolRunRegistersNothingNewAndWarnsOncePerStep) {
    ExpectASecondRunRegistersNothingNew(kVariants[0]);
}

TEST_F(LayerOneServicesInstallerTest, ASecondConsumerRunRegistersNothingNewAndWarnsOncePerStep) {
    ExpectASecondRunRegistersNothingNew(kVariants[1]);
}

TEST_F(LayerOneServicesInstallerTest, WithoutTheConnectivityWatchTheSchoolLayerStopsAtTheQueue) {
    // Destroying the component also takes its service out of the registry, which the assertion
    // below confirms before the layer runs.
    engine::Object::DestroyImmediate(root().GetComponent<CheckInternetConnectionImp>());
    ASSERT_FALSE(ServiceLocator::IsServiceExist<CheckInternetConnectionService>());

    engine::LogCapture capture;
    EXPECT_THROW(LayerOneServicesInstaller().SetupLayer(), engine::MissingReferenceError);

    const std::vector<std::string> firstFive(kSchoolOrder.begin(), kSchoolOrder.begin() + 5);
    EXPECT_EQ(Named(capture.Texts(LogLevel::Info), " installed successfully"), firstFive);
    const std::vector<const void*> services = SchoolServices();
    for (std::size_t step = 0; step < services.size(); ++step) {
        // Index 5 is CacheRequestService, reported as step 6. The five services before it stay
        // registered, as nothing is rolled back, and from there on each lookup has to be null.
        EXPECT_EQ(services[step] != nullptr, step < 5) << "step " << step + 1 << " " << kSchoolOrder[step];
    }
}

}  // namespace
}  // namespace lab
