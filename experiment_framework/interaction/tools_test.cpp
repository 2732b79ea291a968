// Snap zones, tongs and the older two-zone pick-up, in one small scene with a shared ring.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "experiment_framework/hubs/event_manager.h"
#include "experiment_framework/interaction/drop_zones.h"
#include "experiment_framework/interaction/interaction_scene.h"

namespace lab::framework {
namespace {

using engine::Vector3;

// A jaw's turn about the world's up axis, in degrees from -180 to 180.
float Turn(const engine::Transform& jaw) {
    // An angle read as 352.5 comes back as -7.5, so a jaw turned the negative way can be compared
    // with a signed number; exactly 180 stays 180.
    const float y = jaw.eulerAngles().y;
    return y > 180 ? y - 360 : y;
}

class ToolsTest : public InteractionTest {
  protected:
    void SetUp() override {
        InteractionTest::SetUp();
        Load("tools_lab");
        // Added after the scene has loaded and run its first frame, so only snaps made by the test
        // itself are counted, whatever their bool says.
        EventManager::ObjectSnapped.Add([this](bool) { ++snaps; });
    }
    void Put(std::string_view name, Vector3 at) {
        // The object jumps to the place in one move, and the two frames give the zone's trigger
        // time to react before the caller checks anything.
        Named(name).transform().SetPosition(at);
        Step(2);
    }
    int snaps = 0;
};

TEST_F(ToolsTest, ASnapZoneTakesTheFirstObjectOntoItsPointAndIgnoresTheRest) {
    auto& zone = Get<SnapOnTrigger>("SnapZone");
    auto& tube = Named("Tube").transform();
    // The starting turn gives the rotation check something to prove: it must read zero right after
    // entry, while the position is only checked once the travel has ended.
    tube.SetRotation(engine::Quaternion::Euler({0, 45, 0}));
    Put("Tube", {0.5f, 0.2f, 0});
    EXPECT_EQ(tube.parent(), &zone.transform());
    ExpectNear(tube.localRotation().eulerAngles(), {0, 0, 0});
    // The two waits bracket the travel: it is unfinished after the first 0.3 s and over after 0.6
    // s.
    Advance(0.3);
    EXPECT_FALSE(zone.objectSnapped) << "still on its way";
    Advance(0.3);
    EXPECT_TRUE(zone.objectSnapped);
    ExpectNear(tube.localPosition(), {0, 0.5f, 0});
    EXPECT_EQ(snaps, 1);
    EXPECT_FALSE(Get<Draggable>("Tube").enabled()) << "a snapped object is no longer draggable";

    Put("Stopper", {0, 0, 0});
    // As long as the whole first snap took, so a second one would have ended by now and shown in
    // the count.
    Advance(0.6);
    EXPECT_EQ(Named("Stopper").transform().parent(), nullptr);
    EXPECT_EQ(snaps, 1);
}

TEST_F(ToolsTest, ATimedSnapTakesTheObjectOfItsZoneOnceTheRingIsFull) {
    auto& zone = Get<SnapOnTrigger>("TimedSnap");
    // Called while the zone is empty; the checks below show that this neither snaps anything nor
    // blocks the later timed snap.
    zone.SnapTarget();
    Put("Stopper", {0, 0, -4});
    EXPECT_EQ(Named("Stopper").transform().parent(), nullptr) << "entering alone does not snap it";
    ASSERT_TRUE(RunUntil([&] { return zone.objectSnapped; }, 2));
    EXPECT_EQ(Named("Stopper").transform().parent(), &zone.transform());
    ExpectNear(Named("Stopper").transform().localPosition(), {0, -0.5f, 0});
}

TEST_F(ToolsTest, TheTongsOpenGrabAndCloseInOneSecondAndLetGoTheSameWay) {
    auto& tongs = Get<Scissors>("Tongs");
    auto& zone = Get<Cooldown>("TongZone");
    EXPECT_EQ(tongs.grabCooldown.Get(), &zone);
    tongs.Drop();  // nothing held: nothing happens
    tongs.Grab();  // nothing in the zone: nothing happens
    // -1 stands for "not yet", since engine time does not go below zero; the waits further down
    // count from the moment this listener runs.
    double grabbedAt = -1;
    zone.onGrab.AddListener([&] { grabbedAt = engine::Time::time(); });
    Put("Crucible", {5, -2, 0});
    ASSERT_TRUE(RunUntil([&] { return grabbedAt >= 0; }, 1));
    EXPECT_FALSE(zone.enabled());
    auto& jawA = Named("JawA").transform();
    auto& jawB = Named("JawB").transform();
    auto& crucible = Named("Crucible").transform();
    // Opening takes half a second, so this is half the time but three quarters of the way: a
    // quadratic ease-out gives 1 - 0.5 * 0.5 = 0.75, and 0.75 of 10 degrees is 7.5.
    Advance(0.25);
    // Half-way through the opening (the tweens ease out).
    EXPECT_NEAR(Turn(jawA), -7.5f, 1);
    EXPECT_NEAR(Turn(jawB), 7.5f, 1);
    // Now 0.48 s after the grab began. The next wait makes it 0.52 s, so the two parent checks pin
    // the moment of attachment to around 0.5 s.
    Advance(0.23);
    EXPECT_NEAR(Turn(jawA), -10, 0.1f);
    EXPECT_EQ(crucible.parent(), nullptr) << "grabbed once the jaws are open";
    Advance(0.04);
    EXPECT_EQ(crucible.parent(), &Named("GrabPos").transform());
    ExpectNear(crucible.localPosition(), {0, 0, 0});
    // Brings the total to 1.02 s, just past the end of the closing half.
    Advance(0.5);
    EXPECT_NEAR(Turn(jawA), 0, 0.1f);
    EXPECT_NEAR(Turn(jawB), 0, 0.1f);
    EXPECT_EQ(tongs.grabObject.Get(), &Named("Crucible"));

    tongs.Drop();
    EXPECT_EQ(crucible.parent(), nullptr) << "let go at once";
    ExpectNear(crucible.position(), Named("GrabPos").transform().position());
    EXPECT_TRUE(zone.enabled());
    // The same two halves as the grab: nearly open at 0.48 s, closed again at 1.02 s, though the
    // object and the zone were released at the start.
    Advance(0.48);
    EXPECT_NEAR(Turn(jawA), -10, 0.1f);
    Advance(0.54);
    EXPECT_NEAR(Turn(jawA), 0, 0.1f);
}

TEST_F(ToolsTest, TheOlderPickUpCarriesAtWorldSizeAndPutsDownOnThePlaceItsSecondZoneSees) {
    auto& bench = Get<DragWithCamera>("Bench");
    ASSERT_TRUE(bench.cooldownPickup && bench.cooldownDrop);
    EXPECT_FALSE(bench.cooldownDrop->enabled());
    auto& sample = Named("Sample").transform();
    Put("Sample", {0, 0, 5});
    ASSERT_TRUE(RunUntil([&] { return bench.GetTarget() != nullptr; }, 1));
    EXPECT_EQ(sample.parent(), &Named("Anchor").transform());
    ExpectNear(sample.localPosition(), {0, 0, 0});
    ExpectNear(sample.localScale(), {2, 2, 2});  // carried at the size it was seen
    // The two zones take turns: the pick-up zone works with empty hands and the drop zone while
    // something is carried. The checks after the drop expect the reverse.
    EXPECT_FALSE(bench.cooldownPickup->enabled());
    EXPECT_TRUE(bench.cooldownDrop->enabled());
    bench.Pickup();
    EXPECT_EQ(sample.parent(), &Named("Anchor").transform()) << "one object at a time";

    // The sample ends at the position of this object but under a different parent, the tray, so
    // position and parent are checked separately.
    Put("Spot", {0, 0, 5.5f});
    ASSERT_TRUE(RunUntil([&] { return bench.GetTarget() == nullptr; }, 1));
    EXPECT_EQ(sample.parent(), &Named("SampleTray").transform());
    ExpectNear(sample.position(), {0, 0, 5.5f});
    ExpectNear(sample.localScale(), {1, 1, 1});
    EXPECT_FALSE(Get<engine::Rigidbody>("Sample").isKinematic());
    EXPECT_TRUE(bench.cooldownPickup->enabled());
    EXPECT_FALSE(bench.cooldownDrop->enabled());
    bench.Drop();  // nothing held
}

}  // namespace
}  // namespace lab::framework
