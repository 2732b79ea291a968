// The study closet's messages: the catalogue of a grade and the redeem of one item.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/serial/json_model.h"
#include "infrastructure/http/http_request.h"
#include "infrastructure/models/mission_models.h"

namespace lab {

namespace fetch_items {

// One element of the catalogue array. Date-times keep the server's text.
struct FetchStudyClosetItemHttpResponse {
    // The same id goes back to the server as achievementId when the item is redeemed.
    std::string Id;
    std::string Title;
    std::string Description;
    int CoinCost = 0;
    std::string CourseId;
    std::string VideoUrl;
    std::vector<std::string> Images;
    std::string DisplayName;
    std::string ThumbnailUrl;
    std::string Type;
    // Becomes the single entry of the item's Filter, which the category buttons are matched
    // against.
    std::string Category;
    // ToItem stores the opposite as IsLock, so an element without this key counts as locked.
    bool IsRedeemed = false;
    std::string Brief;
    std::string ExperimentUniqeName;
    std::string CreatedAt;
    std::string UpdatedAt;

    // Each key is the member's name with a small first letter, except rewardType, which fills
    // Type. The date-times are camelCase here, unlike the created_at of the reviews.
    static void Describe(engine::Fields<FetchStudyClosetItemHttpResponse>& f) {
        f.Field("id", &FetchStudyClosetItemHttpResponse::Id);
        f.Field("title", &FetchStudyClosetItemHttpResponse::Title);
        f.Field("description", &FetchStudyClosetItemHttpResponse::Description);
        f.Field("coinCost", &FetchStudyClosetItemHttpResponse::CoinCost);
        f.Field("courseId", &FetchStudyClosetItemHttpResponse::CourseId);
        f.Field("videoUrl", &FetchStudyClosetItemHttpResponse::VideoUrl);
        f.Field("images", &FetchStudyClosetItemHttpResponse::Images);
        f.Field("displayName", &FetchStudyClosetItemHttpResponse::DisplayName);
        f.Field("thumbnailUrl", &FetchStudyClosetItemHttpResponse::ThumbnailUrl);
        f.Field("rewardType", &FetchStudyClosetItemHttpResponse::Type);
        f.Field("category", &FetchStudyClosetItemHttpResponse::Category);
        f.Field("isRedeemed", &FetchStudyClosetItemHttpResponse::IsRedeemed);
        f.Field("brief", &FetchStudyClosetItemHttpResponse::Brief);
        // The key is spelled "Uniqe" just like the member. Correcting the spelling in the key
        // would stop it from matching and leave the item's scene name empty.
        f.Field("experimentUniqeName", &FetchStudyClosetItemHttpResponse::ExperimentUniqeName);
        f.Field("createdAt", &FetchStudyClosetItemHttpResponse::CreatedAt);
        f.Field("updatedAt", &FetchStudyClosetItemHttpResponse::UpdatedAt);
    }
};

class FetchStudyClosetItemHttpRequest : public HttpRequest {
  public:
    // Takes the finished url, query included, because the grade is part of it: grade 7 is asked
    // for as /achievement?grade=7.
    explicit FetchStudyClosetItemHttpRequest(std::string url)
        : HttpRequest(nullptr, std::move(url), HttpMethod::Get) {}
};

}  // namespace fetch_items

namespace redeem {

// The item's id is all the server gets; the cost isn't sent, so the coin check before the request
// is the client's own.
struct RedeemItemRequestBody {
    std::string ItemId;

    static void Describe(engine::Fields<RedeemItemRequestBody>& f) {
        f.Field("achievementId", &RedeemItemRequestBody::ItemId);
    }
};

// Read only when the answer has a body: BuyItem takes a blank one as a redeem without badges and
// doesn't parse it.
struct RedeemItemResponse {
    // Absent or null when the redeem awarded nothing.
    std::optional<std::vector<AwardedBadge>> AwardedBadges;

    static void Describe(engine::Fields<RedeemItemResponse>& f) {
        f.Field("awardedBadges", &RedeemItemResponse::AwardedBadges);
    }
};

// The item travels in the body, which keeps the path constant. BuyItem also uses kPath in its
// error text.
class RedeemItemRequest : public HttpRequest {
  public:
    static constexpr const char* kPath = "/achievement/redeem";

    explicit RedeemItemRequest(const RedeemItemRequestBody& body)
        : HttpRequest(body, kPath, HttpMethod::Post) {}
};

}  // namespace redeem

}  // namespace lab
