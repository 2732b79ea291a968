// The menus' picture fetch for a card or header: the picture at a URL, or null when there is none to
// be had (no URL, no picture service, a failed download, which is logged). A screen shows what it has
// either way.
#pragma once

#include <memory>
#include <string>

#include "engine/core/task.h"
#include "engine/render/texture.h"

namespace lab {

engine::Task<std::shared_ptr<engine::Texture2D>> DownloadPicture(std::string url);

}  // namespace lab
