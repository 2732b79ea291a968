/*
 * Checks Transform against poses worked out by hand and against its own inverse operations. The
 * tests share a fixture with a moved, turned and scaled parent and one child, so a wrong order of
 * scale, rotation and translation shows up in the numbers. World reads, conversions, reparenting,
 * Euler angles, rotation, LookAt and change marks are covered in turn.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/runtime.h"

namespace engine {
namespace {

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// q and -q are the same rotation, hence the absolute value. The dot of unit quaternions is the
// cosine of half the angle between them, so this tolerance lets through about half a degree.
void ExpectSameRotation(Quaternion a, Quaternion b) {
    EXPECT_NEAR(std::abs(Quaternion::Dot(a, b)), 1.0f, 1e-5f);
}

class TransformTest : public ::testing::Test {
  protected:
    void SetUp() override {
        parent.SetLocalPosition({1, 2, 3});
        parent.SetLocalRotation(Quaternion::Euler(0, 90, 0));
        parent.SetLocalScale({2, 2, 2});
        child.SetLocalPosition({1, 0, 0});
    }
    // Declaration order matters: child's initializer uses parent, and members are initialized in
    // the order they are declared.
    Transform& parent = GameObject::Create("parent").transform();
    Transform& child = GameObject::Create("child", parent.gameObject()).transform();
};

// The child's (1, 0, 0) is scaled to (2, 0, 0), turned to (0, 0, -2) and moved by (1, 2, 3) to
// reach (1, 2, 1).
TEST_F(TransformTest, WorldPoseComesThroughTheParentChain) {
    // Left-handed, Y up: a quarter turn about +Y takes +X to -Z.
    ExpectNear(child.position(), {1, 2, 1});
    ExpectSameRotation(child.rotation(), Quaternion::Euler(0, 90, 0));
    ExpectNear(child.right(), {0, 0, -1});
    ExpectNear(child.forward(), {1, 0, 0});
    ExpectNear(child.up(), {0, 1, 0});
    ExpectNear(child.lossyScale(), {2, 2, 2});

    // Backwards: minus the parent's position leaves (0, 0, 4), the inverse turn gives (-4, 0, 0),
    // and halving gives (-2, 0, 0).
    child.SetPosition({1, 2, 7});
    ExpectNear(child.localPosition(), {-2, 0, 0});
    child.SetRotation(Quaternion::identity());
    ExpectSameRotation(child.localRotation(), Quaternion::Euler(0, -90, 0));
    ExpectSameRotation(child.rotation(), Quaternion::identity());
}

TEST_F(TransformTest, PointDirectionAndVectorConversionsRoundTrip) {
    // With unequal axes, scaling after rotating would give a different result from scaling before
    // it; a uniform scale would hide such a mix-up.
    parent.SetLocalScale({2, 3, 4});
    const Vector3 samples[] = {{0, 0, 0}, {1, -2, 0.5f}, {-3, 4, 10}};
    for (Vector3 p : samples) {
        ExpectNear(child.InverseTransformPoint(child.TransformPoint(p)), p);
        ExpectNear(child.InverseTransformDirection(child.TransformDirection(p)), p);
        ExpectNear(child.InverseTransformVector(child.TransformVector(p)), p);
        ExpectNear(child.localToWorldMatrix().MultiplyPoint3x4(p), child.TransformPoint(p));
        // Inverting the matrix adds rounding error, so the tolerance is wider here.
        ExpectNear(child.worldToLocalMatrix().MultiplyPoint3x4(child.TransformPoint(p)), p, 1e-3f);
    }
    // Directions ignore scale and position; vectors take scale but not position.
    ExpectNear(child.TransformDirection({1, 0, 0}), {0, 0, -1});
    ExpectNear(child.TransformVector({1, 0, 0}), {0, 0, -2});
    ExpectNear(child.TransformPoint({0, 0, 0}), child.position());
}

TEST_F(TransformTest, SetParentKeepsTheWorldPoseOrTheLocalPose) {
    Transform& other = GameObject::Create("other").transform();
    other.SetLocalPosition({-5, 0, 0});
    other.SetLocalRotation(Quaternion::Euler(30, 0, 0));
    other.SetLocalScale({0.5f, 0.5f, 0.5f});

    const Vector3 worldPosition = child.position();
    const Quaternion worldRotation = child.rotation();
    child.SetParent(&other, true);
    EXPECT_EQ(child.parent(), &other);
    ExpectNear(child.position(), worldPosition);
    ExpectSameRotation(child.rotation(), worldRotation);
    // The new parent halves sizes, so the child's local scale has to become 4 to stay at 2 in the
    // world.
    ExpectNear(child.lossyScale(), {2, 2, 2});

    const Vector3 local = child.localPosition();
    // With false the local values stay, so the world position becomes whatever the first parent
    // makes of them.
    child.SetParent(&parent, false);
    ExpectNear(child.localPosition(), local);
    ExpectNear(child.position(), parent.TransformPoint(local));

    child.SetParent(nullptr, true);
    EXPECT_EQ(child.parent(), nullptr);
    ExpectNear(child.position(), parent.TransformPoint(local));
    EXPECT_EQ(&child.root(), &child);
}

// Tries a descendant and then the object itself; each attempt logs one error and leaves both links
// as they were.
TEST_F(TransformTest, SetParentToItselfOrADescendantIsRefused) {
    LogCapture log;
    parent.SetParent(&child);
    parent.SetParent(&parent);
    EXPECT_EQ(parent.parent(), nullptr);
    EXPECT_EQ(child.parent(), &parent);
    EXPECT_EQ(log.Count(LogLevel::Error), 2u);
}

TEST_F(TransformTest, EulerAnglesReadBackInZeroTo360) {
    child.SetLocalEulerAngles({-225.47f, 0, 0});
    // -225.47 equals 134.53 degrees of pitch. Beyond 90 it reads back as 180 - 134.53 = 45.47,
    // with yaw and roll turned by 180.
    ExpectNear(child.localEulerAngles(), {45.47f, 180, 180}, 1e-2f);
    child.SetLocalEulerAngles({-10, 370, 0});
    ExpectNear(child.localEulerAngles(), {350, 10, 0}, 1e-2f);
    child.SetEulerAngles({0, 45, 0});
    ExpectNear(child.eulerAngles(), {0, 45, 0}, 1e-2f);
    // A world yaw of 45 under a parent at 90 is -45 locally, read back as 315.
    ExpectNear(child.localEulerAngles(), {0, 315, 0}, 1e-2f);
}

TEST_F(TransformTest, RotateInOwnSpaceOrWorldSpace) {
    // The roll of 90 degrees separates the child's own axes from the parent's, so multiplying on
    // the wrong side would be noticed.
    child.SetLocalRotation(Quaternion::Euler(0, 0, 90));
    const Quaternion start = child.rotation();
    child.Rotate(Vector3(1, 0, 0), 30, Space::Self);
    ExpectSameRotation(child.rotation(), start * Quaternion::AngleAxis(30, {1, 0, 0}));

    const Quaternion before = child.rotation();
    child.Rotate({0, 45, 0}, Space::World);
    ExpectSameRotation(child.rotation(), Quaternion::Euler(0, 45, 0) * before);

    Transform& spinner = GameObject::Create("spinner").transform();
    spinner.SetPosition({1, 0, 0});
    spinner.RotateAround({0, 0, 0}, {0, 1, 0}, 90);
    ExpectNear(spinner.position(), {0, 0, -1});
}

TEST_F(TransformTest, LookAtPointsForwardAtTheTargetWithTheUpHint) {
    Transform& eye = GameObject::Create("eye").transform();
    eye.SetPosition({0, 0, -5});
    eye.LookAt(Vector3(0, 0, 5));
    ExpectNear(eye.forward(), {0, 0, 1});
    ExpectNear(eye.up(), {0, 1, 0});
    // The eye is at (0, 0, -5), so the offset (5, 0, 0) makes +X the new forward.
    eye.LookAt(Vector3(5, 0, -5));
    ExpectNear(eye.forward(), {1, 0, 0});
    eye.LookAt(Vector3(0, 0, -5));  // its own position: nothing changes
    ExpectNear(eye.forward(), {1, 0, 0});
}

// Marks travel down only: moving the parent flags both transforms, while moving the child leaves
// the parent's flag clear.
TEST_F(TransformTest, ChangesMarkTheTransformAndItsDescendants) {
    parent.hasChanged = false;
    child.hasChanged = false;
    parent.SetLocalPosition({0, 0, 0});
    EXPECT_TRUE(parent.hasChanged);
    EXPECT_TRUE(child.hasChanged);
    parent.hasChanged = false;
    child.hasChanged = false;
    child.Translate({1, 0, 0});
    EXPECT_FALSE(parent.hasChanged);
    EXPECT_TRUE(child.hasChanged);
}

}  // namespace
}  // namespace engine
