/*
 * Decodes a small embedded PNG, a JPEG encoded on the spot and several kinds of broken input. The
 * PNG is lossless and is compared byte for byte, the JPEG only within a tolerance, and the broken
 * inputs must give an empty result.
 */
#include "engine/storage/image_data.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <vector>

namespace engine {
namespace {

// A 3 x 2 RGBA PNG: red, green, blue / half-transparent white, clear, (10, 20, 30, 40).
constexpr std::uint8_t TinyPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
    0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x9d, 0x74, 0x66, 0x1a, 0x00,
    0x00, 0x00, 0x1c, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x0c, 0x19,
    0xfe, 0x03, 0xc9, 0xff, 0xff, 0x1b, 0x18, 0x80, 0x80, 0x4b, 0x44, 0x4e, 0x03, 0x00, 0x97, 0xcf, 0x09,
    0xdc, 0x47, 0x4f, 0x85, 0x64, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

TEST(DecodeImage, PngGivesItsSizeAndPixelsTopRowFirst) {
    auto image = DecodeImage(TinyPng);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 3);
    EXPECT_EQ(image->height, 2);
    // Two rows of 3 pixels at 4 bytes each make 24 values. The half-transparent white stays 255,
    // 255, 255, 128, so colours are not multiplied by alpha.
    const std::vector<std::uint8_t> expected = {255, 0,   0,   255, 0, 255, 0, 255, 0,  0,  255, 255,
                                                255, 255, 255, 128, 0, 0,   0, 0,   10, 20, 30,  40};
    EXPECT_EQ(image->pixels, expected);
}

TEST(DecodeImage, JpegDecodesToRgba) {
    const int width = 8;
    const int height = 4;
    std::vector<std::uint8_t> rgb(width * height * 3, 200);
    std::vector<std::uint8_t> jpeg;
    // The encoder may deliver its output in several pieces, so each call appends. The lambda
    // captures nothing, as it must convert to a plain function pointer; the vector arrives through
    // context.
    auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<std::uint8_t>*>(context);
        auto* bytes = static_cast<std::uint8_t*>(data);
        out->insert(out->end(), bytes, bytes + size);
    };
    ASSERT_NE(stbi_write_jpg_to_func(append, &jpeg, width, height, 3, rgb.data(), 90), 0);
    auto image = DecodeImage(jpeg);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, width);
    EXPECT_EQ(image->height, height);
    // The source has 3 channels, yet the result must have 4: 8 * 4 * 4 = 128 bytes.
    ASSERT_EQ(image->pixels.size(), std::size_t(width * height * 4));
    EXPECT_EQ(image->pixels[3], 255) << "a picture without alpha is opaque";
    // JPEG is lossy, so a flat 200 may come back slightly off.
    EXPECT_NEAR(image->pixels[0], 200, 3);
}

TEST(DecodeImage, WhatIsNotAPictureFails) {
    const std::vector<std::uint8_t> garbage = {'<', 'h', 't', 'm', 'l', '>', 0x00, 0xff, 0x13, 0x37};
    std::vector<std::uint8_t> truncated(std::begin(TinyPng), std::begin(TinyPng) + 40);
    std::vector<std::uint8_t> badChecksum(std::begin(TinyPng), std::end(TinyPng));
    // XOR with 0xff flips all eight bits, so the byte is sure to change whatever it was.
    badChecksum[50] ^= 0xff;
    EXPECT_FALSE(DecodeImage(garbage)) << "an error page instead of a picture";
    EXPECT_FALSE(DecodeImage({})) << "no bytes";
    EXPECT_FALSE(DecodeImage(truncated)) << "a download cut short";
    EXPECT_FALSE(DecodeImage(badChecksum)) << "damaged compressed data";
}

}  // namespace
}  // namespace engine
