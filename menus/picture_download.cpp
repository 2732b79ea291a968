/*
 * Wraps the image service's download in a coroutine that turns a thrown failure into a warning and
 * a null result, so a caller needs only a null check.
 */
#include "menus/picture_download.h"

#include <exception>

#include "engine/core/log.h"
#include "infrastructure/cache/download_image_service.h"
#include "infrastructure/service_locator.h"

namespace lab {

engine::Task<std::shared_ptr<engine::Texture2D>> DownloadPicture(std::string url) {
    auto images = ServiceLocator::FindService<DownloadImageService>();
    if (!images || url.empty()) co_return nullptr;
    try {
        engine::Task<std::shared_ptr<engine::Texture2D>> download = images->DownloadImage(url);
        // Awaited inside the try, so a failure that surfaces only on resuming is caught here too.
        co_return co_await download;
    } catch (const std::exception& e) {
        engine::Log::Warning("the picture " + url + " could not be downloaded: " + e.what());
    }
    co_return nullptr;
}

}  // namespace lab
