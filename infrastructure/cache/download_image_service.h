// Pictures the server names by URL, downloaded once and then served from the file cache under the
// MD5 digest of the URL.
#pragma once

#include <memory>
#include <string>

#include "engine/core/object.h"
#include "engine/core/task.h"
#include "engine/render/texture.h"
#include "infrastructure/cache/cache_service.h"
#include "infrastructure/service_locator.h"

namespace lab {

class DownloadImageService : public Service {
  public:
    // The picture at `url` as a texture, or null when it could not be had (the failure is logged).
    virtual engine::Task<std::shared_ptr<engine::Texture2D>> DownloadImage(std::string url) = 0;
};

// The cache key of a picture: the MD5 of the URL's UTF-8 bytes in lower-case hex (letter case in
// the URL matters).
std::string PictureCacheKey(std::string_view url);

// A scene component on the persistent root. It registers itself when it starts and withdraws the
// registration when it is destroyed (only when it is the registered one), so the registry never
// points at a destroyed component.
//
// DownloadImage: a cached picture is read from its file; a cached file that cannot be read or is
// not a picture is removed and the picture downloaded again. A download is a plain GET (no base
// URL, no API headers, no token); only bytes that decode as a picture are cached. A failed
// download logs one error line and gives null, and caches nothing, so the next call tries again.
// The running download never touches the component, so destroying it meanwhile is safe.
class DownloadImageServiceImp : public engine::Component, public DownloadImageService {
  public:
    // Taken from the registry when first needed (and again while it is missing), so a picture
    // asked for right after start is cached too.
    std::shared_ptr<CacheService> _cacheService;

    void Awake() override;
    void OnDestroy() override;

    engine::Task<std::shared_ptr<engine::Texture2D>> DownloadImage(std::string url) override;

  private:
    std::shared_ptr<CacheService> Cache();
};

}  // namespace lab
