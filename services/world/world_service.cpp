/*
 * Fetches the two world lists. Both public methods pass their path to FetchWorlds, which sends the
 * GET, reads the body as a list and wraps it in a new response. Each call sends its own request.
 */
#include "services/world/world_service.h"

#include <stdexcept>
#include <utility>

#include "engine/core/log.h"

namespace lab {

WorldService::WorldService(std::shared_ptr<IHttpRequestHandler> httpRequestHandler,
                           std::shared_ptr<IDataManager> dataManager)
    : _httpRequestHandler(std::move(httpRequestHandler)), _dataManager(std::move(dataManager)) {}

engine::Task<std::shared_ptr<GetWorldResponse>> WorldService::GetWorld() {
    return FetchWorlds(_httpRequestHandler, GetWorldRequest::kWorldPath);
}

engine::Task<std::shared_ptr<GetWorldResponse>> WorldService::GetWorldSchool() {
    return FetchWorlds(_httpRequestHandler, GetWorldRequest::kSchoolWorldPath);
}

// Static, with handler and path taken by value: the coroutine keeps its own copies across the
// await and does not depend on the service object.
engine::Task<std::shared_ptr<GetWorldResponse>> WorldService::FetchWorlds(
    std::shared_ptr<IHttpRequestHandler> httpRequestHandler, std::string path) {
    if (!httpRequestHandler) throw std::logic_error("WorldService has no IHttpRequestHandler");
    auto response =
        co_await httpRequestHandler->SendRequest<HttpResponse>(std::make_shared<GetWorldRequest>(path));
    if (!response) throw std::runtime_error("no answer to GET " + path);
    auto worlds = response->ParseData<std::vector<ExperienceItem>>();
    // Logged before the move below, which leaves the parsed list's contents unspecified.
    engine::Log::Info("parseData ===== " + engine::JsonModel::Write(*worlds));
    auto result = std::make_shared<GetWorldResponse>();
    result->Worlds = std::move(*worlds);
    co_return result;
}

}  // namespace lab
