// The school variant's experiment list (the road map) and the course buttons above it.
#pragma once

#include <string>
#include <vector>

#include "engine/core/task.h"
#include "engine/math/color.h"
#include "infrastructure/models/course_models.h"
#include "infrastructure/service_locator.h"

namespace lab {

// One course button above the road map; never written to JSON.
struct LessonModel {
    std::string index;
    // The label.
    std::string text;
    engine::Color SeletecButtonColor;
    engine::Color BackGroundColor;
    // The course id the button selects.
    std::string lessonUniqueCode;
};

// Declared with the road-map models; no operation fills it.
struct RoadMapProgressModel {
    int state = 0;

    explicit RoadMapProgressModel(int state) : state(state) {}
};

class IRetrieveRoadmap : public Service {
  public:
    // Both take the student's grade and leave it unused: the server picks the road map by the
    // signed-in user.

    // Online the server is always asked; offline the stored road map answers. Fails when no
    // readable answer came and nothing else could answer.
    virtual engine::Task<std::vector<RoadmapModel>> GetAllRoadmapForEducationalBackGround(
        std::string backGround) = 0;
    // One button per course in reverse course order, so the entry for all courses comes last.
    virtual engine::Task<std::vector<LessonModel>> GetAllLessonModelsForEducationalBackGround(
        std::string backGround) = 0;
};

}  // namespace lab
