/*
 * Checks that a line keeps its points, converts them to world space and sizes its box by the drawn
 * width, and that a trail gains and loses points as frames pass. The line tests call the component
 * directly; the trail test needs the runtime to advance, because its points come from movement
 * over time.
 */
#include "engine/render/line_renderer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/render/trail_renderer.h"

namespace engine {
namespace {

using ::testing::ElementsAre;

class LineRendererTest : public ::testing::Test {
  protected:
    Runtime& runtime = Runtime::Get();
};

TEST_F(LineRendererTest, PointsAreKeptAndReadBackInTheirSpace) {
    GameObject& rope = GameObject::Create("rope");
    rope.transform().SetPosition(Vector3(0, 5, 0));
    auto& line = rope.AddComponent<LineRenderer>();
    EXPECT_EQ(line.positionCount(), 2);
    line.SetPositionCount(3);
    line.SetPosition(2, Vector3(1, 0, 0));
    EXPECT_THAT(line.positions(), ElementsAre(Vector3::zero(), Vector3::forward(), Vector3(1, 0, 0)));
    line.useWorldSpace = false;
    // The local point (1, 0, 0) is shifted by the rope's position (0, 5, 0).
    EXPECT_EQ(line.GetWorldPosition(2), Vector3(1, 5, 0));
    const Vector3 arc[] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, -1, 0}};
    line.SetPositions(arc);
    EXPECT_EQ(line.positionCount(), 4);
    line.SetPositionCount(2);
    EXPECT_THAT(line.positions(), ElementsAre(Vector3(0, 0, 0), Vector3(1, 1, 0))) << "the first points stay";

    LogCapture log;
    line.SetPosition(5, Vector3::one());
    EXPECT_EQ(line.GetPosition(-1), Vector3::zero());
    // One error from the write at 5 and one from the read at -1, both past a list of 2 points.
    EXPECT_EQ(log.Count(LogLevel::Error, "out of bounds (positionCount=2)"), 2u);
}

TEST_F(LineRendererTest, BoundsCoverThePointsAndTheWidth) {
    auto& line = GameObject::Create("beam").AddComponent<LineRenderer>();
    const Vector3 points[] = {{0, 0, 0}, {4, 0, 0}};
    line.SetPositions(points);
    line.startWidth = 0.5f;
    line.endWidth = 0.25f;
    line.widthMultiplier = 2.0f;
    // The larger drawn width is 0.5 * 2 = 1, which is added to the points' extent of (4, 0, 0) and
    // leaves the centre where it was.
    EXPECT_EQ(line.bounds().size(), Vector3(5, 1, 1));
    EXPECT_EQ(line.bounds().center, Vector3(2, 0, 0));
}

TEST_F(LineRendererTest, TrailsCollectPositionsAndForgetOldOnes) {
    GameObject& cart = GameObject::Create("cart");
    auto& trail = cart.AddComponent<TrailRenderer>();
    trail.time = 0.1f;
    trail.minVertexDistance = 0.05f;
    for (int i = 0; i < 5; ++i) {
        // Each move of 0.1 is more than minVertexDistance, so every one of the five frames adds a
        // point.
        cart.transform().SetPosition(Vector3(0.1f * static_cast<float>(i), 0, 0));
        runtime.Step();
    }
    EXPECT_EQ(trail.positionCount(), 5);
    runtime.Step();
    EXPECT_EQ(trail.positionCount(), 5) << "standing still adds nothing";
    // Twice the trail's time, enough for all five points to age out.
    runtime.AdvanceSeconds(0.2);
    EXPECT_EQ(trail.positionCount(), 1)
        << "older points dropped; the resting point is kept by the next sample";
    // With emitting off no new sample replaces the resting point, so the trail runs empty.
    trail.emitting = false;
    runtime.AdvanceSeconds(0.2);
    EXPECT_EQ(trail.positionCount(), 0);
}

}  // namespace
}  // namespace engine
