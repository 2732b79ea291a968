// The cities the consumer registration form offers.
#pragma once

#include <vector>

#include "engine/core/task.h"
#include "infrastructure/service_locator.h"
#include "services/city/city_messages.h"

namespace lab {

class ICityService : public Service {
  public:
    // In the server's order. Fails when no answer came or it is not a list of cities.
    virtual engine::Task<std::vector<CityResponse>> GetCityAll() = 0;
};

}  // namespace lab
