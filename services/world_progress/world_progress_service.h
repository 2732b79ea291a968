// The progress client over the HTTP pipeline. The status is not examined: a body that reads as
// the progress is the answer. Nothing is kept.
#pragma once

#include <memory>
#include <string>

#include "infrastructure/data_manager.h"
#include "infrastructure/http/i_http_request_handler.h"
#include "services/world_progress/i_world_progress_service.h"

namespace lab {

class WorldProgressService : public IWorldProgressService {
  public:
    WorldProgressService(std::shared_ptr<IHttpRequestHandler> httpRequestHandler,
                         std::shared_ptr<IDataManager> dataManager);

    engine::Task<std::shared_ptr<WorldProgressModel>> GetWorldProgress(std::string worldId) override;
    engine::Task<std::shared_ptr<ExperimentProgress>> GetExperimentProgress(
        std::string experimentId) override;

  private:
    std::shared_ptr<IHttpRequestHandler> _httpRequestHandler;
    // Held as the other consumer clients hold it; progress stores nothing.
    std::shared_ptr<IDataManager> _dataManager;
};

}  // namespace lab
