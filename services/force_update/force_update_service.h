// Whether the installed build must be updated before the app may go on.
#pragma once

#include "engine/core/task.h"
#include "engine/serial/json_model.h"
#include "infrastructure/service_locator.h"

namespace lab {

// The configuration entry "minimumBundleVersion".
struct ForceUpdateModel {
    int MinimVersion = 0;

    static void Describe(engine::Fields<ForceUpdateModel>& f) {
        f.Field("minimumBundleVersion", &ForceUpdateModel::MinimVersion);
    }
};

class ForceUpdateService : public Service {
  public:
    // False offline; otherwise true exactly when the configured minimum is above this build's
    // number. Fails when the entry is missing or not of its shape.
    virtual engine::Task<bool> CanForceUpdate() = 0;
};

}  // namespace lab
