// A review of an experiment, the coins it granted, and the student's own reviews.
#pragma once

#include <string>
#include <utility>

#include "engine/net/url_encoding.h"
#include "engine/serial/json_model.h"
#include "infrastructure/http/http_request.h"

namespace lab {

// Body of the review POST. The rating isn't checked here, so a 6 travels to the server as it is
// and is refused there.
struct SendReviewRequestModel {
    SendReviewRequestModel() = default;
    SendReviewRequestModel(int rating, std::string text) : Rating(rating), Text(std::move(text)) {}

    int Rating = 0;
    std::string Text;

    static void Describe(engine::Fields<SendReviewRequestModel>& f) {
        f.Field("rating", &SendReviewRequestModel::Rating);
        f.Field("text", &SendReviewRequestModel::Text);
    }
};

// Tells which review was stored and who wrote it. Rating and text have no member here; a caller
// that needs them asks for the student's own reviews.
struct ReviewData {
    std::string Id;
    std::string FirstName;
    std::string LastName;
    std::string Avatar;

    static void Describe(engine::Fields<ReviewData>& f) {
        f.Field("_id", &ReviewData::Id);
        f.Field("firstName", &ReviewData::FirstName);
        f.Field("lastName", &ReviewData::LastName);
        f.Field("avatar", &ReviewData::Avatar);
    }
};

struct SendReviewResponse {
    ReviewData Review;
    // Coins granted for the review.
    int Coin = 0;

    // The key is the plural "coins" although the member is Coin. A body without it leaves 0, the
    // same value as a repeated review that grants nothing.
    static void Describe(engine::Fields<SendReviewResponse>& f) {
        f.Field("review", &SendReviewResponse::Review);
        f.Field("coins", &SendReviewResponse::Coin);
    }
};

// One of the student's reviews. Date-times keep the server's text.
struct GetMyReviewResponse {
    std::string Id;
    std::string UserId;
    int Rating = 0;
    std::string Text;
    std::string ExperimentId;
    std::string CreatedAt;
    std::string UpdatedAt;
    std::string Version;

    // The keys mix styles: camelCase in userId, snake_case in created_at, leading underscores in
    // _id and __v. They must stay as the server writes them, whatever the members are called.
    static void Describe(engine::Fields<GetMyReviewResponse>& f) {
        f.Field("_id", &GetMyReviewResponse::Id);
        f.Field("userId", &GetMyReviewResponse::UserId);
        f.Field("rating", &GetMyReviewResponse::Rating);
        f.Field("text", &GetMyReviewResponse::Text);
        f.Field("experimentId", &GetMyReviewResponse::ExperimentId);
        f.Field("created_at", &GetMyReviewResponse::CreatedAt);
        f.Field("updated_at", &GetMyReviewResponse::UpdatedAt);
        f.Field("__v", &GetMyReviewResponse::Version);
    }
};

// POST "/review/" + experiment id; the id is percent-encoded into its path segment.
class SendReviewRequest : public HttpRequest {
  public:
    // For the id "a/b?c" the path is /review/a%2Fb%3Fc. Unencoded, the slash would add a segment
    // and the question mark would start a query.
    SendReviewRequest(const std::string& experimentId, const SendReviewRequestModel& body)
        : HttpRequest(body, "/review/" + engine::PercentEncodePathSegment(experimentId), HttpMethod::Post) {}
};

// Carries neither a body nor a user id, so the path alone doesn't say whose reviews are wanted.
class GetMyReviewRequest : public HttpRequest {
  public:
    static constexpr const char* kPath = "/review/my";
    GetMyReviewRequest() : HttpRequest(nullptr, kPath, HttpMethod::Get) {}
};

}  // namespace lab
