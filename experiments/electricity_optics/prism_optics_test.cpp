/*
 * Checks the prism geometry from the bottom up: faces read from meshes, whole beams through a
 * 60-degree wedge, and Refract by itself. The wedge tests share a fixture that builds the mesh,
 * its faces and an unmoved placement, and most expected values are worked out from the wedge's
 * angles and not from the tracer. Points are checked against a plane by the dot of their offset
 * from a known corner with the face normal, which is 0 on the plane.
 */
#include "experiments/electricity_optics/prism_optics.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/quaternion.h"
#include "experiments/electricity_optics/prism_testing.h"

namespace lab::electricity_optics {
namespace {

using engine::Vector3;

constexpr float kGlass = 1.5f;

// The length of the cross product of two unit vectors is the sine of their angle, so it does not
// matter which way a normal points.
float SinBetween(Vector3 a, Vector3 b) {
    return Vector3::Cross(a.normalized(), b.normalized()).magnitude();
}

Vector3 Direction(const BeamPath& path, int segment) {
    return (path.points[segment + 1] - path.points[segment]).normalized();
}

class PrismOpticsTest : public ::testing::Test {
  protected:
    std::shared_ptr<engine::Mesh> mesh = testing::WedgePrism();
    // The order of these members matters: faces are read from the mesh, and the placement holds
    // only a span over them. Resizing the vector in a test would leave that span dangling.
    std::vector<PrismFace> faces = ExtractFacesFromMesh(*mesh);
    PrismPlacement wedge{faces};
};

TEST(PrismFacesTest, FlatSidesGiveOneFaceEachWhateverTheirTriangles) {
    struct Case {
        const char* what;
        std::shared_ptr<engine::Mesh> mesh;
        std::size_t faces;
    };
    auto bare = engine::Mesh::CreateCube()->Clone();
    // With no normals the count no longer matches the vertices, so each normal comes from the
    // triangle's winding. The clone keeps the change off the source cube.
    bare->SetNormals({});
    const Case cases[] = {
        {"a cube with split vertices, two triangles a side", engine::Mesh::CreateCube(), 6},
        {"the same cube without normals takes each triangle's own", bare, 6},
        {"a wedge, its slopes of two triangles", testing::WedgePrism(), 5},
        {"a dense solid of 500 faces", testing::DenseConvexSolid(500, 4), 500},
    };
    for (const auto& c : cases) EXPECT_EQ(ExtractFacesFromMesh(*c.mesh).size(), c.faces) << c.what;
}

TEST(PrismFacesTest, TheFirstTriangleOfAFaceGivesItsPointAndAShortNormalBecomesZero) {
    const auto faces = ExtractFacesFromMesh(*testing::WedgePrism());
    ASSERT_EQ(faces.size(), 5u);
    // WedgePrism adds the base first, and its fan starts at the left front corner, which is
    // therefore the point of face 0.
    EXPECT_EQ(faces[0].localNormal, Vector3(0, -1, 0));
    EXPECT_EQ(faces[0].localPoint, Vector3(-0.5f, 0, -0.5f));
    EXPECT_EQ(PrismFace({0, 0.000005f, 0}, {}).localNormal, Vector3::zero());
    EXPECT_FLOAT_EQ(PrismFace({0, 3, 4}, {}).localNormal.magnitude(), 1.0f);
}

// Each case leaves by its own route: above the apex tFar (2.345) is less than tNear (3.655),
// pointing away tFar is negative, from inside tNear is negative, and beside the front face the
// parallel check refuses the ray.
TEST_F(PrismOpticsTest, ABeamThatMissesOrStartsInsideIsOneStraightLineAndHasNoReflection) {
    const struct {
        const char* what;
        Vector3 origin;
        Vector3 direction;
    } cases[] = {
        {"passing above the apex", {-3, 2, 0}, {1, 0, 0}},
        {"pointing away", {-3, 0.3f, 0}, {-1, 0, 0}},
        {"from inside the glass", {0, 0.3f, 0}, {1, 0, 0}},
        {"parallel to the front face, outside it", {-3, 0.3f, -1}, {1, 0, 0}},
    };
    for (const auto& c : cases) {
        const BeamPath path = ComputePath(wedge, c.origin, c.direction, kGlass, 30);
        ASSERT_EQ(path.count, 2) << c.what;
        EXPECT_EQ(path.points[0], c.origin) << c.what;
        EXPECT_NEAR(Vector3::Distance(path.points[0], path.points[1]), 30, 1e-4) << c.what;
        EXPECT_EQ(Direction(path, 0), c.direction) << c.what;
        EXPECT_EQ(ComputeEntryReflectionPath(wedge, c.origin, c.direction, 15).count, 0) << c.what;
    }
}

TEST_F(PrismOpticsTest, ABeamThroughTheWedgeBendsBySnellsLawAtBothFaces) {
    const Vector3 origin{-3, 0.3f, 0};
    // The beam comes in 30 degrees off the slope's normal and goes on at 19.5, as 0.5 / 1.5 =
    // 0.333. It reaches the other slope at 60 - 19.5 = 40.5 degrees, just under the critical 41.8,
    // and leaves about 47 degrees below the horizontal.
    const BeamPath path = ComputePath(wedge, origin, {1, 0, 0}, kGlass, 30);
    ASSERT_EQ(path.count, 4);
    const Vector3 entryNormal{-std::sqrt(3.0f) / 2, 0.5f, 0};
    const Vector3 exitNormal{std::sqrt(3.0f) / 2, 0.5f, 0};
    EXPECT_NEAR(path.points[1].y, 0.3f, 1e-5);
    EXPECT_NEAR(Vector3::Dot(path.points[1] - testing::kPrismLeft, entryNormal), 0, 1e-5) << "on the slope";
    EXPECT_NEAR(Vector3::Dot(path.points[2] - testing::kPrismRight, exitNormal), 0, 1e-4) << "on the other";
    EXPECT_NEAR(SinBetween(Direction(path, 0), entryNormal),
                kGlass * SinBetween(Direction(path, 1), entryNormal), 1e-4);
    EXPECT_NEAR(kGlass * SinBetween(Direction(path, 1), exitNormal),
                SinBetween(Direction(path, 2), exitNormal), 1e-4);
    EXPECT_NEAR(Vector3::Distance(path.points[2], path.points[3]), 30, 1e-3);
    EXPECT_LT(Direction(path, 2).y, -0.3f) << "bent towards the base";

    const BeamPath reflection = ComputeEntryReflectionPath(wedge, origin, {1, 0, 0}, 15);
    ASSERT_EQ(reflection.count, 2);
    // Exact equality holds because both functions compute the entry by the same steps.
    EXPECT_EQ(reflection.points[0], path.points[1]);
    EXPECT_NEAR(Vector3::Distance(reflection.points[0], reflection.points[1]), 15, 1e-4);
    EXPECT_NEAR(Vector3::Dot(Direction(reflection, 0), entryNormal), std::sqrt(3.0f) / 2, 1e-5)
        << "mirrored about the slope: 30 degrees off it, as it came in";
}

TEST_F(PrismOpticsTest, PastTheCriticalAngleTheBeamEndsInAThreeUnitMirroredStub) {
    // Square onto the slope, the beam meets the other slope at 60 degrees inside, past 41.8.
    const Vector3 d{std::sqrt(3.0f) / 2, -0.5f, 0};
    const Vector3 entry{-0.1f, 0.69282f, 0};
    const BeamPath path = ComputePath(wedge, entry - d * 2.0f, d, kGlass, 30);
    // A beam that gets out also has four points, so the count cannot tell the two apart; the last
    // segment's length, 3 and not 30, does.
    ASSERT_EQ(path.count, 4);
    EXPECT_NEAR(Vector3::Distance(path.points[1], entry), 0, 1e-4);
    EXPECT_NEAR(Vector3::Distance(path.points[2], {0.2f, 0.51962f, 0}), 0, 1e-3);
    EXPECT_NEAR(Vector3::Distance(path.points[2], path.points[3]), 3, 1e-4);
    // The exit normal n is (0.866, 0.5, 0) and d has a dot of 0.5 with it, so the mirrored
    // direction is d - n, straight down.
    EXPECT_NEAR(Vector3::Distance(Direction(path, 2), {0, -1, 0}), 0, 1e-4);
    EXPECT_FALSE(Refract(d, -Vector3{std::sqrt(3.0f) / 2, 0.5f, 0}, kGlass, 1).has_value());
}

// gtest builds a new fixture for each test, so moving the wedge here does not reach the others.
TEST_F(PrismOpticsTest, AnUnevenlyScaledPrismKeepsItsFacePlanes) {
    // Stretched in height and turned, the slopes lean more steeply: their normals must stay square
    // to the stretched edges, which turning the local normals alone would not give.
    wedge.localToWorld = engine::Matrix4x4::TRS({0, 0, 0}, engine::Quaternion::Euler(0, 0, 20), {1, 3, 1});
    // Corners carried by the matrix give the real edge of the slope, a measure that does not
    // depend on how normals are transformed.
    const Vector3 left = wedge.localToWorld.MultiplyPoint3x4(testing::kPrismLeft);
    const Vector3 apex = wedge.localToWorld.MultiplyPoint3x4(testing::kPrismApex);
    ConvexHit hit;
    ASSERT_TRUE(IntersectConvex({-4, 1, 0}, {1, 0, 0}, wedge, hit));
    EXPECT_NEAR(Vector3::Dot(hit.nearNormal, (apex - left).normalized()), 0, 1e-5);
    EXPECT_NEAR(Vector3::Dot(Vector3{-4, 1, 0} + Vector3{1, 0, 0} * hit.tNear - left, hit.nearNormal), 0,
                1e-4)
        << "the entry lies on the stretched slope";
}

TEST(RefractTest, BendsTowardTheNormalIntoGlassAndRefusesPastTheCriticalAngle) {
    const Vector3 normal{0, 1, 0};
    const Vector3 in = Vector3{1, -1, 0}.normalized();
    const auto glass = Refract(in, normal, 1, kGlass);
    ASSERT_TRUE(glass.has_value());
    EXPECT_NEAR(SinBetween(*glass, normal), std::sin(std::numbers::pi_v<float> / 4) / kGlass, 1e-5);
    EXPECT_EQ(*Refract({0, -1, 0}, normal, 1, kGlass), Vector3(0, -1, 0)) << "square on, straight through";
    // About 0.73 radians, or 41.8 degrees. The two rays lie 0.01 radian to either side, which puts
    // k in Refract near 0.978 and 1.022, around its limit of 1.
    const float critical = std::asin(1 / kGlass);
    const Vector3 under{std::sin(critical - 0.01f), -std::cos(critical - 0.01f), 0};
    const Vector3 past{std::sin(critical + 0.01f), -std::cos(critical + 0.01f), 0};
    EXPECT_TRUE(Refract(under, normal, kGlass, 1).has_value());
    EXPECT_FALSE(Refract(past, normal, kGlass, 1).has_value());
}

}  // namespace
}  // namespace lab::electricity_optics
