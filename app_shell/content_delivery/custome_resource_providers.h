// The app's own content locator and provider. The provider "cus" fetches a bundle straight from the
// content server's storage path by the location's primary key and hands it to the catalogue; the
// catalogue uses it for the bundles its catalogue lists under that provider id. The locator answers
// any key with one location for that provider; nothing registers it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/resource_location.h"

namespace engine {
class WebRequest;
}

namespace lab {

class CustomeResourceLocator : public engine::ResourceLocator {
  public:
    // Never set, so both read empty.
    std::string LocatorId() const override { return _locatorId; }
    const std::vector<std::string>& Keys() const { return _keys; }

    // One location for `key` of the bundle-resource type; true for every key.
    bool Locate(const std::string& key, std::vector<engine::ResourceLocation>& locations) override;
    // Internal id and primary key are the key, the provider "cus", no dependencies. Logs the key
    // and the requested type.
    bool Locate(const std::string& key, std::string_view type,
                std::vector<engine::ResourceLocation>& locations);

  private:
    std::string _locatorId;
    std::vector<std::string> _keys;
};

class CustomeResourceProviders : public engine::ResourceProvider,
                                 public std::enable_shared_from_this<CustomeResourceProviders> {
  public:
    static constexpr const char* kProviderId = "cus";
    static constexpr const char* kStoragePath = "/storage/addressables/";
    static constexpr const char* kProvideMarker = "CustomeResourceProviders.Provide";

    // Build with std::make_shared: a running fetch keeps the provider.
    CustomeResourceProviders();

    // The content server's base address ("http://127.0.0.1:8080"); empty uses the catalogue's.
    std::string baseAddress;

    std::string ProviderId() const override { return _providerId; }
    std::string GetDefaultType(const engine::ResourceLocation& location) const;

    // GETs the bundle of the location's primary key, without the catalogue's hook (so without a
    // token), then completes the handle through OnDownloadComplete.
    void Provide(engine::ProvideHandle handle) override;
    // Completes the handle from the finished request: failed with the request's error, or with the
    // bundle the transfer unpacked, or with one loaded from its raw bytes. Disposes the request.
    void OnDownloadComplete(engine::WebRequest& request, engine::ProvideHandle& handle,
                            const engine::ResourceLocation& location);

    // base + "/storage/addressables/" + the primary key as one percent-encoded path segment.
    static std::string BundleUrl(std::string_view base, std::string_view primaryKey);

  private:
    std::string _providerId;
    // Given at construction; nothing reads it.
    std::string _initializationData;
};

}  // namespace lab
