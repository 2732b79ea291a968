// The messages of the mission calls, and what a completion hands back to the screens.
//
//   GET  "/experiments-v2/<experiment id>/1/mission"            -> RetrieveMissionModel
//   POST "/experiments-v2/<experiment id>/1/mission/complete"   {"itemType": "3d"}
//                                                               -> MissionCompletionResponse
//
// The "1" is a fixed segment every mission call carries. The experiment id comes from the
// server's records and is percent-encoded as one path segment.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/serial/json_model.h"
#include "infrastructure/http/http_request.h"
#include "infrastructure/models/mission_models.h"

namespace lab {

// "/experiments-v2/<id>/1" followed by `rest`.
std::string ExperimentCallPath(std::string_view experimentId, std::string_view rest);
std::string MissionPath(std::string_view experimentId);
std::string MissionCompletePath(std::string_view experimentId);

struct MissionCompletedRequestBody {
    // "3d", "ar" or "cube".
    std::string ItemType;

    static void Describe(engine::Fields<MissionCompletedRequestBody>& f) {
        f.Field("itemType", &MissionCompletedRequestBody::ItemType);
    }
};

// The completed item in a completion answer, with its rewards.
struct MissionItem {
    std::string Type;
    int Coin = 0;
    int Diamond = 0;
    int Time = 0;
    std::string CompletedAt;

    static void Describe(engine::Fields<MissionItem>& f) {
        f.Field("type", &MissionItem::Type);
        f.Field("coin", &MissionItem::Coin);
        f.Field("diamond", &MissionItem::Diamond);
        f.Field("time", &MissionItem::Time);
        f.Field("completedAt", &MissionItem::CompletedAt);
    }
};

struct MissionCompletionResponse {
    std::string Message;
    // Absent in an answer that confirms nothing.
    std::optional<MissionItem> Item;
    int TotalCompleted = 0;
    int TotalItems = 0;
    bool AllCompleted = false;
    std::vector<AwardedBadge> AwardedBadges;

    static void Describe(engine::Fields<MissionCompletionResponse>& f) {
        f.Field("message", &MissionCompletionResponse::Message);
        f.Field("item", &MissionCompletionResponse::Item);
        f.Field("totalCompleted", &MissionCompletionResponse::TotalCompleted);
        f.Field("totalItems", &MissionCompletionResponse::TotalItems);
        f.Field("allCompleted", &MissionCompletionResponse::AllCompleted);
        f.Field("awardedBadges", &MissionCompletionResponse::AwardedBadges);
    }
};

// What MissionCompleted returns; never sent or stored.
struct MissionCompletedModel {
    int rewardCoin = 0;
    int rewardDiamon = 0;
    // Minutes.
    int time = 0;
    // True only when the server confirmed the completion.
    bool iscomplete = false;
    std::optional<std::vector<lab::AwardedBadge>> AwardedBadge;
};

class RetrieveMissionRequest : public HttpRequest {
  public:
    explicit RetrieveMissionRequest(std::string_view experimentId)
        : HttpRequest(nullptr, MissionPath(experimentId), HttpMethod::Get) {}
};

class MissionCompletedRequest : public HttpRequest {
  public:
    MissionCompletedRequest(const MissionCompletedRequestBody& body, std::string_view experimentId)
        : HttpRequest(body, MissionCompletePath(experimentId), HttpMethod::Post) {}
};

}  // namespace lab
