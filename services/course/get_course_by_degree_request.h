// GET "/courses": the server's course list, a bare JSON array of ServerCourse.
#pragma once

#include <vector>

#include "infrastructure/http/http_request.h"
#include "infrastructure/http/http_response.h"
#include "infrastructure/models/course_models.h"

namespace lab {

class GetCourseByDegreeRequest : public HttpRequest {
  public:
    static constexpr const char* kPath = "/courses";

    GetCourseByDegreeRequest() : HttpRequest(nullptr, kPath, HttpMethod::Get) {}
};

// The body is read as a bare array (ParseData<std::vector<ServerCourse>>), so Courses stays empty.
class GetCourseByDegreeResponse : public HttpResponse {
  public:
    std::vector<ServerCourse> Courses;
};

}  // namespace lab
