// A student's comment and star rating on an experiment's mission, sent without waiting.
#pragma once

#include <string>

#include "infrastructure/service_locator.h"

namespace lab {

class SubmitCommentService : public Service {
  public:
    // Returns at once; the answer reaches nobody (a failure only the log).
    virtual void SubmitComment(std::string experimentId, std::string comment, int stars) = 0;
};

}  // namespace lab
