// Badges and records.
//
//   GET "/badges" (bearer): {"badges":[Badge...],"total"}; each badge's "received" tells whether the
//        asking user has earned it. Category "رکوردها" holds the record badges.
//   GET "/badges/my-badges" (bearer): {"badges":[{"id","userId","badge":{...},"earnedAt",
//        "earnedThrough","isActive"}]}, the asking user's awards, oldest first.
//   GET "/user-records" (bearer): {"records":[Record...],"total"}: one record held by the asking
//        user, one by another student, one without a holder ("value" null, no "user").
//
// Routes that award badges (a redeem, a mission, a test, a lab report) call AwardBadge and put
// what it returns into their reply's "awardedBadges".
#pragma once

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace standin {

class StandInServer;

// Awards, user id -> JSON array of {"id","badgeId","earnedAt","earnedThrough"}.
inline constexpr const char* EarnedBadgesTable = "earnedBadges";

// Badge ids of the catalogue.
inline constexpr const char* FirstExperimentBadgeId = "badge-first-experiment";
inline constexpr const char* YoungChemistBadgeId = "badge-young-chemist";
inline constexpr const char* ClosetOpenerBadgeId = "badge-closet-opener";
inline constexpr const char* PhysicsRecordBadgeId = "badge-physics-record";

// The award as replies carry it, or nullopt when the user already has the badge or there is no
// badge of that id.
std::optional<nlohmann::json> AwardBadge(StandInServer& server, std::string_view userId,
                                         std::string_view badgeId, std::string_view earnedThrough);

void RegisterAchievementRoutes(StandInServer& server);

}  // namespace standin
