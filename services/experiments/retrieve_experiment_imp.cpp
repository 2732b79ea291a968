/*
 * Fetches one experiment by id and keeps a copy for offline use. GetExperimentById chooses between
 * the stored list and the server; a fetch checks the reply, parses it and passes it to
 * SaveNewExperiment, which queues the append. The list is shared with the data manager's
 * OfflineExperiment field, so lookups see an append without reloading.
 */
#include "services/experiments/retrieve_experiment_imp.h"

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <utility>

#include "infrastructure/data_fields.h"
#include "infrastructure/http/network_connection_utility.h"
#include "services/client_support/service_call_error.h"
#include "services/experiments/experiment_messages.h"

namespace lab {
namespace {

// A missing data manager stops construction; a missing request handler is reported only when a
// fetch starts.
std::shared_ptr<IDataManager> RequiredDataManager() {
    auto dataManager = ServiceLocator::FindService<IDataManager>();
    if (!dataManager) throw std::logic_error("RetrieveExperimentImp needs an IDataManager installed first");
    return dataManager;
}

}  // namespace

// `_storeCleared` is built from `_dataManager`, so it must stay declared after it in the class.
RetrieveExperimentImp::RetrieveExperimentImp(engine::Dispatcher& dispatcher)
    : _dispatcher(&dispatcher),
      _httpRequestHandler(ServiceLocator::FindService<IHttpRequestHandler>()),
      _dataManager(RequiredDataManager()),
      _storeCleared(_dataManager) {
    auto& offline = _dataManager->GetValue<OfflineExperiment>();
    if (!offline.Value) offline.Value = std::make_shared<ExperimentList>();
    _experiments = offline.Value;
}

engine::Task<std::shared_ptr<ExperimentModel>> RetrieveExperimentImp::GetExperimentById(std::string id) {
    auto stored = std::find_if(_experiments->begin(), _experiments->end(),
                               [&](const ExperimentModel& experiment) { return experiment.Id == id; });
    if (stored != _experiments->end() && !NetworkConnectionUtility::IsConnectedToInternet()) {
        // The caller gets its own copy, so changing the result leaves the stored entry alone.
        return engine::Task<std::shared_ptr<ExperimentModel>>::FromResult(
            std::make_shared<ExperimentModel>(*stored));
    }
    return FetchExperimentFromServer(std::move(id));
}

engine::Task<std::shared_ptr<ExperimentModel>> RetrieveExperimentImp::FetchExperimentFromServer(
    std::string id) {
    if (!_httpRequestHandler) throw std::logic_error("RetrieveExperimentImp has no IHttpRequestHandler");
    // The service may be destroyed during the wait, so after it only locals and this weak handle
    // are used.
    auto self = engine::WeakSelf(this);
    // Taken before sending, so that a clear during the wait is noticed.
    const StoreClearWatch::Since asked = _storeCleared.Now();
    auto request = std::make_shared<GetExperimentByIdRequest>(id);
    std::shared_ptr<GetExperimentByIdResponse> response =
        co_await _httpRequestHandler->SendRequest<GetExperimentByIdResponse>(request);
    // Must come before the parse: a 500 reply with the body {"_id": "A"} would otherwise pass for
    // an experiment and be stored.
    RequireSuccess(response.get(), "GET " + ExperimentPath(id));
    std::shared_ptr<ExperimentModel> experiment = response->Experiment();

    if (auto me = self.Lock()) me->SaveNewExperiment(experiment, asked);
    co_return experiment;
}

void RetrieveExperimentImp::SaveNewExperiment(const std::shared_ptr<ExperimentModel>& experiment,
                                              StoreClearWatch::Since asked) {
    if (!experiment || experiment->Id.empty() || asked.Cleared()) return;
    // Holds the id by value because the queued update runs this check again after the method has
    // returned.
    auto known = [id = experiment->Id](const ExperimentList& list) {
        return std::any_of(list.begin(), list.end(),
                           [&](const ExperimentModel& stored) { return stored.Id == id; });
    };
    if (known(*_experiments)) return;
    // Appended on the main thread's queue; two fetches of a new experiment may both get here.
    auto store = [list = _experiments, stored = *experiment, known](IDataManager& dataManager) {
        // If two fetches of "A" both passed the earlier check, the later update finds the first
        // one's entry here and stops.
        if (known(*list)) return;
        list->push_back(stored);
        dataManager.SetValue<OfflineExperiment>(list);
    };
    StoreForTheSameUser(_dataManager, asked, std::move(store), *_dispatcher).Forget();
}

}  // namespace lab
