// The world lists over the HTTP pipeline. The status is not examined: a body that reads as a
// list of worlds is the answer. Nothing is kept; the preload scene stores the merged lists.
#pragma once

#include <memory>
#include <string>

#include "infrastructure/data_manager.h"
#include "infrastructure/http/i_http_request_handler.h"
#include "services/world/i_world_service.h"

namespace lab {

class WorldService : public IWorldService {
  public:
    WorldService(std::shared_ptr<IHttpRequestHandler> httpRequestHandler,
                 std::shared_ptr<IDataManager> dataManager);

    engine::Task<std::shared_ptr<GetWorldResponse>> GetWorld() override;
    engine::Task<std::shared_ptr<GetWorldResponse>> GetWorldSchool() override;

  private:
    static engine::Task<std::shared_ptr<GetWorldResponse>> FetchWorlds(
        std::shared_ptr<IHttpRequestHandler> httpRequestHandler, std::string path);

    std::shared_ptr<IHttpRequestHandler> _httpRequestHandler;
    // Held as the other consumer clients hold it; the world lists store nothing.
    std::shared_ptr<IDataManager> _dataManager;
};

}  // namespace lab
