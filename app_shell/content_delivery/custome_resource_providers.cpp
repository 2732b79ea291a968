/*
 * Fetches a bundle over HTTP for the catalogue and reports the outcome through the handle it was
 * given. Provide builds and bounds the request, then starts Fetch without waiting for it; after
 * the transfer Fetch calls OnDownloadComplete, which turns the response into a bundle or an
 * exception. The locator takes no part in a fetch: it only builds locations that name this
 * provider.
 */
#include "app_shell/content_delivery/custome_resource_providers.h"

#include <exception>
#include <stdexcept>

#include "app_shell/content_delivery/bundle_resource.h"
#include "engine/content/content_catalog.h"
#include "engine/core/log.h"
#include "engine/core/task.h"
#include "engine/net/url_encoding.h"
#include "engine/net/web_request.h"
#include "engine/serial/json_model.h"

namespace lab {

namespace {

// Everything is taken by value so that it lives in the coroutine's frame: Provide does not wait
// for the transfer, and the provider must still exist for the call after the await.
engine::Task<void> Fetch(std::shared_ptr<CustomeResourceProviders> provider, engine::WebRequest request,
                         engine::ProvideHandle handle, engine::ResourceLocation location) {
    engine::Task<void> sent = request.SendWebRequest();
    co_await sent;
    provider->OnDownloadComplete(request, handle, location);
}

}  // namespace

bool CustomeResourceLocator::Locate(const std::string& key,
                                    std::vector<engine::ResourceLocation>& locations) {
    return Locate(key, IBundleResource::kTypeName, locations);
}

bool CustomeResourceLocator::Locate(const std::string& key, std::string_view type,
                                    std::vector<engine::ResourceLocation>& locations) {
    engine::ResourceLocation location;
    location.InternalId = key;
    location.PrimaryKey = key;
    location.ProviderId = CustomeResourceProviders::kProviderId;
    // Replaces whatever the caller's list held.
    locations = {std::move(location)};
    engine::Log::Info("log test" + key);
    engine::Log::Info(engine::Json(key).dump());
    engine::Log::Info(engine::Json(std::string(type)).dump());
    return true;
}

CustomeResourceProviders::CustomeResourceProviders()
    : _providerId(kProviderId), _initializationData("ssss") {}

std::string CustomeResourceProviders::GetDefaultType(const engine::ResourceLocation&) const {
    return IBundleResource::kTypeName;
}

std::string CustomeResourceProviders::BundleUrl(std::string_view base, std::string_view primaryKey) {
    while (!base.empty() && base.back() == '/') base.remove_suffix(1);
    return std::string(base) + kStoragePath + engine::PercentEncodePathSegment(primaryKey);
}

void CustomeResourceProviders::Provide(engine::ProvideHandle handle) {
    const engine::ResourceLocation& location = handle.Location();
    engine::Log::Info(kProvideMarker);
    engine::Log::Info(GetDefaultType(location));
    const std::string base = baseAddress.empty() ? engine::ContentCatalog::baseUrl() : baseAddress;
    engine::WebRequest request = engine::WebRequest::Get(BundleUrl(base, location.PrimaryKey));
    // The catalogue's own bounds, so a silent server ends the fetch instead of stalling the download.
    const engine::ContentTransferLimits limits = engine::ContentCatalog::transferLimits();
    // A fixed part plus time in proportion to the listed size: with 30 seconds, 2 seconds per
    // megabyte and 5 MiB this gives 30 + 2 * 5 = 40 seconds. A size of zero leaves the fixed part
    // alone.
    request.SetTimeout(limits.bundleTimeoutSeconds + limits.bundleSecondsPerMegabyte *
                                                         static_cast<double>(location.Size) /
                                                         (1024.0 * 1024.0));
    request.SetLowSpeedLimit(limits.lowSpeedBytesPerSecond, limits.lowSpeedSeconds);
    // Without a positive size no response cap is set here; the time and speed limits still apply.
    if (location.Size > 0) request.SetMaxResponseBytes(static_cast<std::uint64_t>(location.Size));
    // `location` is a reference obtained from the handle, so it is copied before the handle is
    // moved away.
    engine::ResourceLocation kept = location;
    Fetch(shared_from_this(), std::move(request), std::move(handle), std::move(kept)).Forget();
}

void CustomeResourceProviders::OnDownloadComplete(engine::WebRequest& request, engine::ProvideHandle& handle,
                                                  const engine::ResourceLocation& location) {
    // Nothing awaits the detached Fetch, so an exception from building the bundle is caught and
    // passed to the handle, where the catalogue can see it.
    try {
        if (request.result() != engine::WebRequestResult::Success) {
            const std::string why =
                "the bundle '" + location.PrimaryKey + "' failed to download: " + request.error();
            handle.Complete(nullptr, false, std::make_exception_ptr(std::runtime_error(why)));
        } else {
            BundleDownloadHandler transfer(request.data());
            if (transfer.assetBundle()) {
                handle.Complete(HandOver(std::make_shared<DownloadedBundleResource>(
                                    transfer.assetBundle(), location.PrimaryKey, location)),
                                true, nullptr);
            } else {
                // Loads the same bytes again through the raw path; if that fails too, the
                // constructor's exception carries the loader's reason to the catch below.
                handle.Complete(HandOver(BundleResourceFactory::CreateFromDownloadedData(
                                    transfer.data(), location.PrimaryKey, location)),
                                true, nullptr);
            }
        }
    } catch (...) {
        handle.Complete(nullptr, false, std::current_exception());
    }
    // Comes last because the branches above still read the request's data or error.
    request.Dispose();
}

}  // namespace lab
