/*
 * Reads a student's progress in a world or in one experiment. Each public method builds its
 * request, whose constructor encodes the id, and hands it to the shared Fetch. Fetch sends it and
 * reads the body as the model type it was instantiated with.
 */
#include "services/world_progress/world_progress_service.h"

#include <stdexcept>
#include <utility>

namespace lab {
namespace {

template <class TModel>
engine::Task<std::shared_ptr<TModel>> Fetch(std::shared_ptr<IHttpRequestHandler> httpRequestHandler,
                                            std::shared_ptr<HttpRequest> request) {
    if (!httpRequestHandler) throw std::logic_error("WorldProgressService has no IHttpRequestHandler");
    // Copied before the request is moved into the call, because the pointer may be empty
    // afterwards and the error message still needs the URL.
    const std::string url = request->Url;
    auto response = co_await httpRequestHandler->SendRequest<HttpResponse>(std::move(request));
    // A missing response is reported here with its URL; an unreadable body fails in ParseData.
    if (!response) throw std::runtime_error("no answer to GET " + url);
    co_return response->template ParseData<TModel>();
}

}  // namespace

WorldProgressService::WorldProgressService(std::shared_ptr<IHttpRequestHandler> httpRequestHandler,
                                           std::shared_ptr<IDataManager> dataManager)
    : _httpRequestHandler(std::move(httpRequestHandler)), _dataManager(std::move(dataManager)) {}

engine::Task<std::shared_ptr<WorldProgressModel>> WorldProgressService::GetWorldProgress(
    std::string worldId) {
    return Fetch<WorldProgressModel>(_httpRequestHandler, std::make_shared<GetWorldProgressRequest>(worldId));
}

engine::Task<std::shared_ptr<ExperimentProgress>> WorldProgressService::GetExperimentProgress(
    std::string experimentId) {
    return Fetch<ExperimentProgress>(_httpRequestHandler,
                                     std::make_shared<GetExperimentProgressRequest>(experimentId));
}

}  // namespace lab
