// SpriteRenderer: shows a sprite tinted by a colour; its bounds are the sprite's quad.
#pragma once

#include <memory>

#include "engine/math/color.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"

namespace engine {

class SpriteRenderer final : public Renderer {
  public:
    SpriteRenderer() = default;
    SpriteRenderer(const SpriteRenderer&) = default;

    // May be null; localBounds then returns a default Bounds. Copies of the renderer point at the
    // same sprite, so a change to that sprite shows in all of them.
    std::shared_ptr<Sprite> sprite;
    Color color = Color::white();
    bool flipX = false;
    bool flipY = false;

    // Asked of the sprite on each call, so assigning another sprite needs no update here.
    Bounds localBounds() const override { return sprite ? sprite->bounds() : Bounds(); }

    static void Describe(Fields<SpriteRenderer>& f) {
        f.Base<Renderer>()
            .Field("sprite", &SpriteRenderer::sprite)
            .Field("color", &SpriteRenderer::color)
            .Field("flipX", &SpriteRenderer::flipX)
            .Field("flipY", &SpriteRenderer::flipY);
    }
};

}  // namespace engine
