/*
 * Answers the course list from a kept copy, or fetches it when that copy is empty. A fetched list
 * replaces the kept one and is handed to the store to be written later. The models are built anew
 * from the server's courses on each call, so the dropped course is filtered on the way out and
 * stays in the stored list.
 */
#include "services/course/course_service_imp.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "infrastructure/data_fields.h"
#include "infrastructure/http/network_connection_utility.h"
#include "services/background_calls.h"
#include "services/course/get_course_by_degree_request.h"
#include "services/resume_self.h"

namespace lab {
namespace {

engine::Color ParseColor(std::string_view htmlColor) {
    return engine::ColorUtility::TryParseHtmlString(htmlColor).value_or(engine::Color());
}

}  // namespace

CourseServiceImp::CourseServiceImp(std::shared_ptr<IDataManager> dataManager,
                                   std::shared_ptr<IHttpRequestHandler> httpRequestHandler)
    : _dataManager(std::move(dataManager)), _httpRequestHandler(std::move(httpRequestHandler)) {
    // Shares the store's list instead of copying it, which is how a clearing of the store reaches
    // this service.
    if (_dataManager) _courses = _dataManager->GetValue<OfflineLesson>().Value;
    // GetCourses dereferences the pointer unchecked, so it must never be null.
    if (!_courses) _courses = std::make_shared<std::vector<ServerCourse>>();
}

// An empty list counts as nothing kept, so a server that answers with no courses is asked again on
// the next call. A failed fetch counts as completed too, and the next call starts a new one.
engine::Task<std::vector<CourseModel>> CourseServiceImp::GetCourses() {
    if (!_courses->empty()) co_return GenerateCourseModel(*_courses);
    if (!NetworkConnectionUtility::IsConnectedToInternet()) co_return GenerateCourseModel(*_courses);
    // The home page asks for the road map and the course buttons together: one request serves both.
    if (!_fetching || _fetching.IsCompleted()) _fetching = SendRequestForFetchingCourse();
    // A copy of its own, since a later call may replace the member while this one waits.
    engine::Task<std::vector<CourseModel>> fetching = _fetching;
    co_return co_await fetching;
}

engine::Task<std::vector<CourseModel>> CourseServiceImp::SendRequestForFetchingCourse() {
    // Taken before the await; afterwards members are reached through the locked handle, not
    // through this.
    auto self = engine::WeakSelf(this);
    if (!_httpRequestHandler) throw std::logic_error("CourseService has no IHttpRequestHandler");
    std::shared_ptr<IHttpRequestHandler> handler = _httpRequestHandler;
    auto request = std::make_shared<GetCourseByDegreeRequest>();
    std::shared_ptr<GetCourseByDegreeResponse> response =
        co_await handler->SendRequest<GetCourseByDegreeResponse>(request);
    auto me = ResumeSelf(self);
    if (!response) throw std::runtime_error("no answer to GET /courses");
    // A body that does not parse throws before the assignment, so the kept list stays empty and
    // the next call can fetch.
    me->_courses = response->ParseData<std::vector<ServerCourse>>();
    std::vector<CourseModel> result = GenerateCourseModel(*me->_courses);
    me->SaveCoursesOffline(me->_courses);
    co_return result;
}

void CourseServiceImp::SaveCoursesOffline(std::shared_ptr<std::vector<ServerCourse>> courses) {
    StoreWithoutWaiting<OfflineLesson>(_dataManager, std::move(courses));
}

std::vector<CourseModel> CourseServiceImp::GenerateCourseModel(const std::vector<ServerCourse>& courses) {
    std::vector<CourseModel> models;
    models.reserve(courses.size() + 1);
    models.push_back(CourseModel{std::string(kAllCoursesId), std::string(kAllCoursesName),
                                 std::string(kAllCoursesId), ParseColor(kAllCoursesPrimaryColor),
                                 ParseColor(kAllCoursesSecondaryColor)});
    for (const ServerCourse& course : courses) {
        // Compared by exact name: of three server courses with this one among them, two remain,
        // and the result holds three with the leading entry.
        if (course.Name == kDroppedCourseName) continue;
        // The server's colours come without the leading sign: "FF0000" is parsed as "#FF0000".
        models.push_back(CourseModel{course.Id, course.Name, course.Description,
                                     ParseColor("#" + course.PrimaryColor),
                                     ParseColor("#" + course.BackgroundColor)});
    }
    return models;
}

}  // namespace lab
