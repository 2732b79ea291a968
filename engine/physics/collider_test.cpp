/*
 * Checks collider geometry and ray distances against numbers worked out by hand. Each test builds
 * its objects with the support helpers or GameObject::Create, then asks either the collider itself
 * or the static Physics queries; no test runs a simulation step. The raycast tests change a size,
 * a scale or a position between casts and expect the next cast to see it, which works because
 * Physics syncs each world's transforms before it casts.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/capsule_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_test_support.h"

namespace engine {
namespace {

using namespace physics_testing;

// GoogleTest constructs a fresh fixture for each test, so Runtime::Get() has run before the test
// body creates its first object.
class ColliderTest : public ::testing::Test {
  protected:
    Runtime& runtime = Runtime::Get();
};

// The tolerance holds for each axis by itself, not for the distance between the points, so a
// failure shows which component is off.
void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST_F(ColliderTest, ClosestPointOnASphere) {
    GameObject& ball = MakeSphere("Ball", {1.0f, 2.0f, 3.0f}, 0.5f, false);
    // Scale 2 turns the radius of 0.5 into a world radius of 1, which the expected points below
    // rely on.
    ball.transform().SetLocalScale({2.0f, 2.0f, 2.0f});
    Collider& c = *ball.GetComponent<Collider>();
    struct Case {
        const char* name;
        Vector3 query;
        Vector3 expected;
    };
    // In the diagonal case the offset from the centre is (3, 4, 0) with length 5, so the surface
    // point lies at the centre plus (0.6, 0.8, 0) times radius 1.
    const Case cases[] = {
        {"outside along x: the surface at radius 1", {5, 2, 3}, {2, 2, 3}},
        {"outside on a diagonal", {1 + 3, 2 + 4, 3}, {1 + 0.6f, 2 + 0.8f, 3}},
        {"inside: the point itself", {1.5f, 2, 3}, {1.5f, 2, 3}},
        {"on the surface", {1, 3, 3}, {1, 3, 3}},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        ExpectNear(c.ClosestPoint(t.query), t.expected);
    }
}

TEST_F(ColliderTest, ClosestPointOnATurnedScaledOffsetBox) {
    GameObject& box = MakeBox("Box", {0.0f, 0.0f, 0.0f}, {1.0f, 2.0f, 1.0f}, false);
    box.transform().SetRotation(Quaternion::Euler(0.0f, 90.0f, 0.0f));
    box.transform().SetLocalScale({2.0f, 1.0f, 1.0f});
    box.GetComponent<BoxCollider>()->SetCenter({0.5f, 0.0f, 0.0f});
    Collider& c = *box.GetComponent<Collider>();
    // Local x (scaled 2, size 1 → half 1, centre at 1) turns to world -z: the box spans z -2..0,
    // x -0.5..0.5, y -1..1.
    struct Case {
        const char* name;
        Vector3 query;
        Vector3 expected;
    };
    // The box is aligned with the world axes after the quarter turn, so each coordinate is clamped
    // by itself: (3, 3, 3) gives x 0.5, y 1 and z 0.
    const Case cases[] = {
        {"in front: the face at z = 0", {0, 0, 5}, {0, 0, 0}},
        {"behind: the face at z = -2", {0, 0, -5}, {0, 0, -2}},
        {"off a corner", {3, 3, 3}, {0.5f, 1, 0}},
        {"inside", {0.1f, 0.2f, -1}, {0.1f, 0.2f, -1}},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        ExpectNear(c.ClosestPoint(t.query), t.expected);
    }
    // After a quarter turn the bounds match the box exactly; at other angles they would be larger
    // than it.
    const Bounds b = c.bounds();
    ExpectNear(b.min(), {-0.5f, -1.0f, -2.0f});
    ExpectNear(b.max(), {0.5f, 1.0f, 0.0f});
    ExpectNear(c.ClosestPointOnBounds({9, 9, 9}), {0.5f, 1.0f, 0.0f});
}

TEST_F(ColliderTest, ClosestPointOnACapsuleAndAHull) {
    GameObject& pill = GameObject::Create("Pill");
    auto& capsule = pill.AddComponent<CapsuleCollider>();
    capsule.SetRadius(0.5f);
    capsule.SetHeight(3.0f);
    capsule.SetDirection(0);
    // Segment from x = -1 to 1.
    ExpectNear(capsule.ClosestPoint({0, 5, 0}), {0, 0.5f, 0});
    // The half height of 1.5 includes the cap: the segment ends at x = 1 and the radius adds 0.5.
    ExpectNear(capsule.ClosestPoint({5, 0, 0}), {1.5f, 0, 0});
    ExpectNear(capsule.ClosestPoint({0.9f, 0.1f, 0}), {0.9f, 0.1f, 0});

    GameObject& rock = GameObject::Create("Rock");
    rock.transform().SetPosition({10, 0, 0});
    auto& hull = rock.AddComponent<MeshCollider>();
    // Eight corners of a cube with side 2, plus its centre. The centre lies inside the hull and
    // must not change the shape.
    hull.SetVertices({{-1, -1, -1},
                      {1, -1, -1},
                      {-1, 1, -1},
                      {1, 1, -1},
                      {-1, -1, 1},
                      {1, -1, 1},
                      {-1, 1, 1},
                      {1, 1, 1},
                      {0, 0, 0}});
    // With the object at x = 10 the hull's face is at x = 11. The point is matched less tightly
    // here than for the other shapes.
    ExpectNear(hull.ClosestPoint({14, 0.5f, 0}), {11, 0.5f, 0}, 1e-3f);
    ExpectNear(hull.ClosestPoint({10.2f, 0.3f, 0}), {10.2f, 0.3f, 0});
}

TEST_F(ColliderTest, ZeroSizeBoxGetsTheMinimumThickness) {
    GameObject& floor = MakeFloor();
    const Bounds b = floor.GetComponent<Collider>()->bounds();
    // The minimum applies to the flat axis alone; x keeps its full 100 units.
    EXPECT_NEAR(b.size().y, BoxCollider::kMinimumThickness, 1e-6f);
    EXPECT_NEAR(b.size().x, 100.0f, 1e-4f);
}

TEST_F(ColliderTest, ResizingAtRunTimeReachesTheWorld) {
    GameObject& zone = MakeBox("Zone", {0, 0, 0}, {1, 1, 1}, false);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, -10}, Vector3::forward(), hit));
    // The near face is at z = -0.5, so a ray from z = -10 travels 9.5.
    EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
    zone.GetComponent<BoxCollider>()->SetSize({4, 4, 4});
    ASSERT_TRUE(Physics::Raycast({0, 0, -10}, Vector3::forward(), hit));
    // Size 4 moves the near face to z = -2, which leaves 8.
    EXPECT_NEAR(hit.distance, 8.0f, 1e-3f);
    zone.transform().SetLocalScale({1, 1, 0.5f});
    ASSERT_TRUE(Physics::Raycast({0, 0, -10}, Vector3::forward(), hit));
    // The scale multiplies the new size: 4 * 0.5 = 2, so the face is at z = -1 and the distance is
    // 9.
    EXPECT_NEAR(hit.distance, 9.0f, 1e-3f);
}

TEST_F(ColliderTest, InstantiatedCollidersJoinTheWorldOnTheirOwn) {
    GameObject& ball = MakeSphere("Ball", {0.0f, 0.0f, 5.0f}, 0.5f, false);
    GameObject& copy = Instantiate(ball);
    // The copy now stands in front of the original at z = 5, so the closest hit tells whether it
    // has joined the world.
    copy.transform().SetPosition({0.0f, 0.0f, 2.0f});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::forward(), hit));
    EXPECT_EQ(hit.collider(), copy.GetComponent<Collider>());
    // Immediate destruction has to take the copy out of the world before the next cast, which then
    // reaches the original behind it.
    GameObject::DestroyImmediate(copy);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::forward(), hit));
    EXPECT_EQ(hit.collider(), ball.GetComponent<Collider>());
}

TEST_F(ColliderTest, MeshWithoutVerticesTakesNoPart) {
    GameObject& empty = GameObject::Create("Empty");
    empty.AddComponent<MeshCollider>();
    EXPECT_FALSE(Physics::Raycast({0, 0, -5}, Vector3::forward()));
    // With no vertices there is nothing to enclose, so the bounds are expected to have zero size.
    EXPECT_EQ(empty.GetComponent<Collider>()->bounds().size(), Vector3::zero());
}

}  // namespace
}  // namespace engine
