/*
 * Turns the server's road map and the course list into road-map entries and course buttons. A
 * fetch awaits the road map, then the courses, joins the two by course id, replaces the kept list
 * and passes it to the store without waiting for the write. The kept list answers only when the
 * device is offline and the list is not empty.
 */
#include "services/retrieve_roadmap/retrieve_roadmap_imp.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

#include "infrastructure/data_fields.h"
#include "infrastructure/http/network_connection_utility.h"
#include "services/background_calls.h"
#include "services/resume_self.h"

namespace lab {

RetrieveRoadmapImp::RetrieveRoadmapImp(std::shared_ptr<CourseService> courseService,
                                       std::shared_ptr<IDataManager> dataManager)
    : _courseService(std::move(courseService)),
      _dataManager(std::move(dataManager)),
      _httpRequestHandler(ServiceLocator::FindService<IHttpRequestHandler>()),
      _lessonContainer(LessonContainer::Load()),
      _courseColorDataContainer(CourseColorDataContainer::Load()) {
    if (auto container = HttpClientRequestContainer::Load()) {
        // Copied by value, so nothing here points into the container after this block.
        if (const HttpClientRequestConfig* active = container->GetActivateConfig()) _activeConfig = *active;
    }
    if (_dataManager) _roadmapOfflineItems = _dataManager->GetValue<OfflineRoadMap>().Value;
    // From here on the pointer is not null, so the methods dereference it unchecked; nothing
    // stored looks the same as an empty list.
    if (!_roadmapOfflineItems) _roadmapOfflineItems = std::make_shared<std::vector<RoadmapModel>>();
}

engine::Task<std::vector<RoadmapModel>> RetrieveRoadmapImp::GetAllRoadmapForEducationalBackGround(
    std::string backGround) {
    (void)backGround;
    // With nothing kept the call goes to the fetch even offline, so the caller gets a failure and
    // not an empty road map.
    if (!_roadmapOfflineItems->empty() && !NetworkConnectionUtility::IsConnectedToInternet())
        co_return *_roadmapOfflineItems;
    co_return co_await SendRequestToFetchRoadmap();
}

engine::Task<std::vector<RoadmapModel>> RetrieveRoadmapImp::SendRequestToFetchRoadmap() {
    // Taken before the first await, while this object still exists.
    auto self = engine::WeakSelf(this);
    if (!_httpRequestHandler) throw std::logic_error("IRetrieveRoadmap has no IHttpRequestHandler");
    if (!_courseService) throw std::logic_error("IRetrieveRoadmap has no CourseService");
    // Local copies of both collaborators, because members may not be touched after an await until
    // ResumeSelf has confirmed that the service is alive.
    std::shared_ptr<IHttpRequestHandler> handler = _httpRequestHandler;
    std::shared_ptr<CourseService> courseService = _courseService;
    auto request = std::make_shared<GetRoadmapRequest>();
    std::shared_ptr<GetRoadmapResponse> response = co_await handler->SendRequest<GetRoadmapResponse>(request);
    if (!response) throw std::runtime_error("no answer to GET /roadmap-v2");
    auto items = response->ParseData<std::vector<RoadmapItem>>();
    std::vector<CourseModel> courses = co_await courseService->GetCourses();
    // Every failure up to this point leaves the kept list as it was. The returned pointer also
    // holds the service alive for the rest of the call.
    auto me = ResumeSelf(self);
    auto models = std::make_shared<std::vector<RoadmapModel>>(GenerateRoadMapItems(*items, courses));
    // The member and the store call receive the same list, so it must not be altered in place
    // later; the caller gets a copy.
    me->_roadmapOfflineItems = models;
    me->SaveRoadmapOffline(models);
    co_return *models;
}

void RetrieveRoadmapImp::SaveRoadmapOffline(std::shared_ptr<std::vector<RoadmapModel>> models) {
    StoreWithoutWaiting<OfflineRoadMap>(_dataManager, std::move(models));
}

// Gives one entry per item, in the server's order, and uses no instance state.
std::vector<RoadmapModel> RetrieveRoadmapImp::GenerateRoadMapItems(const std::vector<RoadmapItem>& items,
                                                                   const std::vector<CourseModel>& courses) {
    std::vector<RoadmapModel> models;
    models.reserve(items.size());
    for (const RoadmapItem& item : items) {
        auto course = std::find_if(courses.begin(), courses.end(),
                                   [&](const CourseModel& c) { return c.Id == item.CourseId; });
        // An item of course B gets the label for all and B's name; an item whose course id is
        // "nowhere" matches nothing and gets "Unknown" as its second label.
        std::vector<std::string> lesson{std::string(kAllLabel), course != courses.end()
                                                                    ? course->Name
                                                                    : std::string(kUnknownCourseLabel)};
        // The arguments go by position and many are strings, so a swap would still compile:
        // SceneName stands before Preview, and Id follows the labels.
        models.emplace_back(item.Title, item.ShortDescription, item.LongDescription, item.SceneName,
                            item.Preview, std::move(lesson), item.Id, kShownTime, kShownCoin,
                            item.IsAccessible, item.ExperimentId, item.Progress);
    }
    return models;
}

engine::Task<std::vector<LessonModel>> RetrieveRoadmapImp::GetAllLessonModelsForEducationalBackGround(
    std::string backGround) {
    (void)backGround;
    if (!_courseService) throw std::logic_error("IRetrieveRoadmap has no CourseService");
    // No weak handle is needed here, since only locals are used after the await.
    std::shared_ptr<CourseService> courseService = _courseService;
    std::vector<CourseModel> courses = co_await courseService->GetCourses();
    // Reverses this call's own vector: all, A, B becomes B, A, all.
    std::reverse(courses.begin(), courses.end());
    std::vector<LessonModel> lessons;
    lessons.reserve(courses.size());
    // The course id fills both index and lessonUniqueCode.
    for (const CourseModel& course : courses)
        lessons.push_back(
            LessonModel{course.Id, course.Name, course.primaryColor, course.secondaryColor, course.Id});
    co_return lessons;
}

}  // namespace lab
