/*
 * Checks matrices against the same work done step by step with vectors and quaternions. Poses,
 * products and inverses are each applied to a sample point, and the result must match within a
 * small tolerance. Exact comparison is kept for values that involve no rounding.
 */
#include "engine/math/matrix4x4.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << "x";
    EXPECT_NEAR(actual.y, expected.y, tolerance) << "y";
    EXPECT_NEAR(actual.z, expected.z, tolerance) << "z";
}

TEST(Matrix4x4Test, TrsScalesThenRotatesThenTranslates) {
    const Vector3 t{1, 2, 3};
    const Quaternion r = Quaternion::Euler(10, 40, -25);
    // Uneven factors make the order visible: rotating before scaling would give a different point.
    const Vector3 s{2, 0.5f, -3};
    const Matrix4x4 m = Matrix4x4::TRS(t, r, s);
    const Vector3 p{0.7f, -1.2f, 4};
    ExpectNear(m.MultiplyPoint3x4(p), t + r * Vector3::Scale(s, p));
    ExpectNear(m.MultiplyPoint(p), t + r * Vector3::Scale(s, p));
    ExpectNear(m.MultiplyVector(p), r * Vector3::Scale(s, p));
    ExpectNear(m.GetPosition(), t);
    ExpectNear(Vector3(m.GetColumn(3)), t);
    EXPECT_EQ(m(3, 3), 1.0f);
}

TEST(Matrix4x4Test, ProductComposesRightToLeft) {
    const Matrix4x4 a = Matrix4x4::TRS({1, 0, 0}, Quaternion::Euler(0, 90, 0), Vector3::one());
    const Matrix4x4 b = Matrix4x4::TRS({0, 0, 2}, Quaternion::identity(), {2, 2, 2});
    const Vector3 p{1, 1, 1};
    ExpectNear((a * b).MultiplyPoint3x4(p), a.MultiplyPoint3x4(b.MultiplyPoint3x4(p)));
    ExpectNear(Vector3(a * Vector4(p, 1.0f)), a.MultiplyPoint3x4(p));
}

TEST(Matrix4x4Test, InverseUndoesAndSingularGivesZero) {
    const Matrix4x4 m = Matrix4x4::TRS({5, -2, 1}, Quaternion::Euler(33, 12, 80), {1, 2, 4});
    const Vector3 p{3, 2, 1};
    ExpectNear(m.inverse().MultiplyPoint3x4(m.MultiplyPoint3x4(p)), p);
    const Matrix4x4 product = m * m.inverse();
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) EXPECT_NEAR(product(row, col), row == col ? 1.0f : 0.0f, 1e-5f);
    }
    // A y scale of 0 flattens space into a plane, so the determinant is 0 and no inverse exists.
    EXPECT_EQ(Matrix4x4::TRS({1, 1, 1}, Quaternion::identity(), {1, 0, 1}).inverse(), Matrix4x4::zero());
}

TEST(Matrix4x4Test, MultiplyPointDividesByW) {
    Matrix4x4 m = Matrix4x4::identity();
    // This bottom row copies z into w. The point (2, 4, 2) gets w = 2 and becomes (1, 2, 1), while
    // the affine version ignores the row and returns it unchanged.
    m.SetRow(3, {0, 0, 1, 0});
    ExpectNear(m.MultiplyPoint({2, 4, 2}), {1, 2, 1});
    ExpectNear(m.MultiplyPoint3x4({2, 4, 2}), {2, 4, 2});
}

}  // namespace
}  // namespace engine
