// Pictures in the content-delivery popups: a raw image with an aspect-ratio fitter on its object,
// shown at the picture's own width over height.
#pragma once

#include <memory>
#include <string>

#include "engine/core/ref.h"
#include "engine/core/task.h"
#include "engine/render/texture.h"
#include "engine/ui/raw_image.h"

namespace lab {

// Shows `texture` in `image` and sets the fitter's ratio; nothing for a null image or texture.
void ShowPicture(engine::RawImage* image, std::shared_ptr<engine::Texture> texture);

// Fetches the picture at `url` through DownloadImageService and shows it once it arrives, if the
// image still exists; a picture that cannot be had leaves the image as it was.
engine::Task<void> FetchPicture(engine::Ref<engine::RawImage> image, std::string url);

}  // namespace lab
