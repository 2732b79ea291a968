// Image: a sprite (or a plain colour block) with a tint, optionally filled partly (progress bars,
// radial cooldowns).
//
// Rules it keeps:
// - fillAmount is kept within [0, 1]; a value at or above 1 is stored as exactly 1.0, at or below 0
//   as exactly 0.0, whether code or a document set it.
// - As a layout element it reports its sprite's size (pixels, scaled by 100 / the sprite's pixels per
//   unit), 0 without a sprite. preserveAspect is recorded for the renderer; the rectangle is not
//   changed by it.
#pragma once

#include <memory>

#include "engine/serial/json_model.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_element.h"

namespace engine {

class Sprite;

class Image final : public Graphic, public ILayoutElement {
  public:
    enum class Type { Simple, Sliced, Tiled, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

    Image() = default;
    Image(const Image&) = default;

    const std::shared_ptr<Sprite>& sprite() const { return _sprite; }
    void SetSprite(std::shared_ptr<Sprite> sprite);
    Type type() const { return _type; }
    void SetType(Type type) { _type = type; }
    FillMethod fillMethod() const { return _fillMethod; }
    void SetFillMethod(FillMethod method) { _fillMethod = method; }
    float fillAmount() const { return _fillAmount; }
    void SetFillAmount(float amount);
    bool fillClockwise() const { return _fillClockwise; }
    void SetFillClockwise(bool clockwise) { _fillClockwise = clockwise; }
    int fillOrigin() const { return _fillOrigin; }
    void SetFillOrigin(int origin) { _fillOrigin = origin; }
    bool preserveAspect() const { return _preserveAspect; }
    void SetPreserveAspect(bool preserve) { _preserveAspect = preserve; }

    // Sizes the rectangle to the sprite's size (nothing without a sprite).
    void SetNativeSize();

    float minWidth() const override { return 0.0f; }
    float preferredWidth() const override;
    float minHeight() const override { return 0.0f; }
    float preferredHeight() const override;

    void Awake() override;
    static void Describe(Fields<Image>& f);

  private:
    std::shared_ptr<Sprite> _sprite;
    Type _type = Type::Simple;
    FillMethod _fillMethod = FillMethod::Radial360;
    float _fillAmount = 1.0f;
    bool _fillClockwise = true;
    int _fillOrigin = 0;
    bool _preserveAspect = false;
};

void Describe(EnumValues<Image::Type>& values);
void Describe(EnumValues<Image::FillMethod>& values);

}  // namespace engine
