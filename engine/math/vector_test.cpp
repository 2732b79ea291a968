/*
 * Checks the vector arithmetic against values worked out by hand, mostly on Vector3 with a few
 * Vector2 cases. Results that pass through roots or trigonometry are compared within a tolerance,
 * while exact comparison is kept for cases that must hit a value precisely, such as a zero angle.
 * Most tests are single calls; the damping test instead feeds position and velocity back in over
 * many frames and checks every step.
 */
#include "engine/math/vector.h"

#include <gtest/gtest.h>

#include <limits>

namespace engine {
namespace {

// Compares by axis rather than with the vectors' own ==, so a mistake in that operator cannot hide
// here. Failures are reported at these lines for every caller, hence the axis labels.
void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << "x";
    EXPECT_NEAR(actual.y, expected.y, tolerance) << "y";
    EXPECT_NEAR(actual.z, expected.z, tolerance) << "z";
}

// The last case has no zeros to hide a swapped term: 2*6 - 3*5 = -3, 3*4 - 1*6 = 6, 1*5 - 2*4 =
// -3.
TEST(VectorTest, CrossIsThePlainComponentFormula) {
    ExpectNear(Vector3::Cross(Vector3::right(), Vector3::up()), Vector3::forward());
    ExpectNear(Vector3::Cross(Vector3::up(), Vector3::forward()), Vector3::right());
    ExpectNear(Vector3::Cross({1, 2, 3}, {4, 5, 6}), {-3, 6, -3});
}

// A length of 1e-6 lies under the 1e-5 limit; without that limit the result would be (1, 0, 0).
// The second case has length 5.
TEST(VectorTest, NormalizingATinyVectorGivesZero) {
    ExpectNear(Vector3{1e-6f, 0, 0}.normalized(), Vector3::zero());
    ExpectNear(Vector3{0, 3, 4}.normalized(), {0, 0.6f, 0.8f});
    EXPECT_EQ(Vector2(1e-6f, 0).normalized().x, 0.0f);
    Vector3 v{0, 0, 7};
    v.Normalize();
    ExpectNear(v, Vector3::forward());
}

TEST(VectorTest, AngleIsZeroForZeroVectorsAndDegreesOtherwise) {
    EXPECT_EQ(Vector3::Angle(Vector3::zero(), Vector3::up()), 0.0f);
    EXPECT_NEAR(Vector3::Angle(Vector3::right(), Vector3::up()), 90.0f, 1e-4f);
    EXPECT_NEAR(Vector3::Angle({1, 0, 0}, {-3, 0, 0}), 180.0f, 1e-4f);
    // forward x right is up, the same side as the axis, so the angle is positive; swapping the two
    // vectors turns the cross product down and the sign negative.
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward(), Vector3::right(), Vector3::up()), 90.0f, 1e-4f);
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::right(), Vector3::forward(), Vector3::up()), -90.0f, 1e-4f);
    EXPECT_NEAR(Vector2::SignedAngle(Vector2::right(), Vector2::up()), 90.0f, 1e-4f);
}

TEST(VectorTest, LerpClampsAndUnclampedExtrapolates) {
    ExpectNear(Vector3::Lerp({0, 0, 0}, {2, 4, 6}, 0.5f), {1, 2, 3});
    ExpectNear(Vector3::Lerp({0, 0, 0}, {2, 4, 6}, 3.0f), {2, 4, 6});
    ExpectNear(Vector3::LerpUnclamped({0, 0, 0}, {2, 4, 6}, -1.0f), {-2, -4, -6});
}

// The lengths 2 and 4 meet at 3 and the 90 degree turn is halved to 45.
TEST(VectorTest, SlerpTurnsDirectionAndLerpsLength) {
    const Vector3 half = Vector3::Slerp({2, 0, 0}, {0, 0, 4}, 0.5f);
    EXPECT_NEAR(half.magnitude(), 3.0f, 1e-5f);
    EXPECT_NEAR(Vector3::Angle(half, {1, 0, 0}), 45.0f, 1e-3f);
    // A zero end falls back to a straight lerp instead of a NaN.
    ExpectNear(Vector3::Slerp(Vector3::zero(), {0, 2, 0}, 0.5f), {0, 1, 0});
    // Opposite directions still turn through a perpendicular.
    const Vector3 opposite = Vector3::Slerp({1, 0, 0}, {-1, 0, 0}, 0.5f);
    // Opposite vectors have a zero cross product, so many turning planes are possible. Only the
    // length and the missing x part are checked, not which perpendicular was taken.
    EXPECT_NEAR(opposite.magnitude(), 1.0f, 1e-5f);
    EXPECT_NEAR(opposite.x, 0.0f, 1e-5f);
}

TEST(VectorTest, MoveTowardsStopsOnTheTarget) {
    ExpectNear(Vector3::MoveTowards({0, 0, 0}, {10, 0, 0}, 3.0f), {3, 0, 0});
    ExpectNear(Vector3::MoveTowards({9, 0, 0}, {10, 0, 0}, 3.0f), {10, 0, 0});
    // The step of 5 exceeds the distance of 1, so the result must be the target itself, hence the
    // exact comparison.
    const Vector2 v = Vector2::MoveTowards({0, 0}, {0, 1}, 5.0f);
    EXPECT_EQ(v.y, 1.0f);
}

TEST(VectorTest, RotateTowardsLimitsTurnAndLength) {
    // Both limits bite: the turn stops at 45 of 90 degrees, and the length goes from 1 to 2
    // instead of 3.
    const Vector3 r = Vector3::RotateTowards({1, 0, 0}, {0, 0, 3}, 3.14159265f / 4.0f, 1.0f);
    EXPECT_NEAR(Vector3::Angle(r, {1, 0, 0}), 45.0f, 1e-3f);
    EXPECT_NEAR(r.magnitude(), 2.0f, 1e-5f);
}

TEST(VectorTest, ProjectionsAndReflection) {
    // The normal need not have unit length: dot 6 over squared length 4, times 2, gives 3.
    ExpectNear(Vector3::Project({3, 4, 0}, {2, 0, 0}), {3, 0, 0});
    ExpectNear(Vector3::ProjectOnPlane({3, 4, 0}, Vector3::up()), {3, 0, 0});
    ExpectNear(Vector3::Project({3, 4, 0}, Vector3::zero()), Vector3::zero());
    ExpectNear(Vector3::Reflect({1, -1, 0}, Vector3::up()), {1, 1, 0});
    ExpectNear(Vector3::ClampMagnitude({0, 10, 0}, 2.0f), {0, 2, 0});
}

TEST(VectorTest, EqualityToleratesRoundingNoise) {
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ((Vector3{1, 2, 3}), (Vector3{1.000001f, 2, 3}));
    EXPECT_NE((Vector3{1, 2, 3}), (Vector3{1.001f, 2, 3}));
}

// Simulates 600 steps of 0.01, six seconds in all. The distance is sqrt(14), about 3.74, so even
// at a top speed of 2 there is time to arrive.
TEST(VectorTest, SmoothDampReachesTargetWithoutOvershoot) {
    for (const float maxSpeed : {std::numeric_limits<float>::infinity(), 2.0f}) {
        Vector3 position{0, 0, 0};
        // Starts at zero for each speed limit and must live outside the frame loop, because every
        // call reads it and writes it back.
        Vector3 velocity;
        const Vector3 target{3, -1, 2};
        const float total = Vector3::Distance(position, target);
        float lastRemaining = total;
        for (int frame = 0; frame < 600; ++frame) {
            position = Vector3::SmoothDamp(position, target, velocity, 0.3f, maxSpeed, 0.01f);
            const float remaining = Vector3::Distance(position, target);
            ASSERT_LE(remaining, lastRemaining + 1e-6f) << "frame " << frame;
            // The start is the origin, so this product turns negative once the position crosses
            // the plane through the target at right angles to the path.
            ASSERT_GE(Vector3::Dot(target - position, target), -1e-5f)
                << "passed the target at frame " << frame;
            lastRemaining = remaining;
        }
        EXPECT_LT(lastRemaining, 1e-3f);
    }
}

}  // namespace
}  // namespace engine
