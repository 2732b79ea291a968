/*
 * Finds content by key, downloads its bundles into a local cache and loads scenes or assets from
 * them. A public call creates an operation, starts a coroutine for it and returns at once; the
 * coroutine waits one dispatcher pump, resolves the key to a KeyPlan through the shared catalogue
 * or a locator, fetches missing bundles, and then acquires them. Bundle bytes are checked against
 * a listed size and SHA-256 before they enter the cache and again before they are loaded.
 * Settings, the catalogue and weak references to loaded content and running operations live in one
 * CatalogState, created on first use and dropped at process-state reset.
 */
#include "engine/content/content_catalog.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <span>
#include <sstream>
#include <system_error>

#include "engine/content/content_bundle.h"
#include "engine/core/contain.h"
#include "engine/core/log.h"
#include "engine/core/process_state.h"
#include "engine/core/scene.h"
#include "engine/net/url_encoding.h"
#include "engine/net/web_request.h"
#include "engine/serial/scene_document.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/digest.h"

namespace engine {

std::string_view ToString(ContentOperationStatus status) {
    switch (status) {
        case ContentOperationStatus::None:
            return "None";
        case ContentOperationStatus::Running:
            return "Running";
        case ContentOperationStatus::Succeeded:
            return "Succeeded";
        case ContentOperationStatus::Failed:
            return "Failed";
    }
    // Reached only by a value outside the listed enumerators, such as one cast from an integer.
    return "None";
}

ProvideHandle::ProvideHandle(ResourceLocation location, Completion completion)
    : _shared(std::make_shared<Shared>(Shared{std::move(location), std::move(completion)})) {}

// Copies of a handle share one completion, and the first call takes it out before running it. A
// second call, from any copy or from inside the completion itself, finds it empty and does
// nothing. Taking it out also frees whatever the completion captured once this call ends.
void ProvideHandle::Complete(std::shared_ptr<ContentBundle> result, bool succeeded,
                             std::exception_ptr error) {
    if (!_shared->completion) return;
    auto completion = std::exchange(_shared->completion, nullptr);
    completion(std::move(result), succeeded, std::move(error));
}

namespace {

using content_detail::OperationState;
using content_detail::OperationStateBase;

// Bundles with this provider id are downloaded by DownloadBundle itself; any other id is looked up
// among the registered providers.
constexpr std::string_view kBuiltInProvider = CatalogDocument::kDefaultProvider;
// Starts and ends with a slash, so it joins a base URL without a trailing slash directly to a file
// name.
constexpr const char* kStoragePath = "/storage/addressables/";

// Content in use: a bundle read from the cache and checked, with its assets unpacked into a folder
// the asset database searches. Shared by every scene and asset handle that uses the bundle; the
// folder goes when the last of them lets go.
struct LoadedContent {
    std::shared_ptr<ContentBundle> bundle;
    std::filesystem::path unpacked;

    // An empty path means nothing was unpacked, so there is no search root to take back. The root
    // is removed before the folder is deleted, so the asset database is not left searching a
    // folder that has gone. Deletion errors are dropped, since a destructor has nobody to report
    // them to.
    ~LoadedContent() {
        if (unpacked.empty()) return;
        AssetDatabase::Get().RemoveSearchRoot(unpacked);
        std::error_code ignored;
        std::filesystem::remove_all(unpacked, ignored);
    }
};

// Keeps a loaded scene's content alive exactly as long as the scene.
struct ContentSceneHold final : SceneExtension {
    std::vector<std::shared_ptr<LoadedContent>> contents;
};

// What is needed to fetch and check one bundle, copied out of the catalogue or a locator's answer.
// As it holds values and no pointers, a running operation is unaffected when the catalogue is
// replaced. The digest also names the cache file, the unpacked folder and the entry in
// CatalogState::loaded.
struct BundlePlan {
    std::string name;
    std::int64_t size = 0;
    std::string sha256;
    ResourceLocation location;
};

// The order of the bundles matters: RunLoadScene looks for the scene in the first one, and the
// others are only kept loaded beside it. The type stays Scene unless a catalogue entry sets it.
struct KeyPlan {
    ContentKeyType type = ContentKeyType::Scene;
    std::string address;
    std::vector<BundlePlan> bundles;
};

// The transfers of one operation, so releasing it can stop the one running.
struct DownloadJob {
    std::int64_t total = 0;
    std::int64_t done = 0;
    std::optional<WebRequest> request;
    bool cancelled = false;

    // Counts finished bundles plus the bytes of the running request. With missing bundles of 300
    // and 100 bytes, the first done and 50 bytes of the second received, it gives (300 + 50) / 400
    // = 0.875. A bundle from a registered provider has no request here, so it moves the value only
    // when it is finished. A total of 0, before planning or with nothing to download, gives 0 and
    // avoids the division.
    float Fraction() const {
        if (total <= 0) return 0.0f;
        std::int64_t received = done;
        if (request) received += static_cast<std::int64_t>(request->downloadedBytes());
        return static_cast<float>(static_cast<double>(received) / static_cast<double>(total));
    }
    // The flag is set before the abort, so code resumed by the aborted request already sees a
    // cancellation and not a transfer error. With no request running, the flag alone ends the work
    // at its next check.
    void Cancel() {
        cancelled = true;
        if (request) request->Abort();
    }
};

// The maps use std::less<> so they can be searched by string views. The loaded map and the running
// list hold weak pointers: being listed there keeps neither content nor an operation alive.
struct CatalogState {
    std::function<std::string()> baseUrlSource;
    std::optional<std::filesystem::path> cacheFolder;
    std::function<void(WebRequest&)> hook;
    ContentTransferLimits limits;
    std::function<std::string(const ResourceLocation&)> transform;
    std::map<std::string, std::shared_ptr<ResourceProvider>, std::less<>> providers;
    std::vector<std::shared_ptr<ResourceLocator>> locators;

    std::shared_ptr<const CatalogDocument> catalog;
    // The latest catalogue fetch, which may be finished or failed; EnsureCatalog joins it only
    // while it is still running.
    std::optional<Task<std::shared_ptr<const CatalogDocument>>> fetching;
    std::map<std::string, std::weak_ptr<LoadedContent>, std::less<>> loaded;
    std::vector<std::weak_ptr<OperationStateBase>> running;
    // Numbers the temporary download files, so two operations fetching the same bundle write to
    // different ones.
    std::uint64_t nextPart = 0;
};

std::unique_ptr<CatalogState>& Slot() {
    static std::unique_ptr<CatalogState> slot;
    return slot;
}

// Creates the state on demand and registers its reset at the same moment. A reset empties the
// slot, so the next call builds fresh state and registers again.
CatalogState& State() {
    auto& slot = Slot();
    if (!slot) {
        // The dispatcher's reset must run after ours (resets run newest first), since releasing the
        // running operations below posts their continuations.
        Dispatcher::Main();
        slot = std::make_unique<CatalogState>();
        AddProcessStateReset("engine.content", [] {
            auto& s = Slot();
            if (!s) return;
            // Stops running transfers, so no suspended operation waits for a completion that can never come.
            auto running = std::move(s->running);
            for (auto& weak : running)
                if (auto op = weak.lock()) op->Release();
            s.reset();
        });
    }
    return *slot;
}

// Drops entries that are gone, released or finished each time an operation is added, so the list
// does not grow with every operation ever started.
void Track(const std::shared_ptr<OperationStateBase>& op) {
    auto& running = State().running;
    std::erase_if(running, [](const std::weak_ptr<OperationStateBase>& w) {
        auto op = w.lock();
        return !op || op->released || op->status != ContentOperationStatus::Running;
    });
    running.push_back(op);
}

std::exception_ptr Error(std::string text) {
    return std::make_exception_ptr(ContentError(std::move(text)));
}

// Resumes at the next dispatcher pump, so no operation completes inside the call that started it.
Task<void> NextPump() {
    return Dispatcher::Main().Enqueue([] {});
}

// Worked out on every call, so a folder set later applies to paths built from then on.
std::filesystem::path CacheFolder() {
    auto& s = State();
    if (s.cacheFolder) return *s.cacheFolder;
    return DataFolder::Default().Root() / "content-cache";
}

void EnsureCacheFolder(const std::filesystem::path& folder) {
    // Made owner-only level by level, the data folder above it narrowed too.
    if (!DataFolder(folder).EnsureExists())
        throw ContentError("the content cache folder " + folder.string() + " cannot be made");
}

// The limits every request the catalogue sends carries.
void Bound(WebRequest& request, double timeoutSeconds, std::uint64_t maxBytes) {
    const ContentTransferLimits& limits = State().limits;
    request.SetTimeout(timeoutSeconds);
    request.SetLowSpeedLimit(limits.lowSpeedBytesPerSecond, limits.lowSpeedSeconds);
    request.SetMaxResponseBytes(maxBytes);
}

std::filesystem::path CachedPath(const std::string& sha256) {
    return CacheFolder() / (sha256 + ".bundle");
}

// Trailing slashes are all stripped, because kStoragePath brings its own leading one. The source
// is asked each time, so the address may change between calls. Empty means no server is set.
std::string BaseUrl() {
    auto& s = State();
    std::string base = s.baseUrlSource ? s.baseUrlSource() : std::string();
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base;
}

// The address transform, then the web-request hook: what every catalogue request goes through.
std::string AddressOf(const ResourceLocation& location) {
    auto& s = State();
    if (!s.transform) return location.InternalId;
    // The plain address is the starting value, so it remains in use when the transform fails
    // before returning one.
    std::string address = location.InternalId;
    Contain("content address transform", [&] { address = s.transform(location); });
    return address;
}

// Callers set the limits before the hook runs, so whatever the hook changes on the request is what
// gets sent.
void ApplyHook(WebRequest& request) {
    auto& s = State();
    if (s.hook) Contain("content web-request hook", [&] { s.hook(request); });
}

std::optional<std::string> ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

void RemoveFile(const std::filesystem::path& file) {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
}

// Why `bytes` are not the bundle the catalogue describes; empty when they are.
std::string Mismatch(const BundlePlan& plan, std::string_view bytes) {
    if (static_cast<std::int64_t>(bytes.size()) != plan.size)
        return "it has " + std::to_string(bytes.size()) + " bytes instead of " + std::to_string(plan.size);
    std::string digest = Sha256Hex(bytes);
    if (digest != plan.sha256) return "its SHA-256 is " + digest + " instead of " + plan.sha256;
    return {};
}

// Fetches and parses without storing, so RunCheckForUpdates can compare a fresh catalogue while
// the loaded one stays in place. Failures, including an empty base URL, reach the caller when it
// awaits the task.
Task<std::shared_ptr<const CatalogDocument>> FetchCatalog() {
    const std::string base = BaseUrl();
    if (base.empty()) throw ContentError("no content server is set: the content base URL is empty");
    ResourceLocation location;
    location.InternalId = base + kStoragePath + "catalog.json";
    location.PrimaryKey = "catalog.json";
    location.ProviderId = std::string(kBuiltInProvider);
    const std::string url = AddressOf(location);

    WebRequest request = WebRequest::Get(url);
    Bound(request, State().limits.catalogTimeoutSeconds, JsonLimits::kMaxBytes);
    ApplyHook(request);
    co_await request.SendWebRequest();
    if (request.result() != WebRequestResult::Success)
        throw ContentError("the content catalogue could not be fetched from " + request.url() + ": " +
                           request.error());
    co_return std::make_shared<const CatalogDocument>(CatalogDocument::Parse(request.data()));
}

// A failed fetch throws at the await, before the assignment, so the catalogue already stored is
// left as it was.
Task<std::shared_ptr<const CatalogDocument>> StoreFetched(
    Task<std::shared_ptr<const CatalogDocument>> fetch) {
    auto catalog = co_await fetch;
    State().catalog = catalog;
    co_return catalog;
}

// The loaded catalogue, or the fetch every operation waiting for it shares.
Task<std::shared_ptr<const CatalogDocument>> EnsureCatalog() {
    auto& s = State();
    if (s.catalog) return Task<std::shared_ptr<const CatalogDocument>>::FromResult(s.catalog);
    if (s.fetching && !s.fetching->IsCompleted()) return *s.fetching;
    s.fetching = StoreFetched(FetchCatalog());
    return *s.fetching;
}

BundlePlan PlanOf(const CatalogBundle& bundle) {
    BundlePlan plan;
    plan.name = bundle.name;
    plan.size = bundle.size;
    plan.sha256 = bundle.sha256;
    // The name is encoded as a single path segment, so a space or a slash in it cannot change the
    // shape of the address.
    plan.location.InternalId = BaseUrl() + kStoragePath + PercentEncodePathSegment(bundle.name);
    plan.location.PrimaryKey = bundle.name;
    plan.location.ProviderId = bundle.provider;
    plan.location.Size = bundle.size;
    plan.location.Sha256 = bundle.sha256;
    return plan;
}

// The catalogue wins over the locators. Those are asked in the order they were registered, and the
// first that reports a match with at least one location ends the search. A key found by a locator
// serves as its own address and keeps the default type Scene, so RunLoadAsset refuses it. Throws
// when nobody knows the key.
KeyPlan Resolve(const CatalogDocument& catalog, const std::string& key) {
    KeyPlan plan;
    if (const CatalogKey* entry = catalog.FindKey(key)) {
        plan.type = entry->type;
        plan.address = entry->address;
        for (const CatalogBundle* bundle : catalog.BundlesFor(key)) plan.bundles.push_back(PlanOf(*bundle));
        return plan;
    }
    // A copy: a locator may register others while it is asked.
    const auto locators = State().locators;
    for (const auto& locator : locators) {
        std::vector<ResourceLocation> locations;
        bool found = false;
        Contain("content locator", [&] { found = locator->Locate(key, locations); });
        if (!found || locations.empty()) continue;
        plan.address = key;
        for (auto& location : locations) {
            // Locator results must meet the same terms as catalogue entries: without a digest and
            // a size Mismatch would have nothing to check against, and the digest is also the
            // cache file name.
            if (!IsSha256Hex(location.Sha256) || location.Size < 0)
                throw ContentError("the content '" + key + "' that locator '" + locator->LocatorId() +
                                   "' found carries no SHA-256 digest and size; it is not used unchecked");
            BundlePlan bundle;
            bundle.name = location.PrimaryKey;
            bundle.size = location.Size;
            bundle.sha256 = location.Sha256;
            // Moved last, because the lines above still copy fields out of it.
            bundle.location = std::move(location);
            plan.bundles.push_back(std::move(bundle));
        }
        return plan;
    }
    throw ContentError("no content is listed for the key '" + key + "'");
}

// Tests only that the file is there, not what it holds. DropDamagedCopies and Acquire are the ones
// that read and check it. A file system error counts as not cached.
bool IsCached(const BundlePlan& plan) {
    std::error_code error;
    return std::filesystem::is_regular_file(CachedPath(plan.sha256), error);
}

// An entry can outlive its content, since the map holds weak pointers, so finding the digest is
// not enough.
bool InUse(const BundlePlan& plan) {
    auto& loaded = State().loaded;
    auto it = loaded.find(plan.sha256);
    return it != loaded.end() && !it->second.expired();
}

// A cached copy that no longer matches (damaged on disk) is removed, so it is fetched again.
void DropDamagedCopies(const KeyPlan& plan) {
    for (const auto& bundle : plan.bundles) {
        if (InUse(bundle) || !IsCached(bundle)) continue;
        const auto path = CachedPath(bundle.sha256);
        auto bytes = ReadFile(path);
        std::string why = bytes ? Mismatch(bundle, *bytes) : "it cannot be read";
        if (why.empty()) continue;
        Log::Warning("content bundle '" + bundle.name + "' in the cache is damaged (" + why +
                     "); it was removed and will be fetched again");
        RemoveFile(path);
    }
}

// Puts checked bytes into the cache under their digest.
void StoreInCache(const BundlePlan& plan, std::string_view bytes) {
    EnsureCacheFolder(CacheFolder());
    std::span<const std::uint8_t> span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    if (!storage_detail::WriteFileAtomically(CachedPath(plan.sha256), span, 0600))
        throw ContentError("content bundle '" + plan.name + "' could not be written to the cache");
}

// Turns a provider's callback into something that can be awaited. The provider gets a handle whose
// completion feeds a task; the bundle it delivers is then checked like a download and stored in
// the cache, from where Acquire reads it later. Parameters are taken by value because the
// coroutine outlives the call that started it.
Task<void> FetchThroughProvider(BundlePlan plan, std::shared_ptr<ResourceProvider> provider,
                                std::shared_ptr<DownloadJob> job) {
    TaskCompletionSource<std::shared_ptr<ContentBundle>> fetched;
    ResourceLocation location = plan.location;
    location.InternalId = AddressOf(plan.location);
    const std::string name = plan.name;
    ProvideHandle handle(std::move(location), [fetched, name](std::shared_ptr<ContentBundle> bundle, bool ok,
                                                              std::exception_ptr error) mutable {
        if (ok && bundle) {
            fetched.SetResult(std::move(bundle));
            return;
        }
        // Success reported without a bundle counts as a failure, and a failure without an
        // exception gets a general one, so the waiting side always has an error to throw.
        fetched.SetException(error ? error : Error("content bundle '" + name + "' was not provided"));
    });
    bool started =
        Contain("content provider '" + provider->ProviderId() + "'", [&] { provider->Provide(handle); });
    if (!started)
        fetched.SetException(Error("content provider '" + provider->ProviderId() + "' failed to start"));
    // Taken before the local source is let go below, since the task is then the only way left here
    // to reach the result.
    auto task = fetched.Task();
    // The handle's completion holds the source: once the provider has let go of the handle without
    // completing it, the fetch ends canceled instead of waiting for ever.
    handle = ProvideHandle({}, nullptr);
    fetched = {};
    std::shared_ptr<ContentBundle> bundle;
    try {
        bundle = co_await task;
    } catch (const TaskCanceledError&) {
        throw ContentError("content bundle '" + name + "' was dropped by its provider without an answer");
    }
    // Cancelling a job does not stop a provider, as there is no request to abort; its late answer
    // is simply discarded here.
    if (job->cancelled) co_return;
    const std::string why = Mismatch(plan, bundle->bytes());
    if (!why.empty())
        throw ContentError("content bundle '" + plan.name + "' from provider '" + provider->ProviderId() +
                           "' failed its check: " + why + "; it was not used");
    StoreInCache(plan, bundle->bytes());
}

// Brings one bundle into the cache, either through a registered provider or by its own download.
// The download goes to a numbered part file, is read back and checked, and only then takes its
// final name. Returning normally does not prove the bundle is there: a cancelled job also returns
// without an error, so callers must look at job->cancelled.
Task<void> DownloadBundle(BundlePlan plan, std::shared_ptr<DownloadJob> job) {
    if (plan.location.ProviderId != kBuiltInProvider) {
        auto& providers = State().providers;
        auto it = providers.find(plan.location.ProviderId);
        if (it == providers.end())
            throw ContentError("no content provider '" + plan.location.ProviderId +
                               "' is registered for bundle '" + plan.name + "'");
        co_await FetchThroughProvider(plan, it->second, job);
        co_return;
    }

    const auto folder = CacheFolder();
    EnsureCacheFolder(folder);
    // The counter goes up before use, so the first file is the digest followed by ".1.part".
    // ClearAllCache recognises leftovers by that extension.
    const auto part = folder / (plan.sha256 + "." + std::to_string(++State().nextPart) + ".part");
    job->request.emplace(WebRequest::GetToFile(AddressOf(plan.location), part, true));
    // Anything past the listed size would be refused anyway; an empty bundle still has a bound.
    const ContentTransferLimits& limits = State().limits;
    // The time allowed grows with the listed size: 5,242,880 bytes are 5 megabytes of 1024 * 1024,
    // so such a bundle gets bundleTimeoutSeconds plus five times bundleSecondsPerMegabyte.
    Bound(*job->request,
          limits.bundleTimeoutSeconds +
              limits.bundleSecondsPerMegabyte * static_cast<double>(plan.size) / (1024.0 * 1024.0),
          std::max<std::uint64_t>(static_cast<std::uint64_t>(plan.size), 1));
    ApplyHook(*job->request);
    Task<void> sent = job->request->SendWebRequest();
    co_await sent;

    // Taken out of the job once the transfer is over, so Fraction stops counting its bytes before
    // DownloadMissing adds the bundle's size to done. Otherwise they would be counted twice.
    WebRequest request = std::move(*job->request);
    job->request.reset();
    // Looked at before the result, because an aborted request would otherwise be reported as a
    // failed download.
    if (job->cancelled) {
        RemoveFile(part);
        co_return;
    }
    if (request.result() != WebRequestResult::Success) {
        RemoveFile(part);
        throw ContentError("content bundle '" + plan.name + "' could not be downloaded from " +
                           request.url() + ": " + request.error());
    }
    auto bytes = ReadFile(part);
    const std::string why = bytes ? Mismatch(plan, *bytes) : "the download cannot be read back";
    if (!why.empty()) {
        RemoveFile(part);
        Log::Warning("content bundle '" + plan.name + "' was rejected: " + why);
        throw ContentError("content bundle '" + plan.name + "' failed its check: " + why +
                           "; the download was removed");
    }
    std::error_code error;
    // Only checked bytes get the .bundle name, so IsCached does not take a partial download for a
    // cached bundle.
    std::filesystem::rename(part, CachedPath(plan.sha256), error);
    if (error) {
        RemoveFile(part);
        throw ContentError("content bundle '" + plan.name +
                           "' could not be put into the cache: " + error.message());
    }
}

// Downloads the bundles of `plan` that are not cached, one after the other.
Task<void> DownloadMissing(KeyPlan plan, std::shared_ptr<DownloadJob> job) {
    std::vector<BundlePlan> missing;
    for (const auto& bundle : plan.bundles)
        if (!IsCached(bundle)) missing.push_back(bundle);
    job->total = 0;
    for (const auto& bundle : missing) job->total += bundle.size;
    for (const auto& bundle : missing) {
        co_await DownloadBundle(bundle, job);
        if (job->cancelled) co_return;
        job->done += bundle.size;
    }
}

// Turns a cached bundle into loaded content, or shares the object already in use under the same
// digest. The file is checked again although it was checked on download, because it may have
// changed on disk since. Any failure throws before the content is published in the loaded map; the
// empty entry that the lookup may leave behind counts as not in use.
std::shared_ptr<LoadedContent> Acquire(const BundlePlan& plan) {
    auto& s = State();
    if (auto existing = s.loaded[plan.sha256].lock()) return existing;
    const auto path = CachedPath(plan.sha256);
    auto bytes = ReadFile(path);
    if (!bytes) throw ContentError("content bundle '" + plan.name + "' is not in the cache");
    if (std::string why = Mismatch(plan, *bytes); !why.empty()) {
        RemoveFile(path);
        throw ContentError("content bundle '" + plan.name + "' in the cache failed its check (" + why +
                           "); it was removed");
    }
    std::string whyNot;
    // Parsed from the very bytes that were just checked, not from a second read of the file.
    auto bundle = ContentBundle::LoadFromMemory(std::move(*bytes), &whyNot);
    if (!bundle) throw ContentError("content bundle '" + plan.name + "' cannot be read: " + whyNot);

    // Content folders are searched before the built-in one, so an entry named like a built-in asset
    // would replace it for the whole app (the backend's address among them).
    const auto builtIn = AssetDatabase::Get().root();
    for (const auto& entry : bundle->entries()) {
        std::error_code error;
        // Scene entries are exempt, since they are not unpacked into a folder the asset database
        // searches by name.
        if (ContentBundle::IsScenePath(entry.path) || !std::filesystem::exists(builtIn / entry.path, error))
            continue;
        throw ContentError("content bundle '" + plan.name + "' holds \"" + entry.path +
                           "\", which would replace a built-in asset; it is not used");
    }

    auto content = std::make_shared<LoadedContent>();
    content->bundle = std::move(bundle);
    if (content->bundle->HasAssets()) {
        // Named by the digest, which is how ClearAllCache tells whether an unpacked folder still
        // belongs to content in use.
        const auto folder = CacheFolder() / "unpacked" / plan.sha256;
        std::string error;
        if (!content->bundle->UnpackAssets(folder, &error))
            throw ContentError("content bundle '" + plan.name + "' cannot be unpacked: " + error);
        // Set only once unpacking has succeeded. Until then the destructor sees an empty path and
        // does not try to remove a search root that was never added.
        content->unpacked = folder;
        AssetDatabase::Get().AddSearchRoot(folder);
    }
    s.loaded[plan.sha256] = content;
    return content;
}

// If one bundle throws, the vector lets go of those acquired before it, and any not used elsewhere
// are unloaded.
std::vector<std::shared_ptr<LoadedContent>> AcquireAll(const KeyPlan& plan) {
    std::vector<std::shared_ptr<LoadedContent>> contents;
    for (const auto& bundle : plan.bundles) contents.push_back(Acquire(bundle));
    return contents;
}

// Prepares `key`: the catalogue, damaged copies dropped, missing bundles downloaded. Returns null when
// the operation was released meanwhile.
Task<std::optional<KeyPlan>> Prepare(std::string key, std::shared_ptr<OperationStateBase> op,
                                     std::shared_ptr<DownloadJob> job, bool download) {
    auto catalog = co_await EnsureCatalog();
    // Checked after each wait, since the caller may release the operation meanwhile. The catalogue
    // fetch itself carries on, because other operations may be sharing it.
    if (op->released) co_return std::nullopt;
    KeyPlan plan = Resolve(*catalog, key);
    // Size queries and cache clearing stop here with the plan alone, so neither of them downloads
    // a bundle.
    if (!download) co_return plan;
    DropDamagedCopies(plan);
    co_await DownloadMissing(plan, job);
    if (op->released || job->cancelled) co_return std::nullopt;
    co_return plan;
}

// Links the operation to its job: progress reads the job and cancel stops it. Operations that
// transfer no bundles pass no job and leave both unset.
template <class T>
std::shared_ptr<OperationState<T>> StartOperation(std::shared_ptr<DownloadJob> job = nullptr) {
    auto op = content_detail::MakeState<T>();
    if (job) {
        op->progress = [job] { return job->Fraction(); };
        op->cancel = [job] { job->Cancel(); };
    }
    Track(op);
    return op;
}

// ---- operations ----

Task<void> RunGetDownloadSize(std::shared_ptr<OperationState<std::int64_t>> op, std::string key) {
    try {
        co_await NextPump();
        auto plan = co_await Prepare(std::move(key), op, std::make_shared<DownloadJob>(), false);
        if (!plan) co_return;
        std::int64_t size = 0;
        for (const auto& bundle : plan->bundles)
            if (!IsCached(bundle)) size += bundle.size;
        op->result = size;
        op->Succeed();
    } catch (...) {
        op->Fail(std::current_exception());
    }
}

Task<void> RunDownload(std::shared_ptr<OperationState<void>> op, std::string key,
                       std::shared_ptr<DownloadJob> job) {
    try {
        co_await NextPump();
        auto plan = co_await Prepare(std::move(key), op, job, true);
        if (!plan) co_return;
        op->Succeed();
    } catch (...) {
        op->Fail(std::current_exception());
    }
}

// Removing a file that does not exist is no error, so clearing a key that was never downloaded
// gives true. A file that cannot be deleted makes the result false, yet the operation still
// succeeds. Content already loaded is unaffected, since it works from memory and its unpacked
// folder.
Task<void> RunClear(std::shared_ptr<OperationState<bool>> op, std::string key) {
    try {
        co_await NextPump();
        auto plan = co_await Prepare(std::move(key), op, std::make_shared<DownloadJob>(), false);
        if (!plan) co_return;
        bool cleared = true;
        for (const auto& bundle : plan->bundles) {
            std::error_code error;
            std::filesystem::remove(CachedPath(bundle.sha256), error);
            if (error) cleared = false;
        }
        op->result = cleared;
        op->Succeed();
    } catch (...) {
        op->Fail(std::current_exception());
    }
}

// Prepares and acquires the bundles, hands a builder to SceneManager, then waits for the next
// sceneLoaded event to learn the outcome. Everything that can fail in the content is tried before
// LoadScene is called.
Task<void> RunLoadScene(std::shared_ptr<OperationState<SceneInstance>> op, std::string key,
                        std::shared_ptr<DownloadJob> job) {
    try {
        co_await NextPump();
        auto plan = co_await Prepare(key, op, job, true);
        if (!plan) co_return;
        if (plan->type != ContentKeyType::Scene)
            throw ContentError("the content '" + key + "' is not a scene");
        auto contents = AcquireAll(*plan);
        const ContentBundle& main = *contents.front()->bundle;
        if (!main.HasScene(plan->address))
            throw ContentError("content bundle '" + main.name() + "' holds no scene '" + plan->address + "'");
        // Checked whole here, so a faulty document fails the operation and leaves the current scene.
        SceneBuilder builder = SceneDocument::MakeBuilder(main.SceneDocument(plan->address), plan->address);

        // Shared between the build callback and the event handler below. It tells the handler
        // whether this operation's own callback ran, as another load may use the same scene name.
        auto built = std::make_shared<bool>(false);
        SceneManager::LoadScene(plan->address, [builder, contents, built](Scene& scene) {
            // The scene takes hold of all the bundles before the builder runs, so their assets can
            // be found during the build and stay available while the scene exists.
            scene.GetOrAddExtension<ContentSceneHold>().contents = contents;
            *built = true;
            builder(scene);
        });
        // Shared because the handler needs the token to remove itself, but the token exists only
        // after Add has returned.
        auto token = std::make_shared<DelegateToken>();
        const std::string name = plan->address;
        *token = SceneManager::sceneLoaded().Add([op, built, token, name](Scene& scene) {
            SceneManager::sceneLoaded().Remove(*token);
            const bool ours = *built && scene.name() == name;
            // Completion waits for the next pump: this runs inside the end-of-frame scene swap.
            Dispatcher::Main()
                .Enqueue([op, ours, name] {
                    if (ours) {
                        op->result = SceneInstance{name};
                        op->Succeed();
                    } else {
                        op->Fail(
                            Error("the load of scene '" + name + "' was replaced by another scene load"));
                    }
                })
                .Forget();
        });
    } catch (...) {
        op->Fail(std::current_exception());
    }
}

// Works on the untyped base state, as only the load callback knows the asset's type and where its
// result goes.
Task<void> RunLoadAsset(std::shared_ptr<OperationStateBase> op, std::string key,
                        std::shared_ptr<DownloadJob> job, std::function<void(const std::string&)> load) {
    try {
        co_await NextPump();
        auto plan = co_await Prepare(key, op, job, true);
        if (!plan) co_return;
        if (plan->type != ContentKeyType::Asset)
            throw ContentError("the content '" + key + "' is not an asset");
        auto contents = AcquireAll(*plan);
        // Runs after AcquireAll, which has added the unpacked folders to the asset database's
        // search roots; earlier, the address could not be found there.
        load(plan->address);
        // The function does nothing when called; its capture is the point. It keeps the contents
        // loaded for as long as the operation holds it, and it is set before Succeed so that a
        // finished operation already owns them.
        op->onRelease = [contents] {};
        op->Succeed();
    } catch (...) {
        op->Fail(std::current_exception());
    }
}

// With no catalogue loaded, it fetches one and reports no updates, since that copy is already the
// newest. Otherwise it compares the digest of a fresh fetch with the loaded one and throws the
// fresh copy away; only RunUpdateCatalogs puts a new one in place.
Task<void> RunCheckForUpdates(std::shared_ptr<OperationState<std::vector<std::string>>> op) {
    try {
        co_await NextPump();
        auto current = State().catalog;
        if (!current) {
            co_await EnsureCatalog();
            if (op->released) co_return;
            op->Succeed();
            co_return;
        }
        auto fresh = co_await FetchCatalog();
        if (op->released) co_return;
        if (fresh->textDigest() != current->textDigest()) op->result.push_back(ContentCatalog::kCatalogName);
        op->Succeed();
    } catch (...) {
        op->Fail(std::current_exception());
    }
}

// An unknown name turns the result to false, but the remaining names are still handled and the
// operation succeeds. An empty list gives true without any fetch. If a fetch fails or the
// operation is released during it, the loaded catalogue stays.
Task<void> RunUpdateCatalogs(std::shared_ptr<OperationState<bool>> op, std::vector<std::string> catalogs) {
    try {
        co_await NextPump();
        bool updated = true;
        for (const auto& name : catalogs) {
            if (name != ContentCatalog::kCatalogName) {
                updated = false;
                continue;
            }
            auto fresh = co_await FetchCatalog();
            if (op->released) co_return;
            State().catalog = fresh;
        }
        op->result = updated;
        op->Succeed();
    } catch (...) {
        op->Fail(std::current_exception());
    }
}

}  // namespace

// ---- settings ----

void ContentCatalog::SetBaseUrl(std::string baseUrl) {
    State().baseUrlSource = [baseUrl = std::move(baseUrl)] { return baseUrl; };
}

void ContentCatalog::SetBaseUrlSource(std::function<std::string()> source) {
    State().baseUrlSource = std::move(source);
}

std::string ContentCatalog::baseUrl() {
    return BaseUrl();
}

// Files in the former folder are neither moved nor deleted.
void ContentCatalog::SetCacheFolder(std::filesystem::path folder) {
    State().cacheFolder = std::move(folder);
}

std::filesystem::path ContentCatalog::cacheFolder() {
    return CacheFolder();
}

// Read when a request is prepared, so transfers already running keep the limits they started with.
void ContentCatalog::SetTransferLimits(ContentTransferLimits limits) {
    State().limits = limits;
}

ContentTransferLimits ContentCatalog::transferLimits() {
    return State().limits;
}

// An empty function switches the hook off.
void ContentCatalog::SetWebRequestOverride(std::function<void(WebRequest&)> hook) {
    State().hook = std::move(hook);
}

// Applies to the catalogue's own address as well as to bundles, including those handed to
// providers. An empty function restores the plain addresses.
void ContentCatalog::SetInternalIdTransform(std::function<std::string(const ResourceLocation&)> transform) {
    State().transform = std::move(transform);
}

// A null provider is ignored, and a second one with the same id replaces the first. The built-in
// id is refused because DownloadBundle handles it before it looks at this map, so such a provider
// would never be asked.
void ContentCatalog::RegisterProvider(std::shared_ptr<ResourceProvider> provider) {
    if (!provider) return;
    std::string id = provider->ProviderId();
    if (id == kBuiltInProvider)
        throw std::invalid_argument("the provider id \"bundle\" is the catalogue's own");
    State().providers[std::move(id)] = std::move(provider);
}

// Registration order is search order, and null is ignored.
void ContentCatalog::RegisterLocator(std::shared_ptr<ResourceLocator> locator) {
    if (locator) State().locators.push_back(std::move(locator));
}

// ---- operations ----

ContentOperation<std::int64_t> ContentCatalog::GetDownloadSize(std::string key) {
    auto op = StartOperation<std::int64_t>();
    RunGetDownloadSize(op, std::move(key)).Forget();
    return ContentOperation<std::int64_t>(op);
}

ContentOperation<void> ContentCatalog::DownloadDependencies(std::string key) {
    // Shared by the operation, which reads progress and cancels through it, and the coroutine,
    // which fills it in.
    auto job = std::make_shared<DownloadJob>();
    auto op = StartOperation<void>(job);
    RunDownload(op, std::move(key), job).Forget();
    return ContentOperation<void>(op);
}

ContentOperation<bool> ContentCatalog::ClearDependencyCache(std::string key) {
    auto op = StartOperation<bool>();
    RunClear(op, std::move(key)).Forget();
    return ContentOperation<bool>(op);
}

// Works at once and without the catalogue, going by file extension, so it also removes bundles no
// longer listed anywhere. A missing folder counts as cleared. Failures do not stop it: the rest is
// still removed and the result is false.
bool ContentCatalog::ClearAllCache() {
    const auto folder = CacheFolder();
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) return true;
    // Paths are collected first and removed afterwards, so the directory is not changed while it
    // is being walked.
    std::vector<std::filesystem::path> files;
    for (const auto& item : std::filesystem::directory_iterator(folder, error)) {
        const auto extension = item.path().extension();
        if (item.is_regular_file() && (extension == ".bundle" || extension == ".part"))
            files.push_back(item.path());
    }
    bool cleared = !error;
    // Unpacked copies left by content no longer in use (a run that ended without letting go).
    std::vector<std::filesystem::path> folders;
    // Left out of the result, because the unpacked folder does not exist until a bundle with
    // assets has been loaded.
    std::error_code unpackedError;
    const auto& loaded = State().loaded;
    for (const auto& item : std::filesystem::directory_iterator(folder / "unpacked", unpackedError)) {
        auto it = loaded.find(item.path().filename().string());
        if (it == loaded.end() || it->second.expired()) folders.push_back(item.path());
    }
    for (const auto& file : files) {
        std::error_code removeError;
        std::filesystem::remove(file, removeError);
        if (!removeError) continue;
        Log::Warning("the cached content " + file.filename().string() +
                     " could not be removed: " + removeError.message());
        cleared = false;
    }
    for (const auto& unpacked : folders) {
        std::error_code removeError;
        std::filesystem::remove_all(unpacked, removeError);
        if (removeError) cleared = false;
    }
    return cleared;
}

ContentOperation<SceneInstance> ContentCatalog::LoadScene(std::string key) {
    auto job = std::make_shared<DownloadJob>();
    auto op = StartOperation<SceneInstance>(job);
    RunLoadScene(op, std::move(key), job).Forget();
    return ContentOperation<SceneInstance>(op);
}

// The typed state is made by the caller, so this sets up the job links and tracking that
// StartOperation does for the other operations.
void ContentCatalog::StartAssetLoad(std::string key, std::shared_ptr<content_detail::OperationStateBase> op,
                                    AssetLoader load) {
    auto job = std::make_shared<DownloadJob>();
    op->progress = [job] { return job->Fraction(); };
    op->cancel = [job] { job->Cancel(); };
    Track(op);
    RunLoadAsset(std::move(op), std::move(key), job, std::move(load)).Forget();
}

ContentOperation<std::vector<std::string>> ContentCatalog::CheckForCatalogUpdates() {
    auto op = StartOperation<std::vector<std::string>>();
    RunCheckForUpdates(op).Forget();
    return ContentOperation<std::vector<std::string>>(op);
}

ContentOperation<bool> ContentCatalog::UpdateCatalogs(std::vector<std::string> catalogs) {
    auto op = StartOperation<bool>();
    RunUpdateCatalogs(op, std::move(catalogs)).Forget();
    return ContentOperation<bool>(op);
}

// Null until a first fetch has succeeded; asking does not start one.
std::shared_ptr<const CatalogDocument> ContentCatalog::loadedCatalog() {
    return State().catalog;
}

// Looks for the file by its digest without reading it, so true does not mean the copy is
// undamaged.
bool ContentCatalog::IsBundleCached(const CatalogBundle& bundle) {
    std::error_code error;
    return std::filesystem::is_regular_file(CachedPath(bundle.sha256), error);
}

}  // namespace engine
