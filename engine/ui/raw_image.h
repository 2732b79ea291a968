// RawImage: a texture drawn as it is (downloaded pictures), with a tint and a UV rectangle.
#pragma once

#include <memory>

#include "engine/math/rect.h"
#include "engine/serial/json_model.h"
#include "engine/ui/graphic.h"

namespace engine {

class Texture;

class RawImage final : public Graphic {
  public:
    RawImage() = default;
    RawImage(const RawImage&) = default;

    const std::shared_ptr<Texture>& texture() const { return _texture; }
    void SetTexture(std::shared_ptr<Texture> texture) { _texture = std::move(texture); }
    Rect uvRect() const { return _uvRect; }
    void SetUvRect(Rect rect) { _uvRect = rect; }

    // Sizes the rectangle to the texture's size (nothing without a texture).
    void SetNativeSize();

    static void Describe(Fields<RawImage>& f);

  private:
    std::shared_ptr<Texture> _texture;
    Rect _uvRect{0, 0, 1, 1};
};

}  // namespace engine
