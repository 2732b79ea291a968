/*
 * Drives a scheduler from a real playback with a ten-second timeline and counts the messages that
 * reach two receivers on one object. The fixture puts one event at 2 s and one at 0 s, and the
 * tests then play, pause, seek or disable to move the time across them. Advance takes seconds and
 * Step takes frames.
 */
#include "experiments/mechanics_pressure_heat/timeline_event_scheduler.h"

#include <gtest/gtest.h>

#include "engine/core/object.h"
#include "engine/serial/type_registry.h"
#include "experiments/mechanics_pressure_heat/engine_cycle_testing.h"
#include "testing/lab_test.h"

namespace lab::mechanics_pressure_heat {
namespace {

// A receiver of the scheduler's message.
class Shot : public engine::Component {
  public:
    int triggers = 0;
    void TriggerOnce() { ++triggers; }
    static void Describe(engine::Fields<Shot>& f) { f.Operation("TriggerOnce", &Shot::TriggerOnce); }
};

class TimelineEventSchedulerTest : public lab::testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        engine::TypeRegistry::Get().RegisterComponent<Shot>("EngineCycleTestShot");
        playback = &testing::EngineCycle(testing::TimelineOf(10));
        auto& object = engine::GameObject::Create("Scheduler");
        // Kept inactive until the playback and events are assigned, so the scheduler does not
        // start on half-filled fields.
        object.SetActive(false);
        scheduler = &object.AddComponent<TimelineEventScheduler>();
        scheduler->playback = playback;
        auto& target = engine::GameObject::Create("Flow");
        shot = &target.AddComponent<Shot>();
        // The message goes to the object: a disabled receiver beside the one named hears it too.
        other = &target.AddComponent<Shot>();
        other->SetEnabled(false);
        TimelineEventScheduler::TimedEvent atTwo;
        atTwo.time = 2;
        atTwo.targetBehaviour = shot;
        TimelineEventScheduler::TimedEvent atZero;
        atZero.time = 0;
        atZero.targetBehaviour = shot;
        // Shot registers no operation of this name, so a wrong firing would show in the fired flag
        // and not in the trigger counts.
        atZero.methodName = "Ignite";
        scheduler->events = {atTwo, atZero};
        object.SetActive(true);
        // Past the playback's seek to 0 after its first frame.
        Step(2);
    }

    PlaybackController* playback = nullptr;
    TimelineEventScheduler* scheduler = nullptr;
    Shot* shot = nullptr;
    Shot* other = nullptr;
};

TEST_F(TimelineEventSchedulerTest, AnEventFiresOnceWhenPlayCarriesTheTimeAcrossIt) {
    Advance(1.99);
    EXPECT_EQ(shot->triggers, 0);
    Step(2);
    EXPECT_EQ(shot->triggers, 1);
    EXPECT_EQ(other->triggers, 1);
    EXPECT_TRUE(scheduler->events[0].fired);
    Advance(5);
    EXPECT_EQ(shot->triggers, 1);
    EXPECT_FALSE(scheduler->events[1].fired) << "an event at 0 never fires from a start at 0";
    EXPECT_EQ(log().Count(engine::LogLevel::Warning), 0u) << "a name no one answers to is silent";
}

// The Step after the seek is essential: it stores 3 as the last time while still paused. Without
// it the first playing frame would sweep from about 1 to 3 and cross the event at 2.
TEST_F(TimelineEventSchedulerTest, APausedSeekPastTheEventFiresNothingOnPlay) {
    Advance(1);
    playback->Pause();
    Step();
    playback->Seek(3);
    Step();
    playback->Play();
    Advance(1);
    EXPECT_EQ(shot->triggers, 0);
}

// The seek drops the time from about 2.5 to 0.5, which re-arms the event, and two more seconds
// carry it across 2 again.
TEST_F(TimelineEventSchedulerTest, TimeRunningBackwardsWhilePlayingRearmsEveryEvent) {
    Advance(2.5);
    ASSERT_EQ(shot->triggers, 1);
    playback->Seek(0.5);
    Step();
    EXPECT_FALSE(scheduler->events[0].fired);
    EXPECT_EQ(shot->triggers, 1) << "nothing fires on the frame the time ran back";
    Advance(2);
    EXPECT_EQ(shot->triggers, 2);
}

TEST_F(TimelineEventSchedulerTest, EnablingAgainRearmsAndOnlyRecordsTheFirstFrame) {
    Advance(2.5);
    ASSERT_EQ(shot->triggers, 1);
    scheduler->SetEnabled(false);
    // Just below the event, so the first frame can record a time under 2 and the remaining nine
    // carry the playback past it.
    playback->Seek(1.95);
    scheduler->SetEnabled(true);
    EXPECT_FALSE(scheduler->events[0].fired);
    Step(10);
    EXPECT_EQ(shot->triggers, 2);
}

}  // namespace
}  // namespace lab::mechanics_pressure_heat
