// The student's default grade, set after a school sign-in and from the profile.
#pragma once

#include <string>

#include "engine/core/task.h"
#include "infrastructure/service_locator.h"

namespace lab {

class MultiGradeService : public Service {
  public:
    // True exactly when the server answers 200 (201 and 204 included give false); fails without
    // an answer.
    virtual engine::Task<bool> SetDegree(std::string degree) = 0;
};

}  // namespace lab
