/*
 * Stores one review per user and experiment, and hands the caller's reviews back. A user's reviews
 * form one JSON array under the user id; posting reads that array, changes or extends it and
 * writes it back whole. Coins are granted only when a new entry is added.
 */
#include "standin/review_routes.h"

#include <string>

#include "standin/coin_wallet.h"
#include "standin/stand_in_server.h"
#include "standin/world_routes.h"

namespace standin {
namespace {

constexpr const char* kReviewedAt = "2024-10-12T14:05:00.000Z";

// A user with nothing stored, or with something other than an array, gets an empty array, so
// callers can loop over it or append without a check.
nlohmann::json ReviewsOf(StandInServer& server, const std::string& userId) {
    auto stored = server.Store().GetJson(ReviewsTable, userId);
    return stored && stored->is_array() ? *stored : nlohmann::json::array();
}

// The type test comes first so that text and fractions are refused before the conversion: 5
// passes, while 0, 6, 4.5 and "4" do not.
bool IsRating(const nlohmann::json& value) {
    return value.is_number_integer() && value.get<int>() >= 1 && value.get<int>() <= 5;
}

}  // namespace

void RegisterReviewRoutes(StandInServer& server) {
    server.Post("/review/{experimentId}", [&server](const RouteRequest& request, RouteReply& reply) {
        const std::string experimentId = request.PathParam("experimentId");
        if (!IsWorldExperiment(experimentId)) {
            reply.SetMessage(404, "no such experiment");
            return;
        }
        const auto& body = request.json;
        if (!body.is_object() || !body.contains("rating") || !IsRating(body["rating"])) {
            reply.SetMessage(400, "rating must be a whole number from 1 to 5");
            return;
        }
        const std::string text =
            body.contains("text") && body["text"].is_string() ? body["text"].get<std::string>() : "";

        nlohmann::json reviews = ReviewsOf(server, request.subject);
        nlohmann::json* earlier = nullptr;
        // Keeps a pointer into the array, so the update below changes the entry in place.
        for (auto& review : reviews)
            if (review.value("experimentId", "") == experimentId) earlier = &review;
        int coins = 0;
        if (earlier) {
            (*earlier)["rating"] = body["rating"];
            (*earlier)["text"] = text;
        } else {
            // Appending may move the array's elements, but no pointer into it is held on this
            // path; earlier is set to the new entry only afterwards.
            reviews.push_back({{"_id", "review-" + std::to_string(server.Store().NextNumber("reviews"))},
                               {"userId", request.subject},
                               {"rating", body["rating"]},
                               {"text", text},
                               {"experimentId", experimentId},
                               {"created_at", kReviewedAt},
                               {"updated_at", kReviewedAt},
                               {"__v", "0"}});
            earlier = &reviews.back();
            coins = ReviewCoins;
            AddCoins(server.Store(), request.subject, coins);
        }
        // A replaced review keeps its first id, and its dates are left alone too.
        const std::string id = (*earlier)["_id"].get<std::string>();
        server.Store().PutJson(ReviewsTable, request.subject, reviews);
        reply.SetJson({{"review",
                        {{"_id", id},
                         {"firstName", "دانش‌آموز"},
                         {"lastName", ""},
                         {"avatar", server.BaseUrl() + "/pictures/avatar.png"}}},
                       {"coins", coins}},
                      201);
    });

    server.Get("/review/my", [&server](const RouteRequest& request, RouteReply& reply) {
        reply.SetJson(ReviewsOf(server, request.subject));
    });
}

}  // namespace standin
