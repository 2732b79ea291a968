/*
 * Keeps a texture's pixels in memory and converts between bytes and Color values. The size is held
 * twice, in the texture's own fields and in the image buffer, and EnsurePixels brings the buffer
 * into line before pixels are read or written. SetImageData is the way in for decoded pictures and
 * sets both sizes together. Offset does the coordinate mapping that GetPixel and SetPixel share.
 */
#include "engine/render/texture.h"

#include <algorithm>
#include <cmath>

#include "engine/serial/engine_codecs.h"

namespace engine {

void Describe(EnumValues<TextureWrapMode>& e) {
    e.Value("Repeat", TextureWrapMode::Repeat)
        .Value("Clamp", TextureWrapMode::Clamp)
        .Value("Mirror", TextureWrapMode::Mirror)
        .Value("MirrorOnce", TextureWrapMode::MirrorOnce);
}

void Describe(EnumValues<FilterMode>& e) {
    e.Value("Point", FilterMode::Point)
        .Value("Bilinear", FilterMode::Bilinear)
        .Value("Trilinear", FilterMode::Trilinear);
}

namespace {
// Clamps before scaling so the result fits a byte, and rounds to nearest: 0.5 becomes 127.5 and is
// stored as 128.
std::uint8_t ToByte(float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}
}  // namespace

Texture2D::Texture2D() = default;

Texture2D::Texture2D(int width, int height) : _width(std::max(width, 1)), _height(std::max(height, 1)) {
    _image.width = _width;
    _image.height = _height;
    _image.pixels.assign(static_cast<std::size_t>(_width) * _height * 4, 0);
}

Texture2D::Texture2D(ImageData image) {
    SetImageData(std::move(image));
}

std::shared_ptr<Texture2D> Texture2D::FromImageData(ImageData image, std::string name) {
    auto texture = std::make_shared<Texture2D>(std::move(image));
    texture->SetName(std::move(name));
    return texture;
}

void Texture2D::SetImageData(ImageData image) {
    // Negative sizes count as 0, and the product is formed in size_t so a large picture does not
    // overflow int.
    const std::size_t expected =
        static_cast<std::size_t>(std::max(image.width, 0)) * std::max(image.height, 0) * 4;
    if (image.width <= 0 || image.height <= 0 || image.pixels.size() != expected) {
        // A malformed image would make every pixel access read out of bounds; keep a 1x1 clear texture.
        image.width = 1;
        image.height = 1;
        image.pixels.assign(4, 0);
    }
    _width = image.width;
    _height = image.height;
    _image = std::move(image);
}

// Const because reading can trigger it; the buffer is mutable for that reason. When the sizes
// disagree the whole buffer is refilled, so its earlier content is lost.
void Texture2D::EnsurePixels() const {
    const int w = width();
    const int h = height();
    if (_image.width == w && _image.height == h) return;
    _image.width = w;
    _image.height = h;
    _image.pixels.assign(static_cast<std::size_t>(w) * h * 4, 255);
}

const ImageData& Texture2D::imageData() const {
    EnsurePixels();
    return _image;
}

// Needs a buffer of at least 1x1, so callers run EnsurePixels first; otherwise the clamp ranges
// would be empty.
std::size_t Texture2D::Offset(int x, int y) const {
    x = std::clamp(x, 0, _image.width - 1);
    y = std::clamp(y, 0, _image.height - 1);
    // Flips y, as rows are stored from the top. In an 8x4 image, (2, 0) lies in row 3 and gives (3
    // * 8 + 2) * 4 = 104.
    const int row = _image.height - 1 - y;
    return (static_cast<std::size_t>(row) * _image.width + x) * 4;
}

Color Texture2D::GetPixel(int x, int y) const {
    EnsurePixels();
    const std::size_t o = Offset(x, y);
    const auto& p = _image.pixels;
    return Color(p[o] / 255.0f, p[o + 1] / 255.0f, p[o + 2] / 255.0f, p[o + 3] / 255.0f);
}

void Texture2D::SetPixel(int x, int y, Color color) {
    EnsurePixels();
    // Writes outside the image are dropped. Letting Offset clamp them would paint over edge
    // pixels.
    if (x < 0 || y < 0 || x >= _image.width || y >= _image.height) return;
    const std::size_t o = Offset(x, y);
    auto& p = _image.pixels;
    p[o] = ToByte(color.r);
    p[o + 1] = ToByte(color.g);
    p[o + 2] = ToByte(color.b);
    p[o + 3] = ToByte(color.a);
}

void Texture::Describe(Fields<Texture>& f) {
    f.Field("wrapMode", &Texture::wrapMode)
        .Field("filterMode", &Texture::filterMode)
        .Field("anisoLevel", &Texture::anisoLevel);
}

void Texture2D::Describe(Fields<Texture2D>& f) {
    f.Field("width", &Texture2D::_width).Field("height", &Texture2D::_height).Base<Texture>();
}

}  // namespace engine
