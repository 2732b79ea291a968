// Feedback: the category bar's filters and a sample list, both made locally from the course
// list; sending only writes to the log.
#pragma once

#include <string>
#include <vector>

#include "engine/core/task.h"
#include "engine/math/color.h"
#include "infrastructure/service_locator.h"

namespace lab {

struct FeedBackFilterModel {
    std::string id;
    std::string name;
    engine::Color color;
    engine::Color BackgroundColor;
};

struct FeedBackModel {
    std::string id;
    std::string roadmapId;
    std::string experimentId;
    std::string title;
    std::string courseName;
};

class FeedBackService : public Service {
  public:
    virtual void SendFeedBack(std::string feedbackText, std::string experimentId) = 0;
    // One per course in the course order, ids "0", "1", ...; the background left transparent.
    virtual engine::Task<std::vector<FeedBackFilterModel>> GetFeedBackFilters() = 0;
    // One sample per course whatever the filter.
    virtual engine::Task<std::vector<FeedBackModel>> GetFeedBacks(std::string filterId) = 0;
};

}  // namespace lab
