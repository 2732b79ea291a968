// The pipe's path as geometry alone: the instancer sits on an inactive object, so nothing but the
// path queries runs.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "experiments/chemistry_biology_earth/pipe_molecule_instancer.h"
#include "testing/lab_test.h"

namespace lab::chemistry_biology_earth {
namespace {

using engine::GameObject;
using engine::Vector3;
using Pipe = PipeMoleculeInstancer;

class PipePathTest : public testing::LabTest {
  protected:
    // The holder is made inactive before AddComponent, so the component never becomes active and a
    // path changes just when a test calls RebuildPath. The position (7, 8, 9) is no path point in
    // any test, which makes a fallback to the component's own place easy to recognise.
    void SetUp() override {
        LabTest::SetUp();
        auto& holder = GameObject::Create("Pipe");
        holder.SetActive(false);
        holder.transform().SetPosition(Vector3(7, 8, 9));
        pipe = &holder.AddComponent<Pipe>();
    }

    // Appends to the pipe's list but does not rebuild, so the new point has no effect on the
    // queries until RebuildPath runs. The pipe holds the transform itself, not a copy of the
    // position; a caller can keep the returned pointer to move the point later.
    engine::Transform* Point(Vector3 at) {
        auto& p = GameObject::Create("Point");
        p.transform().SetPosition(at);
        pipe->points.push_back(&p.transform());
        return &p.transform();
    }

    static void ExpectNear(Vector3 a, Vector3 b, float within = 1e-5f) {
        EXPECT_NEAR(a.x, b.x, within);
        EXPECT_NEAR(a.y, b.y, within);
        EXPECT_NEAR(a.z, b.z, within);
    }

    // For tests that need the position alone; the two frame vectors EvaluateAtU also fills are
    // dropped.
    Vector3 At(float u) const {
        Vector3 n, b;
        return pipe->EvaluateAtU(u, n, b);
    }

    Pipe* pipe = nullptr;
};

TEST_F(PipePathTest, ALoopOfThreePointsHasThreeSegmentsAndWrapsItsShare) {
    Point({0, 0, 0});
    Point({3, 0, 0});
    Point({3, 4, 0});
    pipe->loopPath = true;
    // The loop flag must be set before the rebuild, because the rebuild decides whether a closing
    // segment exists.
    pipe->RebuildPath(true);
    ASSERT_EQ(pipe->segLens.size(), 3u);
    // A 3-4-5 triangle: the sides given are 3 and 4, and the closing one from (3, 4, 0) back to
    // the origin adds 5.
    EXPECT_FLOAT_EQ(pipe->totalLen, 12.0f);
    // Each entry is the distance at which its segment ends, so the last one equals the total
    // length.
    EXPECT_EQ(pipe->cumLens, (std::vector<float>{3, 7, 12}));
    ExpectNear(At(1.25f), At(0.25f));
    // A quarter of 12 is distance 3, just where the first side ends. A share of 1.25 loses its
    // whole lap and lands on the same point.
    ExpectNear(At(0.25f), Vector3(3, 0, 0));
}

TEST_F(PipePathTest, AnOpenPathEndsAtItsLastPointAndClampsItsShare) {
    Point({0, 0, 0});
    Point({2, 0, 0});
    Point({2, 0, 5});
    pipe->RebuildPath(true);
    ASSERT_EQ(pipe->segLens.size(), 2u);
    // The end is compared with the stored segment end at a tighter tolerance than ExpectNear uses,
    // so error from summing the lengths 2 and 5 may not pull it short.
    EXPECT_LE((At(1.0f) - pipe->segEnds.back()).magnitude(), 1e-6f);
    // Unlike a loop, an open path holds shares outside 0 to 1 at the nearer end: 3 counts as 1 and
    // -1 as 0.
    ExpectNear(At(3.0f), At(1.0f));
    ExpectNear(At(-1.0f), Vector3(0, 0, 0));
    float t = 0;
    // Distance 2 is both the end of segment 0 and the start of segment 1. The lookup picks the
    // earlier one with t = 1, not the later one with t = 0.
    EXPECT_EQ(pipe->FindSegmentAtS(2.0f, t), 0) << "an exact hit is the segment it ends";
    EXPECT_FLOAT_EQ(t, 1.0f);
    // Distance 4.5 lies 2.5 past the end of the first segment, which is half of the second
    // segment's length of 5.
    EXPECT_EQ(pipe->FindSegmentAtS(4.5f, t), 1);
    EXPECT_FLOAT_EQ(t, 0.5f);
}

TEST_F(PipePathTest, RepeatedPointsCountOnceAndALoopBackToTheStartAddsNoClosingSegment) {
    Point({0, 0, 0});
    // Close enough to the point before it to be merged with it, so five listed points give four
    // path points.
    Point({1e-7f, 0, 0});
    Point({1, 0, 0});
    Point({1, 1, 0});
    // Equal to the first point but not next to it in the list, so it stays a path point. What
    // disappears is the closing segment, whose length would be zero and would leave it without a
    // direction.
    Point({0, 0, 0});
    pipe->loopPath = true;
    pipe->RebuildPath(true);
    EXPECT_EQ(pipe->pathWorld.size(), 4u);
    EXPECT_EQ(pipe->segLens.size(), 3u) << "the closing segment from the last point to the first is empty";
    for (float length : pipe->segLens) EXPECT_GT(length, 0.5f);
}

TEST_F(PipePathTest, InactiveChildrenOfThePathRootArePointsTooAndTheRootWinsOverThePointList) {
    // Decoys far from the root's children: had the list been used, the path would have two points
    // near (50, 50, 50) instead of three near the origin.
    Point({50, 50, 50});
    Point({60, 50, 50});
    auto& root = GameObject::Create("Path");
    for (Vector3 at : {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 2, 0)}) {
        auto& child = GameObject::Create("P", root);
        child.transform().SetPosition(at);
    }
    // Switches off the middle child. If inactive children were skipped, the path would run
    // straight from (0, 0, 0) to (1, 2, 0), about 2.24 long, instead of 1 + 2 = 3.
    root.transform().GetChild(1)->gameObject().SetActive(false);
    pipe->pathRoot = &root.transform();
    pipe->RebuildPath(true);
    ASSERT_EQ(pipe->pathWorld.size(), 3u);
    ExpectNear(pipe->pathWorld[1], Vector3(1, 0, 0));
    EXPECT_FLOAT_EQ(pipe->totalLen, 3.0f);
}

TEST_F(PipePathTest, WithoutTwoPointsThereIsNoSegmentAndEverythingFallsBackToTheComponent) {
    // A single point is not enough for a segment, and its position must not be mistaken for the
    // fallback, which is the component's (7, 8, 9).
    Point({1, 1, 1});
    pipe->speed = 2.5f;
    pipe->radius = 0.25f;
    pipe->RebuildPath(true);
    EXPECT_TRUE(pipe->segLens.empty());
    // Starts at a value the lookup would not return, so the 0 expected below proves that t is
    // written even without a segment.
    float t = 3;
    EXPECT_EQ(pipe->FindSegmentAtS(10, t), 0);
    EXPECT_EQ(t, 0.0f);
    Vector3 n, b;
    ExpectNear(pipe->EvaluateAtU(0.5f, n, b), Vector3(7, 8, 9));
    ExpectNear(n, Vector3(1, 0, 0));
    ExpectNear(b, Vector3(0, 0, 1));
    EXPECT_FLOAT_EQ(pipe->GetLocalFlowSpeedAtU(0.5f), 2.5f);
    const auto c = pipe->ClosestPointOnPath({4, 4, 4});
    // This query falls back to the zero vector, not to the component's position as EvaluateAtU
    // does. Index 0 is also returned when there are no segments, so it does not prove that segment
    // 0 exists.
    ExpectNear(c.closest, Vector3::zero());
    EXPECT_EQ(c.segIndex, 0);

    pipe->points.clear();
    pipe->RebuildPath(true);
    // With the list emptied there is no point left to span, yet the box still has a size and sits
    // around the component rather than the origin.
    const engine::Bounds box = pipe->ComputePathBounds();
    ExpectNear(box.center, Vector3(7, 8, 9));
    ExpectNear(box.size(), Vector3(1.5f, 1.5f, 1.5f));
}

TEST_F(PipePathTest, TheCrossSectionFrameIsUnitAndAcrossTheSegmentAlsoWhenItIsVertical) {
    // The two vertical directions are parallel to the y axis, where a cross product with y would
    // be zero and could not be normalised. The last direction is oblique and not of unit length,
    // so it also shows that the frame does not depend on the axes.
    for (Vector3 direction :
         {Vector3(0, 1, 0), Vector3(0, -1, 0), Vector3(1, 0, 0), Vector3(0.3f, 0.2f, 0.9f)}) {
        pipe->points.clear();
        Point({0, 0, 0});
        // The factor 2 keeps the axis-aligned segments from having unit length, so a frame built
        // from an unnormalised segment would show.
        Point(direction * 2.0f);
        pipe->RebuildPath(true);
        Vector3 n, b;
        pipe->EvaluateAtU(0.5f, n, b);
        const Vector3 d = direction.normalized();
        EXPECT_NEAR(n.magnitude(), 1.0f, 1e-5f);
        EXPECT_NEAR(b.magnitude(), 1.0f, 1e-5f);
        EXPECT_NEAR(Vector3::Dot(n, d), 0.0f, 1e-5f);
        EXPECT_NEAR(Vector3::Dot(b, d), 0.0f, 1e-5f);
        EXPECT_NEAR(Vector3::Dot(n, b), 0.0f, 1e-5f);
    }
    // Along y the reference axis is x: binormal = d x (1, 0, 0).
    Vector3 n, b;
    pipe->points.clear();
    Point({0, 0, 0});
    Point({0, 3, 0});
    pipe->RebuildPath(true);
    pipe->EvaluateAtU(0.5f, n, b);
    // The product is (0, 0, -1). Swapping the operands would give (0, 0, 1), still a valid unit
    // frame by the checks above, so this line is what fixes the sign.
    ExpectNear(b, Vector3::Cross(Vector3(0, 1, 0), Vector3(1, 0, 0)));
}

TEST_F(PipePathTest, PerPointSpeedsBlendAlongASegment) {
    Point({0, 0, 0});
    Point({10, 0, 0});
    pipe->speed = 1.5f;
    pipe->usePerPointFlowSpeeds = true;
    pipe->pointFlowSpeeds = {1, 3};
    pipe->RebuildPath(true);
    // The per-point values multiply the base speed: half way between 1 and 3 is 2, and 2 * 1.5 =
    // 3.
    EXPECT_FLOAT_EQ(pipe->GetLocalFlowSpeedAtU(0.5f), 3.0f);
    const float linearNearStart = pipe->GetLocalFlowSpeedAtU(0.1f);
    EXPECT_FLOAT_EQ(linearNearStart, 1.5f * 1.2f);

    pipe->flowSpeedInterpolation = Pipe::SpeedInterpolation::SmoothStep;
    EXPECT_FLOAT_EQ(pipe->GetLocalFlowSpeedAtU(0.5f), 3.0f);
    // At 0.1 the smooth curve gives 3 * 0.01 - 2 * 0.001 = 0.028, so the factor is 1.056 and the
    // speed about 1.58, against 1.8 for the linear blend. At the middle both curves give a half,
    // hence the unchanged 3 above.
    EXPECT_LT(pipe->GetLocalFlowSpeedAtU(0.1f), linearNearStart) << "it changes slowly near the ends";
    EXPECT_FLOAT_EQ(pipe->GetLocalFlowSpeedAtU(0.0f), 1.5f);

    // With the switch off the list stays filled but is ignored, and the base speed applies along
    // the whole path.
    pipe->usePerPointFlowSpeeds = false;
    EXPECT_FLOAT_EQ(pipe->GetLocalFlowSpeedAtU(0.1f), 1.5f);
}

TEST_F(PipePathTest, SpeedListsFollowThePathWithTheCurrentSpeedForNewPointsAndNoNegatives) {
    Point({0, 0, 0});
    Point({1, 0, 0});
    Point({2, 0, 0});
    pipe->speed = 2;
    pipe->RebuildPath(true);
    // The list started empty, so the rebuild added one entry per path point, each with the speed
    // of that moment.
    EXPECT_EQ(pipe->pointFlowSpeeds, (std::vector<float>{2, 2, 2}));
    pipe->usePerPointFlowSpeeds = true;
    // The entries are factors on the speed, so filling them with 2 while the speed is 2 gives 2 *
    // 2 = 4.
    EXPECT_FLOAT_EQ(pipe->GetLocalFlowSpeedAtU(0.3f), 4.0f);

    pipe->pointFlowSpeeds = {-1, 0.5f, 3};
    pipe->RebuildPath(true);
    EXPECT_EQ(pipe->pointFlowSpeeds, (std::vector<float>{0, 0.5f, 3}));
    // Two entries more than the path has points: the surplus is cut from the end, and the negative
    // first entry is raised to 0.
    pipe->pointFlowSpeeds = {-2, 1, 1, 9, 9};
    pipe->speed = -3;
    pipe->RebuildPath(true);
    EXPECT_EQ(pipe->pointFlowSpeeds, (std::vector<float>{0, 1, 1}));
    // Emptied so that every entry is new again. With the speed at -3 the new entries take the
    // small floor of 0.0001, whereas an existing negative entry becomes exactly 0.
    pipe->pointFlowSpeeds = {};
    pipe->RebuildPath(true);
    EXPECT_EQ(pipe->pointFlowSpeeds, (std::vector<float>{0.0001f, 0.0001f, 0.0001f}));
    pipe->points.clear();
    pipe->RebuildPath(true);
    EXPECT_TRUE(pipe->pointFlowSpeeds.empty());
}

TEST_F(PipePathTest, TheClosestPointLiesOnTheNearestSegmentAndATieGoesToTheFirst) {
    Point({0, 0, 0});
    Point({4, 0, 0});
    Point({4, 4, 0});
    pipe->RebuildPath(true);
    // The first segment is 2 away at (1, 0, 0) and the second 3 away at (4, 2, 0). The hit lies 1
    // along a length of 4, so tSeg is 0.25.
    auto c = pipe->ClosestPointOnPath({1, 2, 0});
    ExpectNear(c.closest, Vector3(1, 0, 0));
    EXPECT_EQ(c.segIndex, 0);
    EXPECT_FLOAT_EQ(c.tSeg, 0.25f);
    ExpectNear(c.tangent, Vector3(1, 0, 0));
    c = pipe->ClosestPointOnPath({6, 3, 0});
    EXPECT_EQ(c.segIndex, 1);
    ExpectNear(c.closest, Vector3(4, 3, 0));
    // Beyond the corner, both projections are clamped to (4, 0, 0). The distances are equal, so a
    // later segment has to be strictly nearer to replace an earlier one.
    c = pipe->ClosestPointOnPath({5, -1, 0});
    EXPECT_EQ(c.segIndex, 0) << "both segments reach the corner as near";
    EXPECT_FLOAT_EQ(c.tSeg, 1.0f);
}

TEST_F(PipePathTest, TheBoundsSpanThePathPoints) {
    Point({-1, 2, 0});
    Point({3, -2, 5});
    Point({0, 0, 1});
    pipe->RebuildPath(true);
    const engine::Bounds box = pipe->ComputePathBounds();
    // Each limit may come from a different point: the lowest x from the first, the lowest y from
    // the second. The box ends exactly on the points, with no margin added.
    ExpectNear(box.min(), Vector3(-1, -2, 0));
    ExpectNear(box.max(), Vector3(3, 2, 5));
}

// Each input either rebuilds the path at the next check or does not.
TEST_F(PipePathTest, TheChangeHashCoversThePointsAndTheMotionSettingsButNotTheFillOrTheScale) {
    // Kept so that the first two cases can move and turn this point. A turn alone leaves every
    // position as it was and still counts as a change.
    engine::Transform* second = Point({1, 0, 0});
    Point({1, 1, 0});
    // The changes are not undone, so each case starts from the state its predecessors left. A row
    // with false records an input that may change without causing a new path.
    const struct {
        const char* what;
        std::function<void(Pipe&)> change;
        bool rebuilds;
    } cases[] = {
        {"a moved point", [&](Pipe&) { second->SetPosition(Vector3(1, 0, 0.5f)); }, true},
        {"a turned point", [&](Pipe&) { second->Rotate(Vector3(0, 10, 0)); }, true},
        {"loopPath", [](Pipe& p) { p.loopPath = !p.loopPath; }, true},
        {"radius", [](Pipe& p) { p.radius += 0.1f; }, true},
        {"count", [](Pipe& p) { p.count += 1; }, true},
        {"instanceScale", [](Pipe& p) { p.instanceScale += 0.1f; }, true},
        {"speed", [](Pipe& p) { p.speed += 0.1f; }, true},
        {"movement", [](Pipe& p) { p.movement = Pipe::MovementMode::Bounce; }, true},
        {"flowSurfaceOnly", [](Pipe& p) { p.flowSurfaceOnly = !p.flowSurfaceOnly; }, true},
        {"flowStartAtPoint0", [](Pipe& p) { p.flowStartAtPoint0 = !p.flowStartAtPoint0; }, true},
        {"flowRespawnAtStart", [](Pipe& p) { p.flowRespawnAtStart = !p.flowRespawnAtStart; }, true},
        {"flowRespawnRandomizeCrossSection",
         [](Pipe& p) { p.flowRespawnRandomizeCrossSection = !p.flowRespawnRandomizeCrossSection; }, true},
        {"flowLateralEnabled", [](Pipe& p) { p.flowLateralEnabled = !p.flowLateralEnabled; }, true},
        {"flowLateralSpeed", [](Pipe& p) { p.flowLateralSpeed += 0.1f; }, true},
        {"flowLateralKeepConstantSpeed",
         [](Pipe& p) { p.flowLateralKeepConstantSpeed = !p.flowLateralKeepConstantSpeed; }, true},
        {"flowLateralMaxSpeed", [](Pipe& p) { p.flowLateralMaxSpeed += 0.1f; }, true},
        {"flowLateralDamping", [](Pipe& p) { p.flowLateralDamping += 0.1f; }, true},
        {"flowLateralElasticity", [](Pipe& p) { p.flowLateralElasticity -= 0.1f; }, true},
        {"flowLateralJitter", [](Pipe& p) { p.flowLateralJitter += 0.1f; }, true},
        {"flowGateByValve", [](Pipe& p) { p.flowGateByValve = !p.flowGateByValve; }, true},
        {"valveOpen", [](Pipe& p) { p.valveOpen = !p.valveOpen; }, true},
        {"spawnRate", [](Pipe& p) { p.spawnRate += 1; }, true},
        {"usePerPointFlowSpeeds", [](Pipe& p) { p.usePerPointFlowSpeeds = !p.usePerPointFlowSpeeds; }, true},
        {"flowSpeedInterpolation",
         [](Pipe& p) { p.flowSpeedInterpolation = Pipe::SpeedInterpolation::SmoothStep; }, true},
        {"a point speed", [](Pipe& p) { p.pointFlowSpeeds[1] += 1; }, true},
        {"bounceFill", [](Pipe& p) { p.bounceFill = 0.3f; }, false},
        {"scaleResponse", [](Pipe& p) { p.scaleResponse = 3; }, false},
        {"scaleRadius", [](Pipe& p) { p.scaleRadius = !p.scaleRadius; }, false},
        {"minScaleFactor", [](Pipe& p) { p.minScaleFactor = 0.5f; }, false},
        {"randomSeed", [](Pipe& p) { p.randomSeed = 7; }, false},
    };
    Point({0, 0, 0});
    for (const auto& c : cases) {
        // Forces a rebuild that takes in the previous case's change, including those that do not
        // trigger one, and sizes the point speed list that a later case indexes.
        pipe->RebuildPath(true);
        pipe->RebuildPath(false);  // the synchronised speed list settles
        // An assertion rather than an expectation: if a rebuild were still pending here, the
        // result after the change would say nothing about that change.
        ASSERT_FALSE(pipe->RebuildPath(false)) << "nothing changed before " << c.what;
        c.change(*pipe);
        // The return value tells whether this call rebuilt the path.
        EXPECT_EQ(pipe->RebuildPath(false), c.rebuilds) << c.what;
    }
}

}  // namespace
}  // namespace lab::chemistry_biology_earth
