// GET "/roadmap-v2": the signed-in student's road map, a bare JSON array of RoadmapItem.
#pragma once

#include <string>
#include <vector>

#include "engine/serial/json_model.h"
#include "infrastructure/http/http_request.h"
#include "infrastructure/http/http_response.h"

namespace lab {

// One array element as the server sends it. GenerateRoadMapItems carries over only part of it:
// Order, AddressableUrl, CourseName and AccessReason are read from the JSON but do not reach
// RoadmapModel.
struct RoadmapItem {
    std::string Id;
    std::string ExperimentId;
    // Compared with CourseModel::Id to find the course label; an id that no course has is allowed.
    std::string CourseId;
    int Order = 0;
    // Kept as raw JSON, so its value is not tied to one shape; the tests send an object.
    engine::Json AddressableUrl;
    std::string Title;
    std::string ShortDescription;
    std::string LongDescription;
    std::string Preview;
    // Key of the experiment's downloadable content.
    std::string SceneName;
    // Not the source of the shown label, which is the name found in the course list through
    // CourseId.
    std::string CourseName;
    bool IsAccessible = false;
    std::string AccessReason;
    int Progress = 0;

    // Several keys differ from their members: "description" fills ShortDescription,
    // "preview_image" fills Preview and "unique_name" fills SceneName. Members can be renamed
    // freely, but a changed key no longer matches the server's field.
    static void Describe(engine::Fields<RoadmapItem>& f) {
        f.Field("id", &RoadmapItem::Id);
        f.Field("experimentId", &RoadmapItem::ExperimentId);
        f.Field("courseId", &RoadmapItem::CourseId);
        f.Field("order", &RoadmapItem::Order);
        f.Field("addressableUrl", &RoadmapItem::AddressableUrl);
        f.Field("title", &RoadmapItem::Title);
        f.Field("description", &RoadmapItem::ShortDescription);
        f.Field("longDescription", &RoadmapItem::LongDescription);
        f.Field("preview_image", &RoadmapItem::Preview);
        f.Field("unique_name", &RoadmapItem::SceneName);
        f.Field("courseName", &RoadmapItem::CourseName);
        f.Field("isAccessible", &RoadmapItem::IsAccessible);
        f.Field("accessReason", &RoadmapItem::AccessReason);
        f.Field("progress", &RoadmapItem::Progress);
    }
};

class GetRoadmapRequest : public HttpRequest {
  public:
    static constexpr const char* kPath = "/roadmap-v2";

    // The null stands for a request without a body.
    GetRoadmapRequest() : HttpRequest(nullptr, kPath, HttpMethod::Get) {}
};

// The body is read as a bare array (ParseData<std::vector<RoadmapItem>>), so data stays empty.
class GetRoadmapResponse : public HttpResponse {
  public:
    std::vector<RoadmapItem> data;
};

}  // namespace lab
