/*
 * Runs the property tween templates on small local types and steps the engine's frames to see what
 * they write. Each test creates tweens, advances time through Steps, then reads the target's plain
 * fields. Group and Picture are locals without lifetime tracking, so their tests step until the
 * tweens are done; Material is held by shared_ptr, which lets a test release it in mid-tween.
 */
#include "engine/tween/property_tweens.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/core/runtime.h"

namespace engine {
namespace {

// Stand-ins for widget and material types: the templates need only their accessors.
struct TestColor {
    float r = 0, g = 0, b = 0, a = 1;
};
// Alpha takes part in all three operators, so a colour tween drives it along with r, g and b. The
// templates find these operators by argument-dependent lookup.
TestColor operator+(TestColor x, TestColor y) {
    return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a};
}
TestColor operator-(TestColor x, TestColor y) {
    return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a};
}
TestColor operator*(TestColor x, float s) {
    return {x.r * s, x.g * s, x.b * s, x.a * s};
}

struct Group {
    float value = 1.0f;
    float alpha() const { return value; }
    void SetAlpha(float a) { value = a; }
};

struct Picture {
    TestColor tint{0.5f, 0.5f, 0.5f, 1.0f};
    // Counts SetColor calls, so a write that leaves the tint unchanged still shows.
    int writes = 0;
    TestColor color() const { return tint; }
    void SetColor(TestColor c) {
        tint = c;
        ++writes;
    }
};

struct Material : std::enable_shared_from_this<Material> {
    std::map<std::string, float> floats;
    std::map<std::string, TestColor> colors;
    // at() throws for a name that was not set, so a property needs an entry before a tween reads
    // its start value.
    float GetFloat(const std::string& name) const { return floats.at(name); }
    void SetFloat(const std::string& name, float v) { floats[name] = v; }
    TestColor GetColor(const std::string& name) const { return colors.at(name); }
    void SetColor(const std::string& name, TestColor c) { colors[name] = c; }
};

class PropertyTweens : public ::testing::Test {
  protected:
    // At the default step, 100 frames are one second.
    void Steps(int count, float dt = 0.01f) { Runtime::Get().RunFrames(count, dt); }
};

TEST_F(PropertyTweens, FadeUsesAlphaWhenTheTargetHasItAndColourAlphaOtherwise) {
    Group group;
    Picture picture;
    TweenFade(group, 0.0f, 0.5f);
    TweenFade(picture, 0.25f, 0.5f);
    Steps(50);
    EXPECT_EQ(group.value, 0.0f);
    EXPECT_EQ(picture.tint.a, 0.25f);
    EXPECT_EQ(picture.tint.r, 0.5f) << "a fade leaves the colour channels alone";
}

TEST_F(PropertyTweens, ZeroLengthFadeLandsOnTheNextUpdate) {
    Picture fill;
    TweenFade(fill, 0.0f, 0.0f);
    EXPECT_EQ(fill.tint.a, 1.0f);
    EXPECT_EQ(fill.writes, 0);
    Steps(1);
    EXPECT_EQ(fill.tint.a, 0.0f);
}

TEST_F(PropertyTweens, ColourTweenEndsOnTheColour) {
    Picture picture;
    TweenColor(picture, TestColor{1.0f, 0.0f, 0.25f, 0.5f}, 1.5f).SetEase(Ease::Linear);
    Steps(75);
    // Linear at half time: 0.5 + (1 - 0.5) * 0.5 = 0.75. The default OutQuad would give 0.875.
    EXPECT_NEAR(picture.tint.r, 0.75f, 1e-4f);
    Steps(75);
    EXPECT_EQ(picture.tint.b, 0.25f);
    EXPECT_EQ(picture.tint.a, 0.5f);
}

TEST_F(PropertyTweens, MaterialPropertiesByNameStartFromThePresentValue) {
    auto material = std::make_shared<Material>();
    material->floats["_Slider"] = 0.2f;
    material->colors["_BaseColor"] = TestColor{0, 0, 0, 1};
    TweenFloat(*material, "_Slider", 0.7f, 1.0f).SetDelay(0.5f);
    TweenColor(*material, "_BaseColor", TestColor{1, 1, 1, 1}, 1.0f);
    TweenFade(*material, "_BaseColor", 0.8f, 2.0f);
    Steps(20);
    // Changed at 0.2 s, inside the 0.5 s delay. A start value read at creation would give 0.2 +
    // 0.5 * 0.75 = 0.575 at the check below instead of 0.65.
    material->floats["_Slider"] = 0.5f;
    Steps(80);
    EXPECT_NEAR(material->floats["_Slider"], 0.5f + 0.2f * 0.75f, 1e-4f) << "halfway (OutQuad) from 0.5";
    Steps(50);
    EXPECT_EQ(material->floats["_Slider"], 0.7f);
    Steps(50);
    // The fade reads the whole colour and replaces only alpha, so red stays where the colour tween
    // left it.
    EXPECT_EQ(material->colors["_BaseColor"].r, 1.0f);
    EXPECT_EQ(material->colors["_BaseColor"].a, 0.8f) << "the later fade writes alpha after the colour tween";
}

TEST_F(PropertyTweens, TweenOnAReleasedSharedTargetStopsSilently) {
    LogCapture log;
    auto material = std::make_shared<Material>();
    material->floats["_Opacity"] = 0.0f;
    int completed = 0, killed = 0;
    Tweener t = TweenFloat(*material, "_Opacity", 1.0f, 1.0f).OnComplete([&] { ++completed; }).OnKill([&] {
        ++killed;
    });
    Steps(10);
    material.reset();
    // Two seconds, twice the duration, so a tween still running would have completed by now.
    Steps(200);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(killed, 1);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
}

TEST_F(PropertyTweens, KillByTargetReachesTheTweensOfOneMaterial) {
    auto a = std::make_shared<Material>();
    auto b = std::make_shared<Material>();
    a->floats["_Slider"] = b->floats["_Slider"] = 0.0f;
    TweenFloat(*a, "_Slider", 1.0f, 1.0f);
    // This name has no entry in floats, so the Kill has to come before the first Steps, where the
    // start value would be read.
    TweenFloat(*a, "_DissolveSlider", 1.0f, 1.0f);
    TweenFloat(*b, "_Slider", 1.0f, 1.0f);
    EXPECT_TRUE(Tweens::IsTweening(a.get()));
    EXPECT_EQ(Tweens::Kill(a.get()), 2);
    Steps(100);
    EXPECT_EQ(a->floats["_Slider"], 0.0f);
    EXPECT_EQ(b->floats["_Slider"], 1.0f);
}

}  // namespace
}  // namespace engine
