// One experiment record by its server id, from the server when online and from the offline copy
// (the list field `OfflineExperiment`) when the device is offline.
#pragma once

#include <memory>
#include <string>

#include "engine/core/task.h"
#include "infrastructure/models/experiment_model.h"
#include "infrastructure/service_locator.h"

namespace lab {

class RetrieveExperimentService : public Service {
  public:
    // Fails when the device is offline without a stored copy, and when the server's answer is
    // missing or not a success.
    virtual engine::Task<std::shared_ptr<ExperimentModel>> GetExperimentById(std::string id) = 0;
};

}  // namespace lab
