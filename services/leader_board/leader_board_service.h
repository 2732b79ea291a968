// The leader board: students ranked by their diamonds, overall, in the student's city or school,
// for all courses or one; and the near-me strip of the last ranking asked for.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/task.h"
#include "infrastructure/service_locator.h"

namespace lab {

// One ranking row as the screens see it. Id, ClassId and LeaderBoardTypeId stay 0.
struct LeaderBoardModel {
    int Id = 0;
    int Rank = 0;
    std::string UserId;
    std::string Name;
    int ClassId = 0;
    int Score = 0;
    int PassExperiment = 0;
    int LeaderBoardTypeId = 0;
};

struct LessonStatisticModel {
    std::optional<std::string> name;
    int id = 0;
    int score = 0;
};

struct UserAchievementImageModel {
    int id = 0;
    std::optional<std::string> ImageUrl;
};

// Another player's statistic card. The service hands it out empty: null texts and lists.
struct UserStatisticModel {
    int Id = 0;
    std::optional<std::string> Name;
    std::optional<std::string> SchoolName;
    std::optional<std::string> EducationLevel;
    std::optional<std::string> city;
    std::optional<std::string> AvatarUrl;
    std::optional<std::string> Score;
    std::optional<std::string> Level;
    std::optional<std::vector<LessonStatisticModel>> LessonStatistics;
    std::optional<std::vector<UserAchievementImageModel>> UserAchievementImages;
};

class LeaderBoardService : public Service {
  public:
    // An empty id, school or city (or the course "all") leaves its part out of the query. Nullopt
    // when no answer came; fails when the answer cannot be read or has no "topUsers".
    virtual engine::Task<std::optional<std::vector<LeaderBoardModel>>> GetLeaderBoard(std::string courseId,
                                                                                      std::string schoolId,
                                                                                      std::string city) = 0;
    virtual UserStatisticModel GetPlayerStatistic(int playerId) = 0;
    // The student of the last ranking with the neighbours above and below, in that order; empty
    // when that ranking did not place the student, or when there is none.
    virtual std::vector<LeaderBoardModel> GetPlayerNearMe() = 0;
};

}  // namespace lab
