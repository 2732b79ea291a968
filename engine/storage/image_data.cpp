/*
 * Decodes picture bytes with stb_image and copies the pixels into a vector the caller owns.
 */
#include "engine/storage/image_data.h"

#include <stb_image.h>

#include <climits>
#include <memory>

namespace engine {

std::optional<ImageData> DecodeImage(std::span<const std::uint8_t> bytes) {
    // stb_image takes the length as an int, so a larger size would not survive the cast below.
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
    int width = 0;
    int height = 0;
    int channels = 0;
    // The final 4 asks for RGBA whatever the source holds; channels receives the source's own
    // count. The deleter frees the buffer on each return path.
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4),
        stbi_image_free);
    if (!pixels || width <= 0 || height <= 0) return std::nullopt;
    ImageData image;
    image.width = width;
    image.height = height;
    // The cast comes first so that the product is computed in size_t, not int.
    image.pixels.assign(pixels.get(), pixels.get() + static_cast<std::size_t>(width) * height * 4);
    return image;
}

}  // namespace engine
