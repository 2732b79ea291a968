/*
 * Builds the app's route table by handing one server to the registration function of each feature
 * in turn. Nothing is kept here; the routes live in the server afterwards. Several of the
 * registered handlers hold a reference to that server rather than a copy, so it must outlive the
 * last request they answer.
 */
#include "standin/app_routes.h"

#include "standin/account_routes.h"
#include "standin/achievement_routes.h"
#include "standin/avatar_routes.h"
#include "standin/city_routes.h"
#include "standin/config_routes.h"
#include "standin/content_shelf.h"
#include "standin/course_routes.h"
#include "standin/experiment_routes.h"
#include "standin/experiment_test_routes.h"
#include "standin/infrastructure_routes.h"
#include "standin/karname_routes.h"
#include "standin/leader_board_routes.h"
#include "standin/media_routes.h"
#include "standin/mission_routes.h"
#include "standin/picture_routes.h"
#include "standin/review_routes.h"
#include "standin/small_client_routes.h"
#include "standin/study_closet_routes.h"
#include "standin/world_routes.h"

namespace standin {

void RegisterAppRoutes(StandInServer& server) {
    RegisterInfrastructureRoutes(server);
    // Declared in content_shelf.h beside the class whose bundles it serves, which is why no header
    // of its own is included for it.
    RegisterContentRoutes(server);
    RegisterConfigRoutes(server);
    RegisterPictureRoutes(server);
    RegisterMediaRoutes(server);
    RegisterCourseRoutes(server);
    RegisterLeaderBoardRoutes(server);
    RegisterKarnameRoutes(server);
    RegisterSmallClientRoutes(server);
    RegisterStudyClosetRoutes(server);
    RegisterAchievementRoutes(server);
    RegisterWorldRoutes(server);
    RegisterReviewRoutes(server);
    RegisterCityRoutes(server);
    RegisterAvatarRoutes(server);
    RegisterExperimentRoutes(server);
    RegisterMissionRoutes(server);
    RegisterExperimentTestRoutes(server);
    RegisterAccountRoutes(server);
}

}  // namespace standin
