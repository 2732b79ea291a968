// Experiment reviews.
//
//   POST "/review/{experimentId}" (bearer) {"rating":1..5,"text"}: 201 {"review":{"_id","firstName",
//        "lastName","avatar"},"coins"}. The first review of an experiment by a user grants
//        ReviewCoins (coin_wallet.h); a later one replaces it and grants 0. 400 for a rating that is
//        not a whole number from 1 to 5, 404 for an experiment that is in no world.
//   GET  "/review/my" (bearer): [{"_id","userId","rating","text","experimentId","created_at",
//        "updated_at","__v"}], the asking user's, oldest first.
#pragma once

namespace standin {

class StandInServer;

// Reviews, user id -> JSON array of reviews.
inline constexpr const char* ReviewsTable = "reviews";
inline constexpr int ReviewCoins = 20;

void RegisterReviewRoutes(StandInServer& server);

}  // namespace standin
