// The school variant's queue of requests made offline, kept in the data field `RequestCache` and
// sent again, oldest first, whenever connectivity comes back.
#pragma once

#include "infrastructure/models/request_cache_model.h"
#include "infrastructure/service_locator.h"

namespace lab {

class CacheRequestService : public Service {
  public:
    // Queues the request and writes the queue through at once.
    virtual void EnqueueRequest(RequestCacheModel request) = 0;
};

}  // namespace lab
