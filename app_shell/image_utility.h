// ImageUtility: a downloaded picture as a sprite an image control can show.
#pragma once

#include <memory>

#include "engine/render/sprite.h"
#include "engine/render/texture.h"

namespace lab {

class ImageUtility {
  public:
    // The whole texture, pivot at its centre, at the sprite facility's default scale; null for a
    // null texture.
    static std::shared_ptr<engine::Sprite> CreateSpriteFromTexture(
        std::shared_ptr<engine::Texture2D> texture);
};

}  // namespace lab
