/*
 * Fetches the city list with one request per call and turns a missing answer into an exception.
 */
#include "services/city/city_service.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace lab {

CityService::CityService(std::shared_ptr<IDataManager> dataManager,
                         std::shared_ptr<IHttpRequestHandler> httpRequestHandler)
    : _dataManager(std::move(dataManager)), _httpRequestHandler(std::move(httpRequestHandler)) {}

engine::Task<std::vector<CityResponse>> CityService::GetCityAll() {
    // The local copy keeps the handler alive across the suspension; nothing after the await
    // touches the service itself.
    auto httpRequestHandler = _httpRequestHandler;
    if (!httpRequestHandler) throw std::logic_error("CityService has no IHttpRequestHandler");
    auto response =
        co_await httpRequestHandler->SendRequest<HttpResponse>(std::make_shared<GetCityRequest>());
    if (!response) throw std::runtime_error(std::string("no answer to GET ") + GetCityRequest::kPath);
    // An error object fails here because it is no list, not because of its status.
    co_return *response->ParseData<std::vector<CityResponse>>();
}

}  // namespace lab
