/*
 * Runs bolts through engine frames and checks what reaches the line renderer and the atlas
 * material: point counts, positions and texture offsets. The fixture builds each bolt on an
 * inactive object, the test sets its fields, and Start then activates it and runs one frame. Tests
 * with a case table put each case's reason in the failure trace. The geometry test at the end
 * calls a static method and needs no scene.
 */
#include "experiments/electricity_optics/lightning_bolt_script.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "testing/lab_test.h"

namespace lab::electricity_optics {
namespace {

using engine::Vector2;
using engine::Vector3;

// The one atlas material serves as both the line's shared material and the bolt's
// lightingMaterial, so writes to the shared one can be told from writes to the line's own copy.
// The line pointer follows the latest bolt that was built with a line and owns nothing.
class LightningBoltTest : public lab::testing::LabTest {
  protected:
    // A bolt with its line and atlas material, not started yet (its object inactive).
    LightningBoltScript& Bolt(bool withLine = true, bool withMaterial = true) {
        auto& object = engine::GameObject::Create("Bolt");
        // Must come before the components are added: the bolt's Start looks for the line and
        // material and builds the cells from Rows and Columns, so the test has to set these first.
        object.SetActive(false);
        if (withLine) {
            line = &object.AddComponent<engine::LineRenderer>();
            line->SetSharedMaterial(atlas);
        }
        auto& bolt = object.AddComponent<LightningBoltScript>();
        if (withMaterial) bolt.lightingMaterial = atlas;
        bolt.EndPosition = Vector3(0, 4, 0);
        return bolt;
    }

    // The single frame covers both the bolt's Start and its first Update, so a bolt that draws by
    // itself already has its points on return.
    static void Start(LightningBoltScript& bolt) {
        bolt.gameObject().SetActive(true);
        Step();
    }

    // Path points along x at 0, 1 and 3: pieces of different lengths.
    void GivePath(LightningBoltScript& bolt) {
        for (float x : {0.0f, 1.0f, 3.0f}) {
            auto& point = engine::GameObject::Create("PathPoint");
            point.transform().SetPosition(Vector3(x, 0, 0));
            bolt.PathPoints.emplace_back(&point.transform());
        }
    }

    // The atlas cell the shared material shows, as an index into the bolt's offsets.
    int ShownCell(const LightningBoltScript& bolt) const {
        const Vector2 offset = atlas->mainTextureOffset();
        for (std::size_t i = 0; i < bolt.offsets.size(); ++i)
            if (bolt.offsets[i] == offset) return static_cast<int>(i);
        return -1;
    }

    std::shared_ptr<engine::Material> atlas = std::make_shared<engine::Material>();
    engine::LineRenderer* line = nullptr;
};

TEST_F(LightningBoltTest, APathBoltShowsItsPathUpToTheProgressWithEveryPieceCountingTheSame) {
    struct Case {
        float progress;
        int points;
        Vector3 last;
        const char* why;
    };
    // A line has 2n - 1 points for n visible ones. At 0.75 the position is 0.75 * 2 = 1.5, halfway
    // from x = 1 to x = 3, hence 2; measured by length the tip would be at 2.25, so this case
    // tells the two apart.
    const Case cases[] = {
        {0.0f, 3, {0, 0, 0}, "nothing but the first path point"},
        {-1.0f, 3, {0, 0, 0}, "below 0 draws as 0"},
        {0.75f, 5, {2, 0, 0}, "points 0 and 1 and halfway along the longer second piece"},
        {1.0f, 5, {3, 0, 0}, "the whole path"},
        {1.5f, 5, {3, 0, 0}, "above 1 draws as 1"},
    };
    auto& bolt = Bolt();
    GivePath(bolt);
    Start(bolt);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        bolt.travelProgress = c.progress;
        Step();
        ASSERT_EQ(line->positionCount(), c.points);
        EXPECT_EQ(line->GetPosition(0), Vector3(0, 0, 0));
        EXPECT_EQ(line->GetPosition(c.points - 1), c.last);
        // Jittered midpoints sit at the odd indices and path points at the even ones, so index 2
        // is path point 1.
        if (c.points == 5) {
            EXPECT_EQ(line->GetPosition(2), Vector3(1, 0, 0)) << "path point 1 stays put";
        }
        // The only piece has length 0, so its jitter is scaled to nothing and all three points
        // coincide.
        if (c.progress <= 0) {
            for (int i = 0; i < c.points; ++i) EXPECT_EQ(line->GetPosition(i), Vector3(0, 0, 0));
        }
    }
}

TEST_F(LightningBoltTest, APathBoltFlickersInPlaceEveryFrameWithinItsChaos) {
    auto& bolt = Bolt();
    GivePath(bolt);
    bolt.ChaosFactor = 0.2f;
    Start(bolt);
    // Start has already drawn once, so this is the midpoint of the first frame.
    const Vector3 firstMid = line->GetPosition(1);
    Step();
    EXPECT_NE(line->GetPosition(1), firstMid) << "the midpoints are drawn afresh";
    for (int frame = 0; frame < 20; ++frame) {
        Step();
        // The midpoint of the piece 0-1 (length 1) strays at most 0.2 from (0.5, 0, 0).
        EXPECT_LE((line->GetPosition(1) - Vector3(0.5f, 0, 0)).magnitude(), 0.2f + 1e-5f);
        EXPECT_EQ(line->GetPosition(2), Vector3(1, 0, 0));
    }
}

TEST_F(LightningBoltTest, AStandardBoltHasTwoToTheGenerationsSegmentsAndIsRedrawnEveryDuration) {
    struct Case {
        int generations;
        int points;
        const char* why;
    };
    // The point count is 2 to the power of the clamped generations plus 1, for example 64 + 1 = 65
    // for 6.
    const Case cases[] = {
        {6, 65, "the default"},
        {0, 2, "the straight line"},
        {9, 257, "taken as 8, the most there is"},
        {-2, 2, "taken as 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto& start = engine::GameObject::Create("Cloud");
        start.transform().SetPosition(Vector3(0, 2, 0));
        auto& bolt = Bolt();
        bolt.StartObject = &start;
        bolt.StartPosition = Vector3(1, 0, 0);
        bolt.Generations = c.generations;
        Start(bolt);
        ASSERT_EQ(line->positionCount(), c.points);
        EXPECT_EQ(line->GetPosition(0), Vector3(1, 2, 0)) << "the start object's position plus the offset";
        EXPECT_EQ(line->GetPosition(c.points - 1), Vector3(0, 4, 0));
        EXPECT_TRUE(bolt.segments.empty());
        // 511 is 1 + 2 + ... + 256, the room reserved by the constructor; emptying the list after
        // a redraw must not give it up.
        EXPECT_GE(bolt.segments.capacity(), 511u) << "the work list keeps its room";

        int redraws = 0;
        std::vector<Vector3> last = line->positions();
        for (int frame = 0; frame < 100; ++frame) {
            Step();
            // A straight two-point line looks the same after each redraw, so redraws can only be
            // counted on jagged bolts.
            if (c.points > 2 && line->positions() != last) ++redraws;
            last = line->positions();
        }
        if (c.points > 2) {
            // One second divided by 0.05 is 20; the tolerance of 1 allows for rounding in the
            // timer at either end.
            EXPECT_NEAR(redraws, 20, 1) << "every 0.05 s over 1 s";
        }
        // Removed before the next case so that its bolt is the only one drawing.
        engine::Object::Destroy(bolt.gameObject());
        engine::Object::Destroy(start);
        Step();
    }
}

TEST_F(LightningBoltTest, AManualBoltShowsForItsDurationAfterATriggerThenHides) {
    auto& bolt = Bolt();
    bolt.ManualMode = true;
    bolt.Duration = 0.1f;
    Start(bolt);
    Advance(0.5);
    EXPECT_EQ(line->positionCount(), 0) << "nothing draws by itself";

    bolt.Trigger();
    // Checked without a frame in between: Trigger draws within the call itself.
    EXPECT_EQ(line->positionCount(), 65);
    Advance(0.08);
    EXPECT_EQ(line->positionCount(), 65);
    // This makes 0.12 s since the trigger, past the Duration of 0.1, while the 0.08 s before was
    // still within it.
    Advance(0.04);
    EXPECT_EQ(line->positionCount(), 0);
    Advance(0.5);
    EXPECT_EQ(line->positionCount(), 0);
}

TEST_F(LightningBoltTest, TheAtlasCellsFollowTheAnimationMode) {
    auto& bolt = Bolt();
    // In manual mode Update picks no cell, so the animation moves on only with the explicit
    // Trigger calls below.
    bolt.ManualMode = true;
    bolt.Rows = 2;
    bolt.Columns = 2;
    Start(bolt);
    EXPECT_EQ(atlas->mainTextureScale(), Vector2(0.5f, 0.5f));
    EXPECT_EQ(bolt.offsets, (std::vector<Vector2>{{0, 0}, {0.5f, 0}, {0, 0.5f}, {0.5f, 0.5f}}));

    struct Case {
        LightningBoltAnimationMode mode;
        int rows, columns;
        std::vector<int> cells;
        const char* why;
    };
    const Case cases[] = {
        {LightningBoltAnimationMode::PingPong, 2, 2, {0, 1, 2, 3, 2, 1, 0, 1}, "there and back"},
        {LightningBoltAnimationMode::PingPong, 1, 1, {0, 0, 0, 0}, "one cell has nowhere to turn"},
        {LightningBoltAnimationMode::Loop, 1, 3, {0, 1, 2, 0, 1}, "round and round"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        bolt.AnimationMode = c.mode;
        bolt.Rows = c.rows;
        bolt.Columns = c.columns;
        // UpdateFromMaterialChange keeps the index and direction, so each case puts them back to
        // begin at cell 0 going forward.
        bolt.animationOffsetIndex = 0;
        bolt.animationPingPongDirection = 1;
        bolt.UpdateFromMaterialChange();
        std::vector<int> shown;
        for (std::size_t i = 0; i < c.cells.size(); ++i) {
            bolt.Trigger();
            shown.push_back(ShownCell(bolt));
        }
        EXPECT_EQ(shown, c.cells);
        // The stored index is the cell of the next redraw, and it too has to lie within the list.
        EXPECT_GE(bolt.animationOffsetIndex, 0);
        EXPECT_LT(bolt.animationOffsetIndex, static_cast<int>(bolt.offsets.size()));
    }

    // Random picks among the cells; None writes the line's own copy and leaves the shared one.
    bolt.AnimationMode = LightningBoltAnimationMode::Random;
    bolt.Rows = 4;
    bolt.Columns = 4;
    bolt.UpdateFromMaterialChange();
    for (int i = 0; i < 20; ++i) {
        bolt.Trigger();
        EXPECT_GE(ShownCell(bolt), 0);
    }
    // A marker that differs from the (0, 0) written by None, so a stray write to the shared
    // material would show.
    atlas->SetMainTextureOffset(Vector2(0.25f, 0.75f));
    bolt.AnimationMode = LightningBoltAnimationMode::None;
    bolt.Trigger();
    EXPECT_EQ(atlas->mainTextureOffset(), Vector2(0.25f, 0.75f));
    ASSERT_TRUE(line->HasMaterialInstance());
    EXPECT_EQ(line->material()->mainTextureOffset(), Vector2(0, 0));
}

TEST_F(LightningBoltTest, ABoltWithoutItsLineOrMaterialSaysSoAndSwitchesOff) {
    struct Case {
        bool line, material;
        const char* error;
    };
    const Case cases[] = {
        {false, true, "no line on the bolt's object"},
        {true, false, "no lightingMaterial assigned"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        // Announced before Start because that is where the bolt reports the error.
        ExpectError(c.error);
        auto& bolt = Bolt(c.line, c.material);
        Start(bolt);
        EXPECT_FALSE(bolt.enabled());
        // Further frames give a bolt that is still running the chance to report again before the
        // log is checked.
        Step(10);
        VerifyLog();
    }
}

TEST(LightningBoltGeometry, ThePerpendicularIsAUnitVectorAtRightAngles) {
    // The three axes reach each of the three branches, and the last two directions add negative
    // components and a length other than 1.
    const Vector3 directions[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.3f, -0.8f, 0.2f}, {-2, 1, 5}};
    for (const Vector3 d : directions) {
        const Vector3 side = LightningBoltScript::GetPerpendicularVector(d);
        EXPECT_NEAR(side.magnitude(), 1.0f, 1e-5f);
        EXPECT_NEAR(Vector3::Dot(side, d), 0.0f, 1e-5f);
    }
    EXPECT_EQ(LightningBoltScript::GetPerpendicularVector(Vector3::zero()), Vector3(1, 0, 0));
}

}  // namespace
}  // namespace lab::electricity_optics
