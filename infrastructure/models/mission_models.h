// Wire models of an experiment's missions and of the badge awards that several replies carry.
//
// They live below the client layer because the data store's fields name them (`CurrentMission`,
// `OfflineMissions`, `AwardedBadgeData`) and the store is built before any client service. The
// mission client and every reply that awards badges use these same types, so an offline copy is
// written with exactly the wire names the server sends. Date-time members keep the server's text
// as it came, so a stored copy reads back unchanged.
#pragma once

#include <string>
#include <vector>

#include "engine/serial/json_model.h"

namespace lab {

struct MissionItemModel {
    // "3d", "ar" or "cube".
    std::string Type;
    int Coin = 0;
    int Diamond = 0;
    int Time = 0;
    bool Completed = false;

    static void Describe(engine::Fields<MissionItemModel>& f) {
        f.Field("type", &MissionItemModel::Type);
        f.Field("coin", &MissionItemModel::Coin);
        f.Field("diamond", &MissionItemModel::Diamond);
        f.Field("time", &MissionItemModel::Time);
        f.Field("completed", &MissionItemModel::Completed);
    }
};

// The missions of one experiment; offline copies are keyed by ExperimentId.
struct RetrieveMissionModel {
    std::string Id;
    std::string ExperimentId;
    int Version = 0;
    std::vector<MissionItemModel> Items;
    int TotalCoin = 0;
    int TotalDiamond = 0;
    int TotalTime = 0;
    int CommentCoin = 0;
    std::string CreatedAt;
    std::string UpdatedAt;

    static void Describe(engine::Fields<RetrieveMissionModel>& f) {
        f.Field("id", &RetrieveMissionModel::Id);
        f.Field("experimentId", &RetrieveMissionModel::ExperimentId);
        f.Field("version", &RetrieveMissionModel::Version);
        f.Field("items", &RetrieveMissionModel::Items);
        f.Field("totalCoin", &RetrieveMissionModel::TotalCoin);
        f.Field("totalDiamond", &RetrieveMissionModel::TotalDiamond);
        f.Field("totalTime", &RetrieveMissionModel::TotalTime);
        f.Field("commentCoin", &RetrieveMissionModel::CommentCoin);
        f.Field("createdAt", &RetrieveMissionModel::CreatedAt);
        f.Field("updatedAt", &RetrieveMissionModel::UpdatedAt);
    }
};

// The badge inside an award (the catalogue's and the user's own badge records are other types).
struct Badge {
    std::string Id;
    std::string Name;
    std::string DisplayName;
    std::string Description;
    std::string ImageUrl;
    std::string Rarity;
    std::string Category;

    static void Describe(engine::Fields<Badge>& f) {
        f.Field("id", &Badge::Id);
        f.Field("name", &Badge::Name);
        f.Field("displayName", &Badge::DisplayName);
        f.Field("description", &Badge::Description);
        f.Field("imageUrl", &Badge::ImageUrl);
        f.Field("rarity", &Badge::Rarity);
        f.Field("category", &Badge::Category);
    }
};

struct AwardedBadge {
    std::string Id;
    std::string UserId;
    lab::Badge Badge;
    std::string EarnedAt;
    // What earned it.
    std::string EarnedThrough;
    bool IsActive = false;

    static void Describe(engine::Fields<AwardedBadge>& f) {
        f.Field("id", &AwardedBadge::Id);
        f.Field("userId", &AwardedBadge::UserId);
        f.Field("badge", &AwardedBadge::Badge);
        f.Field("earnedAt", &AwardedBadge::EarnedAt);
        f.Field("earnedThrough", &AwardedBadge::EarnedThrough);
        f.Field("isActive", &AwardedBadge::IsActive);
    }
};

}  // namespace lab
