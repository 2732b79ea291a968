/*
 * Ranks students by diamonds for the leader board. A request loads the students from the store or
 * the demo data, filters them, sorts them and numbers the result. The reply holds the top rows,
 * and the caller's own row with its neighbours when the caller is in the filtered list.
 */
#include "standin/leader_board_routes.h"

#include <algorithm>
#include <string>
#include <vector>

#include "standin/demo_data.h"
#include "standin/stand_in_server.h"

namespace standin {
namespace {

nlohmann::json Students(StandInServer& server) {
    auto rows = server.Store().Entries(LeaderBoardUsersTable);
    if (rows.empty()) return DefaultLeaderBoardUsers();
    nlohmann::json list = nlohmann::json::array();
    for (const auto& [key, value] : rows) {
        // Parsing without exceptions yields a discarded value for a malformed row, which is
        // skipped. The demo students are used only when the table has no rows, not when its rows
        // are unreadable.
        auto row = nlohmann::json::parse(value, nullptr, false);
        if (!row.is_discarded()) list.push_back(std::move(row));
    }
    return list;
}

// With diamonds {"c1": 3, "c2": 4}, course "c1" gives 3, an unknown course 0 and an empty id the
// sum, 7.
int DiamondsIn(const nlohmann::json& student, const std::string& courseId) {
    const auto& diamonds = student.value("diamonds", nlohmann::json::object());
    if (!courseId.empty()) return diamonds.value(courseId, 0);
    int total = 0;
    for (const auto& [course, count] : diamonds.items())
        if (count.is_number_integer()) total += count.get<int>();
    return total;
}

nlohmann::json Ranked(const nlohmann::json& student, int rank, int diamonds) {
    return {{"rank", rank},
            {"userId", student.value("userId", "")},
            {"firstName", student.value("firstName", "")},
            {"lastName", student.value("lastName", "")},
            {"diamonds", diamonds},
            {"city", student.value("city", "")},
            {"accessedExperiments", student.value("accessedExperiments", 0)},
            {"school", student.value("school", nlohmann::json::object())}};
}

}  // namespace

nlohmann::json DefaultLeaderBoardUsers() {
    return DemoData("leaderboard_users");
}

void RegisterLeaderBoardRoutes(StandInServer& server) {
    server.Get("/users/leaderboard", [&server](const RouteRequest& request, RouteReply& reply) {
        const std::string courseId = request.Query("courseId").value_or("");
        const auto schoolId = request.Query("schoolId");
        const auto city = request.Query("city");

        struct Entry {
            nlohmann::json student;
            int diamonds;
        };
        std::vector<Entry> entries;
        for (const auto& student : Students(server)) {
            // Filters run before ranking, so ranks and "totalUsers" count only the students who
            // match.
            if (schoolId && student.value("school", nlohmann::json::object()).value("id", "") != *schoolId)
                continue;
            if (city && student.value("city", "") != *city) continue;
            entries.push_back({student, DiamondsIn(student, courseId)});
        }
        // Equal diamonds are ordered by user id, since std::sort alone promises no order for ties.
        // Tied students still get different ranks.
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            if (a.diamonds != b.diamonds) return a.diamonds > b.diamonds;
            return a.student.value("userId", "") < b.student.value("userId", "");
        });

        nlohmann::json answer = {{"topUsers", nlohmann::json::array()},
                                 {"totalUsers", static_cast<int>(entries.size())}};
        for (std::size_t i = 0; i < entries.size(); ++i) {
            nlohmann::json row = Ranked(entries[i].student, static_cast<int>(i) + 1, entries[i].diamonds);
            if (i < static_cast<std::size_t>(LeaderBoardTopCount)) answer["topUsers"].push_back(row);
            // The loop goes past the top rows because the caller may stand anywhere in the list.
            if (entries[i].student.value("userId", "") != request.subject) continue;
            answer["userRank"] = row;
            // Ranks start at 1: for i = 2 the caller is 3rd, the student above has rank i = 2 and
            // the one below i + 2 = 4. The first has nobody above and the last nobody below, so
            // that field is left out.
            if (i > 0)
                answer["userAbove"] =
                    Ranked(entries[i - 1].student, static_cast<int>(i), entries[i - 1].diamonds);
            if (i + 1 < entries.size())
                answer["userBelow"] =
                    Ranked(entries[i + 1].student, static_cast<int>(i) + 2, entries[i + 1].diamonds);
        }
        reply.SetJson(answer);
    });
}

}  // namespace standin
