/*
 * Passes each request on to the engine's content catalogue by key, with a reachability check in
 * front of downloads. Loads are wrapped in a task that yields a DataAsset, which the header's
 * GetAsset then casts to the type its caller asked for.
 */
#include "infrastructure/cache/addressable_downloader.h"

#include "engine/net/network.h"

namespace lab {
namespace {

// The status is examined after the wait: a failed load rethrows the operation's own exception or,
// when it carries none, a ContentError, so the task faults either way.
template <class T>
engine::Task<std::shared_ptr<engine::DataAsset>> AwaitAsset(
    engine::ContentOperation<std::shared_ptr<T>> operation) {
    co_await operation.Wait();
    if (operation.Status() != engine::ContentOperationStatus::Succeeded) {
        if (std::exception_ptr error = operation.OperationException()) std::rethrow_exception(error);
        throw engine::ContentError("content asset could not be loaded");
    }
    co_return std::static_pointer_cast<engine::DataAsset>(operation.Result());
}

}  // namespace

engine::ContentOperation<void> AddressableDownloaderImp::DownloadAsset(std::string key) {
    if (!engine::Network::IsReachable()) return {};
    return engine::ContentCatalog::DownloadDependencies(std::move(key));
}

engine::ContentOperation<std::int64_t> AddressableDownloaderImp::GetDownloadSize(std::string key) {
    return engine::ContentCatalog::GetDownloadSize(std::move(key));
}

void AddressableDownloaderImp::ClearAssetCache(std::string key) {
    engine::ContentCatalog::ClearDependencyCache(std::move(key));
}

engine::Task<std::shared_ptr<engine::DataAsset>> AddressableDownloaderImp::GetAssetOfType(
    std::string key, std::type_index type) {
    if (type == std::type_index(typeid(engine::TextAsset)))
        return AwaitAsset(engine::ContentCatalog::LoadAsset<engine::TextAsset>(std::move(key)));
    return AwaitAsset(engine::ContentCatalog::LoadAsset<engine::DataAsset>(std::move(key)));
}

}  // namespace lab
