// The city list over the HTTP pipeline; the status is not examined and nothing is kept.
#pragma once

#include <memory>
#include <vector>

#include "infrastructure/data_manager.h"
#include "infrastructure/http/i_http_request_handler.h"
#include "services/city/i_city_service.h"

namespace lab {

class CityService : public ICityService {
  public:
    CityService(std::shared_ptr<IDataManager> dataManager,
                std::shared_ptr<IHttpRequestHandler> httpRequestHandler);

    engine::Task<std::vector<CityResponse>> GetCityAll() override;

  private:
    // Held as the other consumer clients hold it; the city list stores nothing.
    std::shared_ptr<IDataManager> _dataManager;
    std::shared_ptr<IHttpRequestHandler> _httpRequestHandler;
};

}  // namespace lab
