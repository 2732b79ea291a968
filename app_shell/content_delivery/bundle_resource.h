// The bundles the custom content provider hands to the catalogue: a bundle that its transfer
// unpacked (DownloadedBundleResource) or one loaded from the transfer's raw bytes
// (RawBundleResource), both behind the catalogue's bundle-resource interface, and the factory that
// makes either.
//
// Rules they keep:
// - A resource owns its bundle from construction until Dispose (or its destruction), which unloads
//   it; disposing twice, or a resource already emptied, does nothing.
// - The catalogue receives the bundle through HandOver: it then holds the resource itself, so the
//   bundle goes when the catalogue releases the content.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/content/resource_location.h"

namespace engine {
class ContentBundle;
}

namespace lab {

// The catalogue's bundle-resource interface: the loaded bundle.
class IBundleResource {
  public:
    static constexpr const char* kTypeName = "IBundleResource";

    virtual ~IBundleResource() = default;
    virtual std::shared_ptr<engine::ContentBundle> GetAssetBundle() = 0;
};

// What the catalogue keeps of a provided bundle: the bundle, holding the resource alive with it.
std::shared_ptr<engine::ContentBundle> HandOver(std::shared_ptr<IBundleResource> resource);

// The bundle-unpacking transfer handler of a bundle GET: the body, and the bundle unpacked from it
// when the body forms one.
class BundleDownloadHandler {
  public:
    explicit BundleDownloadHandler(std::string data);

    // Null when the body is not a bundle.
    const std::shared_ptr<engine::ContentBundle>& assetBundle() const { return _bundle; }
    // Throws std::logic_error once disposed: the bytes are gone.
    const std::string& data() const;
    void Dispose();

  private:
    std::optional<std::string> _data;
    std::shared_ptr<engine::ContentBundle> _bundle;
};

class DownloadedBundleResource final : public IBundleResource {
  public:
    // Throws std::invalid_argument when `bundle` is null.
    DownloadedBundleResource(std::shared_ptr<engine::ContentBundle> bundle, std::string name,
                             engine::ResourceLocation location);
    ~DownloadedBundleResource() override { Dispose(); }

    std::shared_ptr<engine::ContentBundle> GetAssetBundle() override { return _bundle; }
    void Dispose();
    const std::string& Name() const { return _name; }
    const engine::ResourceLocation& Location() const { return _location; }

  private:
    std::shared_ptr<engine::ContentBundle> _bundle;
    std::string _name;
    engine::ResourceLocation _location;
};

class RawBundleResource final : public IBundleResource {
  public:
    // Throws std::runtime_error ("loading the bundle from data failed: <name> ...") when the bytes
    // do not form a bundle.
    RawBundleResource(std::string bytes, std::string name, engine::ResourceLocation location);
    ~RawBundleResource() override { Dispose(); }

    std::shared_ptr<engine::ContentBundle> GetAssetBundle() override { return _bundle; }
    void Dispose();
    const std::string& Name() const { return _name; }
    const engine::ResourceLocation& Location() const { return _location; }
    // Nothing sets it: the bytes were read out of the transfer before the resource was made.
    std::unique_ptr<BundleDownloadHandler>& transferHandler() { return _handler; }

  private:
    std::shared_ptr<engine::ContentBundle> _bundle;
    std::unique_ptr<BundleDownloadHandler> _handler;
    std::string _name;
    engine::ResourceLocation _location;
};

class BundleResourceFactory {
  public:
    static std::shared_ptr<RawBundleResource> CreateFromDownloadedData(std::string bytes,
                                                                       std::string bundleName,
                                                                       engine::ResourceLocation location);
    // Throws std::runtime_error when the handler holds no unpacked bundle.
    static std::shared_ptr<DownloadedBundleResource> CreateFromBundleHandler(
        const BundleDownloadHandler& handler, std::string bundleName, engine::ResourceLocation location);
};

}  // namespace lab
