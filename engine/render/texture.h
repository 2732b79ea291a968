// Textures, headless: a texture is its size, sampling settings and, for a Texture2D, the RGBA pixels
// the storage module decoded (ImageData). Nothing is uploaded anywhere.
//
// Rules it keeps:
// - Pixels are 8-bit RGBA, rows from the top down (as ImageData); GetPixel/SetPixel use texture
//   coordinates with y = 0 at the bottom row, as texture space does.
// - Textures are shared objects (materials and sprites refer to them), so they live in shared_ptrs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/math/color.h"
#include "engine/serial/data_asset.h"
#include "engine/storage/image_data.h"

namespace engine {

enum class TextureWrapMode { Repeat, Clamp, Mirror, MirrorOnce };
enum class FilterMode { Point, Bilinear, Trilinear };

void Describe(EnumValues<TextureWrapMode>& e);
void Describe(EnumValues<FilterMode>& e);

class Texture : public DataAsset, public std::enable_shared_from_this<Texture> {
  public:
    // The name it was given, else its asset name.
    const std::string& name() const { return _name.empty() ? DataAsset::name() : _name; }
    void SetName(std::string name) { _name = std::move(name); }

    virtual int width() const = 0;
    virtual int height() const = 0;

    TextureWrapMode wrapMode = TextureWrapMode::Repeat;
    FilterMode filterMode = FilterMode::Bilinear;
    int anisoLevel = 1;

    static void Describe(Fields<Texture>& f);

  protected:
    std::string _name;
};

class Texture2D final : public Texture {
  public:
    // A 2x2 white texture: what a document texture without pixels holds.
    Texture2D();
    // Sizes below 1 are raised to 1; pixels start transparent black.
    Texture2D(int width, int height);
    explicit Texture2D(ImageData image);

    static std::shared_ptr<Texture2D> FromImageData(ImageData image, std::string name = {});

    int width() const override { return _width < 1 ? 1 : _width; }
    int height() const override { return _height < 1 ? 1 : _height; }
    const ImageData& imageData() const;

    // Out-of-range coordinates are clamped to the edge.
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color color);
    // Sampling happens nowhere headless; kept so code that uploads reads as it should.
    void Apply() { ++_applyCount; }
    int applyCount() const { return _applyCount; }

    // Replaces the pixels with the decoded image (a picture the storage module read).
    void SetImageData(ImageData image);

    static void Describe(Fields<Texture2D>& f);

  private:
    std::size_t Offset(int x, int y) const;
    // Documents give a size only; the pixel buffer (white) follows it on first use.
    void EnsurePixels() const;

    int _width = 2;
    int _height = 2;
    mutable ImageData _image;
    int _applyCount = 0;
};

}  // namespace engine
