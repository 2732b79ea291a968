/*
 * Checks planes, boxes and rects against small cases worked out by hand. Many sit right on a
 * border, such as a touching face, a shared edge or an origin on the plane, because the types
 * differ there: box faces count as inside, while the far edges of a rect do not.
 */
#include <gtest/gtest.h>

#include "engine/math/bounds.h"
#include "engine/math/plane.h"
#include "engine/math/rect.h"

namespace engine {
namespace {

TEST(PlaneTest, RaycastHitsInFrontOnly) {
    const Plane ground(Vector3::up(), Vector3::zero());
    struct Case {
        Ray ray;
        bool hit;
        float enter;
        const char* why;
    };
    // The slanted ray drops 5 while moving 5 sideways, so its length is 5 * sqrt(2) = 7.071. That
    // holds only when the distance is measured along a unit direction.
    const Case cases[] = {
        {Ray({0, 5, 0}, {0, -1, 0}), true, 5.0f, "straight down"},
        {Ray({0, 5, 0}, {0, -1, 1}), true, 7.0710678f, "slanted, distance along the ray"},
        {Ray({0, 5, 0}, {0, 1, 0}), false, -5.0f, "plane behind the origin"},
        {Ray({0, 5, 0}, {1, 0, 0}), false, 0.0f, "parallel"},
        {Ray({0, 0, 0}, {0, -1, 0}), false, 0.0f, "origin on the plane"},
        {Ray({0, -2, 0}, {0, 1, 0}), true, 2.0f, "from below"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Starting from an odd value shows that Raycast writes enter on misses as well as on hits.
        float enter = 123.0f;
        EXPECT_EQ(ground.Raycast(c.ray, enter), c.hit);
        EXPECT_NEAR(enter, c.enter, 1e-4f);
    }
    const Plane offset(Vector3::up(), Vector3{0, 2, 0});
    float enter = 0.0f;
    ASSERT_TRUE(offset.Raycast(Ray({1, 5, 1}, Vector3::down()), enter));
    EXPECT_NEAR(enter, 3.0f, 1e-5f);
}

TEST(PlaneTest, ZeroNormalReadsAsParallel) {
    // With a zero normal the ray's dot product is 0, so Raycast takes its parallel branch and
    // replaces the 9 with 0.
    const Plane degenerate(Vector3::zero(), Vector3{0, 1, 0});
    float enter = 9.0f;
    EXPECT_FALSE(degenerate.Raycast(Ray({0, 5, 0}, Vector3::down()), enter));
    EXPECT_EQ(enter, 0.0f);
}

TEST(PlaneTest, DistancesSidesAndClosestPoint) {
    // The normal has length 2 on purpose: without normalizing, the distances below would come out
    // doubled.
    const Plane p(Vector3{0, 0, 2}, Vector3{0, 0, 3});
    EXPECT_NEAR(p.GetDistanceToPoint({1, 1, 5}), 2.0f, 1e-6f);
    EXPECT_TRUE(p.GetSide({0, 0, 4}));
    EXPECT_FALSE(p.GetSide({0, 0, 1}));
    EXPECT_TRUE(p.SameSide({0, 0, 1}, {5, 5, 2}));
    EXPECT_EQ(p.ClosestPointOnPlane({1, 2, 9}), Vector3(1, 2, 3));
    EXPECT_NEAR(p.flipped().GetDistanceToPoint({1, 1, 5}), -2.0f, 1e-6f);
    const Plane three({0, 0, 0}, {0, 1, 0}, {1, 0, 0});
    // (0, 1, 0) cross (1, 0, 0) is (0, 0, -1).
    EXPECT_EQ(three.normal, Vector3::back());
}

TEST(BoundsTest, EncapsulateContainsAndClosestPoint) {
    Bounds b({0, 0, 0}, {2, 2, 2});
    EXPECT_TRUE(b.Contains({1, 1, 1})) << "faces count as inside";
    EXPECT_FALSE(b.Contains({1.01f, 0, 0}));
    // Only the high x face moves, from 1 to 3, which shifts the centre to x = 1.
    b.Encapsulate(Vector3{3, 0, 0});
    EXPECT_EQ(b.min(), Vector3(-1, -1, -1));
    EXPECT_EQ(b.max(), Vector3(3, 1, 1));
    EXPECT_EQ(b.center, Vector3(1, 0, 0));
    b.Encapsulate(Bounds({0, 5, 0}, {1, 1, 1}));
    EXPECT_EQ(b.max(), Vector3(3, 5.5f, 1));
    EXPECT_EQ(b.ClosestPoint({10, 0, -10}), Vector3(3, 0, -1));
    EXPECT_EQ(b.ClosestPoint({0.5f, 0.5f, 0.5f}), Vector3(0.5f, 0.5f, 0.5f));
    // The nearest face is at x = 3, so the gap is 2 and its square 4.
    EXPECT_NEAR(b.SqrDistance({5, 0, 0}), 4.0f, 1e-6f);
    // The box measures 4 by 6.5 by 2 here, and each side grows by 2.
    b.Expand(2.0f);
    EXPECT_EQ(b.size(), Vector3(6, 8.5f, 4));
}

TEST(BoundsTest, IntersectsAndRay) {
    const Bounds b({0, 0, 0}, {2, 2, 2});
    EXPECT_TRUE(b.Intersects(Bounds({2, 0, 0}, {2, 2, 2}))) << "touching faces intersect";
    EXPECT_FALSE(b.Intersects(Bounds({2.5f, 0, 0}, {0.5f, 0.5f, 0.5f})));
    float distance = 0.0f;
    ASSERT_TRUE(b.IntersectRay(Ray({-5, 0, 0}, Vector3::right()), distance));
    EXPECT_NEAR(distance, 4.0f, 1e-5f);
    ASSERT_TRUE(b.IntersectRay(Ray({0, 0, 0}, Vector3::up()), distance));
    EXPECT_EQ(distance, 0.0f);
    // The ray runs parallel to the y faces at height 3, outside the box's -1 to 1, so that axis
    // alone rejects it.
    EXPECT_FALSE(b.IntersectRay(Ray({-5, 3, 0}, Vector3::right())));
    // Both x crossings are negative, -6 and -4, so the far one falls below the starting 0.
    EXPECT_FALSE(b.IntersectRay(Ray({5, 0, 0}, Vector3::right()))) << "box behind the ray";
}

TEST(RectTest, EdgesContainsAndOverlaps) {
    const Rect r(10, 20, 100, 50);
    EXPECT_EQ(r.xMax(), 110.0f);
    EXPECT_EQ(r.center(), Vector2(60, 45));
    EXPECT_TRUE(r.Contains({10, 20}));
    EXPECT_FALSE(r.Contains({110, 30})) << "the far edge is outside";
    EXPECT_TRUE(Rect(10, 10, -5, -5).Contains({7, 7})) << "negative size counts from the far corner";
    EXPECT_TRUE(r.Overlaps(Rect(100, 60, 50, 50)));
    EXPECT_FALSE(r.Overlaps(Rect(110, 20, 5, 5))) << "touching edges do not overlap";
    EXPECT_EQ(Rect::MinMaxRect(1, 2, 4, 8), Rect(1, 2, 3, 6));
    EXPECT_EQ(Rect::NormalizedToPoint(r, {0.5f, 1.0f}), Vector2(60, 70));
    // x is 25 / 100. y would be 75 / 50 = 1.5 and is clamped to 1.
    EXPECT_EQ(Rect::PointToNormalized(r, {35, 95}), Vector2(0.25f, 1.0f));
}

}  // namespace
}  // namespace engine
