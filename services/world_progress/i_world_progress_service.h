// The student's progress in a world and in one experiment (consumer variant).
#pragma once

#include <memory>
#include <string>

#include "engine/core/task.h"
#include "infrastructure/service_locator.h"
#include "services/world_progress/world_progress_messages.h"

namespace lab {

class IWorldProgressService : public Service {
  public:
    // Each fails when no answer came or the body does not read as the progress.
    virtual engine::Task<std::shared_ptr<WorldProgressModel>> GetWorldProgress(std::string worldId) = 0;
    virtual engine::Task<std::shared_ptr<ExperimentProgress>> GetExperimentProgress(
        std::string experimentId) = 0;
};

}  // namespace lab
