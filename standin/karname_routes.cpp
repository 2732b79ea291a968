#include "standin/karname_routes.h"

#include <string>
#include <vector>

#include "standin/stand_in_server.h"

namespace standin {
namespace {

nlohmann::json Test(int level, int coin, int maxCoin, int diamond, int maxDiamond) {
    return {{"level", level},         {"score", coin > 0 ? 80.0 : 0.0},
            {"timeTaken", 240},       {"diamond", diamond},
            {"coin", coin},           {"maxDiamond", maxDiamond},
            {"maxCoin", maxCoin},     {"completedAt", "2024-10-01T10:00:00.000Z"},
            {"isCompleted", coin > 0}};
}

nlohmann::json Experiment(const std::string& id, const std::string& courseId, const std::string& title,
                          const std::vector<std::string>& finished, nlohmann::json tests, int reportCoin) {
    nlohmann::json completed = nlohmann::json::array();
    for (const auto& type : finished)
        completed.push_back({{"itemType", type},
                             {"completedAt", "2024-10-01T09:30:00.000Z"},
                             {"coin", 10},
                             {"diamond", 1},
                             {"time", 300}});
    const int missionCoin = 10 * static_cast<int>(finished.size());
    const int missionDiamond = static_cast<int>(finished.size());
    return {
        {"experimentId", id},
        {"courseId", courseId},
        {"experimentTitle", title},
        {"experimentSlug", id},
        {"currentVersion", 1},
        {"progressPercentage", 100.0 * static_cast<double>(finished.size()) / 3.0},
        {"isCompleted", finished.size() == 3},
        {"startedAt", "2024-09-28T08:00:00.000Z"},
        {"lastActivityAt", "2024-10-01T10:00:00.000Z"},
        {"testStats", std::move(tests)},
        {"missionStats",
         {{"isCompleted", finished.size() == 3},
          {"completedItemsCount", finished.size()},
          {"totalItemsCount", 3},
          {"completionPercentage", 100.0 * static_cast<double>(finished.size()) / 3.0},
          {"totalDiamond", missionDiamond},
          {"totalCoin", missionCoin},
          {"maxDiamond", 3},
          {"maxCoin", 30},
          {"lastActivityAt", "2024-10-01T09:30:00.000Z"},
          {"completedItems", std::move(completed)}}},
        {"reportStats",
         {{"isSubmitted", reportCoin > 0},
          {"isEvaluated", false},
          {"coin", reportCoin},
          {"maxCoin", 15},
          {"diamond", 0},
          {"maxDiamond", 2},
          {"submittedAt", reportCoin > 0 ? nlohmann::json("2024-10-02T12:00:00.000Z") : nlohmann::json()}}},
        {"totalRewards", {{"totalDiamond", missionDiamond}, {"totalCoin", missionCoin + reportCoin}}},
        {"metadata",
         {{"totalTimeSpent", 900}, {"attemptsCount", 2}, {"hintsUsed", 0}, {"averageScore", 80.0}}}};
}

nlohmann::json CourseStat(const std::string& id, const std::string& name, const std::string& color,
                          nlohmann::json experiments, int diamonds, int coins, int completed) {
    const int total = static_cast<int>(experiments.size());
    return {{"courseId", id},
            {"courseName", name},
            {"primaryColor", color},
            {"experiments", std::move(experiments)},
            {"courseStats",
             {{"totalDiamond", diamonds},
              {"totalCoin", coins},
              {"completedExperiments", completed},
              {"totalExperiments", total},
              {"averageScore", 80.0},
              {"totalTimeSpent", 1800}}}};
}

}  // namespace

nlohmann::json DefaultUserStats() {
    nlohmann::json physics =
        nlohmann::json::array({Experiment("A", "course-physics", "نیروسنج", {"3d", "ar"},
                                          {Test(1, 10, 20, 1, 2), Test(2, 0, 10, 0, 2)}, 15),
                               Experiment("B", "course-physics", "اصطکاک", {}, {Test(1, 5, 20, 1, 2)}, 0)});
    nlohmann::json chemistry = nlohmann::json::array(
        {Experiment("C", "course-chemistry", "محلول‌ها", {"3d"}, nlohmann::json::array(), 0)});
    return {{"experiments", nlohmann::json::array()},
            {"courseStats",
             {CourseStat("course-physics", "فیزیک", "2E86DE", std::move(physics), 4, 50, 1),
              CourseStat("course-chemistry", "شیمی", "27AE60", std::move(chemistry), 1, 10, 0)}},
            {"overallStats",
             {{"totalDiamond", 5},
              {"totalCoin", 60},
              {"completedExperiments", 1},
              {"totalExperiments", 3},
              {"totalTimeSpent", 2700},
              {"ganjeTotalCoinSpent", 20},
              {"averageScore", 80.0},
              {"level",
               {{"currentLevel", {{"name", "کاوشگر"}, {"levelNumber", 2}}},
                {"nextLevel", {{"name", "دانشمند"}, {"levelNumber", 3}}},
                {"currentXp", 140},
                {"nextLevelXP", 60},
                {"nextLevelTotalXp", 200}}}}}};
}

void RegisterKarnameRoutes(StandInServer& server) {
    server.Get("/user-stats/experiments", [&server](const RouteRequest& request, RouteReply& reply) {
        reply.SetJson(server.Store().GetJson(UserStatsTable, request.subject).value_or(DefaultUserStats()));
    });
}

}  // namespace standin
