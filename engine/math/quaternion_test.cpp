#include "engine/math/quaternion.h"

#include <gtest/gtest.h>

#include "engine/math/matrix4x4.h"

namespace engine {
namespace {

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(QuaternionTest, ReadBackOfANegativePitchBeyondTheHalfTurn) {
    ExpectNear(Quaternion::Euler(-225.47f, 0.0f, 0.0f).eulerAngles(), {45.47f, 180.0f, 180.0f});
}

}  // namespace
}  // namespace engine
