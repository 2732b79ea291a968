#include "standin/karname_routes.h"

#include <string>
#include <vector>

#include "standin/demo_data.h"
#include "standin/stand_in_server.h"

namespace standin {
nlohmann::json DefaultUserStats() {
    return DemoData("user_stats");
}

void RegisterKarnameRoutes(StandInServer& server) {
    server.Get("/user-stats/experiments", [&server](const RouteRequest& request, RouteReply& reply) {
        reply.SetJson(server.Store().GetJson(UserStatsTable, request.subject).value_or(DefaultUserStats()));
    });
}

}  // namespace standin
