// The mission client over the HTTP pipeline, with offline copies in the list field
// `OfflineMissions` (one per experiment, the latest fetched last).
//
// Rules it keeps:
// - Online, RetrieveMission always asks the server. Only a successful answer that names its
//   experiment is stored as a copy; an answer that did not succeed fails the call and leaves the
//   copies as they were.
// - A completion counts only when the server confirmed it (a status below 301 and an item); then
//   awarded badges go to `AwardedBadgeData`. Offline it is queued when a queue is installed.
// - Nothing an answer would store reaches the store when the store was cleared (logout) while
//   the request was on its way: it belongs to the previous user.
// - Build it with std::make_shared: calls in flight hold it weakly.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "infrastructure/data_manager.h"
#include "infrastructure/http/i_http_request_handler.h"
#include "services/client_support/store_clear_watch.h"
#include "services/missions/cache_request_service.h"
#include "services/missions/mission_service.h"

namespace lab {

class MissionServiceImp : public MissionService, public std::enable_shared_from_this<MissionServiceImp> {
  public:
    // `cacheRequestService` is null where no queue is installed (the consumer variant).
    MissionServiceImp(std::shared_ptr<IHttpRequestHandler> requestHandler,
                      std::shared_ptr<IDataManager> dataManager,
                      std::shared_ptr<CacheRequestService> cacheRequestService);

    engine::Task<std::shared_ptr<RetrieveMissionModel>> RetrieveMission(std::string experimentId) override;
    engine::Task<std::shared_ptr<MissionCompletedModel>> MissionCompleted(std::string experimentId,
                                                                          std::string itemType) override;

    const std::shared_ptr<CacheRequestService>& cacheRequestService() const { return _cacheRequestService; }

  private:
    using MissionList = std::vector<RetrieveMissionModel>;

    void SaveMissionCopy(StoreClearWatch::Since asked, RetrieveMissionModel missions);
    std::shared_ptr<MissionCompletedModel> QueueCompletion(const std::string& experimentId,
                                                           const std::string& itemType);

    std::shared_ptr<IHttpRequestHandler> _requestHandler;
    std::shared_ptr<IDataManager> _dataManager;
    // The live list of `OfflineMissions`; the store empties it in place at logout.
    std::shared_ptr<MissionList> _missions;
    std::shared_ptr<CacheRequestService> _cacheRequestService;
    // The last confirmed completion.
    std::shared_ptr<MissionCompletedModel> _missionCompleted;
    StoreClearWatch _storeCleared;
};

}  // namespace lab
