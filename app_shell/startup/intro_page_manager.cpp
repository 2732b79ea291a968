/*
 * Takes the application from its first scene to the next one. Start installs the service layers,
 * fetches the data store and launches Initialize, which awaits the token renewal and the update
 * check in the order the strategy sets. Each step answers with a bool that either lets the run
 * continue or ends it at a dialog, and the connection dialog's retry starts Initialize afresh.
 * ApplyRenewal leaves its verdict in the stored IsUserRegisterCompleted, which CanShowForceUpdate
 * and ChangeScene read later. As the component can vanish during an await, the steps lock a weak
 * handle again before using it.
 */
#include "app_shell/startup/intro_page_manager.h"

#include <exception>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "app_shell/startup/popup_force_update.h"
#include "engine/content/content_catalog.h"
#include "engine/core/delay.h"
#include "engine/core/dispatcher.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/device/system_info.h"
#include "engine/net/url_encoding.h"
#include "engine/net/web_request.h"
#include "experiment_framework/hud/menu_scene.h"
#include "infrastructure/config/config_service.h"
#include "infrastructure/data_fields.h"
#include "infrastructure/http/http_client_request_container.h"
#include "infrastructure/http/i_http_request_handler.h"
#include "infrastructure/http/network_connection_utility.h"
#include "infrastructure/infrastructure_root.h"
#include "infrastructure/layer_infra_installer.h"
#include "infrastructure/popups/i_popup_manager.h"
#include "services/auth/auth_service.h"
#include "services/b2c_user_authentication/i_authenticate_user_service.h"
#include "services/force_update/force_update_service.h"
#include "services/layer/layer_one_services_installer.h"
#include "services/layer/layer_one_services_installer_b2c.h"

namespace lab {

namespace {

// Inclusive: a status of 300 still counts as renewed, 301 does not.
constexpr int kRenewedStatusLimit = 300;
constexpr const char* kUpdateEntry = "minimumBundleVersion";

// Rethrows to reach the message, as an exception_ptr gives no direct access to it. The pointer
// must not be null; callers test it first.
std::string ErrorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

// This is a plain function returning a task, not a coroutine, so a missing service throws at the
// call itself and not at the await. RefreshTokenRequest therefore keeps the call inside its try
// block.
engine::Task<std::shared_ptr<RefreshTokenResponse>> RenewSchool(RefreshTokenDto dto) {
    auto auth = ServiceLocator::FindService<AuthService>();
    if (!auth) throw std::logic_error("no AuthService to renew the sign-in with");
    return auth->RefreshToken(std::move(dto));
}

engine::Task<std::shared_ptr<RefreshTokenResponse>> RenewConsumer(RefreshTokenDto dto) {
    auto auth = ServiceLocator::FindService<b2c::IAuthenticateUserService>();
    if (!auth) throw std::logic_error("no IAuthenticateUserService to renew the sign-in with");
    return auth->RefreshToken(std::move(dto));
}

void SetupSchoolLayer() {
    LayerOneServicesInstaller().SetupLayer();
}
void SetupConsumerLayer() {
    LayerOneServicesInstallerB2C().SetupLayer();
}

// Whether a failed update check only met a configuration without the entry: that blocks nothing.
engine::Task<bool> UpdateEntryMissing() {
    auto config = ServiceLocator::FindService<ConfigService>();
    if (!config) co_return false;
    // Holds the service in the coroutine frame for as long as the request is awaited.
    std::shared_ptr<ConfigService> held = config;
    auto listing = held->GetConfigs();
    std::optional<std::vector<ConfigModel>> entries = co_await listing;
    // No list means the question stays open, so the answer is false and the caller treats its
    // failure as real. An empty list does prove the entry absent and ends in true.
    if (!entries) co_return false;
    for (const ConfigModel& entry : *entries) {
        if (entry.key == kUpdateEntry) co_return false;
    }
    co_return true;
}

}  // namespace

// The order matters: offline wins over a missing token, and the null test has to come before the
// status is read. With a connection, a token and a reply, 200 gives Renewed, 401 gives Rejected
// and 500 gives Unexpected.
RenewalStatus ClassifyRenewal(bool connected, bool hasRefreshToken,
                              const std::shared_ptr<RefreshTokenResponse>& reply) {
    if (!connected) return RenewalStatus::Offline;
    if (!hasRefreshToken) return RenewalStatus::NoToken;
    if (!reply) return RenewalStatus::NoAnswer;
    if (reply->StatusCode <= kRenewedStatusLimit) return RenewalStatus::Renewed;
    if (reply->StatusCode == 400 || reply->StatusCode == 401) return RenewalStatus::Rejected;
    return RenewalStatus::Unexpected;
}

void IntroPageSequence::Awake() {
    // The popup layer, the picture downloader and the connectivity watch come first: the client
    // layer's queue subscribes to the watch as it is installed.
    InfrastructureRoot::Create();
}

void IntroPageSequence::Start() {
    framework::ExperimentMenu::sceneName = std::string(_strategy.menuScene);
    // The layers must be installed before the store is looked up below, and the store must be set
    // before Initialize runs, as RefreshTokenRequest throws without it.
    SetupInfraLayer();
    SetupLayerOne();
    _dataManager = ServiceLocator::FindService<IDataManager>();
    Initialize().Forget();
}

void IntroPageSequence::SetupInfraLayer() {
    LayerInfraInstaller().SetupLayer();
}

void IntroPageSequence::SetupLayerOne() {
    if (_strategy.setupLayerOne) _strategy.setupLayerOne();
}

engine::Task<void> IntroPageSequence::Initialize() {
    auto self = engine::WeakSelf(this);
    // A copy in the coroutine frame, so the choices below can be read after an await without going
    // through the component.
    const StartUpStrategy strategy = _strategy;
    if (strategy.waitFirst) {
        auto waiting = engine::Delay(kWaitSeconds);
        co_await waiting;
    }

    IntroPageSequence* me = self.Lock();
    if (!me) co_return;
    if (strategy.updateCheckFirst) {
        auto gate = me->StopsAtUpdateCheck();
        // True means StopsAtUpdateCheck has already opened the dialog that is due, or that the
        // component is gone; in both cases nothing is left to do here.
        if (co_await gate) co_return;
        me = self.Lock();
        if (!me) co_return;
    }

    auto renewing = me->RefreshTokenRequest();
    const bool renewed = co_await renewing;
    me = self.Lock();
    if (!me) co_return;
    // False covers every outcome that must not proceed, and all of them lead to the same dialog.
    // Its retry begins a new run, so this one ends.
    if (!renewed) {
        auto dialog = me->ShowConnectionDialog();
        co_await dialog;
        co_return;
    }

    // The other position of the same check: after the renewal, so that it can take the
    // registration mark just stored into account.
    if (!strategy.updateCheckFirst) {
        auto gate = me->StopsAtUpdateCheck();
        if (co_await gate) co_return;
        me = self.Lock();
        if (!me) co_return;
    }
    me->ChangeScene();
}

engine::Task<bool> IntroPageSequence::StopsAtUpdateCheck() {
    auto self = engine::WeakSelf(this);
    auto checking = CanShowForceUpdate();
    bool due = false;
    // C++ does not allow co_await inside a catch handler. The exception is kept here so that the
    // dialog can be awaited after the block.
    std::exception_ptr failure;
    try {
        due = co_await checking;
    } catch (...) {
        failure = std::current_exception();
    }
    IntroPageSequence* me = self.Lock();
    // A vanished component is reported as a stop, so the caller does not carry on with the
    // sequence.
    if (!me) co_return true;
    if (failure) {
        engine::Log::Warning("the forced-update check failed: " + ErrorText(failure));
        auto dialog = me->ShowConnectionDialog();
        co_await dialog;
        co_return true;
    }
    if (due) me->ShowForceUpdatePopup();
    co_return due;
}

engine::Task<bool> IntroPageSequence::RefreshTokenRequest() {
    auto self = engine::WeakSelf(this);
    std::shared_ptr<IDataManager> store = _dataManager;
    if (!store) throw std::logic_error("the start-up found no IDataManager");
    const bool connected = NetworkConnectionUtility::IsConnectedToInternet();
    const std::string refreshToken = store->GetValue<lab::RefreshToken>().Value.value_or("");

    std::shared_ptr<RefreshTokenResponse> reply;
    // Sends only with both a connection and a token. Otherwise `reply` stays null and
    // ClassifyRenewal settles on Offline or NoToken before it looks at the reply.
    if (connected && !refreshToken.empty()) {
        RefreshTokenDto dto;
        dto.RefreshToken = refreshToken;
        dto.DeviceUuid = engine::SystemInfo::deviceUniqueIdentifier();
        std::exception_ptr failure;
        try {
            auto sending = _strategy.renew(std::move(dto));
            reply = co_await sending;
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            // An unreadable reply is no outcome the table knows: retry through the dialog.
            engine::Log::Warning("the sign-in renewal failed: " + ErrorText(failure));
            // Leaves before ApplyRenewal, so a renewal that threw changes nothing in the store,
            // unlike a null reply, which may mark the user unregistered.
            co_return false;
        }
    }

    const RenewalStatus status = ClassifyRenewal(connected, !refreshToken.empty(), reply);
    bool goOn = false;
    // `goOn` is captured by reference and lives in this coroutine's frame, so the await below has
    // to stay: it holds the frame until the queued step has written the result. If the component
    // is gone, the value remains false.
    std::function<void()> apply = [self, status, reply, &goOn] {
        if (IntroPageSequence* me = self.Lock()) goOn = me->ApplyRenewal(status, reply);
    };
    auto applying = engine::Dispatcher::Main().Enqueue(std::move(apply));
    co_await applying;
    co_return goOn;
}

bool IntroPageSequence::ApplyRenewal(RenewalStatus status,
                                     const std::shared_ptr<RefreshTokenResponse>& reply) {
    // Dereferenced without a test because RefreshTokenRequest, the caller, has already thrown if
    // there is no store.
    IDataManager& store = *_dataManager;
    switch (status) {
        case RenewalStatus::Offline:
        case RenewalStatus::Unexpected:
            return false;
        case RenewalStatus::NoToken:
        case RenewalStatus::Rejected:
            // The -1 makes ChangeScene choose the sign-in scene. Returning true is intended: the
            // user can go on, only not as a registered one.
            store.SetValue<IsUserRegisterCompleted>(-1);
            return true;
        case RenewalStatus::NoAnswer:
            // Marks the user but still returns false, so the connection dialog opens. The refresh
            // token is left in place, and a retry can send it again.
            if (_strategy.noAnswerMarksUnregistered) store.SetValue<IsUserRegisterCompleted>(-1);
            return false;
        case RenewalStatus::Renewed:
            store.SetValue<lab::AccessToken>(reply->AccessToken);
            // Where the strategy does not set the mark, it keeps its earlier value, and
            // ChangeScene decides by that.
            if (_strategy.renewalMarksRegistered) store.SetValue<IsUserRegisterCompleted>(1);
            // Reads the token back from the store, so it has to follow the SetValue above.
            SetAccessToken();
            return true;
    }
    return false;
}

engine::Task<bool> IntroPageSequence::CanShowForceUpdate() {
    // Offline is no error here. When the check runs first, the renewal that follows finds the
    // missing connection and leads to the dialog.
    if (!NetworkConnectionUtility::IsConnectedToInternet()) co_return false;
    // For example, a renewal rejected with 401 has just stored -1, so the run skips the check and
    // goes straight to the sign-in scene.
    if (_strategy.updateCheckSkipsUnregistered && _dataManager &&
        _dataManager->GetValue<IsUserRegisterCompleted>().Value == -1)
        co_return false;
    auto service = ServiceLocator::FindService<ForceUpdateService>();
    if (!service) throw std::logic_error("no ForceUpdateService for the forced-update check");
    std::shared_ptr<ForceUpdateService> held = service;
    auto checking = held->CanForceUpdate();
    std::exception_ptr failure;
    bool due = false;
    try {
        due = co_await checking;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return due;
    // Asked only after a failure, to tell a configuration that lacks the entry from a check that
    // really broke.
    auto missing = UpdateEntryMissing();
    if (co_await missing) {
        engine::Log::Warning("the remote configuration has no \"minimumBundleVersion\": no forced update");
        co_return false;
    }
    // Passes the first failure on to StopsAtUpdateCheck, which logs it and opens the connection
    // dialog.
    std::rethrow_exception(failure);
}

void IntroPageSequence::ShowForceUpdatePopup() {
    auto popups = ServiceLocator::FindService<IPopupManager>();
    if (!popups) throw std::logic_error("no IPopupManager for the forced-update dialog");
    popups->OpenPopup<Popup_ForeceUpdate>(true)->Setup();
}

engine::Task<void> IntroPageSequence::ShowConnectionDialog() {
    auto self = engine::WeakSelf(this);
    // The closure and the retry inside it carry the weak handle, since the dialog may stay open
    // longer than the component lives. A retry repeats the whole of Initialize, including the wait
    // where the strategy has one.
    std::function<void()> open = [self] {
        IntroPageSequence* me = self.Lock();
        if (!me) return;
        auto popups = ServiceLocator::FindService<IPopupManager>();
        if (!popups) throw std::logic_error("no IPopupManager for the connection dialog");
        popups->OpenPopup<Popup_NoInternet>(true)->Setup(
            [self] {
                if (IntroPageSequence* again = self.Lock()) again->Initialize().Forget();
            },
            true);
    };
    if (!_strategy.dialogThroughDispatcher) {
        open();
        co_return;
    }
    auto opening = engine::Dispatcher::Main().Enqueue(std::move(open));
    co_await opening;
}

void IntroPageSequence::ChangeScene() {
    // Only 1 counts as registered. A missing value and -1 both lead to the sign-in scene.
    const bool registered = _dataManager && _dataManager->GetValue<IsUserRegisterCompleted>().Value == 1;
    engine::SceneManager::LoadScene(
        std::string(registered ? _strategy.registeredScene : _strategy.signInScene));
}

void IntroPageSequence::SetAccessToken() {
    if (!_dataManager) return;
    const std::string token = _dataManager->GetValue<lab::AccessToken>().Value.value_or("");
    // An empty token is not passed on, so the request handler keeps whatever it had.
    if (token.empty()) return;
    if (auto handler = ServiceLocator::FindService<IHttpRequestHandler>()) handler->SetAccessToken(token);
}

engine::Routine IntroPageSequence::UpdateCatalogs() {
    auto checking = engine::ContentCatalog::CheckForCatalogUpdates();
    co_await checking;
    // Read once the check ended, not from a completion handler: a routine stopped meanwhile must
    // leave nothing behind that writes into its frame.
    std::vector<std::string> catalogs;
    // The result is read only after success and copied out before Release. After a failed check
    // the list stays empty and the update is skipped.
    if (checking.Status() == engine::ContentOperationStatus::Succeeded) catalogs = checking.Result();
    checking.Release();
    if (!catalogs.empty()) {
        auto updating = engine::ContentCatalog::UpdateCatalogs(catalogs);
        co_await updating;
        updating.Release();
    }
    engine::Log::Info("catalog update");
}

void IntroPageSequence::WebRequestOverride(engine::WebRequest& request) {
    const std::string url = request.url();
    engine::Log::Info("[WebRequestOverride] before change " + url);
    // Only addresses that start with "http" and end in ".bundle" are rewritten. A local path, or
    // an address with a query after the file name, goes through unchanged.
    const bool bundle = url.size() >= 7 && url.ends_with(".bundle");
    if (!bundle || !url.starts_with("http")) return;
    auto container = HttpClientRequestContainer::Load();
    const HttpClientRequestConfig* active = container ? container->GetActivateConfig() : nullptr;
    const std::string experiment =
        _dataManager ? _dataManager->GetValue<SelectedExperimentId>().Value.value_or("") : std::string();
    const std::string file = url.substr(url.find_last_of('/') + 1);
    // Both spliced parts come from outside (a server record, a catalogue address): encoded as
    // one path segment each, so neither can reach another path or host.
    const std::string changed = (active ? active->baseUrl : std::string()) + "/storage/addressables/" +
                                engine::PercentEncodePathSegment(experiment) + "%2F" +
                                engine::PercentEncodePathSegment(file);
    // The literal "%2F" is an encoded slash that joins both parts into one segment: experiment
    // "12" and a path ending in "/x/a.bundle" give "/storage/addressables/12%2Fa.bundle" after the
    // base address.
    request.SetUrl(changed);
    engine::Log::Info(" [WebRequestOverride] after change " + changed);
}

namespace SetupGame {

// With these values a run renews first, then checks for an update unless the user is marked -1. A
// renewal does not set the registration mark, so a user without a stored 1 still lands on the
// sign-in scene. Designated initializers must keep the order of the struct's fields.
const StartUpStrategy IntroPageManager::kStrategy{
    .registeredScene = "SplashScreen",
    .signInScene = "singin_singup",
    .menuScene = "ChooseExperience",
    .waitFirst = false,
    .updateCheckFirst = false,
    .updateCheckSkipsUnregistered = true,
    .noAnswerMarksUnregistered = true,
    .renewalMarksRegistered = false,
    .dialogThroughDispatcher = true,
    .setupLayerOne = &SetupSchoolLayer,
    .renew = &RenewSchool,
};

IntroPageManager::IntroPageManager() : IntroPageSequence(kStrategy) {}

void IntroPageManager::Describe(engine::Fields<IntroPageManager>& f) {
    (void)f;
}

}  // namespace SetupGame

namespace B2C::SetupGame {

// Here a run waits, checks for an update and only then renews. A successful renewal stores 1
// itself, so ChangeScene goes on to the registered scene.
const StartUpStrategy IntroPageManager::kStrategy{
    .registeredScene = "SplashScreenB2C",
    .signInScene = "SignIn-SignUpB2C",
    .menuScene = "ChooseExperienceB2C",
    .waitFirst = true,
    .updateCheckFirst = true,
    .updateCheckSkipsUnregistered = false,
    .noAnswerMarksUnregistered = false,
    .renewalMarksRegistered = true,
    .dialogThroughDispatcher = false,
    .setupLayerOne = &SetupConsumerLayer,
    .renew = &RenewConsumer,
};

IntroPageManager::IntroPageManager() : IntroPageSequence(kStrategy) {}

// Repeats only the decision run; the layers installed by Start are not set up again.
void IntroPageManager::RetryAgain() {
    Initilize().Forget();
}

void IntroPageManager::Describe(engine::Fields<IntroPageManager>& f) {
    f.Operation("RetryAgain", &IntroPageManager::RetryAgain);
}

}  // namespace B2C::SetupGame

}  // namespace lab
