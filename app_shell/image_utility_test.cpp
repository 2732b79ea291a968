// A downloaded picture becomes a sprite over the whole texture, pivot at its centre.
#include <gtest/gtest.h>

#include <memory>

#include "app_shell/image_utility.h"
#include "engine/testing/engine_test.h"

namespace lab {
namespace {

class ImageUtilityTest : public engine::testing::EngineTest {};

// Width and height differ (4 by 3), so swapping them would fail the test.
TEST_F(ImageUtilityTest, TheSpriteCoversTheWholeTextureWithItsPivotAtTheCentre) {
    auto texture = std::make_shared<engine::Texture2D>(4, 3);
    const auto sprite = ImageUtility::CreateSpriteFromTexture(texture);
    ASSERT_TRUE(sprite);
    // The very same texture object is expected, not a copy of its pixels.
    EXPECT_EQ(sprite->texture(), texture);
    EXPECT_EQ(sprite->rect().x, 0.0f);
    EXPECT_EQ(sprite->rect().y, 0.0f);
    EXPECT_EQ(sprite->rect().width, 4.0f);
    EXPECT_EQ(sprite->rect().height, 3.0f);
    EXPECT_EQ(sprite->normalizedPivot(), engine::Vector2(0.5f, 0.5f));
    // CreateSpriteFromTexture passes no scale, so 100 pixels per unit comes from the engine's
    // default.
    EXPECT_EQ(sprite->pixelsPerUnit(), 100.0f);

    EXPECT_EQ(ImageUtility::CreateSpriteFromTexture(nullptr), nullptr) << "no picture, no sprite";
}

}  // namespace
}  // namespace lab
