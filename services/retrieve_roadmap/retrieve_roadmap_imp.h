// The road-map client over the pipeline, the data store and the course client.
//
// Rules it keeps:
// - Online every call asks the server; offline the kept road map answers when there is one. The
//   kept list is the store's own `OfflineRoadMap` list until a fetch replaces it (and stores the
//   new one).
// - Every entry shows time 5 and coin 100, and the labels "همه" and its course's name ("Unknown"
//   when the course list has no such course), whatever the server sends.
// - Build it with std::make_shared: a call resumes through a weak handle, and a call whose service
//   was dropped meanwhile ends canceled.
#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "infrastructure/config/course_color_data_container.h"
#include "infrastructure/config/lesson_container.h"
#include "infrastructure/data_manager.h"
#include "infrastructure/http/http_client_request_container.h"
#include "infrastructure/http/i_http_request_handler.h"
#include "services/course/course_service.h"
#include "services/retrieve_roadmap/get_roadmap_request.h"
#include "services/retrieve_roadmap/i_retrieve_roadmap.h"

namespace lab {

class RetrieveRoadmapImp : public IRetrieveRoadmap, public std::enable_shared_from_this<RetrieveRoadmapImp> {
  public:
    static constexpr int kShownTime = 5;
    static constexpr int kShownCoin = 100;
    static constexpr std::string_view kAllLabel = "همه";
    static constexpr std::string_view kUnknownCourseLabel = "Unknown";

    // Looks up IHttpRequestHandler itself and loads the lesson, API and course-colour assets,
    // which it holds for the screens' sake.
    RetrieveRoadmapImp(std::shared_ptr<CourseService> courseService,
                       std::shared_ptr<IDataManager> dataManager);

    engine::Task<std::vector<RoadmapModel>> GetAllRoadmapForEducationalBackGround(
        std::string backGround) override;
    engine::Task<std::vector<LessonModel>> GetAllLessonModelsForEducationalBackGround(
        std::string backGround) override;

    static std::vector<RoadmapModel> GenerateRoadMapItems(const std::vector<RoadmapItem>& items,
                                                          const std::vector<CourseModel>& courses);

  private:
    engine::Task<std::vector<RoadmapModel>> SendRequestToFetchRoadmap();
    void SaveRoadmapOffline(std::shared_ptr<std::vector<RoadmapModel>> models);

    std::shared_ptr<CourseService> _courseService;
    std::shared_ptr<IDataManager> _dataManager;
    std::shared_ptr<IHttpRequestHandler> _httpRequestHandler;
    std::shared_ptr<std::vector<RoadmapModel>> _roadmapOfflineItems;
    std::shared_ptr<LessonContainer> _lessonContainer;
    std::optional<HttpClientRequestConfig> _activeConfig;
    std::shared_ptr<CourseColorDataContainer> _courseColorDataContainer;
};

}  // namespace lab
