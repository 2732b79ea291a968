// The consumer variant's world lists: the public worlds and the worlds of the student's school.
#pragma once

#include <memory>

#include "engine/core/task.h"
#include "infrastructure/service_locator.h"
#include "services/world/get_world_request.h"

namespace lab {

class IWorldService : public Service {
  public:
    // Each fails when no answer came or the body is not a list of worlds; an empty list is a list.
    virtual engine::Task<std::shared_ptr<GetWorldResponse>> GetWorld() = 0;
    virtual engine::Task<std::shared_ptr<GetWorldResponse>> GetWorldSchool() = 0;
};

}  // namespace lab
