// The course client over the HTTP pipeline and the data store.
//
// Rules it keeps:
// - Once a course list is kept, it answers for good from it: no request, online or not, until the
//   store is cleared (the list it holds is the store's own `OfflineLesson` list, which a clearing
//   empties in place).
// - With nothing kept it fetches when online; offline it answers the entry for all courses alone.
// - Lists keep the server's order; the course named "ریاضی" is left out of every list.
// - Build it with std::make_shared: a call resumes through a weak handle, and a call whose service
//   was dropped meanwhile ends canceled.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "infrastructure/data_manager.h"
#include "infrastructure/http/i_http_request_handler.h"
#include "infrastructure/models/course_models.h"
#include "services/course/course_service.h"

namespace lab {

class CourseServiceImp : public CourseService, public std::enable_shared_from_this<CourseServiceImp> {
  public:
    // The synthetic first entry of every course list.
    static constexpr std::string_view kAllCoursesId = "all";
    static constexpr std::string_view kAllCoursesName = "همه";
    static constexpr std::string_view kAllCoursesPrimaryColor = "#C25C82";
    static constexpr std::string_view kAllCoursesSecondaryColor = "#FFFFFF";
    // Left out of every course list.
    static constexpr std::string_view kDroppedCourseName = "ریاضی";

    CourseServiceImp(std::shared_ptr<IDataManager> dataManager,
                     std::shared_ptr<IHttpRequestHandler> httpRequestHandler);

    engine::Task<std::vector<CourseModel>> GetCourses() override;

    // The entry for all courses, then one model per server course in the given order. A colour
    // text that does not parse leaves that colour all zero; the course is still listed.
    static std::vector<CourseModel> GenerateCourseModel(const std::vector<ServerCourse>& courses);

  private:
    engine::Task<std::vector<CourseModel>> SendRequestForFetchingCourse();
    void SaveCoursesOffline(std::shared_ptr<std::vector<ServerCourse>> courses);

    std::shared_ptr<IDataManager> _dataManager;
    std::shared_ptr<IHttpRequestHandler> _httpRequestHandler;
    std::shared_ptr<std::vector<ServerCourse>> _courses;
    // The fetch under way, shared by the callers that ask meanwhile.
    engine::Task<std::vector<CourseModel>> _fetching;
};

}  // namespace lab
