/*
 * Queues requests and posts them again once connectivity returns. EnqueueRequest appends to the
 * list held in the data store; a connectivity report starts Replay, which runs ReplayPass over a
 * snapshot and repeats it if another report came in meanwhile. Two flags link the callback and the
 * coroutine: one keeps a second walk from starting, the other asks for one more pass. The
 * coroutines lock the queue anew after each await, so destroying it ends the replay.
 */
#include "services/missions/cache_request_imp.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "engine/core/log.h"
#include "infrastructure/data_fields.h"
#include "infrastructure/http/network_connection_utility.h"

namespace lab {
namespace {

// A queued request sent again as it was stored.
class CachedRequest : public HttpRequest {
  public:
    explicit CachedRequest(const RequestCacheModel& entry)
        : HttpRequest(entry.data, entry.url, entry.method.Method) {}
};

// Runs inside the initializer list, so a null store throws before _storeCleared is built from it.
// Members initialise in declaration order, so _storeCleared has to stay declared after
// _dataManager.
std::shared_ptr<IDataManager> Required(std::shared_ptr<IDataManager> dataManager) {
    if (!dataManager) throw std::invalid_argument("CacheRequestImp needs an IDataManager");
    return dataManager;
}

}  // namespace

CacheRequestImp::CacheRequestImp(ServiceHandle<CheckInternetConnectionService> checkInternetConnectionService,
                                 std::shared_ptr<IDataManager> dataManager,
                                 std::shared_ptr<IHttpRequestHandler> httpRequestHandler)
    : _checkInternetConnectionService(std::move(checkInternetConnectionService)),
      _httpRequestHandler(std::move(httpRequestHandler)),
      _dataManager(Required(std::move(dataManager))),
      _storeCleared(_dataManager) {
    auto& queue = _dataManager->GetValue<RequestCache>();
    if (!queue.Value) queue.Value = std::make_shared<RequestList>();
    // Shares the store's list instead of copying it, so emptying that list in place shows here
    // too.
    _requestCache = queue.Value;
}

CacheRequestImp::~CacheRequestImp() {
    if (!_listening) return;
    // A watch that is a component may be gone already; it took its subscribers with it.
    if (auto* watch = _checkInternetConnectionService.get())
        watch->UnsubscribeFromInterConnectionStatus(_subscription);
}

void CacheRequestImp::ListenForConnectivity() {
    if (_listening || !_checkInternetConnectionService) return;
    auto weak = engine::WeakSelf(this);
    _subscription =
        _checkInternetConnectionService->SubscribeToInterConnectionStatus([weak](bool isConnected) {
            if (auto queue = weak.Lock()) queue->OnInterConnectionStatusChanged(isConnected);
        });
    _listening = true;
}

void CacheRequestImp::EnqueueRequest(RequestCacheModel request) {
    _requestCache->push_back(std::move(request));
    _dataManager->SetValue<RequestCache>(_requestCache);
}

void CacheRequestImp::OnInterConnectionStatusChanged(bool isConnected) {
    if (!isConnected) return;
    if (_replaying) {
        _replayAgain = true;
        return;
    }
    _replaying = true;
    _replay = Replay(engine::WeakSelf(this));
    _replay.Forget();
}

engine::Task<> CacheRequestImp::Replay(engine::WeakSelfHandle<CacheRequestImp> weak) {
    bool again = true;
    while (again) {
        {
            // The inner block releases the strong reference before the await; held across it, the
            // replay would keep the queue alive.
            auto self = weak.Lock();
            if (!self) co_return;
            // Reset before the pass, not after it, so a report arriving during the pass is still
            // set when the loop condition is worked out.
            self->_replayAgain = false;
        }
        bool finished = false;
        try {
            finished = co_await ReplayPass(weak);
        } catch (const std::exception& error) {
            engine::Log::Warning(std::string("[CacheRequest] replay stopped: ") + error.what());
        }
        auto self = weak.Lock();
        if (!self) co_return;
        again = finished && self->_replayAgain;
        if (!again) self->_replaying = false;
    }
}

engine::Task<bool> CacheRequestImp::ReplayPass(engine::WeakSelfHandle<CacheRequestImp> weak) {
    auto self = weak.Lock();
    if (!self) co_return false;
    const StoreClearWatch::Since began = self->_storeCleared.Now();
    // A copy, because an enqueue during an await may reallocate the live list while the walk still
    // reads its entries.
    const RequestList pass = *self->_requestCache;
    std::shared_ptr<IHttpRequestHandler> handler = self->_httpRequestHandler;
    if (!handler) throw std::logic_error("CacheRequestImp has no IHttpRequestHandler");
    self.reset();

    // Entries are marked here and erased after the walk, so index i means the same entry in the
    // copy and in the live list until then.
    std::vector<bool> done(pass.size(), false);
    bool cutShort = false;
    for (std::size_t i = 0; i < pass.size(); ++i) {
        // Offline the pipeline would open its connection dialog, whose retry would post the entry
        // outside the queue; the next report of connectivity replays it instead.
        if (!NetworkConnectionUtility::IsConnectedToInternet()) {
            // Breaks instead of returning, so the entries already accepted in this pass are still
            // removed below.
            cutShort = true;
            break;
        }
        std::shared_ptr<HttpResponse> response;
        try {
            auto request = std::make_shared<CachedRequest>(pass[i]);
            response = co_await handler->SendRequest<HttpResponse>(request);
        } catch (const std::exception& error) {
            // An entry that cannot be sent stays queued; it must not hold back the ones after it.
            engine::Log::Warning("[CacheRequest] queued request to " + pass[i].url +
                                 " not sent: " + error.what());
        }
        self = weak.Lock();
        if (!self) co_return false;
        // After a clearing the marked positions no longer describe the live list; erasing by them
        // could remove entries queued since.
        if (began.Cleared()) co_return false;
        self.reset();
        done[i] = response && response->StatusCode < 300;
    }

    self = weak.Lock();
    if (!self) co_return false;
    // Entries queued during the walk were appended after the ones it sent.
    RequestList& queue = *self->_requestCache;
    // Goes backwards so that an erase does not shift positions still to come. With entries 0 and 2
    // of three done and a fourth queued meanwhile, erasing 2 and then 0 is right; going forwards,
    // position 2 would hold the new entry after the first erase.
    for (std::size_t i = pass.size(); i-- > 0;) {
        if (done[i] && i < queue.size()) queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(i));
    }
    self->_dataManager->SetValue<RequestCache>(self->_requestCache);
    co_return !cutShort;
}

}  // namespace lab
