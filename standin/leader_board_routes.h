// The leader board.
//
//   GET "/users/leaderboard?[courseId=C][&schoolId=S][&city=T]" (bearer): the students of the
//       table "leaderboardUsers" (one row per student: {"userId","firstName","lastName","city",
//       "school":{"id","name"},"accessedExperiments","diamonds":{"<course id>":n,...}}, or the
//       defaults), kept to the school and the city asked for, ranked by their diamonds in the
//       course (all courses summed without one), ties by user id. The answer:
//       {"topUsers":[the first ten],"userRank","userAbove","userBelow","totalUsers"}, each user
//       {"rank","userId","firstName","lastName","diamonds","city","accessedExperiments","school"};
//       "userRank" is the caller (the owner of the bearer token) and is absent, with its
//       neighbours, when the caller is not ranked.
#pragma once

#include <nlohmann/json.hpp>

namespace standin {

class StandInServer;

inline constexpr const char* LeaderBoardUsersTable = "leaderboardUsers";
inline constexpr int LeaderBoardTopCount = 10;

nlohmann::json DefaultLeaderBoardUsers();

void RegisterLeaderBoardRoutes(StandInServer& server);

}  // namespace standin
