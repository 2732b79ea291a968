// The consumer variant's client layer, in its own fixed order (every installer looks its
// dependencies up at the moment it runs):
//
//    1 b2c::AuthenticationServiceInstaller     b2c::IAuthenticateUserService
//    2 ForceUpdateServiceInstaller             ForceUpdateService             ("ForceUpdateConfig")
//    3 ForceUpdateDescriptionServiceInstaller  ForceUpdateDescriptionService
//    4 TutorialVideoServiceInstaller           TutorialVideoService
//    5 ReferralCodeServiceInstaller            IReferralCodeService
//    6 WorldServiceInstaller                   IWorldService
//    7 AchievementServiceInstaller             AchievementService             (no CourseService yet)
//    8 RetrieveExperimentServiceInstaller      RetrieveExperimentService
//    9 MissionServiceInstaller                 MissionService                 (no queue in this variant)
//   10 ExperimentQuestInstaller                IExperimentQuestsSystem
//   11 VideoPlayerServiceInstaller             VideoPlayerService
//   12 StudyClosetServiceInstaller             StudyClosetService             (no CourseService yet)
//   13 CourseServiceInstaller                  CourseService
//   14 KarnameServiceInstaller                 KarnameService
//   15 LeaderBoardFilterServiceInstaller       LeaderBoardFilterService
//   16 LeaderBoardServiceInstaller             LeaderBoardService
//   17 ResourceDataServiceInstaller            IResourceData                  ("ColorData")
//   18 CityServiceInstaller                    ICityService
//   19 RetrieveReportServiceInstaller          RetrieveReportService
//   20 AnalyticsServiceInstaller               AnalyticsService
//   21 PermissionServiceInstaller              PermissionService              (already there: " is exist")
//   22 AvatarServiceInstaller                  AvatarService
//   23 WorldProgressInstaller                  IWorldProgressService
//   24 ReviewServiceInstaller                  IReviewService
//   25 DownloadLinkServiceInstaller            DownloadLinkService
//
// No offline queue is installed, so a mission completed offline fails in this variant. Step 21
// repeats the infrastructure layer's permission report: the registry keeps the first one. The
// first error stops the installation at its step and reaches the caller.
#pragma once

namespace lab {

class LayerOneServicesInstallerB2C {
  public:
    void SetupLayer();
};

}  // namespace lab
