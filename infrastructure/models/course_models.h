// Wire models of the course list and of the school road map as they are kept offline.
//
// They live below the client layer because the data store's fields name them (`OfflineLesson`,
// `OfflineRoadMap`) and the store is built before any client service. `ServerCourse` carries the
// server's wire names; `RoadmapModel` has none of its own, so its copy is written under the member
// names exactly as declared (and read back in any case). Date-time members keep the server's text.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/serial/json_model.h"

namespace lab {

// One element of the course list.
struct ServerCourse {
    std::string Id;
    std::string Name;
    int Version = 0;
    std::string CreatedAt;
    std::string Description;
    int DisplayOrder = 0;
    bool IsActive = false;
    std::vector<std::string> SupportedDegrees;
    std::string UpdatedAt;
    // Hexadecimal colour without "#".
    std::string BackgroundColor;
    int BackgroundOpacity = 0;
    // Hexadecimal colour without "#".
    std::string PrimaryColor;

    static void Describe(engine::Fields<ServerCourse>& f) {
        f.Field("_id", &ServerCourse::Id);
        f.Field("name", &ServerCourse::Name);
        f.Field("__v", &ServerCourse::Version);
        f.Field("createdAt", &ServerCourse::CreatedAt);
        f.Field("description", &ServerCourse::Description);
        f.Field("displayOrder", &ServerCourse::DisplayOrder);
        f.Field("isActive", &ServerCourse::IsActive);
        f.Field("supportedDegrees", &ServerCourse::SupportedDegrees);
        f.Field("updatedAt", &ServerCourse::UpdatedAt);
        f.Field("backgroundColor", &ServerCourse::BackgroundColor);
        f.Field("backgroundOpacity", &ServerCourse::BackgroundOpacity);
        f.Field("primaryColor", &ServerCourse::PrimaryColor);
    }
};

// One experiment of the road map as the screens see it.
struct RoadmapModel {
    std::string id;
    std::string title;
    std::string shortDescription;
    std::string LongDescription;
    // Key of the experiment's downloadable content.
    std::string scene;
    std::string imagePreview;
    std::vector<std::string> lesson;
    int time = 0;
    int coin = 0;
    bool CanDownloadRoadMap = false;
    std::string ExperimentId;
    int progress = 0;
    // Set only by the second constructor.
    std::string courseName;

    RoadmapModel() = default;
    RoadmapModel(std::string title, std::string shortDescription, std::string longDescription,
                 std::string scene, std::string imagePreview, std::vector<std::string> lesson, std::string id,
                 int time, int coin, bool canDownloadRoadMap, std::string experimentId, int progress)
        : id(std::move(id)),
          title(std::move(title)),
          shortDescription(std::move(shortDescription)),
          LongDescription(std::move(longDescription)),
          scene(std::move(scene)),
          imagePreview(std::move(imagePreview)),
          lesson(std::move(lesson)),
          time(time),
          coin(coin),
          CanDownloadRoadMap(canDownloadRoadMap),
          ExperimentId(std::move(experimentId)),
          progress(progress) {}
    RoadmapModel(std::string title, std::string shortDescription, std::string longDescription,
                 std::string scene, std::string imagePreview, std::vector<std::string> lesson, std::string id,
                 int time, int coin, bool canDownloadRoadMap, std::string experimentId, int progress,
                 std::string courseName)
        : RoadmapModel(std::move(title), std::move(shortDescription), std::move(longDescription),
                       std::move(scene), std::move(imagePreview), std::move(lesson), std::move(id), time,
                       coin, canDownloadRoadMap, std::move(experimentId), progress) {
        this->courseName = std::move(courseName);
    }

    static void Describe(engine::Fields<RoadmapModel>& f) {
        f.Field("id", &RoadmapModel::id);
        f.Field("title", &RoadmapModel::title);
        f.Field("shortDescription", &RoadmapModel::shortDescription);
        f.Field("LongDescription", &RoadmapModel::LongDescription);
        f.Field("scene", &RoadmapModel::scene);
        f.Field("imagePreview", &RoadmapModel::imagePreview);
        f.Field("lesson", &RoadmapModel::lesson);
        f.Field("time", &RoadmapModel::time);
        f.Field("coin", &RoadmapModel::coin);
        f.Field("CanDownloadRoadMap", &RoadmapModel::CanDownloadRoadMap);
        f.Field("ExperimentId", &RoadmapModel::ExperimentId);
        f.Field("progress", &RoadmapModel::progress);
        f.Field("courseName", &RoadmapModel::courseName);
    }
};

}  // namespace lab
