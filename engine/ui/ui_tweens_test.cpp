/*
 * Runs tweens on interface components and reads back the values they leave. Each test starts
 * several tweens, steps the fixture's frames and then checks the components: partway through a
 * linear fade, after the end for exact targets, and after the target is destroyed.
 */
#include "engine/ui/ui_tweens.h"

#include <gtest/gtest.h>

#include "engine/ui/ui_test_fixture.h"

namespace engine {
namespace {

using testing::UiTest;

using UiTweensTest = UiTest;

TEST_F(UiTweensTest, FadesReachGroupsImagesAndLabels) {
    GameObject& panel = Box("Panel", canvas, {400, 400});
    CanvasGroup& group = panel.AddComponent<CanvasGroup>();
    Image& image = panel.AddComponent<Image>();
    Text& label = Label("Title", panel, "عنوان");
    TweenFade(group, 0.0f, 0.5f).SetEase(Ease::Linear);
    TweenFade(image, 0.5f, 0.5f).SetEase(Ease::Linear);
    TweenColor(label, Color(1, 0, 0, 1), 0.5f).SetEase(Ease::Linear);
    // These frames should land halfway through the 0.5 s fade from 1 to 0, hence 0.5; the next 30
    // pass its end.
    Frames(25);
    EXPECT_NEAR(group.alpha(), 0.5f, 0.03f);
    Frames(30);
    EXPECT_EQ(group.alpha(), 0.0f);
    EXPECT_EQ(image.color().a, 0.5f);
    EXPECT_EQ(label.color().r, 1.0f);
    EXPECT_FALSE(label.IsShown()) << "a group faded to 0 hides what is in it";
}

TEST_F(UiTweensTest, FillAndAnchoredPositionTweensEndExactlyAndStopWithTheirTarget) {
    GameObject& bar = Box("Progress", canvas, {400, 40});
    Image& fill = bar.AddComponent<Image>();
    fill.SetFillAmount(0);
    TweenFillAmount(fill, 1.0f, 0.3f);
    RectTransform& rect = *RectTransform::Of(bar);
    TweenAnchorPosY(rect, -2000, 0.3f);
    Frames(40);
    EXPECT_EQ(fill.fillAmount(), 1.0f);
    EXPECT_EQ(rect.anchoredPosition(), Vector2(0, -2000));

    TweenAnchorPosX(rect, 300, 1.0f);
    // Stops early in the one-second move, so the tween is still running when its target goes.
    Frames(10);
    GameObject::Destroy(bar);
    Frames(200);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

}  // namespace
}  // namespace engine
