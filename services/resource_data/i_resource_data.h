// The course colour lookup over the built-in "ColorData" asset (consumer variant).
#pragma once

#include <string>

#include "engine/core/task.h"
#include "infrastructure/service_locator.h"
#include "services/resource_data/color_data.h"

namespace lab {

class IResourceData : public Service {
  public:
    // The first entry named exactly `courseName` (case counts), or an empty entry (no name, every
    // colour component 0). Completes at once.
    virtual engine::Task<DataColor> GetColorTextCourse(std::string courseName) = 0;
};

}  // namespace lab
