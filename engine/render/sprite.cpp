/*
 * Builds sprites from a texture and derives their pixel rectangle, pivot and local-space quad on
 * demand. The pivot and the bounds both start from rect(), so a sprite without a usable rectangle
 * of its own follows the texture's current size in all three. Stored values stay as given;
 * fallbacks apply on reading.
 */
#include "engine/render/sprite.h"

#include "engine/core/log.h"
#include "engine/serial/engine_codecs.h"

namespace engine {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot,
                                       float pixelsPerUnit) {
    if (!texture) {
        Log::Error("Sprite::Create: the texture is null");
        return nullptr;
    }
    // The negated comparison refuses NaN as well.
    if (!(pixelsPerUnit > 0.0f)) {
        Log::Error("Sprite::Create: pixelsPerUnit must be greater than 0");
        return nullptr;
    }
    auto sprite = std::make_shared<Sprite>();
    sprite->_name = texture->name();
    sprite->_texture = std::move(texture);
    sprite->_rect = rect;
    sprite->_pivot = pivot;
    sprite->_pixelsPerUnit = pixelsPerUnit;
    return sprite;
}

Rect Sprite::rect() const {
    if (_rect.width > 0.0f && _rect.height > 0.0f) return _rect;
    if (!_texture) return {};
    return Rect(0.0f, 0.0f, static_cast<float>(_texture->width()), static_cast<float>(_texture->height()));
}

Vector2 Sprite::pivot() const {
    const Rect r = rect();
    return {_pivot.x * r.width, _pivot.y * r.height};
}

Bounds Sprite::bounds() const {
    const Rect r = rect();
    // Create refuses such values, but Describe also exposes the field, so the division is guarded
    // here.
    const float ppu = _pixelsPerUnit > 0.0f ? _pixelsPerUnit : 100.0f;
    const Vector3 size(r.width / ppu, r.height / ppu, 0.0f);
    // A 200x100 rectangle at 100 pixels per unit with pivot (0, 0) has size (2, 1) and centre (1,
    // 0.5); a pivot of (0.5, 0.5) puts the centre at the origin.
    const Vector3 center((0.5f - _pivot.x) * size.x, (0.5f - _pivot.y) * size.y, 0.0f);
    return Bounds(center, size);
}

void Sprite::Describe(Fields<Sprite>& f) {
    f.Field("texture", &Sprite::_texture)
        .Field("pivot", &Sprite::_pivot)
        .Field("pixelsPerUnit", &Sprite::_pixelsPerUnit);
}

}  // namespace engine
