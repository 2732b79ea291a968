// The experiment client, with its offline copy.
//
// Rules it keeps:
// - Online the server is always asked, even when a copy is stored; offline a stored copy answers
//   and nothing is sent.
// - The copy holds one entry per experiment, appended the first time that experiment is fetched
//   and never replaced by a later fetch. Only a successful answer with an id is stored, and
//   nothing is stored when the store was cleared (logout) while the request was on its way.
// - The store update is handed to the main-thread dispatcher and nobody waits for it.
// - Build it with std::make_shared: calls in flight hold it weakly.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/dispatcher.h"
#include "infrastructure/data_manager.h"
#include "infrastructure/http/i_http_request_handler.h"
#include "services/client_support/store_clear_watch.h"
#include "services/experiments/retrieve_experiment_service.h"

namespace lab {

class RetrieveExperimentImp : public RetrieveExperimentService,
                              public std::enable_shared_from_this<RetrieveExperimentImp> {
  public:
    // Looks up IHttpRequestHandler and IDataManager in the registry; both must be installed.
    explicit RetrieveExperimentImp(engine::Dispatcher& dispatcher);

    engine::Task<std::shared_ptr<ExperimentModel>> GetExperimentById(std::string id) override;

  private:
    using ExperimentList = std::vector<ExperimentModel>;

    engine::Task<std::shared_ptr<ExperimentModel>> FetchExperimentFromServer(std::string id);
    // Starts the store update and returns at once; nothing when the store was cleared since `asked`.
    void SaveNewExperiment(const std::shared_ptr<ExperimentModel>& experiment, StoreClearWatch::Since asked);

    // The live list of `OfflineExperiment`; the store empties it in place at logout.
    std::shared_ptr<ExperimentList> _experiments;
    engine::Dispatcher* _dispatcher;
    std::shared_ptr<IHttpRequestHandler> _httpRequestHandler;
    std::shared_ptr<IDataManager> _dataManager;
    StoreClearWatch _storeCleared;
};

}  // namespace lab
