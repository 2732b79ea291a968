/*
 * Builds the consumer variant's client layer by running twenty-five installers one after another.
 * Each installer is a temporary that lives for its own statement, so nothing passes between the
 * steps here except through the service registry. An installer can therefore find just what
 * earlier steps, or the infrastructure layer before them, have registered. No exception is caught
 * here, so one that leaves a step ends the sequence and leaves the services of earlier steps in
 * place.
 */
#include "services/layer/layer_one_services_installer_b2c.h"

#include "infrastructure/config/permission_service_installer.h"
#include "services/achievement/achievement_service_installer.h"
#include "services/analytics/analytics_service_imp.h"
#include "services/avatar/avatar_service_installer.h"
#include "services/b2c_user_authentication/authentication_service_installer.h"
#include "services/city/city_service_installer.h"
#include "services/course/course_service_installer.h"
#include "services/download_link/download_link_service_imp.h"
#include "services/experiment_tests/experiment_quest_installer.h"
#include "services/experiments/retrieve_experiment_service_installer.h"
#include "services/experiments/retrieve_report_service_installer.h"
#include "services/force_update/force_update_service_installer.h"
#include "services/force_update_description/force_update_description_service_imp.h"
#include "services/karname/karname_service_installer.h"
#include "services/leader_board/leader_board_filter_service_installer.h"
#include "services/leader_board/leader_board_service_installer.h"
#include "services/missions/mission_service_installer.h"
#include "services/referral_code/referral_code_service_installer.h"
#include "services/resource_data/resource_data_service_installer.h"
#include "services/review/review_service_installer.h"
#include "services/study_closet/study_closet_service_installer.h"
#include "services/tutorial_video/tutorial_video_service_imp.h"
#include "services/video_player/video_player_service_imp.h"
#include "services/world/world_service_installer.h"
#include "services/world_progress/world_progress_installer.h"

namespace lab {

void LayerOneServicesInstallerB2C::SetupLayer() {
    // The qualifier matters: lab also has an IAuthenticateUserService of its own for the school
    // variant, and this step registers the b2c one, leaving the other absent.
    b2c::AuthenticationServiceInstaller().InstallerService();
    ForceUpdateServiceInstaller().InstallerService();
    ForceUpdateDescriptionServiceInstaller().InstallerService();
    TutorialVideoServiceInstaller().InstallerService();
    ReferralCodeServiceInstaller().InstallerService();
    WorldServiceInstaller().InstallerService();
    // Moving this below CourseServiceInstaller would change what its lookup finds and would break
    // the order that the layer test compares name by name.
    AchievementServiceInstaller().InstallerService();
    RetrieveExperimentServiceInstaller().InstallerService();
    MissionServiceInstaller().InstallerService();
    ExperimentQuestInstaller().InstallerService();
    VideoPlayerServiceInstaller().InstallerService();
    StudyClosetServiceInstaller().InstallerService();
    CourseServiceInstaller().InstallerService();
    KarnameServiceInstaller().InstallerService();
    // Has to stay below CourseServiceInstaller: the filter service keeps the CourseService it is
    // built with, and GetClassesFilters throws std::logic_error when it has none.
    LeaderBoardFilterServiceInstaller().InstallerService();
    LeaderBoardServiceInstaller().InstallerService();
    ResourceDataServiceInstaller().InstallerService();
    CityServiceInstaller().InstallerService();
    RetrieveReportServiceInstaller().InstallerService();
    AnalyticsServiceInstaller().InstallerService();
    // The infrastructure layer installed it already; the registry keeps that one.
    PermissionServiceInstaller().InstallerService();
    AvatarServiceInstaller().InstallerService();
    WorldProgressInstaller().InstallerService();
    ReviewServiceInstaller().InstallerService();
    DownloadLinkServiceInstaller().InstallerService();
}

}  // namespace lab
