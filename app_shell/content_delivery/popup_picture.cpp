/*
 * Downloads a picture and puts it into a raw image. FetchPicture hands whatever it got to
 * ShowPicture, whose null checks cover both a missing texture and an image destroyed during the
 * download.
 */
#include "app_shell/content_delivery/popup_picture.h"

#include "engine/core/object.h"
#include "engine/ui/ratio_fitter.h"
#include "infrastructure/cache/download_image_service.h"

namespace lab {

void ShowPicture(engine::RawImage* image, std::shared_ptr<engine::Texture> texture) {
    if (!image || !texture) return;
    // The fitter is optional. A 1600 by 900 texture sets the ratio to about 1.78.
    if (auto* fitter = image->gameObject().GetComponent<engine::AspectRatioFitter>())
        fitter->SetAspectRatio(static_cast<float>(texture->width()) / static_cast<float>(texture->height()));
    image->SetTexture(std::move(texture));
}

engine::Task<void> FetchPicture(engine::Ref<engine::RawImage> image, std::string url) {
    // A record without a picture is no failure to log.
    if (url.empty()) co_return;
    auto images = ServiceLocator::FindService<DownloadImageService>();
    if (!images) co_return;
    engine::Task<std::shared_ptr<engine::Texture2D>> download = images->DownloadImage(std::move(url));
    std::shared_ptr<engine::Texture2D> texture = co_await download;
    ShowPicture(image.Get(), std::move(texture));
}

}  // namespace lab
