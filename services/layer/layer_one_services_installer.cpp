/*
 * Fills the service locator with the school variant's clients by running one short-lived installer
 * after another. The installer objects vanish at the end of their statements; what lasts is the
 * service each one registers. Dependencies are expressed by nothing but the order of these
 * statements, so moving a line can leave a later client without something it looks up.
 */
#include "services/layer/layer_one_services_installer.h"

#include "services/achievement/achievement_service_installer.h"
#include "services/analytics/analytics_service_imp.h"
#include "services/auth/auth_service_installer.h"
#include "services/avatar/avatar_service_installer.h"
#include "services/course/course_service_installer.h"
#include "services/download_link/download_link_service_imp.h"
#include "services/experiment_tests/experiment_quest_installer.h"
#include "services/experiments/retrieve_experiment_service_installer.h"
#include "services/experiments/retrieve_report_service_installer.h"
#include "services/feed_back/feed_back_service_imp.h"
#include "services/force_update/force_update_service_installer.h"
#include "services/force_update_description/force_update_description_service_imp.h"
#include "services/karname/karname_service_installer.h"
#include "services/leader_board/leader_board_filter_service_installer.h"
#include "services/leader_board/leader_board_service_installer.h"
#include "services/missions/cache_request_service_installer.h"
#include "services/missions/mission_service_installer.h"
#include "services/multi_grade/multi_grade_service_imp.h"
#include "services/referral_code/referral_code_service_installer.h"
#include "services/retrieve_roadmap/retrieve_roadmap_service_installer.h"
#include "services/study_closet/study_closet_service_installer.h"
#include "services/submit_comment/submit_comment_service_installer.h"
#include "services/tutorial_video/tutorial_video_service_imp.h"
#include "services/user_authentication/authentication_service_installer.h"
#include "services/video_player/video_player_service_imp.h"

namespace lab {

void LayerOneServicesInstaller::SetupLayer() {
    DownloadLinkServiceInstaller().InstallerService();
    ForceUpdateServiceInstaller().InstallerService();
    ForceUpdateDescriptionServiceInstaller().InstallerService();
    TutorialVideoServiceInstaller().InstallerService();
    VideoPlayerServiceInstaller().InstallerService();
    // Creates the queue that MissionServiceInstaller picks up further down, so it has to stay
    // above that step.
    CacheRequestServiceInstaller().InstallerService();
    // Four later steps take CourseService: the roadmap, the leader board filters, the report card
    // and the feedback client.
    CourseServiceInstaller().InstallerService();
    RetrieveExperimentServiceInstaller().InstallerService();
    // Not the same as AuthServiceInstaller below: this one registers IAuthenticateUserService,
    // that one AuthService.
    AuthenticationServiceInstaller().InstallerService();
    RetrieveRoadmapServiceInstaller().InstallerService();
    ExperimentQuestInstaller().InstallerService();
    LeaderBoardFilterServiceInstaller().InstallerService();
    LeaderBoardServiceInstaller().InstallerService();
    StudyClosetServiceInstaller().InstallerService();
    AchievementServiceInstaller().InstallerService();
    AuthServiceInstaller().InstallerService();
    SubmitCommentServiceInstaller().InstallerService();
    RetrieveReportServiceInstaller().InstallerService();
    MissionServiceInstaller().InstallerService();
    // Needs the course client from above, which it passes to the report-card client's constructor.
    KarnameServiceInstaller().InstallerService();
    AvatarServiceInstaller().InstallerService();
    FeedBackServiceInstaller().InstallerService();
    AnalyticsServiceInstaller().InstallerService();
    ReferralCodeServiceInstaller().InstallerService();
    // A new step goes after everything its installer looks up, and the numbered list in the header
    // has to follow.
    MultiGradeServiceInstaller().InstallerService();
}

}  // namespace lab
