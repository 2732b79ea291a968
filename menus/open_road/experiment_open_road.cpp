/*
 * Carries one tap on an experiment from the server probe to its outcome in a single coroutine.
 * Start hands the request and the callbacks to Run, which awaits the probe, then the size query,
 * picks one callback and last writes the choice to the data store. The loading popup is held by a
 * local object of the coroutine, so it closes at the planned steps and also when the coroutine's
 * frame is destroyed early.
 */
#include "menus/open_road/experiment_open_road.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "engine/content/content_operation.h"
#include "engine/core/log.h"
#include "engine/net/web_request.h"
#include "infrastructure/cache/addressable_downloader.h"
#include "infrastructure/data_fields.h"
#include "infrastructure/data_manager.h"
#include "infrastructure/http/http_client_request_container.h"
#include "infrastructure/popups/i_popup_manager.h"
#include "infrastructure/popups/popup_loading_popup.h"
#include "infrastructure/popups/popup_no_internet.h"
#include "infrastructure/service_locator.h"

namespace lab {

namespace {

constexpr double kProbeSeconds = 2.0;

// Trailing slashes are stripped so the join has exactly one: a base ending in "/api//" gives
// "/api/health". Without an active configuration the base is empty and the result is just
// "/health".
std::string HealthUrl() {
    auto container = HttpClientRequestContainer::Load();
    const HttpClientRequestConfig* config = container ? container->GetActivateConfig() : nullptr;
    std::string base = config ? config->baseUrl : std::string();
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + "/health";
}

// The run's loading popup: closed when the run is over, however it ends (a run stopped with its
// host included).
class LoadingCover {
  public:
    LoadingCover() {
        if (auto popups = ServiceLocator::FindService<IPopupManager>())
            _popup = popups->OpenPopup<Popup_LoadingPopup>(true);
    }
    LoadingCover(const LoadingCover&) = delete;
    LoadingCover& operator=(const LoadingCover&) = delete;
    ~LoadingCover() { Close(); }

    // May be called more than once: the reference is cleared here, so the destructor's call after
    // an explicit Close finds nothing to finish.
    void Close() {
        if (auto* popup = _popup.Get())
            if (!popup->isClosing()) popup->FinishLoading();
        _popup = nullptr;
    }

  private:
    engine::Ref<Popup_LoadingPopup> _popup;
};

// The dialog is not awaited. The run ends right after opening it, so by the time the student taps
// retry, Start no longer finds a run going on.
void OfferRetry(const engine::Callback<>& retry) {
    auto popups = ServiceLocator::FindService<IPopupManager>();
    if (!popups) return;
    popups->OpenPopup<Popup_NoInternet>(true)->Setup([retry] { retry(); }, false);
}

}  // namespace

bool ExperimentOpenRoad::Start(engine::Component& host, OpenRoadRequest request, OpenRoadOutcomes outcomes) {
    if (_run.IsRunning()) return false;
    _run = host.StartRoutine(Run(std::move(request), std::move(outcomes)));
    return static_cast<bool>(_run);
}

// Static, with its arguments taken by value: the coroutine's frame owns all it needs across the
// awaits and does not touch the ExperimentOpenRoad object.
engine::Routine ExperimentOpenRoad::Run(OpenRoadRequest request, OpenRoadOutcomes outcomes) {
    const bool school = request.twin == OpenRoadTwin::SchoolCard;
    LoadingCover loading;

    // Read once, before the first await; a download recorded while the probe or the size query is
    // pending does not change this run.
    bool downloaded = false;
    if (auto data = ServiceLocator::FindService<IDataManager>()) {
        if (const auto ids = data->GetValue<DownloadedExperiment>().Value)
            downloaded = std::find(ids->begin(), ids->end(), request.downloadedId) != ids->end();
    }
    if (school) engine::Log::Info("addressable name : " + request.contentKey);

    engine::WebRequest probe = engine::WebRequest::Head(HealthUrl(), kProbeSeconds);
    engine::Task<void> probing = probe.SendWebRequest();
    co_await probing;
    if (probe.result() != engine::WebRequestResult::Success) {
        if (!school) engine::Log::Info("No Internet");
        OfferRetry(outcomes.retry);
        loading.Close();
        probe.Dispose();
        co_return;
    }
    probe.Dispose();

    if (!school) engine::Log::Info("Unique Name :" + request.contentKey);
    auto downloader = ServiceLocator::FindService<IAddressableDownloader>();
    engine::ContentOperation<std::int64_t> sizing;
    if (downloader) sizing = downloader->GetDownloadSize(request.contentKey);
    co_await sizing;
    const bool sized = sizing.Status() == engine::ContentOperationStatus::Succeeded;
    const std::int64_t size = sized ? sizing.Result() : 0;
    // Closed before any outcome callback, so a popup opened by the outcome does not come up behind
    // the loading popup's blocking cover.
    loading.Close();

    if (school) {
        engine::Log::Info("download size " + std::to_string(size));
        engine::Log::Info(std::string("is asset exist: ") + (downloaded ? "true" : "false"));
        engine::Log::Info(std::string("can download ") +
                          (request.model.CanDownloadRoadMap ? "true" : "false"));
    } else {
        engine::Log::Info("Status: " + std::string(engine::ToString(sizing.Status())));
        engine::Log::Info("Size: " + std::to_string(size));
        if (sizing.OperationException()) engine::Log::Error(sizing.ErrorText());
    }

    // The device's copy is tested before the size, so a size of 0 or a failed query cannot hide
    // it.
    if (downloaded) {
        if (!school || request.model.CanDownloadRoadMap)
            outcomes.open();
        else
            outcomes.showUnableDownloadImage();
    } else if (!sized) {
        // Nothing says the content cannot be had: the catalogue could not be asked.
        OfferRetry(outcomes.retry);
        sizing.Release();
        co_return;
    } else if (size <= 0) {
        if (!school) engine::Log::Info("SHow Unble Download");
        outcomes.showUnableDownloadImage();
    } else {
        outcomes.downloadExperiment(size);
    }
    sizing.Release();

    // Reached by the open, unavailable and offer outcomes alike; both retry paths have returned
    // before this.
    auto data = ServiceLocator::FindService<IDataManager>();
    if (!data) co_return;
    data->SetValue<SelectedExperiment>(request.selectedExperiment);
    data->SetValue<SelectedExperimentId>(request.selectedExperimentId);
}

}  // namespace lab
