/*
 * Makes a sprite that shares ownership of the texture it shows.
 */
#include "app_shell/image_utility.h"

namespace lab {

std::shared_ptr<engine::Sprite> ImageUtility::CreateSpriteFromTexture(
    std::shared_ptr<engine::Texture2D> texture) {
    if (!texture) return nullptr;
    // The size is read first, because the return statement moves `texture` away.
    const engine::Rect whole(0.0f, 0.0f, static_cast<float>(texture->width()),
                             static_cast<float>(texture->height()));
    return engine::Sprite::Create(std::move(texture), whole, engine::Vector2(0.5f, 0.5f));
}

}  // namespace lab
