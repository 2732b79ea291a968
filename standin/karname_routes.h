// The report card and the user statistics.
//
//   GET "/user-stats/experiments" (bearer): {"experiments":[],"courseStats":[{"courseId",
//       "courseName","primaryColor","experiments":[Experiment],"courseStats":{"totalDiamond",
//       "totalCoin","completedExperiments","totalExperiments","averageScore","totalTimeSpent"}}],
//       "overallStats":{"totalDiamond","totalCoin","completedExperiments","totalExperiments",
//       "totalTimeSpent","ganjeTotalCoinSpent","averageScore","level":{"currentLevel":{"name",
//       "levelNumber"},"nextLevel":{...},"currentXp","nextLevelXP","nextLevelTotalXp"}}}, where an
//       Experiment carries "testStats", "missionStats" (with "completedItems"), "reportStats",
//       "totalRewards" and "metadata". The document of the caller is the table "userStats" row
//       under the caller's user id, or DefaultUserStats(). A seeded account with "hasReportCard":
//       false (a student who has done nothing yet) starts with EmptyUserStats() as its row.
#pragma once

#include <nlohmann/json.hpp>

namespace standin {

class StandInServer;

inline constexpr const char* UserStatsTable = "userStats";

nlohmann::json DefaultUserStats();
// DefaultUserStats' courses without an experiment, every count and total 0.
nlohmann::json EmptyUserStats();

void RegisterKarnameRoutes(StandInServer& server);

}  // namespace standin
