// The course list (school subjects with their colours) behind every filter bar and every list
// grouped by course. Both variants install it.
#pragma once

#include <string>
#include <vector>

#include "engine/core/task.h"
#include "engine/math/color.h"
#include "infrastructure/service_locator.h"

namespace lab {

// A course as the screens see it; never written to JSON.
struct CourseModel {
    std::string Id;
    std::string Name;
    std::string Description;
    engine::Color primaryColor;
    engine::Color secondaryColor;
};

class CourseService : public Service {
  public:
    // A new list on every call; its first element is the entry for all courses ("all", "همه").
    // Fails when the courses had to be fetched and no readable answer came.
    virtual engine::Task<std::vector<CourseModel>> GetCourses() = 0;
};

}  // namespace lab
