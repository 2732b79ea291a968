// The school variant's client layer: 25 client services, each by its own installer, in a fixed
// order, because every installer looks its dependencies up at the moment it runs.
//
//    1 DownloadLinkServiceInstaller            DownloadLinkService
//    2 ForceUpdateServiceInstaller             ForceUpdateService             ("ForceUpdateConfig")
//    3 ForceUpdateDescriptionServiceInstaller  ForceUpdateDescriptionService
//    4 TutorialVideoServiceInstaller           TutorialVideoService
//    5 VideoPlayerServiceInstaller             VideoPlayerService
//    6 CacheRequestServiceInstaller            CacheRequestService            (the connectivity watch)
//    7 CourseServiceInstaller                  CourseService
//    8 RetrieveExperimentServiceInstaller      RetrieveExperimentService
//    9 AuthenticationServiceInstaller          IAuthenticateUserService       (school)
//   10 RetrieveRoadmapServiceInstaller         IRetrieveRoadmap               (CourseService)
//   11 ExperimentQuestInstaller                IExperimentQuestsSystem
//   12 LeaderBoardFilterServiceInstaller       LeaderBoardFilterService       (CourseService)
//   13 LeaderBoardServiceInstaller             LeaderBoardService
//   14 StudyClosetServiceInstaller             StudyClosetService
//   15 AchievementServiceInstaller             AchievementService
//   16 AuthServiceInstaller                    AuthService
//   17 SubmitCommentServiceInstaller           SubmitCommentService
//   18 RetrieveReportServiceInstaller          RetrieveReportService
//   19 MissionServiceInstaller                 MissionService                 (CacheRequestService)
//   20 KarnameServiceInstaller                 KarnameService                 (CourseService)
//   21 AvatarServiceInstaller                  AvatarService
//   22 FeedBackServiceInstaller                FeedBackService                (CourseService)
//   23 AnalyticsServiceInstaller               AnalyticsService
//   24 ReferralCodeServiceInstaller            IReferralCodeService
//   25 MultiGradeServiceInstaller              MultiGradeService
//
// It runs after the infrastructure layer and after the persistent root has built the
// connectivity watch, which the queue (step 6) subscribes to at once; the mission service (19)
// receives the queue. The first error stops the installation at its step and reaches the caller;
// the services of earlier steps stay registered. A second run (the first scene loaded again after
// logout) builds new services, logs one " is exist" warning per step and keeps the first ones.
#pragma once

namespace lab {

class LayerOneServicesInstaller {
  public:
    void SetupLayer();
};

}  // namespace lab
