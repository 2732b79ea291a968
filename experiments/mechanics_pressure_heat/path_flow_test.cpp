/*
 * Checks the path flows frame by frame in a live scene, from the cached geometry to the timing of
 * whole shots. Each test builds a flow on an inactive object, activates it so the pool is made,
 * triggers it and steps the runtime by known amounts. Assertions then read the flow's public
 * counters and pool directly. Most timing follows from speed 1 and an interval of 0.05 s, so
 * distances in units equal seconds of travel.
 */
#include "experiments/mechanics_pressure_heat/path_flow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/runtime.h"
#include "engine/math/quaternion.h"
#include "experiments/mechanics_pressure_heat/engine_cycle_testing.h"
#include "testing/lab_test.h"

namespace lab::mechanics_pressure_heat {
namespace {

using engine::GameObject;
using engine::Vector3;

constexpr float k60 = 1.0f / 60.0f;

std::shared_ptr<engine::Template> Drop() {
    return std::make_shared<engine::Template>(
        engine::Json{{"objects", engine::Json::array({{{"name", "Drop"}}})}});
}

::testing::AssertionResult Near(Vector3 a, Vector3 b, float tolerance = 1e-5f) {
    // Compares the distance between the points, so the tolerance covers all three axes together.
    if ((a - b).magnitude() <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not (" << b.x
                                         << ", " << b.y << ", " << b.z << ")";
}

class PathFlowTest : public lab::testing::LabTest {
  protected:
    // A flow of the kind over the points, as a scene builds it (inactive until set up).
    template <class Flow>
    Flow& Make(const std::vector<Vector3>& path, const std::function<void(Flow&)>& setUp = {}) {
        auto& object = GameObject::Create("Flow");
        // Keeps Awake from running before the points and template are set; the activation at the
        // end then builds the pool.
        object.SetActive(false);
        auto& flow = object.AddComponent<Flow>();
        for (const Vector3& at : path) {
            // Points are children of the flow's object, as the pooled items are, so both use the
            // same local space.
            auto& point = GameObject::Create("Point", object);
            point.transform().SetLocalPosition(at);
            flow.points.emplace_back(&point.transform());
        }
        // Must be resolved at compile time, since each flow type has only one of the two template
        // members.
        if constexpr (std::is_same_v<Flow, FuelPathFlow>)
            flow.dropletTemplate = Drop();
        else
            flow.puffTemplate = Drop();
        // Runs after the defaults so that a test can override them, even removing the template.
        if (setUp) setUp(flow);
        object.SetActive(true);
        return flow;
    }

    // Requires the item's flag and its object's own active state to agree, so an item with only
    // one of them set isn't counted.
    template <class Flow>
    static int Shown(const Flow& flow) {
        return static_cast<int>(std::count_if(
            flow.pool.begin(), flow.pool.end(),
            [](const PathFlowItem& item) { return item.active && item.tr->gameObject().activeSelf(); }));
    }

    // Segments of 1 and 2 units with a right-angle corner at distance 1, for a total of 3.
    const std::vector<Vector3> bend{{0, 0, 0}, {1, 0, 0}, {1, 2, 0}};
};

TEST_F(PathFlowTest, PositionsAndDirectionsAlongTheCachedPath) {
    FuelPathFlow& flow = Make<FuelPathFlow>(bend);
    EXPECT_FLOAT_EQ(flow.totalLen, 3);
    EXPECT_EQ(flow.cumLen, (std::vector<float>{0, 1, 3}));
    struct Case {
        float distance;
        Vector3 position;
    };
    // Covers the middle of each segment, both out-of-range sides, which clamp to the end points,
    // and the corner itself.
    for (const Case c : {Case{2, {1, 1, 0}}, Case{0.5f, {0.5f, 0, 0}}, Case{5, {1, 2, 0}},
                         Case{-1, {0, 0, 0}}, Case{1, {1, 0, 0}}})
        EXPECT_TRUE(Near(flow.PositionAt(c.distance), c.position)) << "at " << c.distance;
    EXPECT_TRUE(Near(flow.DirectionAt(0.5f), {1, 0, 0}));
    EXPECT_TRUE(Near(flow.DirectionAt(2), {0, 1, 0}));
    // The probes land at (0.99, 0, 0) and (1, 0.01, 0), whose difference is the diagonal; the
    // small chord calls for a looser tolerance.
    EXPECT_TRUE(Near(flow.DirectionAt(1), Vector3(1, 1, 0).normalized(), 1e-4f)) << "across the bend";
}

TEST_F(PathFlowTest, AShotReleasesItsItemsAtTheIntervalAndEndsWhenTheLastHasArrived) {
    struct Case {
        const char* kind;
        std::function<void()> make;
        int perShot;
        int poolSize;
        float scale;
    };
    FuelPathFlow* fuel = nullptr;
    SmokePathOutflow* smoke = nullptr;
    int firsts = 0, finishes = 0;
    const Case cases[] = {
        {"fuel",
         [&] {
             fuel = &Make<FuelPathFlow>(bend);
             // Attached after the pool is made but before the trigger, so no arrival can be
             // missed.
             fuel->OnFirstDropletReachedEnd = [&] { ++firsts; };
             fuel->OnFlowFinished = [&] { ++finishes; };
             fuel->TriggerOnce();
         },
         12, 20, 0.02f},
        {"smoke",
         [&] {
             smoke = &Make<SmokePathOutflow>(bend);
             smoke->OnFirstPuffReachedEnd = [&] { ++firsts; };
             smoke->OnOutflowFinished = [&] { ++finishes; };
             smoke->TriggerOnce();
         },
         16, 24, 0.03f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The lambdas below pick the flow by whether fuel is set, so a pointer left from the
        // previous case would select the wrong one.
        fuel = nullptr;
        smoke = nullptr;
        firsts = finishes = 0;
        c.make();
        auto released = [&] { return fuel ? fuel->spawnedThisShot : smoke->spawnedThisShot; };
        auto running = [&] { return fuel ? fuel->isRunning : smoke->isRunning; };
        const auto& pool = fuel ? fuel->pool : smoke->pool;
        ASSERT_EQ(static_cast<int>(pool.size()), c.poolSize);
        EXPECT_FLOAT_EQ(pool.front().tr->localScale().x, c.scale);
        EXPECT_EQ(pool.front().tr->parent(), fuel ? &fuel->transform() : &smoke->transform());

        // Two frames make about 0.033 s, short of the 0.05 s interval; the third reaches it.
        engine::Runtime::Get().RunFrames(2, k60);
        EXPECT_EQ(released(), 0) << "the first leaves one interval after the trigger";
        engine::Runtime::Get().RunFrames(1, k60);
        EXPECT_EQ(released(), 1);
        // The remaining releases need one interval each: 11 * 0.05 = 0.55 s for fuel, 15 * 0.05 =
        // 0.75 s for smoke.
        engine::Runtime::Get().AdvanceSeconds(0.05 * (c.perShot - 1), k60);
        EXPECT_EQ(released(), c.perShot);
        engine::Runtime::Get().AdvanceSeconds(0.2, k60);
        EXPECT_EQ(released(), c.perShot) << "then the shot releases no more";
        EXPECT_EQ(firsts, 0);
        // Each crosses the 3 units of path in 3 s at speed 1, its first step taken as it leaves.
        engine::Runtime::Get().AdvanceSeconds(2.86 - 0.05 * c.perShot, k60);
        EXPECT_EQ(firsts, 1);
        EXPECT_TRUE(running());
        // Fuel is now at about 3.56 s, just before its last arrival near 3.58 s; smoke is at 3.76
        // s against 3.78 s. The final 0.1 s carries both past the end.
        engine::Runtime::Get().AdvanceSeconds(0.05 * c.perShot - 0.1, k60);
        EXPECT_TRUE(running());
        engine::Runtime::Get().AdvanceSeconds(0.1, k60);
        EXPECT_FALSE(running());
        EXPECT_EQ(firsts, 1);
        EXPECT_EQ(finishes, 1);
        EXPECT_TRUE(std::none_of(pool.begin(), pool.end(), [](const PathFlowItem& i) { return i.active; }));
    }
}

TEST_F(PathFlowTest, AnExhaustedPoolShowsOnlyTheFreeItemsYetCountsEveryRelease) {
    // Crossing 0.5 units takes 0.5 s, in which ten items would be released, twice what the pool of
    // 5 holds.
    FuelPathFlow& flow =
        Make<FuelPathFlow>({{0, 0, 0}, {0.5f, 0, 0}}, [](FuelPathFlow& f) { f.maxDroplets = 5; });
    flow.TriggerOnce();
    int most = 0;
    // Terminates only because releases without a free item count towards the quota of 12.
    while (flow.isRunning) {
        engine::Runtime::Get().Step(k60);
        most = std::max(most, Shown(flow));
    }
    EXPECT_EQ(most, 5);
    EXPECT_EQ(flow.spawnedThisShot, 12);
}

TEST_F(PathFlowTest, ALongFrameReleasesSeveralThatMoveTogether) {
    FuelPathFlow& flow = Make<FuelPathFlow>(bend);
    flow.TriggerOnce();
    // One frame of 0.2 s holds four intervals, and all four items then take the full step of 0.2
    // units.
    engine::Runtime::Get().Step(0.2f);
    EXPECT_EQ(flow.spawnedThisShot, 4);
    ASSERT_EQ(Shown(flow), 4);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(Near(flow.pool[i].tr->localPosition(), {0.2f, 0, 0}));
    EXPECT_TRUE(Near(flow.pool[0].tr->localRotation() * Vector3::forward(), {1, 0, 0}))
        << "looking along the path";
}

TEST_F(PathFlowTest, ThePlaybackPausesTheFlowAndSpeedsItUp) {
    PlaybackController& playback = testing::EngineCycle(testing::TimelineOf(10));
    FuelPathFlow& slow = Make<FuelPathFlow>(bend);
    FuelPathFlow& fast = Make<FuelPathFlow>(bend, [&](FuelPathFlow& f) { f.playback = &playback; });
    slow.TriggerOnce();
    fast.TriggerOnce();
    // Set before any frame runs, so the whole elapsed time of the fast flow is scaled by 3.
    playback.SetSpeed(3);
    Step(25);
    EXPECT_NEAR(fast.elapsedSinceTrigger, 3 * slow.elapsedSinceTrigger, 1e-5f);
    EXPECT_EQ(fast.spawnedThisShot, 12) << "released three times as fast";
    // Distances are compared as gains from here, because the two flows released their first items
    // at different moments.
    const float fastFrom = fast.pool[0].dist, slowFrom = slow.pool[0].dist;
    Step(10);
    EXPECT_NEAR(fast.pool[0].dist - fastFrom, 3 * (slow.pool[0].dist - slowFrom), 1e-5f);

    playback.Pause();
    const float at = fast.pool[0].dist, elapsed = fast.elapsedSinceTrigger;
    Step(20);
    // Exact equality is right here: a paused playback gives a frame time of 0, and Update returns
    // before changing anything.
    EXPECT_EQ(fast.pool[0].dist, at);
    EXPECT_EQ(fast.elapsedSinceTrigger, elapsed) << "no time passes for a paused cycle";
}

TEST_F(PathFlowTest, ATriggerBeforeThePoolExistsWaitsForIt) {
    auto& object = GameObject::Create("Smoke");
    object.SetActive(false);
    auto& early = object.AddComponent<SmokePathOutflow>();
    for (const Vector3& at : bend) {
        auto& point = GameObject::Create("Point", object);
        point.transform().SetLocalPosition(at);
        early.points.emplace_back(&point.transform());
    }
    // The object has never been active, so there is no pool yet and the trigger can only be
    // remembered.
    early.TriggerOnce();
    EXPECT_TRUE(early._pendingTrigger);
    // Supplied after the trigger but before activation, so Awake finds both and starts the shot.
    early.puffTemplate = Drop();
    object.SetActive(true);
    EXPECT_FALSE(early._pendingTrigger);
    EXPECT_TRUE(early.isRunning);

    // Without a template it waits for ever, and a later enable with one starts it.
    FuelPathFlow& none = Make<FuelPathFlow>(bend, [](FuelPathFlow& f) { f.dropletTemplate = nullptr; });
    none.TriggerOnce();
    Step(10);
    EXPECT_FALSE(none._initialized);
    EXPECT_FALSE(none.isRunning);
    // One warning in spite of ten frames, since Update doesn't retry the pool.
    EXPECT_EQ(log().Count(engine::LogLevel::Warning, "no dropletTemplate"), 1u);
    none.dropletTemplate = Drop();
    // Setting the template alone starts nothing; OnEnable is what builds the pool and serves the
    // waiting trigger.
    none.SetEnabled(false);
    none.SetEnabled(true);
    EXPECT_TRUE(none.isRunning);
    EXPECT_EQ(none.pool.size(), 20u);
}

TEST_F(PathFlowTest, ATriggerMidShotRestartsItAndStopNowMayKeepTheItemsInPlace) {
    FuelPathFlow& flow = Make<FuelPathFlow>(bend);
    flow.TriggerOnce();
    // About six items leave in 0.3 s and none can finish a 3 s path, so more than three must be
    // showing.
    Advance(0.3);
    ASSERT_GT(Shown(flow), 3);
    flow.TriggerOnce();
    // No frame has run since the second trigger: the restart hides the items immediately.
    EXPECT_EQ(Shown(flow), 0);
    EXPECT_EQ(flow.spawnedThisShot, 0);
    EXPECT_TRUE(flow.isRunning);

    Advance(0.3);
    const int shown = Shown(flow);
    const Vector3 at = flow.pool[0].tr->localPosition();
    flow.StopNow(false);
    Step(10);
    EXPECT_EQ(Shown(flow), shown);
    EXPECT_EQ(flow.pool[0].tr->localPosition(), at);
    // Clearing also works on a flow that has already stopped.
    flow.StopNow(true);
    EXPECT_EQ(Shown(flow), 0);
}

TEST_F(PathFlowTest, APathTooShortMovesNothingAndKeepsRunning) {
    // The length of 0.00001 is under the 0.0001 minimum, so Update returns before counting any
    // time: nothing is released, and the shot never gets to its end check.
    FuelPathFlow& flow = Make<FuelPathFlow>({{0, 0, 0}, {0.00001f, 0, 0}});
    flow.StartRun();
    Step(30);
    EXPECT_TRUE(flow.isRunning);
    EXPECT_EQ(flow.spawnedThisShot, 0);
}

}  // namespace
}  // namespace lab::mechanics_pressure_heat
