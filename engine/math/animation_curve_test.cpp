/*
 * Checks curve sampling against hand-computed values, then the factories, key editing and the
 * special curves. Values that Evaluate returns straight from a key are mostly compared exactly,
 * while those computed by the cubic get a tolerance.
 */
#include "engine/math/animation_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace engine {
namespace {

TEST(AnimationCurveTest, DefaultIsTheLinearUnitRamp) {
    const AnimationCurve curve;
    ASSERT_EQ(curve.length(), 2);
    for (float t : {0.0f, 0.1f, 0.25f, 0.5f, 0.9f, 1.0f}) EXPECT_NEAR(curve.Evaluate(t), t, 1e-6f) << t;
    EXPECT_EQ(curve.Evaluate(-1.0f), 0.0f);
    EXPECT_EQ(curve.Evaluate(3.0f), 1.0f);
}

TEST(AnimationCurveTest, EvaluatesHermiteSegmentsAndClampsOutside) {
    const AnimationCurve curve({Keyframe(0, 0, 0, 0), Keyframe(2, 4, 3, -1), Keyframe(3, 1, 0, 0)});
    struct Case {
        float t, value;
        const char* why;
    };
    // First segment: span 2, m0 = 0, m1 = 3 * 2 = 6; at s = 0.5: h01 * 4 + h11 * 6 = 0.5 * 4 - 0.125 * 6.
    const Case cases[] = {
        {-5, 0, "before the first key"},      {0, 0, "on the first key"},
        {1, 1.25f, "mid first segment"},      {2, 4, "on a middle key"},
        {2.5f, 2.375f, "mid second segment"}, {3, 1, "on the last key"},
        {10, 1, "after the last key"},
    };
    // For the second segment the span is 1 and s = 0.5, so the value is 0.5 * 4 + 0.125 * -1 + 0.5
    // * 1 = 2.375.
    for (const Case& c : cases) EXPECT_NEAR(curve.Evaluate(c.t), c.value, 1e-5f) << c.why;
}

TEST(AnimationCurveTest, FactoriesAndKeyEditing) {
    const AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 10);
    EXPECT_NEAR(ease.Evaluate(0.5f), 5.0f, 1e-5f);
    // With flat ends the weight at 0.1 is 0.028, so the value is about 0.28, where a straight line
    // would give 1.
    EXPECT_LT(ease.Evaluate(0.1f), 1.0f) << "slow start";
    const AnimationCurve line = AnimationCurve::Linear(1, 2, 3, 6);
    EXPECT_NEAR(line.Evaluate(2.5f), 5.0f, 1e-5f);

    AnimationCurve curve({Keyframe(1, 1), Keyframe(0, 0)});
    EXPECT_EQ(curve[0].time, 0.0f) << "keys sort by time";
    EXPECT_EQ(curve.AddKey(0.5f, 3.0f), 1);
    EXPECT_EQ(curve.AddKey(0.5f, 9.0f), -1) << "a key already sits there";
    EXPECT_NEAR(curve.Evaluate(0.5f), 3.0f, 1e-6f);
    // Taking out the key at 0.5 leaves times 0 and 1, so the new time 2 lands at index 2.
    EXPECT_EQ(curve.MoveKey(1, Keyframe(2, 5)), 2);
    curve.RemoveKey(7);
    EXPECT_EQ(curve.length(), 3);
    // A key added on a line keeps the line straight.
    AnimationCurve straight = AnimationCurve::Linear(0, 0, 1, 1);
    straight.AddKey(0.5f, 0.5f);
    // The added key's slope comes from a finite difference in floats, hence the wider tolerance.
    EXPECT_NEAR(straight.Evaluate(0.25f), 0.25f, 1e-3f);
}

TEST(AnimationCurveTest, EmptySingleAndStepCurves) {
    EXPECT_EQ(AnimationCurve(std::vector<Keyframe>{}).Evaluate(0.3f), 0.0f);
    EXPECT_EQ(AnimationCurve({Keyframe(1, 7)}).Evaluate(-3.0f), 7.0f);
    const float inf = std::numeric_limits<float>::infinity();
    const AnimationCurve step({Keyframe(0, 1, 0, inf), Keyframe(1, 5, inf, 0)});
    // The first value holds right up to the second key, and the jump comes exactly at its time.
    EXPECT_EQ(step.Evaluate(0.99f), 1.0f);
    EXPECT_EQ(step.Evaluate(1.0f), 5.0f);
}

}  // namespace
}  // namespace engine
