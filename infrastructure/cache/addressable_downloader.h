// Access to the downloadable-content catalogue by key: how much of an experiment's content is
// still to fetch, its download, clearing it, and loading one of its assets.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>

#include "engine/content/content_catalog.h"
#include "engine/content/content_operation.h"
#include "engine/core/task.h"
#include "engine/serial/data_asset.h"
#include "infrastructure/service_locator.h"

namespace lab {

class IAddressableDownloader : public Service {
  public:
    // With any network reachability: starts the download of `key` with its dependencies and returns
    // its handle, which the caller releases. Offline: the empty handle, which stands for no
    // operation: reading it is safe (status None, no progress, no error), a completion handler
    // added to it never runs, and waiting on it ends at once. Test IsValid() before relying on it.
    virtual engine::ContentOperation<void> DownloadAsset(std::string key) = 0;
    // Bytes of `key` and its dependencies still to download.
    virtual engine::ContentOperation<std::int64_t> GetDownloadSize(std::string key) = 0;
    // Starts removing the cached downloads of `key`'s dependencies.
    virtual void ClearAssetCache(std::string key) = 0;

    // The asset of `key` once it has loaded; a failed load faults the task. The content stays in use
    // for the rest of the process, as a loaded asset is shared. T is a data asset type (a text
    // asset loads as text).
    template <class T>
    engine::Task<std::shared_ptr<T>> GetAsset(std::string key);

    // The core of GetAsset: the asset of `key` read as `type` (TextAsset, or any other data asset).
    virtual engine::Task<std::shared_ptr<engine::DataAsset>> GetAssetOfType(std::string key,
                                                                            std::type_index type) = 0;
};

class AddressableDownloaderImp : public IAddressableDownloader {
  public:
    engine::ContentOperation<void> DownloadAsset(std::string key) override;
    engine::ContentOperation<std::int64_t> GetDownloadSize(std::string key) override;
    void ClearAssetCache(std::string key) override;
    engine::Task<std::shared_ptr<engine::DataAsset>> GetAssetOfType(std::string key,
                                                                    std::type_index type) override;
};

// The asset under `key` is not a T.
class AssetTypeMismatch : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

template <class T>
engine::Task<std::shared_ptr<T>> IAddressableDownloader::GetAsset(std::string key) {
    std::shared_ptr<engine::DataAsset> asset = co_await GetAssetOfType(key, std::type_index(typeid(T)));
    auto typed = std::dynamic_pointer_cast<T>(asset);
    if (!typed && asset)
        throw AssetTypeMismatch("content asset \"" + key + "\" is not of the requested type");
    co_return typed;
}

}  // namespace lab
