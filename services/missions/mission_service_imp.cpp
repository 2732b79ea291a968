/*
 * Both calls follow one path: look at connectivity, send through the request handler, let
 * RequireSuccess reject a bad status, parse, then store. The mission copies live in one list
 * shared with the data store, so a change made here is visible there at once. Each call marks the
 * state of the store before sending and hands that mark to the code that stores. After the wait it
 * reaches the service only through a weak reference.
 */
#include "services/missions/mission_service_imp.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "infrastructure/data_fields.h"
#include "infrastructure/http/network_connection_utility.h"
#include "services/client_support/service_call_error.h"

namespace lab {
namespace {

// Runs inside the initialiser list, so a null store throws before the watch and the constructor
// body use it.
std::shared_ptr<IDataManager> Required(std::shared_ptr<IDataManager> dataManager) {
    if (!dataManager) throw std::invalid_argument("MissionServiceImp needs an IDataManager");
    return dataManager;
}

}  // namespace

MissionServiceImp::MissionServiceImp(std::shared_ptr<IHttpRequestHandler> requestHandler,
                                     std::shared_ptr<IDataManager> dataManager,
                                     std::shared_ptr<CacheRequestService> cacheRequestService)
    : _requestHandler(std::move(requestHandler)),
      _dataManager(Required(std::move(dataManager))),
      _cacheRequestService(std::move(cacheRequestService)),
      _storeCleared(_dataManager) {
    // `offline` refers to the store's own field: a list created here becomes the store's list too,
    // and _missions shares it.
    auto& offline = _dataManager->GetValue<OfflineMissions>();
    if (!offline.Value) offline.Value = std::make_shared<MissionList>();
    _missions = offline.Value;
}

engine::Task<std::shared_ptr<RetrieveMissionModel>> MissionServiceImp::RetrieveMission(
    std::string experimentId) {
    // Without a matching copy the call goes on to the request even when offline, and the failure
    // comes from there.
    if (!_missions->empty() && !NetworkConnectionUtility::IsConnectedToInternet()) {
        auto stored = std::find_if(
            _missions->begin(), _missions->end(),
            [&](const RetrieveMissionModel& entry) { return entry.ExperimentId == experimentId; });
        if (stored != _missions->end()) co_return std::make_shared<RetrieveMissionModel>(*stored);
    }
    if (!_requestHandler) throw std::logic_error("MissionServiceImp has no IHttpRequestHandler");

    auto self = engine::WeakSelf(this);
    // Taken before sending; a mark taken after the wait would miss a logout that happened during
    // it.
    const StoreClearWatch::Since asked = _storeCleared.Now();
    auto request = std::make_shared<RetrieveMissionRequest>(experimentId);
    std::shared_ptr<HttpResponse> response = co_await _requestHandler->SendRequest<HttpResponse>(request);
    RequireSuccess(response.get(), "GET " + MissionPath(experimentId));
    auto missions = response->ParseData<RetrieveMissionModel>();

    auto me = self.Lock();
    // An answer without an experiment id still goes to the caller; it only has no key to be stored
    // under.
    if (me && !missions->ExperimentId.empty()) me->SaveMissionCopy(asked, *missions);
    co_return missions;
}

void MissionServiceImp::SaveMissionCopy(StoreClearWatch::Since asked, RetrieveMissionModel missions) {
    // The previous user's answer is no copy for the next one.
    if (asked.Cleared()) return;
    auto stale = std::find_if(_missions->begin(), _missions->end(), [&](const RetrieveMissionModel& entry) {
        return entry.ExperimentId == missions.ExperimentId;
    });
    // Erasing before appending keeps one copy per experiment: with [A, B] stored, a new A gives
    // [B, A].
    if (stale != _missions->end()) _missions->erase(stale);
    _missions->push_back(std::move(missions));
    // The lambda owns a share of the list, so the write doesn't depend on this service staying
    // alive. The caller isn't kept waiting for it.
    StoreForTheSameUser(_dataManager, asked, [list = _missions](IDataManager& store) {
        store.SetValue<OfflineMissions>(list);
    }).Forget();
}

engine::Task<std::shared_ptr<MissionCompletedModel>> MissionServiceImp::MissionCompleted(
    std::string experimentId, std::string itemType) {
    // Tested before the handler, so a completion can be queued even without one.
    if (!NetworkConnectionUtility::IsConnectedToInternet()) co_return QueueCompletion(experimentId, itemType);
    if (!_requestHandler) throw std::logic_error("MissionServiceImp has no IHttpRequestHandler");

    auto self = engine::WeakSelf(this);
    // A local share, because the badges are stored after the wait, when the service may be gone.
    std::shared_ptr<IDataManager> dataManager = _dataManager;
    const StoreClearWatch::Since asked = _storeCleared.Now();
    const std::string call = "POST " + MissionCompletePath(experimentId);
    MissionCompletedRequestBody body{itemType};
    auto request = std::make_shared<MissionCompletedRequest>(body, experimentId);
    std::shared_ptr<HttpResponse> response = co_await _requestHandler->SendRequest<HttpResponse>(request);
    RequireSuccess(response.get(), call);
    auto completion = response->ParseData<MissionCompletionResponse>();
    // Must come before the badges are stored: an answer without an item confirms nothing.
    if (!completion->Item) throw ServiceCallError(call + " answered without the completed item");

    auto result = std::make_shared<MissionCompletedModel>();
    result->rewardCoin = completion->Item->Coin;
    result->rewardDiamon = completion->Item->Diamond;
    result->time = completion->Item->Time;
    result->AwardedBadge = completion->AwardedBadges;
    if (!completion->AwardedBadges.empty()) {
        // Awaited, unlike the mission copy, so the call returns only after this step.
        co_await StoreAwardedBadges(dataManager, asked, completion->AwardedBadges);
    }
    result->iscomplete = true;
    if (auto me = self.Lock()) me->_missionCompleted = result;
    co_return result;
}

std::shared_ptr<MissionCompletedModel> MissionServiceImp::QueueCompletion(const std::string& experimentId,
                                                                          const std::string& itemType) {
    if (!_cacheRequestService) {
        throw ServiceCallError("offline, and no queue is installed to keep the completion of " +
                               MissionCompletePath(experimentId));
    }
    RequestCacheModel queued;
    queued.url = MissionCompletePath(experimentId);
    queued.data = engine::JsonModel::ToJson(MissionCompletedRequestBody{itemType});
    queued.method.Method = HttpMethod::Post;
    _cacheRequestService->EnqueueRequest(std::move(queued));
    // iscomplete stays false, which tells the caller that this is queued and not confirmed.
    return std::make_shared<MissionCompletedModel>();
}

}  // namespace lab
