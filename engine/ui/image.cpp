/*
 * Keeps an image's fill amount in range and derives its layout size from its sprite. SpriteSize is
 * the one source for both the preferred size reported to layout and the size SetNativeSize
 * applies, so the two agree. Swapping the sprite marks the layout for rebuilding because that size
 * may change.
 */
#include "engine/ui/image.h"

#include "engine/math/mathf.h"
#include "engine/render/sprite.h"
#include "engine/serial/binding.h"
#include "engine/serial/engine_codecs.h"
#include "engine/ui/layout_rebuilder.h"
#include "engine/ui/rect_transform.h"

namespace engine {

namespace {

// Clamp01 alone would keep a value a hair below 1 as it is; the ends must be stored exactly.
float ClampFill(float amount) {
    // Written as a negated comparison so that NaN, which fails every comparison, also becomes 0.
    if (!(amount > 0.0f)) return 0.0f;
    if (amount >= 1.0f) return 1.0f;
    return amount;
}

}  // namespace

void Image::SetSprite(std::shared_ptr<Sprite> sprite) {
    if (_sprite == sprite) return;
    _sprite = std::move(sprite);
    // An object without a RectTransform has no layout to rebuild, so the sprite is just stored.
    if (auto* rect = RectTransform::Of(gameObject())) LayoutRebuilder::MarkLayoutForRebuild(*rect);
}

void Image::SetFillAmount(float amount) {
    _fillAmount = ClampFill(amount);
}

void Image::Awake() {
    Graphic::Awake();
    // A loaded fill amount goes straight into the field, so it is clamped here as the setter would
    // do.
    _fillAmount = ClampFill(_fillAmount);
}

namespace {

// Sprites are authored at 100 pixels per unit against the canvas, as the interface measures them.
constexpr float kReferencePixelsPerUnit = 100.0f;

Vector2 SpriteSize(const Sprite& sprite) {
    // A sprite 64 pixels wide at 50 pixels per unit measures 64 * 100 / 50 = 128. A value of zero
    // or less cannot be divided by, so the pixel size is then used unscaled.
    const float scale = sprite.pixelsPerUnit() > 0 ? kReferencePixelsPerUnit / sprite.pixelsPerUnit() : 1.0f;
    return sprite.rect().size() * scale;
}

}  // namespace

void Image::SetNativeSize() {
    if (!_sprite) return;
    const Vector2 size = SpriteSize(*_sprite);
    RectTransform& rect = rectTransform();
    // Each axis is sized separately, with the anchors left as they are.
    rect.SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, size.x);
    rect.SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, size.y);
}

float Image::preferredWidth() const {
    return _sprite ? SpriteSize(*_sprite).x : 0.0f;
}

float Image::preferredHeight() const {
    return _sprite ? SpriteSize(*_sprite).y : 0.0f;
}

void Image::Describe(Fields<Image>& f) {
    f.Base<Graphic>();
    f.Field("sprite", &Image::_sprite);
    f.Field("type", &Image::_type);
    f.Field("fillMethod", &Image::_fillMethod);
    f.Field("fillAmount", &Image::_fillAmount);
    f.Field("fillClockwise", &Image::_fillClockwise);
    f.Field("fillOrigin", &Image::_fillOrigin);
    f.Field("preserveAspect", &Image::_preserveAspect);
    // Callers that go through this operation get the clamp at once, unlike the plain field above,
    // which waits for Awake.
    f.Operation("SetFillAmount", &Image::SetFillAmount);
}

void Describe(EnumValues<Image::Type>& values) {
    values.Value("Simple", Image::Type::Simple)
        .Value("Sliced", Image::Type::Sliced)
        .Value("Tiled", Image::Type::Tiled)
        .Value("Filled", Image::Type::Filled);
}

void Describe(EnumValues<Image::FillMethod>& values) {
    values.Value("Horizontal", Image::FillMethod::Horizontal)
        .Value("Vertical", Image::FillMethod::Vertical)
        .Value("Radial90", Image::FillMethod::Radial90)
        .Value("Radial180", Image::FillMethod::Radial180)
        .Value("Radial360", Image::FillMethod::Radial360);
}

}  // namespace engine
