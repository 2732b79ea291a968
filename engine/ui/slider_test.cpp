/*
 * Checks the slider through its public calls, recording raised events and reading back the fill's
 * rectangle, and checks the clamping of Image's fill amount.
 */
#include "engine/ui/slider.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/image.h"
#include "engine/ui/ui_test_fixture.h"

namespace engine {
namespace {

using testing::UiTest;

using SliderTest = UiTest;

TEST_F(SliderTest, ValueIsClampedRoundedAndRaisedOnlyOnChange) {
    GameObject& o = Box("Xp", canvas, {500, 40});
    Slider& slider = o.AddComponent<Slider>();
    std::vector<float> raised;
    slider.onValueChanged.AddListener([&](float v) { raised.push_back(v); });
    // The value 0 already lies within 0 to 250, so this raises nothing; 300 then clamps to 250 and
    // raises, and the second 250 is silent.
    slider.SetMaxValue(250);
    slider.SetValue(300);
    slider.SetValue(250);
    slider.SetValueWithoutNotify(10);
    // The silently set 10 is already whole, so the switch raises nothing and 13 is the second
    // event.
    slider.SetWholeNumbers(true);
    slider.SetValue(12.6f);
    EXPECT_EQ(raised, (std::vector<float>{250, 13}));
    EXPECT_FLOAT_EQ(slider.normalizedValue(), 13.0f / 250.0f);
    // A smaller range re-clamps and tells.
    slider.SetMaxValue(5);
    EXPECT_EQ(slider.value(), 5);
    EXPECT_EQ(raised.back(), 5);
}

TEST_F(SliderTest, FillFollowsTheValueAndAPressSetsIt) {
    GameObject& o = Box("Volume", canvas, {400, 40});
    Slider& slider = o.AddComponent<Slider>();
    GameObject& area = Box("Fill Area", o, {0, 0});
    RectTransform::Of(area)->SetAnchors({0, 0}, {1, 1});
    GameObject& fill = Box("Fill", area, {0, 0});
    slider.SetFillRect(RectTransform::Of(fill));
    slider.SetValue(0.25f);
    // The fill is made with zero size, so its width comes from the anchors: a quarter of 400.
    EXPECT_FLOAT_EQ(RectTransform::Of(fill)->rect().width, 100);

    // A tap three quarters along the bar.
    PointerEventData press;
    // The bar's centre is at x 540, so its left edge is at 340 and the press lands 300 of 400
    // units along. With no handle set, the fill's parent is the rectangle measured.
    press.position = {540 - 200 + 300, 960};
    slider.OnPointerDown(press);
    EXPECT_FLOAT_EQ(slider.value(), 0.75f);
}

TEST(ImageTest, FillAmountIsStoredWithinZeroAndOneExactly) {
    struct Case {
        float given;
        float stored;
    };
    // Both limits are tested as inputs as well as values beyond them, and the comparison is exact.
    const Case cases[] = {{1.5f, 1.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {-0.2f, 0.0f}};
    GameObject& o = GameObject::Create("Bar");
    Image& image = o.AddComponent<Image>();
    for (const Case& c : cases) {
        image.SetFillAmount(c.given);
        EXPECT_EQ(image.fillAmount(), c.stored) << "given " << c.given;
    }
}

}  // namespace
}  // namespace engine
