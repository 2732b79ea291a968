/*
 * Builds, inverts and applies 4x4 transforms on column vectors. General algebra such as products,
 * determinants and inverses goes through glm by way of two copying converters, while pose building
 * and the point and vector transforms are written out by hand. Both sides store columns one after
 * another, so converting copies the sixteen floats without reordering them.
 */
#include "engine/math/matrix4x4.h"

#include <cstring>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat4x4.hpp>

namespace engine {

namespace {
glm::mat4 ToGlm(const Matrix4x4& a) {
    return glm::make_mat4(a.m);
}
Matrix4x4 FromGlm(const glm::mat4& g) {
    Matrix4x4 r;
    // Copying sizeof(r.m) bytes relies on both matrices holding sixteen contiguous floats in the
    // same column order.
    std::memcpy(r.m, glm::value_ptr(g), sizeof(r.m));
    return r;
}
}  // namespace

Matrix4x4 Matrix4x4::Translate(Vector3 t) {
    Matrix4x4 r = identity();
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    return r;
}

Matrix4x4 Matrix4x4::Rotate(Quaternion q) {
    return TRS(Vector3::zero(), q, Vector3::one());
}

Matrix4x4 Matrix4x4::Scale(Vector3 s) {
    // A new matrix starts as all zeros, so setting the diagonal is enough.
    Matrix4x4 r;
    r.m[0] = s.x;
    r.m[5] = s.y;
    r.m[10] = s.z;
    r.m[15] = 1.0f;
    return r;
}

Matrix4x4 Matrix4x4::TRS(Vector3 translation, Quaternion rotation, Vector3 scale) {
    // The expansion below gives a pure rotation for a unit quaternion; any other length would leak
    // into the matrix as extra scale or skew.
    const Quaternion q = rotation.normalized();
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    Matrix4x4 r;
    // Each rotation column is multiplied by one scale component, which equals rotation times
    // scale, so the scale acts on a point first.
    r(0, 0) = (1.0f - 2.0f * (yy + zz)) * scale.x;
    r(1, 0) = (2.0f * (xy + wz)) * scale.x;
    r(2, 0) = (2.0f * (xz - wy)) * scale.x;
    r(0, 1) = (2.0f * (xy - wz)) * scale.y;
    r(1, 1) = (1.0f - 2.0f * (xx + zz)) * scale.y;
    r(2, 1) = (2.0f * (yz + wx)) * scale.y;
    r(0, 2) = (2.0f * (xz + wy)) * scale.z;
    r(1, 2) = (2.0f * (yz - wx)) * scale.z;
    r(2, 2) = (1.0f - 2.0f * (xx + yy)) * scale.z;
    r(0, 3) = translation.x;
    r(1, 3) = translation.y;
    r(2, 3) = translation.z;
    r(3, 3) = 1.0f;
    return r;
}

void Matrix4x4::SetColumn(int col, Vector4 v) {
    m[col * 4] = v.x;
    m[col * 4 + 1] = v.y;
    m[col * 4 + 2] = v.z;
    m[col * 4 + 3] = v.w;
}

void Matrix4x4::SetRow(int row, Vector4 v) {
    m[row] = v.x;
    m[4 + row] = v.y;
    m[8 + row] = v.z;
    m[12 + row] = v.w;
}

Matrix4x4 Matrix4x4::inverse() const {
    const glm::mat4 g = ToGlm(*this);
    const float det = glm::determinant(g);
    // The comparison with zero is exact, so a nearly singular matrix is still inverted. NaN and
    // infinite determinants also give the zero matrix.
    if (det == 0.0f || !std::isfinite(det)) return zero();
    return FromGlm(glm::inverse(g));
}

Matrix4x4 Matrix4x4::transpose() const {
    return FromGlm(glm::transpose(ToGlm(*this)));
}

float Matrix4x4::determinant() const {
    return glm::determinant(ToGlm(*this));
}

bool Matrix4x4::isIdentity() const {
    const Matrix4x4 i = identity();
    for (int k = 0; k < 16; ++k) {
        // The match is exact: one rounding error makes the result false, and so does a NaN, while
        // -0 counts as 0.
        if (m[k] != i.m[k]) return false;
    }
    return true;
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
    const Vector4 r = *this * Vector4(p, 1.0f);
    // A w of 0 would divide by zero, so the coordinates are then returned undivided.
    const float w = r.w == 0.0f ? 1.0f : r.w;
    return {r.x / w, r.y / w, r.z / w};
}

Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const {
    const Matrix4x4& a = *this;
    return {a(0, 0) * p.x + a(0, 1) * p.y + a(0, 2) * p.z + a(0, 3),
            a(1, 0) * p.x + a(1, 1) * p.y + a(1, 2) * p.z + a(1, 3),
            a(2, 0) * p.x + a(2, 1) * p.y + a(2, 2) * p.z + a(2, 3)};
}

Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
    const Matrix4x4& a = *this;
    return {a(0, 0) * v.x + a(0, 1) * v.y + a(0, 2) * v.z, a(1, 0) * v.x + a(1, 1) * v.y + a(1, 2) * v.z,
            a(2, 0) * v.x + a(2, 1) * v.y + a(2, 2) * v.z};
}

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
    // The product applies b to a column vector first and a second.
    return FromGlm(ToGlm(a) * ToGlm(b));
}

Vector4 operator*(const Matrix4x4& a, Vector4 v) {
    const glm::vec4 r = ToGlm(a) * glm::vec4(v.x, v.y, v.z, v.w);
    return {r.x, r.y, r.z, r.w};
}

bool operator==(const Matrix4x4& a, const Matrix4x4& b) {
    for (int k = 0; k < 16; ++k) {
        if (a.m[k] != b.m[k]) return false;
    }
    return true;
}

}  // namespace engine
