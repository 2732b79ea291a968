// The offline request queue over the list field `RequestCache`.
//
// Rules it keeps:
// - Every enqueue writes the queue through, so requests queued in earlier runs are there at the
//   next start; a replay begins on every report of connectivity coming back.
// - One replay at a time. A report that arrives while a pass runs starts one more pass after it,
//   so nothing is posted twice by overlapping walks.
// - A pass sends the entries oldest first, each awaited before the next; an entry leaves the
//   queue only when its answer's status is below 300 (a 300 stays, and so does no answer). A
//   pass stops early when the network goes away again: the rest waits for the next report.
// - Only the registered queue listens: the installer calls ListenForConnectivity once the
//   registry holds this object, so a duplicate built by a second installation never replays.
// - A clearing of the store (logout) empties the live list in place; a pass under way then
//   stops, sends nothing more and removes nothing, so no entry of one user is posted under the
//   next user's sign-in.
// - Build it with std::make_shared: a pass holds it weakly.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/delegate.h"
#include "engine/core/ref.h"
#include "engine/core/task.h"
#include "infrastructure/data_manager.h"
#include "infrastructure/http/check_internet_connection_service.h"
#include "infrastructure/http/i_http_request_handler.h"
#include "services/client_support/store_clear_watch.h"
#include "services/missions/cache_request_service.h"

namespace lab {

class CacheRequestImp : public CacheRequestService, public std::enable_shared_from_this<CacheRequestImp> {
  public:
    CacheRequestImp(ServiceHandle<CheckInternetConnectionService> checkInternetConnectionService,
                    std::shared_ptr<IDataManager> dataManager,
                    std::shared_ptr<IHttpRequestHandler> httpRequestHandler);
    ~CacheRequestImp() override;
    CacheRequestImp(const CacheRequestImp&) = delete;
    CacheRequestImp& operator=(const CacheRequestImp&) = delete;

    void EnqueueRequest(RequestCacheModel request) override;

    // Subscribes to the connectivity watch (once; nothing without a watch).
    void ListenForConnectivity();
    void OnInterConnectionStatusChanged(bool isConnected);

    bool IsReplaying() const { return _replaying; }
    // The replay under way, including the passes queued after it; a completed task when idle.
    engine::Task<> Replaying() const { return _replay ? _replay : engine::Task<>::CompletedTask(); }

  private:
    using RequestList = std::vector<RequestCacheModel>;

    static engine::Task<> Replay(engine::WeakSelfHandle<CacheRequestImp> weak);
    // One walk over the entries queued when it began; false when the walk was cut short.
    static engine::Task<bool> ReplayPass(engine::WeakSelfHandle<CacheRequestImp> weak);

    // Reads as absent once the watch's component is gone.
    ServiceHandle<CheckInternetConnectionService> _checkInternetConnectionService;
    std::shared_ptr<IHttpRequestHandler> _httpRequestHandler;
    std::shared_ptr<IDataManager> _dataManager;
    // The live list of `RequestCache`.
    std::shared_ptr<RequestList> _requestCache;
    engine::DelegateToken _subscription;
    bool _listening = false;
    bool _replaying = false;
    bool _replayAgain = false;
    engine::Task<> _replay;
    StoreClearWatch _storeCleared;
};

}  // namespace lab
