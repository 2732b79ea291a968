// engine/content: the downloadable-content catalogue. Experiment scenes are not built into the app:
// the content server publishes a catalogue (catalog_document.h) of content bundles
// (content_bundle.h), and the app asks for content by key: how much is left to download, download
// it with progress, load a scene or an asset from it, clear what is cached.
//
// Where things are:
// - The server: "<base>/storage/addressables/catalog.json" and "<base>/storage/addressables/<bundle>",
//   where <base> is the base URL the app provides (its "HttpClientRequestContainer" entry; engine code
//   never reads app assets).
// - The cache: "<data folder>/content-cache/" (settable), one file per bundle named by its SHA-256,
//   "<sha256>.bundle"; downloads in progress are "<sha256>.<n>.part" beside them; unpacked assets of
//   loaded content live under "unpacked/" while the content is in use.
//
// Rules it keeps:
// - Every operation returns a handle (content_operation.h) and completes on the main thread.
// - The catalogue is fetched on first use and kept for the process; a fetch that fails (a time-out
//   included, see ContentTransferLimits) fails the operations waiting for it and is made again by
//   the next operation. Every request the catalogue sends (the catalogue and every bundle) passes the
//   address transform and then the web-request hook just before it is sent; requests a custom
//   provider sends itself do not.
// - Downloaded content is never used unchecked: a bundle whose size or SHA-256 differs from the
//   catalogue is rejected and removed, whoever fetched it, and a cached bundle is checked again before
//   it is loaded (a damaged one is removed and fetched again). A bundle carrying a file named like a
//   built-in asset is refused: content folders are searched first and would replace it app-wide.
// - Releasing a running download stops its transfer and removes its partial file.
// - LoadScene is a single-mode load: once its bundles are present and checked, the scene replaces
//   every scene but the one kept across loads and becomes the active one; the content is released
//   when that scene is unloaded. A scene document that fails its check leaves the current scene as it
//   was.
// - Main thread only. Process-wide state, cleared by ResetProcessState.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/content/catalog_document.h"
#include "engine/content/content_operation.h"
#include "engine/content/resource_location.h"
#include "engine/serial/asset_database.h"

namespace engine {

class WebRequest;

// Why a content operation failed (besides a scene document's DocumentError and a catalogue's
// CatalogError): an unknown key, an unreachable server, a bundle that failed its check.
class ContentError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Bounds on the catalogue's own transfers, so a silent or crawling content server ends an operation
// instead of stalling every later one. A bundle transfer also stops once it passes the size the
// catalogue lists for it, and the catalogue once it passes the size any JSON body may have.
struct ContentTransferLimits {
    double catalogTimeoutSeconds = 30;
    // A bundle's time-out grows with its listed size, so a large one on a slow link still arrives.
    double bundleTimeoutSeconds = 120;
    double bundleSecondsPerMegabyte = 60;
    // Slower than this for that long ends a transfer, however long its time-out.
    long lowSpeedBytesPerSecond = 512;
    long lowSpeedSeconds = 20;
};

struct SceneInstance {
    std::string name;
};

class ContentCatalog {
  public:
    // The content server's base URL ("http://127.0.0.1:8080"), read when a request is made.
    static void SetBaseUrl(std::string baseUrl);
    // Or a function that gives it, so the active configuration entry is read at each use.
    static void SetBaseUrlSource(std::function<std::string()> source);
    static std::string baseUrl();

    // Default: "<DataFolder::Default()>/content-cache".
    static void SetCacheFolder(std::filesystem::path folder);
    static std::filesystem::path cacheFolder();

    static void SetTransferLimits(ContentTransferLimits limits);
    static ContentTransferLimits transferLimits();

    // Called just before every request the catalogue sends (the app adds its bearer header here).
    static void SetWebRequestOverride(std::function<void(WebRequest&)> hook);
    // Gives the address to fetch for a location; applied to every location before it is used.
    static void SetInternalIdTransform(std::function<std::string(const ResourceLocation&)> transform);
    // Replaces a provider registered with the same id. "bundle" is the catalogue's own.
    static void RegisterProvider(std::shared_ptr<ResourceProvider> provider);
    // Consulted in registration order for keys the catalogue does not list.
    static void RegisterLocator(std::shared_ptr<ResourceLocator> locator);

    // Bytes of `key` and its dependencies not yet cached; 0 when all are. Fails (result 0) for an
    // unknown key or an unreachable catalogue.
    static ContentOperation<std::int64_t> GetDownloadSize(std::string key);
    // Downloads every missing bundle of `key` and its dependencies; progress is bytes received over
    // bytes missing at the start.
    static ContentOperation<void> DownloadDependencies(std::string key);
    // Removes the cached bundles of `key` and its dependencies; true when none is left.
    static ContentOperation<bool> ClearDependencyCache(std::string key);
    // Removes every cached bundle and partial download, and unpacked assets of content no longer in
    // use (content in use keeps them until it is released); false when a file could not be removed.
    static bool ClearAllCache();

    // Loads the scene of `key` (see the rules above); fetches missing bundles first.
    static ContentOperation<SceneInstance> LoadScene(std::string key);
    // Loads the asset of `key` from its bundle. The content stays in use until the handle is released.
    template <class T>
    static ContentOperation<std::shared_ptr<T>> LoadAsset(std::string key);

    // Names of the catalogues whose server copy changed since they were loaded ("catalog").
    static ContentOperation<std::vector<std::string>> CheckForCatalogUpdates();
    // Fetches the named catalogues again and uses the new ones.
    static ContentOperation<bool> UpdateCatalogs(std::vector<std::string> catalogs);

    // The loaded catalogue, or null before the first successful fetch.
    static std::shared_ptr<const CatalogDocument> loadedCatalog();
    // Whether the bundle's file is in the cache (not re-checked).
    static bool IsBundleCached(const CatalogBundle& bundle);

    static constexpr const char* kCatalogName = "catalog";

  private:
    using AssetLoader = std::function<void(const std::string& path)>;
    static void StartAssetLoad(std::string key, std::shared_ptr<content_detail::OperationStateBase> state,
                               AssetLoader load);
};

template <class T>
ContentOperation<std::shared_ptr<T>> ContentCatalog::LoadAsset(std::string key) {
    auto state = content_detail::MakeState<std::shared_ptr<T>>();
    std::weak_ptr<content_detail::OperationState<std::shared_ptr<T>>> weak = state;
    StartAssetLoad(std::move(key), state, [weak](const std::string& path) {
        if (auto s = weak.lock()) s->result = AssetDatabase::Get().Load<T>(path);
    });
    return ContentOperation<std::shared_ptr<T>>(state);
}

}  // namespace engine
