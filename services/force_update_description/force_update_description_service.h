// The text of the forced-update notice: a title and one line per change.
#pragma once

#include <string>
#include <vector>

#include "engine/core/task.h"
#include "engine/serial/json_model.h"
#include "infrastructure/service_locator.h"

namespace lab {

// The configuration entry "forceUpdateText".
struct ForceUpdateDescriptionConfigModel {
    std::string ForceUpdateText;
    std::vector<std::string> ForceUpdateOption;

    static void Describe(engine::Fields<ForceUpdateDescriptionConfigModel>& f) {
        f.Field("forceUpdateText", &ForceUpdateDescriptionConfigModel::ForceUpdateText);
        f.Field("forceUpdateOption", &ForceUpdateDescriptionConfigModel::ForceUpdateOption);
    }
};

class ForceUpdateDescriptionService : public Service {
  public:
    // Fails when the entry is missing or not of its shape.
    virtual engine::Task<ForceUpdateDescriptionConfigModel> GetForceUpdateDescription() = 0;
};

}  // namespace lab
