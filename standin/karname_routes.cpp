/*
 * Serves a user's statistics from a stored row, or the demo document when there is none.
 * Registration first writes zeroed rows for seeded accounts marked as having no report card, so
 * they do not fall back to the demo figures.
 */
#include "standin/karname_routes.h"

#include <string>
#include <vector>

#include "standin/account_routes.h"
#include "standin/demo_data.h"
#include "standin/stand_in_server.h"

namespace standin {
nlohmann::json DefaultUserStats() {
    return DemoData("user_stats");
}

nlohmann::json EmptyUserStats() {
    nlohmann::json stats = DefaultUserStats();
    // Only numbers directly inside `totals` become 0; texts and nested objects keep their values.
    const auto zero = [](nlohmann::json& totals) {
        for (auto& [name, value] : totals.items())
            if (value.is_number()) value = 0;
    };
    stats["experiments"] = nlohmann::json::array();
    for (auto& course : stats["courseStats"]) {
        course["experiments"] = nlohmann::json::array();
        zero(course["courseStats"]);
    }
    zero(stats["overallStats"]);
    return stats;
}

void RegisterKarnameRoutes(StandInServer& server) {
    for (const auto& account : SeededAccounts()) {
        const std::string id = account.value("id", "");
        // An account without the flag counts as having a report card, and an existing row is never
        // overwritten.
        if (account.value("hasReportCard", true) || server.Store().GetJson(UserStatsTable, id)) continue;
        server.Store().PutJson(UserStatsTable, id, EmptyUserStats());
    }
    server.Get("/user-stats/experiments", [&server](const RouteRequest& request, RouteReply& reply) {
        reply.SetJson(server.Store().GetJson(UserStatsTable, request.subject).value_or(DefaultUserStats()));
    });
}

}  // namespace standin
