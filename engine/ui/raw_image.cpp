/*
 * Sizes a raw image from its texture and registers the texture as a field beside those of Graphic.
 */
#include "engine/ui/raw_image.h"

#include "engine/render/texture.h"
#include "engine/serial/engine_codecs.h"
#include "engine/ui/rect_transform.h"

namespace engine {

void RawImage::SetNativeSize() {
    if (!_texture) return;
    RectTransform& rect = rectTransform();
    // Scaling by the UV extent counts only the shown part: a texture 256 wide with a UV width of
    // 0.5 gives 128.
    rect.SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal,
                                   static_cast<float>(_texture->width()) * _uvRect.width);
    rect.SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical,
                                   static_cast<float>(_texture->height()) * _uvRect.height);
}

void RawImage::Describe(Fields<RawImage>& f) {
    f.Base<Graphic>();
    f.Field("texture", &RawImage::_texture);
}

}  // namespace engine
