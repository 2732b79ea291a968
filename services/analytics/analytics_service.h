// The upload of one interaction-analytics record (one stay in a view mode of an experiment).
#pragma once

#include "engine/serial/json_model.h"
#include "infrastructure/service_locator.h"

namespace lab {

class AnalyticsService : public Service {
  public:
    // Starts POST "/user-interactions" with `data` as the body and returns at once: the answer is
    // not awaited, a failed upload is not tried again and nothing is queued offline.
    virtual void SendAnalyticsEvent(engine::Json data) = 0;
};

}  // namespace lab
