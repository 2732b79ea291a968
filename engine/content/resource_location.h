// Extension points of the content catalogue: where a piece of content is (a location), who finds
// locations for keys the catalogue does not list (locators), and who fetches a bundle the catalogue
// should not download itself (providers, chosen by a bundle's "provider" id).
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class ContentBundle;

struct ResourceLocation {
    // Where to fetch it: the bundle's URL after the catalogue's address transform.
    std::string InternalId;
    // The bundle's file name for catalogue bundles; the key for locations a locator made.
    std::string PrimaryKey;
    std::string ProviderId;
    std::vector<std::string> Dependencies;
    // What the bytes must weigh and hash to; content without a digest is never used.
    std::int64_t Size = 0;
    std::string Sha256;
};

// The fetch of one bundle a provider was asked for. Copies share it; the first Complete wins and
// later ones are ignored, as is a Complete after the operation that asked was released.
class ProvideHandle {
  public:
    using Completion = std::function<void(std::shared_ptr<ContentBundle>, bool, std::exception_ptr)>;
    ProvideHandle(ResourceLocation location, Completion completion);

    const ResourceLocation& Location() const { return _shared->location; }
    // `succeeded` with the loaded bundle, or failed with why.
    void Complete(std::shared_ptr<ContentBundle> result, bool succeeded, std::exception_ptr error);

  private:
    struct Shared {
        ResourceLocation location;
        Completion completion;
    };
    std::shared_ptr<Shared> _shared;
};

class ResourceProvider {
  public:
    virtual ~ResourceProvider() = default;
    virtual std::string ProviderId() const = 0;
    // Fetch the bundle at handle.Location() and complete the handle, now or from a later frame.
    virtual void Provide(ProvideHandle handle) = 0;
};

class ResourceLocator {
  public:
    virtual ~ResourceLocator() = default;
    virtual std::string LocatorId() const = 0;
    // Locations for a key the catalogue does not list; false when this locator does not know it.
    virtual bool Locate(const std::string& key, std::vector<ResourceLocation>& locations) = 0;
};

}  // namespace engine
