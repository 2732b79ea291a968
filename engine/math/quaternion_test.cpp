/*
 * Checks rotations mostly by what they do to vectors and by round trips, since q and -q turn every
 * vector alike and raw components would differ. ExpectSameRotation and ExpectNear carry most of
 * the checks, and Wrap360 gives the expected form of read-back angles. The cases run from building
 * and reading Euler angles, through look and from-to rotations, to interpolation, inverse, angles
 * and stepping. The tests share no state, so their order is free. Tolerances are set per check,
 * because some results pass through steps that amplify float rounding.
 */
#include "engine/math/quaternion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << "x";
    EXPECT_NEAR(actual.y, expected.y, tolerance) << "y";
    EXPECT_NEAR(actual.z, expected.z, tolerance) << "z";
}

// Same rotation, whichever sign the quaternion carries. Measured on the rotated axes: the quaternion dot
// product of two float rotations cannot resolve differences below a few hundredths of a degree.
void ExpectSameRotation(Quaternion actual, Quaternion expected, float toleranceDegrees = 0.01f) {
    // Keeps the largest shift of the three axes, because a difference about one axis leaves that
    // axis in place: two rotations that differ only in yaw agree on where up goes. With all three
    // checked, at least one moves by about 0.8 of the true difference or more when that difference
    // is small.
    float worst = 0.0f;
    for (const Vector3 axis : {Vector3::right(), Vector3::up(), Vector3::forward()}) {
        const float apart = Vector3::Distance(actual.normalized() * axis, expected.normalized() * axis);
        // The distance between two unit vectors is a chord, close to the angle in radians when
        // small. An axis that moved by 1 degree gives 0.01745, and times 57.29578 that is 1.0.
        worst = std::fmax(worst, apart * 57.29578f);
    }
    EXPECT_LT(worst, toleranceDegrees)
        << "(" << actual.x << ", " << actual.y << ", " << actual.z << ", " << actual.w << ")";
}

// fmod keeps the sign of its input, so -10 stays -10 and needs the added turn to become 350, while
// 720 gives 0 directly.
float Wrap360(float a) {
    float r = std::fmod(a, 360.0f);
    return r < 0.0f ? r + 360.0f : r;
}

// The three angles are all different and none is zero, so a swapped order would give another
// rotation. The second check turns a vector in nested steps, z innermost, which also ties the
// quaternion product to the rotation of vectors.
TEST(QuaternionEulerTest, EulerAppliesZThenXThenY) {
    const Quaternion qx = Quaternion::AngleAxis(30.0f, Vector3::right());
    const Quaternion qy = Quaternion::AngleAxis(50.0f, Vector3::up());
    const Quaternion qz = Quaternion::AngleAxis(70.0f, Vector3::forward());
    ExpectSameRotation(Quaternion::Euler(30.0f, 50.0f, 70.0f), qy * qx * qz);
    const Vector3 v{0.3f, -0.5f, 0.8f};
    ExpectNear(Quaternion::Euler(30.0f, 50.0f, 70.0f) * v, qy * (qx * (qz * v)), 1e-5f);
}

// Each case turns about one axis only, so a wrong sign shows up on that axis without the order of
// the angles playing a part.
TEST(QuaternionEulerTest, PositiveAnglesFollowTheLeftHandedFrame) {
    struct Case {
        Vector3 euler;
        Vector3 input;
        Vector3 expected;
        const char* why;
    };
    const Case cases[] = {
        {{0, 90, 0}, Vector3::forward(), Vector3::right(), "yaw +90 turns forward to the right"},
        {{90, 0, 0}, Vector3::forward(), Vector3::down(), "pitch +90 points the nose down"},
        {{0, 0, 90}, Vector3::right(), Vector3::up(), "roll +90 lifts the right side up"},
        {{0, 180, 0}, Vector3::forward(), Vector3::back(), "half turn faces backwards"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ExpectNear(Quaternion::Euler(c.euler) * c.input, c.expected, 1e-5f);
    }
}

TEST(QuaternionEulerTest, RoundTripsWithinTheReadBackRange) {
    // Angles whose x lies strictly inside (-90, 90) read back as themselves, wrapped into [0, 360).
    const Vector3 cases[] = {
        {0, 0, 0},         {10, 20, 30},   {-10, -20, -30}, {45, 270, 359}, {89, 1, 2},      {-89, 179, -179},
        {0, 359.5f, 0.5f}, {30, 720, 365}, {5, -360, 0},    {60, 45, 90},   {-45, 135, 225}, {0.25f, 0, 0},
    };
    for (const Vector3& e : cases) {
        SCOPED_TRACE(::testing::Message() << "(" << e.x << ", " << e.y << ", " << e.z << ")");
        const Vector3 back = Quaternion::Euler(e).eulerAngles();
        // The comparison is plain, not around the circle: 359.999 where 0 is expected fails. For
        // the input (30, 720, 365) the expected read-back is (30, 0, 5).
        ExpectNear(back, {Wrap360(e.x), Wrap360(e.y), Wrap360(e.z)}, 2e-3f);
        // The bounds need their own checks, since the tolerance above would accept -0.001 where 0
        // is expected.
        EXPECT_GE(back.x, 0.0f);
        EXPECT_LT(back.x, 360.0f);
        EXPECT_GE(back.y, 0.0f);
        EXPECT_LT(back.y, 360.0f);
        EXPECT_GE(back.z, 0.0f);
        EXPECT_LT(back.z, 360.0f);
    }
}

// Pitch beyond a quarter turn has a second form within the read-back range. For -225.47, adding
// 360 gives 134.53, and 180 - 134.53 = 45.47 has the same sine; the cosine changes sign, which the
// half turns in yaw and roll make up for.
TEST(QuaternionEulerTest, ReadBackExamples) {
    struct Case {
        Vector3 set;
        Vector3 reads;
        const char* why;
    };
    const Case cases[] = {
        {{-225.47f, 0, 0}, {45.47f, 180, 180}, "pitch past the half turn flips yaw and roll"},
        {{135, 0, 0}, {45, 180, 180}, "same rotation written positively"},
        {{-10, 0, 0}, {350, 0, 0}, "small negative pitch wraps to 350"},
        {{0, -90, 0}, {0, 270, 0}, "negative yaw wraps"},
        {{180, 0, 0}, {0, 180, 180}, "upside down reads as yaw and roll half turns"},
        {{0, 0, -0.0001f}, {0, 0, 359.9999f}, "tiny negative roll stays below 360"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ExpectNear(Quaternion::Euler(c.set).eulerAngles(), c.reads, 2e-3f);
    }
}

// At a pitch of 90 or 270 yaw and roll turn about the same line, so only their combination can be
// read back. At 90 it is y - z, so (90, 30, 20) reads as (90, 10, 0); at -90 it is y + z, so (-90,
// 10, 50) reads as (270, 60, 0).
TEST(QuaternionEulerTest, GimbalPoleReadsZeroRollAndKeepsTheRotation) {
    const Vector3 cases[] = {{90, 30, 20}, {-90, 10, 50}, {90, 0, 0}, {270, 200, 10}};
    for (const Vector3& e : cases) {
        SCOPED_TRACE(::testing::Message() << "(" << e.x << ", " << e.y << ", " << e.z << ")");
        const Quaternion q = Quaternion::Euler(e);
        const Vector3 back = q.eulerAngles();
        EXPECT_NEAR(back.z, 0.0f, 1e-4f);
        // The pitch gets a wider tolerance than the roll because asin is steep near 1, where a
        // tiny matrix error becomes a much larger angle error.
        EXPECT_TRUE(std::fabs(back.x - 90.0f) < 1e-2f || std::fabs(back.x - 270.0f) < 1e-2f) << back.x;
        // Yaw and roll may differ from the ones set, so the rebuilt rotation is compared, not the
        // angles.
        ExpectSameRotation(Quaternion::Euler(back), q);
    }
}

// Sweeps 22 * 16 * 14 = 4928 combinations over more than two full turns per axis. The steps do not
// divide 360, so later turns do not repeat the angles of earlier ones.
TEST(QuaternionEulerTest, AnyReadBackRebuildsTheSameRotation) {
    for (float x = -400.0f; x <= 400.0f; x += 37.0f) {
        for (float y = -400.0f; y <= 400.0f; y += 53.0f) {
            for (float z = -400.0f; z <= 400.0f; z += 61.0f) {
                const Quaternion q = Quaternion::Euler(x, y, z);
                const Vector3 back = q.eulerAngles();
                // ASSERT ends the test at the first bad pitch instead of reporting it for
                // thousands of combinations. The extra 0.001 allows for rounding at the poles.
                ASSERT_TRUE(back.x <= 90.001f || back.x >= 269.999f) << back.x;
                ExpectSameRotation(Quaternion::Euler(back), q);
            }
        }
    }
}

TEST(QuaternionTest, AngleAxisNormalisesTheAxisAndZeroAxisIsIdentity) {
    ExpectSameRotation(Quaternion::AngleAxis(90.0f, {0, 5, 0}), Quaternion::Euler(0, 90, 0));
    ExpectSameRotation(Quaternion::AngleAxis(90.0f, Vector3::zero()), Quaternion::identity());
    float angle = 0.0f;
    Vector3 axis;
    // A turn of -40 about an axis equals +40 about the opposite axis. The read-back angle is not
    // negative, so the sign moves into the axis.
    Quaternion::AngleAxis(-40.0f, {1, 1, 0}).ToAngleAxis(angle, axis);
    EXPECT_NEAR(angle, 40.0f, 1e-3f);
    ExpectNear(axis, Vector3{-1, -1, 0}.normalized(), 1e-5f);
}

// The right axis is cross(up, forward), here (0, 1, 0) x (1, 0, 0) = (0, 0, -1). Swapping the
// operands would put it on +z and mirror the frame.
TEST(QuaternionLookRotationTest, IsLeftHanded) {
    const Quaternion q = Quaternion::LookRotation(Vector3::right(), Vector3::up());
    ExpectNear(q * Vector3::forward(), Vector3::right(), 1e-5f);
    ExpectNear(q * Vector3::up(), Vector3::up(), 1e-5f);
    // Facing +x with y up, the object's right hand points to -z.
    ExpectNear(q * Vector3::right(), Vector3::back(), 1e-5f);
    ExpectNear(q.eulerAngles(), {0, 90, 0}, 1e-3f);
    ExpectSameRotation(Quaternion::LookRotation(Vector3::forward()), Quaternion::identity());
}

TEST(QuaternionLookRotationTest, ForwardFollowsAndUpStaysOnTheHintSide) {
    const Vector3 forwards[] = {{1, 2, 3}, {-4, 0.5f, -1}, {0, -1, 0.01f}, {0.2f, 0, -9}};
    const Vector3 ups[] = {Vector3::up(), {0, 0, 1}, {1, 1, 0}};
    for (const Vector3& f : forwards) {
        for (const Vector3& u : ups) {
            const Quaternion q = Quaternion::LookRotation(f, u);
            ExpectNear(q * Vector3::forward(), f.normalized(), 1e-4f);
            const Vector3 upOut = q * Vector3::up();
            EXPECT_NEAR(Vector3::Dot(upOut, f.normalized()), 0.0f, 1e-4f);
            // A hint parallel to forward spans no plane with it, so the side and plane checks
            // would mean nothing. The closest pair here, (0, -1, 0.01) with world up, has a cross
            // product of length 0.01 and is still checked.
            if (Vector3::Cross(u, f).magnitude() > 1e-3f) {
                EXPECT_GT(Vector3::Dot(upOut, u), 0.0f);
                // up hint, forward and the result's up lie in one plane.
                EXPECT_NEAR(Vector3::Dot(Vector3::Cross(u, f).normalized(), upOut), 0.0f, 1e-4f);
            }
        }
    }
}

// With a parallel hint the roll about forward is not determined by the inputs, so only the forward
// direction is checked. The input (0, -3, 0) also shows that its length does not matter.
TEST(QuaternionLookRotationTest, DegenerateInputs) {
    ExpectSameRotation(Quaternion::LookRotation(Vector3::zero()), Quaternion::identity());
    // Forward parallel to the up hint still points forward where asked.
    ExpectNear(Quaternion::LookRotation(Vector3::up(), Vector3::up()) * Vector3::forward(), Vector3::up(),
               1e-5f);
    ExpectNear(Quaternion::LookRotation({0, -3, 0}, Vector3::up()) * Vector3::forward(), Vector3::down(),
               1e-5f);
}

TEST(QuaternionTest, FromToRotation) {
    struct Case {
        Vector3 from;
        Vector3 to;
    };
    // The second pair is parallel with different lengths, and the last three are opposite.
    // Opposite vectors have a zero cross product, so it cannot supply the turning axis.
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 0}},  {{0, 0, 2}, {0, 0, 5}},  {{1, 2, 3}, {-3, 1, 0.5f}},
        {{0, 1, 0}, {0, -1, 0}}, {{1, 0, 0}, {-1, 0, 0}}, {{0.3f, -1, 0.2f}, {-0.3f, 1, -0.2f}},
    };
    for (const Case& c : cases) {
        const Quaternion q = Quaternion::FromToRotation(c.from, c.to);
        // Directions are compared, not the vectors themselves, because a rotation keeps length:
        // (0, 0, 2) can never become (0, 0, 5).
        ExpectNear(q * c.from.normalized(), c.to.normalized(), 1e-4f);
        EXPECT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-5f);
    }
    ExpectSameRotation(Quaternion::FromToRotation(Vector3::zero(), Vector3::up()), Quaternion::identity());
}

TEST(QuaternionTest, SlerpTakesTheShortArcAndClampsT) {
    const Quaternion a = Quaternion::identity();
    const Quaternion b = Quaternion::AngleAxis(90.0f, Vector3::up());
    ExpectSameRotation(Quaternion::Slerp(a, b, 0.5f), Quaternion::AngleAxis(45.0f, Vector3::up()));
    ExpectSameRotation(Quaternion::Slerp(a, b, 2.0f), b);
    ExpectSameRotation(Quaternion::Slerp(a, b, -1.0f), a);
    // Without clamping, t = 2 carries on past b at the same rate, so 90 degrees becomes 180.
    ExpectSameRotation(Quaternion::SlerpUnclamped(a, b, 2.0f), Quaternion::AngleAxis(180.0f, Vector3::up()));
    // The same end rotation written with the opposite sign still interpolates the short way.
    const Quaternion negB{-b.x, -b.y, -b.z, -b.w};
    // The dot product of a and negB is about -0.707. If the negative sign were not handled, the
    // halfway point would lie 135 degrees the other way round instead of at 45.
    ExpectSameRotation(Quaternion::Slerp(a, negB, 0.5f), Quaternion::AngleAxis(45.0f, Vector3::up()));
    ExpectSameRotation(Quaternion::Lerp(a, negB, 1.0f), b);
    // Equal ends have a zero angle between them, where the usual sine-weighted formula would
    // divide by zero.
    ExpectSameRotation(Quaternion::Slerp(b, b, 0.3f), b);
}

TEST(QuaternionTest, InverseUndoesTheRotation) {
    const Quaternion q = Quaternion::Euler(20, -130, 75);
    ExpectSameRotation(q * Quaternion::Inverse(q), Quaternion::identity());
    ExpectSameRotation(Quaternion::Inverse(q) * q, Quaternion::identity());
    const Vector3 v{1, -2, 3};
    ExpectNear(Quaternion::Inverse(q) * (q * v), v, 1e-4f);
}

TEST(QuaternionTest, AngleBetweenRotations) {
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), Quaternion::Euler(0, 90, 0)), 90.0f, 1e-3f);
    // The shorter way from 10 to 350 degrees crosses zero, so the answer is 20 and not 340.
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Euler(0, 10, 0), Quaternion::Euler(0, 350, 0)), 20.0f, 1e-2f);
    EXPECT_EQ(Quaternion::Angle(Quaternion::Euler(10, 20, 30), Quaternion::Euler(10, 20, 30)), 0.0f);
}

// Small turns read back as themselves: the angle from atan2 of the vector part and w, a unit axis,
// and a step towards a target that never goes further than asked.
TEST(QuaternionTest, SmallRotationsReadBackExactly) {
    const Vector3 axis = Vector3{1, 2, -2}.normalized();
    for (float degrees : {20.0f, 1.0f, 0.16f, 0.05f, 0.01f, 0.001f}) {
        SCOPED_TRACE(degrees);
        const Quaternion turn = Quaternion::AngleAxis(degrees, axis);
        float angle = 0.0f;
        Vector3 readAxis;
        turn.ToAngleAxis(angle, readAxis);
        // The tolerance shrinks with the angle, so the smallest turns are tested as strictly as
        // the large ones. At 0.001 degrees the cosine of the half angle differs from 1 by about
        // 4e-11, which a float cannot hold, so the angle has to come from the vector part.
        EXPECT_NEAR(angle, degrees, degrees * 1e-3f);
        EXPECT_NEAR(readAxis.magnitude(), 1.0f, 1e-6f) << "the axis is a unit vector";
        ExpectNear(readAxis, axis, 1e-3f);

        const Quaternion from = Quaternion::Euler(10, 20, 30);
        const Quaternion to = turn * from;
        EXPECT_NEAR(Quaternion::Angle(from, to), degrees, degrees * 1e-2f);
        const float step = degrees / 4;
        const Quaternion stepped = Quaternion::RotateTowards(from, to, step);
        // For 20 degrees the step is 5 and 15 should remain. The 1 percent margin covers rounding
        // only.
        EXPECT_LE(Quaternion::Angle(from, stepped), step * 1.01f) << "never more than the step";
        EXPECT_NEAR(Quaternion::Angle(stepped, to), degrees - step, degrees * 2e-2f);
    }
}

TEST(QuaternionTest, RotateTowardsStepsAndLands) {
    const Quaternion from = Quaternion::identity();
    const Quaternion to = Quaternion::Euler(0, 90, 0);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::RotateTowards(from, to, 30.0f), from), 30.0f, 1e-2f);
    // A step larger than the remaining 90 degrees lands on the target and does not pass it.
    ExpectSameRotation(Quaternion::RotateTowards(from, to, 500.0f), to);
}

TEST(QuaternionTest, NormalizeOfZeroIsIdentity) {
    ExpectSameRotation(Quaternion::Normalize({0, 0, 0, 0}), Quaternion::identity());
    // The input has length sqrt(8), about 2.83, so the result is about (0, 0.707, 0, 0.707).
    const Quaternion n = Quaternion::Normalize({0, 2, 0, 2});
    EXPECT_NEAR(Quaternion::Dot(n, n), 1.0f, 1e-6f);
}

TEST(QuaternionTest, EqualityIgnoresSign) {
    const Quaternion q = Quaternion::Euler(10, 20, 30);
    // The extra parentheses stop the macro from splitting its argument at the commas inside the
    // braces.
    EXPECT_EQ(q, (Quaternion{-q.x, -q.y, -q.z, -q.w}));
    EXPECT_NE(q, Quaternion::identity());
}

}  // namespace
}  // namespace engine
