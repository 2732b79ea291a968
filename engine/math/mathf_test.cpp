/*
 * Checks the scalar helpers against hand-worked values and against properties that must hold over
 * many inputs. Rounding, interpolation and angle cases compare single calls with expected results,
 * exactly where the result must be exact and within a tolerance elsewhere. The damping tests feed
 * each returned value and the velocity back into the next call, since the motion lives in those
 * two variables. The noise tests sweep grids of points and look at range, spread, repeatability
 * and the size of small steps.
 */
#include "engine/math/mathf.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace engine {
namespace {

TEST(MathfTest, RoundingSendsHalvesToEven) {
    struct Case {
        float in;
        int out;
    };
    // The values 2.4999998f and 2.5000002f are the floats next to 2.5 on either side, so they show
    // that just the exact half goes to the even neighbour. The two 1e10 rows lie outside int and
    // must saturate.
    const Case cases[] = {
        {0.5f, 0},   {1.5f, 2},        {2.5f, 2},         {3.5f, 4},       {-0.5f, 0},
        {-1.5f, -2}, {-2.5f, -2},      {2.4999998f, 2},   {2.5000002f, 3}, {-2.6f, -3},
        {7.0f, 7},   {1e10f, INT_MAX}, {-1e10f, INT_MIN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Mathf::RoundToInt(c.in), c.out) << c.in;
        // Round has no int range to saturate at, so the 1e10 rows, whose expected value is an int
        // limit, are left out of this comparison.
        if (std::fabs(c.in) < 1e9f) {
            EXPECT_EQ(Mathf::Round(c.in), static_cast<float>(c.out)) << c.in;
        }
    }
    EXPECT_EQ(Mathf::RoundToInt(NAN), 0);
    EXPECT_EQ(Mathf::FloorToInt(-0.5f), -1);
    EXPECT_EQ(Mathf::CeilToInt(0.1f), 1);
}

TEST(MathfTest, ClampLerpAndInverseLerp) {
    EXPECT_EQ(Mathf::Clamp(5.0f, 0.0f, 3.0f), 3.0f);
    EXPECT_EQ(Mathf::Clamp(-2, 0, 3), 0);
    EXPECT_EQ(Mathf::Clamp01(1.5f), 1.0f);
    EXPECT_EQ(Mathf::Lerp(10.0f, 20.0f, 2.0f), 20.0f);
    EXPECT_EQ(Mathf::Lerp(10.0f, 20.0f, 0.25f), 12.5f);
    EXPECT_EQ(Mathf::LerpUnclamped(10.0f, 20.0f, -1.0f), 0.0f);
    EXPECT_EQ(Mathf::InverseLerp(10.0f, 20.0f, 15.0f), 0.5f);
    EXPECT_EQ(Mathf::InverseLerp(10.0f, 20.0f, 30.0f), 1.0f);
    EXPECT_EQ(Mathf::InverseLerp(5.0f, 5.0f, 7.0f), 0.0f) << "empty range reads 0, not NaN";
}

TEST(MathfTest, AnglesWrapTheShortWay) {
    struct Case {
        float current, target, delta;
    };
    // From 350 to 10 the raw difference is -340, and adding a full turn gives 20. The row with
    // target -180 expects +180 because the lower end of the range is open.
    const Case cases[] = {
        {0, 90, 90},    {350, 10, 20}, {10, 350, -20}, {0, 180, 180},
        {0, -180, 180}, {720, 45, 45}, {0, 540, 180},
    };
    for (const Case& c : cases) EXPECT_NEAR(Mathf::DeltaAngle(c.current, c.target), c.delta, 1e-4f);
    EXPECT_NEAR(Mathf::MoveTowardsAngle(350.0f, 10.0f, 5.0f), 355.0f, 1e-4f);
    EXPECT_EQ(Mathf::MoveTowardsAngle(350.0f, 10.0f, 30.0f), 10.0f) << "lands exactly on the target";
    // Halfway along the 20 degree arc is 350 + 10 = 360. The result continues from the start angle
    // and is not wrapped back to 0.
    EXPECT_NEAR(Mathf::LerpAngle(350.0f, 10.0f, 0.5f), 360.0f, 1e-4f);
}

TEST(MathfTest, MoveTowardsRepeatAndPingPong) {
    EXPECT_EQ(Mathf::MoveTowards(0.0f, 1.0f, 0.3f), 0.3f);
    EXPECT_EQ(Mathf::MoveTowards(0.9f, 1.0f, 0.3f), 1.0f);
    EXPECT_EQ(Mathf::MoveTowards(1.0f, -1.0f, 0.5f), 0.5f);
    EXPECT_NEAR(Mathf::Repeat(7.5f, 3.0f), 1.5f, 1e-6f);
    // A plain remainder would keep the sign and give -0.5; wrapping adds one length, so -0.5 + 3 =
    // 2.5.
    EXPECT_NEAR(Mathf::Repeat(-0.5f, 3.0f), 2.5f, 1e-6f);
    // 4 is one past the length of 3, so the value has turned round and come back by one, to 2.
    EXPECT_NEAR(Mathf::PingPong(4.0f, 3.0f), 2.0f, 1e-6f);
    EXPECT_NEAR(Mathf::PingPong(1.0f, 3.0f), 1.0f, 1e-6f);
}

TEST(MathfTest, ApproximatelyUsesARelativeTolerance) {
    // Near 1 the tolerance is about 1e-6, which admits a gap of 5e-7 but not 1e-5. Near 1000 it
    // grows to about 1e-3, so a gap of 5e-4 passes.
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 5e-7f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.00001f));
    EXPECT_TRUE(Mathf::Approximately(1000.0f, 1000.0005f));
    EXPECT_TRUE(Mathf::Approximately(0.0f, 0.0f));
    // The floor is eight times the smallest subnormal, so tiny non-zero values differ from zero.
    EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-30f));
    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-3.0f), -1.0f);
}

TEST(MathfSmoothDampTest, ReachesTheTargetWithoutOvershoot) {
    struct Case {
        float from, to, smoothTime, maxSpeed, dt;
    };
    // The rows cover a rising and a falling move, a finite speed cap, a smooth time close to zero
    // and a time step longer than the smooth time.
    const Case cases[] = {
        {0, 10, 0.3f, Mathf::Infinity, 0.01f}, {5, -5, 0.1f, Mathf::Infinity, 0.02f},
        {0, 10, 0.5f, 4.0f, 0.016f},           {0, 1, 1e-6f, Mathf::Infinity, 0.1f},
        {0, 100, 0.2f, Mathf::Infinity, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << " -> " << c.to << " T=" << c.smoothTime);
        float value = c.from;
        float velocity = 0.0f;
        // Multiplying by the direction lets the same two assertions serve rising and falling
        // moves.
        const float direction = c.to > c.from ? 1.0f : -1.0f;
        // The capped row needs the most time by its limit: 10 units at 4 per second take at least
        // 2.5 s, or about 157 frames of 0.016 s, well inside 2000.
        for (int frame = 0; frame < 2000; ++frame) {
            const float next = Mathf::SmoothDamp(value, c.to, velocity, c.smoothTime, c.maxSpeed, c.dt);
            ASSERT_GE((next - value) * direction, 0.0f) << "moved backwards at frame " << frame;
            ASSERT_LE((next - c.to) * direction, 0.0f) << "overshot at frame " << frame;
            // With a cap of 4 and a step of 0.016 a frame may move 0.064 at most; the factor
            // 1.0001 leaves room for float rounding.
            if (c.maxSpeed != Mathf::Infinity) {
                ASSERT_LE(std::fabs(next - value), c.maxSpeed * c.dt * 1.0001f);
            }
            value = next;
        }
        EXPECT_NEAR(value, c.to, 1e-3f);
    }
}

TEST(MathfSmoothDampTest, UnguardedFormulaMatchesItsDefinitionAndMayOvershoot) {
    double value = 0.0;
    double velocity = 0.0;
    const double next = Mathf::SmoothDampUnguarded(value, 1.0, velocity, 0.5, 0.1);
    // The constants follow from the arguments: 2 / 0.5 = 4 and 4 * 0.1 = 0.4. That makes k about
    // 0.670, the new value about 0.062 and the new velocity about 1.07.
    const double omega = 4.0, x = 0.4, k = 1.0 / (1.0 + x + 0.48 * x * x + 0.235 * x * x * x);
    const double s = (0.0 + omega * -1.0) * 0.1;
    EXPECT_DOUBLE_EQ(next, 1.0 + (-1.0 + s) * k);
    EXPECT_DOUBLE_EQ(velocity, (0.0 - omega * s) * k);
    // With a large start velocity towards the target the raw formula passes it; the guarded one stops.
    double rawVelocity = 50.0;
    // Here s = (50 - 4) * 0.1 = 4.6, so the raw result is about 1 + 3.6 * 0.670 = 3.41, far past
    // the target.
    EXPECT_GT(Mathf::SmoothDampUnguarded(0.0, 1.0, rawVelocity, 0.5, 0.1), 1.0);
    float guardedVelocity = 50.0f;
    EXPECT_EQ(Mathf::SmoothDamp(0.0f, 1.0f, guardedVelocity, 0.5f, Mathf::Infinity, 0.1f), 1.0f);
    EXPECT_EQ(guardedVelocity, 0.0f);
}

TEST(MathfSmoothDampTest, AngleTakesTheShortWay) {
    float value = 350.0f;
    float velocity = 0.0f;
    for (int i = 0; i < 500; ++i)
        value = Mathf::SmoothDampAngle(value, 10.0f, velocity, 0.2f, Mathf::Infinity, 0.01f);
    // The angle passes 360 and settles at 350 + 20 = 370, the same direction as 10 without a jump
    // in the value.
    EXPECT_NEAR(value, 370.0f, 1e-2f);
}

TEST(PerlinNoiseTest, StaysInRangeAndIsHalfOnLatticePoints) {
    // Each extreme starts at the opposite end of the range, so the first sample can replace both.
    float lowest = 1.0f, highest = 0.0f;
    for (int i = -300; i <= 300; ++i) {
        for (int j = -300; j <= 300; ++j) {
            const float n = Mathf::PerlinNoise(i * 0.0731f, j * 0.0593f);
            ASSERT_GE(n, 0.0f);
            ASSERT_LE(n, 1.0f);
            lowest = std::fmin(lowest, n);
            highest = std::fmax(highest, n);
        }
    }
    // Not a constant: the noise spans most of its range.
    EXPECT_LT(lowest, 0.2f);
    EXPECT_GT(highest, 0.8f);
    for (int i = -5; i <= 5; ++i) EXPECT_FLOAT_EQ(Mathf::PerlinNoise(static_cast<float>(i), 3.0f), 0.5f);
}

TEST(PerlinNoiseTest, IsContinuousAndDeterministic) {
    // Largest change over a step of 1e-3 anywhere on a grid crossing many cell borders.
    float worst = 0.0f;
    for (float x = -20.0f; x < 20.0f; x += 0.037f) {
        for (float y = -3.0f; y < 3.0f; y += 0.31f) {
            const float n = Mathf::PerlinNoise(x, y);
            worst = std::fmax(worst, std::fabs(Mathf::PerlinNoise(x + 1e-3f, y) - n));
            worst = std::fmax(worst, std::fabs(Mathf::PerlinNoise(x, y + 1e-3f) - n));
            ASSERT_EQ(n, Mathf::PerlinNoise(x, y));
        }
    }
    // A change of 5e-3 over a step of 1e-3 allows a slope of about 5, while a visible jump at a
    // cell border would exceed it.
    EXPECT_LT(worst, 5e-3f);
    // Across an integer border the two sides meet.
    EXPECT_NEAR(Mathf::PerlinNoise(2.0f - 1e-5f, 0.37f), Mathf::PerlinNoise(2.0f + 1e-5f, 0.37f), 1e-4f);
    EXPECT_EQ(Mathf::PerlinNoise(NAN, 1.0f), 0.5f);
    // Floats near 1e9 are 64 apart and have no fractional part, so this checks coordinates far
    // from the origin.
    EXPECT_GE(Mathf::PerlinNoise(1e9f, -1e9f), 0.0f);
}

}  // namespace
}  // namespace engine
