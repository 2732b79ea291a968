/*
 * Fetches the configuration list with one request, keeps the parsed answer and serves both lookups
 * from it. Each lookup first awaits EnsureFetched, which lets callers share a running fetch. A
 * failed fetch is logged and keeps nothing, so a later lookup sends a new request. The coroutines
 * take a weak reference to the service before they first suspend and lock it afterwards, because
 * the service may be destroyed in between.
 */
#include "infrastructure/config/config_service_imp.h"

#include <stdexcept>
#include <utility>

#include "engine/core/log.h"

namespace lab {
namespace {

constexpr const char* kNoListError = "the remote configuration answer holds no configuration list";

// Both callers rule out a null ConfigData first, so the text is never made from an absent value.
ConfigModel ToModel(const ConfigDto& entry) {
    return ConfigModel{entry.ConfigName, entry.ConfigKey, engine::JsonModel::Dump(entry.ConfigData)};
}

}  // namespace

ConfigServiceImp::ConfigServiceImp(std::shared_ptr<IHttpRequestHandler> httpRequestHandler)
    : _httpRequestHandler(std::move(httpRequestHandler)) {}

engine::Task<> ConfigServiceImp::EnsureFetched() {
    if (_configResponse) return engine::Task<>::CompletedTask();
    // A finished fetch with no kept answer has failed, so a new one starts. While one is still
    // running, a second caller gets the same task and no second request is sent.
    if (!_fetching || _fetching.IsCompleted()) _fetching = Fetch();
    return _fetching;
}

engine::Task<> ConfigServiceImp::Fetch() {
    auto self = engine::WeakSelf(this);
    try {
        auto request = std::make_shared<HttpRequest>(nullptr, kConfigsPath, HttpMethod::Get);
        // Thrown inside the try, so a missing handler ends as a warning and empty results, not as
        // an error for the caller.
        if (!_httpRequestHandler) throw std::logic_error("ConfigService has no IHttpRequestHandler");
        // The local copy keeps the handler alive through the wait even if the service, and its
        // member with it, is destroyed.
        const std::shared_ptr<IHttpRequestHandler> handler = _httpRequestHandler;
        std::shared_ptr<HttpResponse> response = co_await handler->SendRequest<HttpResponse>(request);
        auto me = self.Lock();
        if (!response || !me) co_return;
        // If parsing throws, the member stays unset. An answer that parses is kept even when it
        // holds no list, and is not fetched again.
        me->_configResponse = response->ParseData<ConfigResponse>();
    } catch (const std::exception& error) {
        engine::Log::Warning(std::string("remote configuration not read: ") + error.what());
    }
}

engine::Task<std::optional<std::vector<ConfigModel>>> ConfigServiceImp::GetConfigs() {
    auto self = engine::WeakSelf(this);
    co_await EnsureFetched();
    auto me = self.Lock();
    if (!me) co_return std::nullopt;
    std::shared_ptr<ConfigResponse> stored = me->_configResponse;
    if (!stored) co_return std::nullopt;
    if (!stored->Data || !stored->Data->Configs) {
        throw std::runtime_error(kNoListError);
    }
    std::vector<ConfigModel> models;
    models.reserve(stored->Data->Configs->size());
    for (const ConfigDto& entry : *stored->Data->Configs) {
        // One such entry fails the whole call, while GetConfig only minds the entry it was asked
        // for.
        if (entry.ConfigData.is_null()) {
            throw std::runtime_error("the remote configuration entry \"" + entry.ConfigKey +
                                     "\" has no configData");
        }
        models.push_back(ToModel(entry));
    }
    co_return models;
}

engine::Task<std::shared_ptr<ConfigModel>> ConfigServiceImp::GetConfig(std::string key) {
    auto self = engine::WeakSelf(this);
    // The call that finds nothing kept reads the list as GetConfigs does, so an answer without a
    // list is its error; later calls answer null from the kept answer. Only that check is shared:
    // an entry without configData elsewhere in the list must not spoil this lookup.
    const bool fetchesFirst = !_configResponse;
    co_await EnsureFetched();
    auto me = self.Lock();
    if (!me) co_return nullptr;
    std::shared_ptr<ConfigResponse> stored = me->_configResponse;
    if (!stored) co_return nullptr;
    if (!stored->Data || !stored->Data->Configs) {
        // The flag was read before the wait, as the answer is set afterwards. Two calls waiting on
        // the same fetch therefore both throw.
        if (fetchesFirst) throw std::runtime_error(kNoListError);
        co_return nullptr;
    }
    for (const ConfigDto& entry : *stored->Data->Configs) {
        if (entry.ConfigKey != key) continue;
        // The search ends at the first matching key, so a later duplicate is not tried even when
        // this one has no data.
        if (entry.ConfigData.is_null()) co_return nullptr;
        co_return std::make_shared<ConfigModel>(ToModel(entry));
    }
    co_return nullptr;
}

}  // namespace lab
