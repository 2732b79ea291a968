// The course colours, loaded once when the service is built.
#pragma once

#include <memory>
#include <string>

#include "services/resource_data/i_resource_data.h"

namespace lab {

class ResourceData : public IResourceData {
  public:
    // Loads the built-in "ColorData"; an app without it answers every course with the empty entry.
    ResourceData();

    engine::Task<DataColor> GetColorTextCourse(std::string courseName) override;

    std::shared_ptr<ColorData> ColorDatas;
};

}  // namespace lab
