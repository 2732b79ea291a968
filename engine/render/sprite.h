// Sprite: a rectangle of a texture with a pivot, placed in the world at pixelsPerUnit.
#pragma once

#include <memory>
#include <string>

#include "engine/math/bounds.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"
#include "engine/render/texture.h"
#include "engine/serial/data_asset.h"

namespace engine {

class Sprite final : public DataAsset, public std::enable_shared_from_this<Sprite> {
  public:
    Sprite() = default;

    // `rect` in texture pixels (a zero-sized rect takes the whole texture); `pivot` normalised within
    // the rect (0.5, 0.5 = centre). Null texture or pixelsPerUnit <= 0 is refused (null, error line).
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, Rect rect,
                                          Vector2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100.0f);

    const std::string& name() const { return _name.empty() ? DataAsset::name() : _name; }
    void SetName(std::string name) { _name = std::move(name); }

    const std::shared_ptr<Texture2D>& texture() const { return _texture; }
    Rect rect() const;
    // Normalised pivot; `pivot` in pixels within the rect, as sprites report it.
    Vector2 normalizedPivot() const { return _pivot; }
    Vector2 pivot() const;
    float pixelsPerUnit() const { return _pixelsPerUnit; }
    // Local-space box of the sprite quad (z extent 0).
    Bounds bounds() const;

    static void Describe(Fields<Sprite>& f);

  private:
    std::string _name;
    std::shared_ptr<Texture2D> _texture;
    Rect _rect;
    Vector2 _pivot{0.5f, 0.5f};
    float _pixelsPerUnit = 100.0f;
};

}  // namespace engine
