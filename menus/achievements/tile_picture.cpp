/*
 * Keeps downloaded pictures by address and fetches those not yet kept. A tile asks Find first, and
 * on a miss awaits DownloadTilePicture and passes the texture to Store.
 */
#include "menus/achievements/tile_picture.h"

#include <vector>

#include "app_shell/image_utility.h"
#include "engine/core/process_state.h"
#include "infrastructure/cache/download_image_service.h"

namespace lab {

std::shared_ptr<engine::Sprite> PictureCache::Find(const std::string& url) const {
    auto found = _pictures.find(url);
    return found == _pictures.end() ? nullptr : found->second;
}

// Tiles already showing a replaced picture keep it alive through their own shared pointer.
std::shared_ptr<engine::Sprite> PictureCache::Store(const std::string& url,
                                                    std::shared_ptr<engine::Texture2D> texture) {
    std::shared_ptr<engine::Sprite> picture = ImageUtility::CreateSpriteFromTexture(std::move(texture));
    _pictures[url] = picture;
    return picture;
}

PictureCache& PictureCache::Create() {
    // Never freed: the tile classes hold a reference for the life of the process. Each test starts
    // with empty caches, as a process does.
    static std::vector<std::unique_ptr<PictureCache>> caches;
    // True only on the first call, so one reset is registered; it walks the static list and thus
    // covers caches added later.
    if (caches.empty())
        engine::AddProcessStateReset("lab.PictureCache", [] {
            for (auto& cache : caches) cache->_pictures.clear();
        });
    caches.push_back(std::make_unique<PictureCache>());
    return *caches.back();
}

// The address is taken by value because the coroutine can outlive the caller's string.
engine::Task<std::shared_ptr<engine::Texture2D>> DownloadTilePicture(std::string url) {
    auto images = ServiceLocator::FindService<DownloadImageService>();
    if (!images) co_return nullptr;
    auto download = images->DownloadImage(std::move(url));
    co_return co_await download;
}

}  // namespace lab
