// Decoding picture bytes (PNG, JPEG) into plain RGBA pixels. The render module wraps the result
// in its texture type; this module knows nothing of textures.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace engine {

// 8-bit RGBA, rows from the top of the picture down, `width * 4` bytes per row, no padding.
struct ImageData {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

// Empty when the bytes are not a picture stb_image can read.
std::optional<ImageData> DecodeImage(std::span<const std::uint8_t> bytes);

}  // namespace engine
