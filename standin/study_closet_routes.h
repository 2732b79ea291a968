// The study closet: items per grade that a user redeems with coins.
//
//   GET  "/achievement?grade=N" (bearer): the items of grade N (1 to 12; any other grade has none),
//        [{"id","title","description","coinCost","courseId","videoUrl","images","displayName",
//        "thumbnailUrl","rewardType":"experiment|video","category","isRedeemed","brief",
//        "experimentUniqeName","createdAt","updatedAt"}]; "isRedeemed" is the asking user's.
//   POST "/achievement/redeem" (bearer) {"achievementId"}: 201 {"awardedBadges":[...]|null} and the
//        item's cost leaves the user's coins (coin_wallet.h); the first redeem of a user awards the
//        closet badge. 409 when the user redeemed the item before (nothing is spent again), 404 for
//        an unknown item, 400 when the coins do not cover it or the body has no id.
//
// The catalogue is the demo data's "closet_items" unless the store's table "closetItems" (item id
// -> item) holds items of its own. An item's "redeemedBy" (user ids, never served) names the users
// who own it before they redeem anything.
#pragma once

#include <nlohmann/json.hpp>

namespace standin {

class StandInServer;

inline constexpr const char* ClosetItemsTable = "closetItems";
// Redeemed items, user id -> JSON array of item ids.
inline constexpr const char* ClosetRedemptionsTable = "closetRedemptions";

// The demo catalogue, pictures under `baseUrl`, without "isRedeemed".
nlohmann::json DefaultClosetItems(const std::string& baseUrl);

void RegisterStudyClosetRoutes(StandInServer& server);

}  // namespace standin
