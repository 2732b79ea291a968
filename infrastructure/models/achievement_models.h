// Wire models of the badge catalogue and of the user's own badges, as the server sends them and as
// they are kept offline.
//
// They live below the client layer because the data store's fields name them
// (`OfflineAllAchievement`, `OfflineUserAchievement`) and the store is built before any client
// service. Three badge records share the short name `Badge`: the catalogue's is
// `lab::fetch_achievement::Badge`, the one inside the user's own badges
// `lab::get_my_achievement::Badge`, and the one inside an award `lab::Badge` (mission_models.h).
// Date-time members keep the server's text as it came.
#pragma once

#include <string>
#include <vector>

#include "engine/serial/json_model.h"

namespace lab {

namespace fetch_achievement {

struct Badge {
    std::string Name;
    std::string DisplayName;
    std::string Description;
    std::string ImageUrl;
    std::string Rarity;
    // Groups the badges into containers.
    std::string Category;
    bool IsActive = false;
    int SortOrder = 0;
    // The course filter.
    std::string CourseName;
    int RewardCoins = 0;
    std::string CreatedAt;
    std::string UpdatedAt;
    // The student has earned the badge.
    bool isRecieved = false;
    int Version = 0;
    std::string Id;

    static void Describe(engine::Fields<Badge>& f) {
        f.Field("name", &Badge::Name);
        f.Field("displayName", &Badge::DisplayName);
        f.Field("description", &Badge::Description);
        f.Field("imageUrl", &Badge::ImageUrl);
        f.Field("rarity", &Badge::Rarity);
        f.Field("category", &Badge::Category);
        f.Field("isActive", &Badge::IsActive);
        f.Field("sortOrder", &Badge::SortOrder);
        f.Field("courseName", &Badge::CourseName);
        f.Field("rewardCoins", &Badge::RewardCoins);
        f.Field("createdAt", &Badge::CreatedAt);
        f.Field("updatedAt", &Badge::UpdatedAt);
        f.Field("received", &Badge::isRecieved);
        f.Field("__v", &Badge::Version);
        f.Field("id", &Badge::Id);
    }
};

}  // namespace fetch_achievement

// The badge catalogue with the student's earned flags.
struct FetchAchievementResponse {
    std::vector<fetch_achievement::Badge> Badges;
    int Total = 0;

    static void Describe(engine::Fields<FetchAchievementResponse>& f) {
        f.Field("badges", &FetchAchievementResponse::Badges);
        f.Field("total", &FetchAchievementResponse::Total);
    }
};

namespace get_my_achievement {

struct Badge {
    std::string Name;
    std::string DisplayName;
    std::string Description;
    std::string ImageUrl;
    std::string Rarity;
    std::string Category;
    int RewardCoins = 0;

    static void Describe(engine::Fields<Badge>& f) {
        f.Field("name", &Badge::Name);
        f.Field("displayName", &Badge::DisplayName);
        f.Field("description", &Badge::Description);
        f.Field("imageUrl", &Badge::ImageUrl);
        f.Field("rarity", &Badge::Rarity);
        f.Field("category", &Badge::Category);
        f.Field("rewardCoins", &Badge::RewardCoins);
    }
};

}  // namespace get_my_achievement

struct UserBadge {
    std::string Id;
    std::string UserId;
    get_my_achievement::Badge Badge;
    std::string EarnedAt;
    std::string EarnedThrough;
    bool IsActive = false;

    static void Describe(engine::Fields<UserBadge>& f) {
        f.Field("id", &UserBadge::Id);
        f.Field("userId", &UserBadge::UserId);
        f.Field("badge", &UserBadge::Badge);
        f.Field("earnedAt", &UserBadge::EarnedAt);
        f.Field("earnedThrough", &UserBadge::EarnedThrough);
        f.Field("isActive", &UserBadge::IsActive);
    }
};

// The user's own badges.
struct GetMyAchievementResponse {
    std::vector<UserBadge> Badges;

    static void Describe(engine::Fields<GetMyAchievementResponse>& f) {
        f.Field("badges", &GetMyAchievementResponse::Badges);
    }
};

}  // namespace lab
