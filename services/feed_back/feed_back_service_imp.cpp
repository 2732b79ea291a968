/*
 * Turns the course list into two lists of the same length and order: filters for the category bar
 * and sample entries. Both calls await CourseService and then number the courses by position, so
 * an id is a place in the current course list and not a course's own key. Sending takes another
 * path and ends in the log.
 */
#include "services/feed_back/feed_back_service_imp.h"

#include <stdexcept>
#include <utility>

#include "engine/core/log.h"

namespace lab {

FeedBackServiceImp::FeedBackServiceImp(std::shared_ptr<IDataManager> dataManager,
                                       std::shared_ptr<IHttpRequestHandler> httpRequestHandler,
                                       std::shared_ptr<CourseService> courseService)
    : _dataManager(std::move(dataManager)),
      _httpRequestHandler(std::move(httpRequestHandler)),
      _courseService(std::move(courseService)) {}

void FeedBackServiceImp::SendFeedBack(std::string feedbackText, std::string experimentId) {
    engine::Log::Info("send feedback " + feedbackText + " for experiment " + experimentId);
}

engine::Task<std::vector<FeedBackFilterModel>> FeedBackServiceImp::GetFeedBackFilters() {
    // A missing course service is tolerated until a list is asked for.
    if (!_courseService) throw std::logic_error("FeedBackService has no CourseService");
    // A reference of the coroutine's own keeps the course client alive during the await, even if
    // this object goes away.
    std::shared_ptr<CourseService> courseService = _courseService;
    std::vector<CourseModel> courses = co_await courseService->GetCourses();
    std::vector<FeedBackFilterModel> filters;
    filters.reserve(courses.size());
    // The first course gets id "0", the second "1"; reordering the courses changes the ids.
    for (std::size_t i = 0; i < courses.size(); ++i)
        filters.push_back(FeedBackFilterModel{std::to_string(i), courses[i].Name, courses[i].primaryColor,
                                              engine::Color::clear()});
    co_return filters;
}

engine::Task<std::vector<FeedBackModel>> FeedBackServiceImp::GetFeedBacks(std::string filterId) {
    (void)filterId;
    if (!_courseService) throw std::logic_error("FeedBackService has no CourseService");
    std::shared_ptr<CourseService> courseService = _courseService;
    std::vector<CourseModel> courses = co_await courseService->GetCourses();
    std::vector<FeedBackModel> feedbacks;
    feedbacks.reserve(courses.size());
    for (std::size_t i = 0; i < courses.size(); ++i) {
        // One position fills all three ids: the third course gives "2", "2", "2".
        const std::string position = std::to_string(i);
        feedbacks.push_back(
            FeedBackModel{position, position, position, std::string(kSampleTitle), courses[i].Name});
    }
    co_return feedbacks;
}

void FeedBackServiceInstaller::InstallerService() {
    auto dataManager = ServiceLocator::FindService<IDataManager>();
    auto httpRequestHandler = ServiceLocator::FindService<IHttpRequestHandler>();
    // The lookup happens once, here; a course service registered later is not picked up.
    auto courseService = ServiceLocator::FindService<CourseService>();
    RegisterService<FeedBackService>(
        std::make_shared<FeedBackServiceImp>(dataManager, httpRequestHandler, courseService));
}

}  // namespace lab
