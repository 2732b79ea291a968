// Badges and records: the badge catalogue with the student's earned flags grouped by category,
// the course filters over it, and the records with their holders. Both variants install it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/task.h"
#include "engine/math/color.h"
#include "infrastructure/service_locator.h"

namespace lab {

// One filter button of the achievement page.
struct AchievementFilterModel {
    std::string id;
    std::string name;
    engine::Color FilterColor;
    engine::Color BackGRoundColor;
};

// One badge as shown.
struct UserAchievementModel {
    std::string id;
    std::string name;
    std::string description;
    std::string imageUrl;
    // The badge's course and "all", so both filters select it.
    std::vector<std::string> filters;
    // The student has earned it.
    bool isActivated = false;
};

// The badges of one category.
struct UserAchievmentContainerModel {
    UserAchievmentContainerModel(std::string name, std::vector<UserAchievementModel> achievements)
        : name(std::move(name)), achievements(std::move(achievements)) {}

    std::string name;
    std::vector<UserAchievementModel> achievements;
};

// One record as shown.
struct UserRecordModel {
    std::string id;
    std::string name;
    std::string description;
    std::string imageUrl;
    std::vector<std::string> filters;
    // The asking student holds it.
    bool isActive = false;
    // The holder and the holder's value; both null when nobody holds the record.
    std::optional<std::string> userName;
    std::optional<std::string> value;
};

class AchievementService : public Service {
  public:
    // "همه" (id "all"), then one filter per course named in the held catalogue. The same list
    // object each time, rebuilt by every call. `degree` is not used.
    virtual engine::Task<std::shared_ptr<std::vector<AchievementFilterModel>>> GetFilters(
        std::string degree) = 0;
    // The held catalogue's badges by category, records left out; no list when no category is left.
    // Online the catalogue and the student's own badges are fetched first; offline the connection
    // dialog opens and the held catalogue answers.
    virtual engine::Task<std::optional<std::vector<UserAchievmentContainerModel>>> GetUserAchievements(
        std::string userId) = 0;
    // The records, fetched anew; `userId` tells which are the student's.
    virtual engine::Task<std::vector<UserRecordModel>> GetUserRecords(std::string userId) = 0;
    // Fetches the badge catalogue; a successful answer replaces the held one and its offline copy.
    virtual engine::Task<> GetAllAchievements() = 0;
};

}  // namespace lab
