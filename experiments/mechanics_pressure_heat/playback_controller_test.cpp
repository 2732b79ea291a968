/*
 * Runs the controller frame by frame on timelines of chosen length and compares player time, play
 * state and particle digests. Most tests first get past the start-up seek to 0, which would
 * otherwise wipe out the progress they measure. Step's frames last 0.01 s here, so expected times
 * are frame counts times 0.01 times the speed. Digests stand for the state of a whole particle
 * system, which lets a test demand that two ways of reaching a time give the same picture.
 */
#include "experiments/mechanics_pressure_heat/playback_controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/testing/allocation_counter.h"
#include "experiments/mechanics_pressure_heat/engine_cycle_testing.h"
#include "testing/lab_test.h"

namespace lab::mechanics_pressure_heat {
namespace {

using engine::ParticleSystem;
using testing::Emitter;
using testing::EngineCycle;
using testing::ParticleDigest;
using testing::TimelineOf;

class PlaybackControllerTest : public lab::testing::LabTest {
  protected:
    // Past the first frame and the seek to 0 after it, so the cycle plays from 0.
    static void PastTheFirstFrame(float frame = 0.01f) { engine::Runtime::Get().RunFrames(2, frame); }
    static void Frames(int count, float frame) { engine::Runtime::Get().RunFrames(count, frame); }
};

TEST_F(PlaybackControllerTest,
       CreationPreparesThePlayerAndTheParticlesThenSeeksToZeroAgainAfterTheFirstFrame) {
    ParticleSystem& smoke = Emitter("Smoke");
    PlaybackController& playback = EngineCycle(TimelineOf(10), {&smoke});
    engine::PlayableDirector& player = *playback.director;
    EXPECT_EQ(player.timeUpdateMode(), engine::DirectorUpdateMode::Manual);
    EXPECT_EQ(player.extrapolationMode(), engine::DirectorWrapMode::Hold);
    EXPECT_EQ(player.state(), engine::PlayState::Playing) << "playOnStart";
    EXPECT_EQ(smoke.main().simulationSpace, engine::ParticleSystemSimulationSpace::Local);
    EXPECT_FALSE(smoke.useAutoRandomSeed());
    EXPECT_EQ(smoke.randomSeed(), 123456u);

    // The first frame plays normally to 0.01; the routine begun in Start has not reached its seek
    // yet.
    Step();
    EXPECT_NEAR(playback.PlaybackTime(), 0.01, 1e-6);
    // The second frame would reach 0.02, but the seek at its end takes the time back to 0.
    Step();
    EXPECT_EQ(playback.PlaybackTime(), 0) << "the second seek to 0, at the end of the frame after the first";
    Step(10);
    EXPECT_NEAR(playback.PlaybackTime(), 0.1, 1e-5) << "from then on it plays";
}

TEST_F(PlaybackControllerTest, ASeekStaysWithinTheTimeline) {
    struct Case {
        const char* why;
        double duration;
        double seek;
        double time;
    };
    // The first two rows hit the clamps at 0 and at the duration; the last two have durations that
    // LimitedAbove rejects, so 15 passes through unchanged.
    const Case cases[] = {
        {"before the start", 10, -3, 0},
        {"past the end", 10, 15, 10},
        {"a timeline of no length is not limited above", 0, 15, 15},
        {"nor is an endless one", testing::kEndless, 15, 15},
    };
    for (const Case& c : cases) {
        // A new controller for each row, with no frame run, so the time read is the one Seek set.
        PlaybackController& playback = EngineCycle(TimelineOf(c.duration));
        playback.Seek(c.seek);
        EXPECT_EQ(playback.PlaybackTime(), c.time) << c.why;
    }
}

TEST_F(PlaybackControllerTest, ASeekShowsTheParticlesThatPlayingFromZeroInSimulationStepsShows) {
    ParticleSystem& fuel = Emitter("Fuel");
    ParticleSystem& smoke = Emitter("Smoke", 25);
    PlaybackController& playback = EngineCycle(TimelineOf(10), {&fuel, &smoke});
    // The frame length equals the default simulation step, so playing and seeking cut the time
    // into the same slices. Frames of another length would slice it differently, and the digests
    // could differ.
    PastTheFirstFrame(0.05f);
    Frames(57, 0.05f);
    const double reached = playback.PlaybackTime();
    // 57 frames of 0.05 s.
    ASSERT_NEAR(reached, 2.85, 1e-4);
    const auto fuelPlayed = ParticleDigest(fuel), smokePlayed = ParticleDigest(smoke);
    ASSERT_GT(fuel.particleCount(), 0);

    // Moves well away first, and checks that the digest changes, so that the later match proves a
    // rebuild and not untouched particles.
    playback.Seek(7.3);
    EXPECT_NE(ParticleDigest(fuel), fuelPlayed);
    playback.Seek(reached);
    EXPECT_EQ(ParticleDigest(fuel), fuelPlayed);
    EXPECT_EQ(ParticleDigest(smoke), smokePlayed);
    EXPECT_TRUE(fuel.isPaused()) << "kept in step by hand, not by the frame loop";
}

TEST_F(PlaybackControllerTest, NoSpeedHoldsTheTimelineAndTheParticlesWhileStillPlaying) {
    ParticleSystem& smoke = Emitter("Smoke");
    PlaybackController& playback = EngineCycle(TimelineOf(10), {&smoke});
    PastTheFirstFrame();
    Step(50);
    // The negative speed is clamped to 0. Update then still runs, with a step of 0, which
    // AdvanceParticles turns away.
    playback.SetSpeed(-1);
    EXPECT_EQ(playback.playbackSpeed, 0);
    const double time = playback.PlaybackTime();
    const auto particles = ParticleDigest(smoke);
    Step(30);
    EXPECT_FALSE(playback.IsPaused());
    EXPECT_EQ(playback.PlaybackTime(), time);
    EXPECT_EQ(ParticleDigest(smoke), particles);
}

TEST_F(PlaybackControllerTest, TheTimelineCountsUnscaledTimeTimesItsOwnSpeed) {
    PlaybackController& playback = EngineCycle(TimelineOf(10));
    PastTheFirstFrame();
    engine::Time::SetTimeScale(0.5f);
    playback.SetSpeed(3);
    // 10 frames × 0.01 s × speed 3 = 0.3; were the time scale applied as well, the result would be
    // 0.15.
    Step(10);
    EXPECT_NEAR(playback.PlaybackTime(), 0.3, 1e-5) << "the time scale leaves the timeline's rate alone";
    // The time scale is global to the engine, so it is put back.
    engine::Time::SetTimeScale(1);
}

TEST_F(PlaybackControllerTest, ALoopWrapsOnTheFirstFrameThatStartsWithinTheEndEpsilon) {
    ParticleSystem& smoke = Emitter("Smoke");
    PlaybackController& playback = EngineCycle(TimelineOf(10), {&smoke}, true);
    PastTheFirstFrame();
    // Starts close to the end to keep the loop short; the first time that may wrap is 10 - 0.02 =
    // 9.98.
    playback.Seek(9.9);
    double before = playback.PlaybackTime();
    while (before < 9.98) {
        Step();
        // Besides checking for an early wrap, this ends the test if time stops advancing, which
        // would otherwise loop forever.
        ASSERT_GT(playback.PlaybackTime(), before) << "no wrap before 9.98";
        before = playback.PlaybackTime();
    }
    // Shows that there were many particles before the wrap, so the small count afterwards means
    // they were cleared.
    ASSERT_GT(smoke.particleCount(), 30);
    Step();
    EXPECT_NEAR(playback.PlaybackTime(), 0.01, 1e-6) << "wrapped at " << before << ", then one frame on";
    EXPECT_LT(smoke.particleCount(), 5) << "the particles re-simulated to 0";
}

TEST_F(PlaybackControllerTest, WithoutLoopTheEndHoldsWhileTheParticlesSimulateOn) {
    ParticleSystem& smoke = Emitter("Smoke");
    PlaybackController& playback = EngineCycle(TimelineOf(1), {&smoke});
    PastTheFirstFrame();
    // Half a second past the end of a 1 s timeline, so the player is already holding when the
    // digest is taken.
    Advance(1.5);
    EXPECT_EQ(playback.PlaybackTime(), 1);
    const auto held = ParticleDigest(smoke);
    Step(5);
    EXPECT_EQ(playback.PlaybackTime(), 1);
    EXPECT_NE(ParticleDigest(smoke), held);
}

TEST_F(PlaybackControllerTest, PausingAndSeekingLeaveInactiveSystemsAlone) {
    ParticleSystem& shown = Emitter("Shown");
    ParticleSystem& hidden = Emitter("Hidden");
    // Deactivated before the controller exists. Preparation at creation still stops and clears it,
    // and after that Controlled filters it out, which is why it ends stopped and empty.
    hidden.gameObject().SetActive(false);
    PlaybackController& playback = EngineCycle(TimelineOf(10), {&shown, &hidden});
    PastTheFirstFrame();
    Advance(1);
    playback.Pause();
    EXPECT_TRUE(shown.isPaused());
    const double time = playback.PlaybackTime();
    const auto particles = ParticleDigest(shown);
    Step(20);
    EXPECT_EQ(playback.PlaybackTime(), time);
    EXPECT_EQ(playback.director->state(), engine::PlayState::Paused);
    EXPECT_EQ(ParticleDigest(shown), particles);

    // Rebuilds 4 s of particles while paused, so the visible system has content yet must come out
    // paused.
    playback.Seek(4);
    EXPECT_TRUE(shown.isPaused()) << "a paused seek leaves the particles paused";
    EXPECT_EQ(playback.director->state(), engine::PlayState::Paused);
    EXPECT_GT(shown.particleCount(), 0);
    EXPECT_EQ(hidden.particleCount(), 0);
    EXPECT_TRUE(hidden.isStopped());

    playback.TogglePause();
    EXPECT_FALSE(playback.IsPaused());
    // One frame on from the seek: 4 + 0.01.
    Step();
    EXPECT_NEAR(playback.PlaybackTime(), 4.01, 1e-6);
}

TEST_F(PlaybackControllerTest, RestartSeeksToZeroAndPlays) {
    ParticleSystem& smoke = Emitter("Smoke");
    PlaybackController& playback = EngineCycle(TimelineOf(10), {&smoke});
    PastTheFirstFrame();
    Advance(2);
    playback.Pause();
    // Restart has to undo the pause as well as the time. At 0 there is no time to simulate, so the
    // cleared system stays at no particles.
    playback.Restart();
    EXPECT_EQ(playback.PlaybackTime(), 0);
    EXPECT_FALSE(playback.IsPaused());
    EXPECT_EQ(smoke.particleCount(), 0);
}

TEST_F(PlaybackControllerTest, ASimulationStepOfZeroIsTakenAsTheDefaultWithOneWarning) {
    ParticleSystem& usual = Emitter("Usual");
    ParticleSystem& zero = Emitter("Zero");
    PlaybackController& byDefault = EngineCycle(TimelineOf(10), {&usual});
    PlaybackController& unset = EngineCycle(TimelineOf(10), {&zero});
    // 0 falls back to the default step of 0.05, the step the other controller uses, so both seeks
    // to 2.5 simulate alike.
    unset.maxSimStep = 0;
    byDefault.Seek(2.5);
    unset.Seek(2.5);
    // A repeat that must not log again, since the warning is given once per controller.
    unset.Seek(2.5);
    EXPECT_EQ(ParticleDigest(zero), ParticleDigest(usual));
    EXPECT_EQ(log().Count(engine::LogLevel::Warning, "maxSimStep"), 1u);
}

TEST_F(PlaybackControllerTest, ASeekFarIntoAnEndlessTimelineResimulatesTheLastTenMinutesOnly) {
    ParticleSystem& smoke = Emitter("Smoke", 5);
    PlaybackController& playback = EngineCycle(TimelineOf(testing::kEndless), {&smoke});
    // The timeline goes to the full 100000 s while the particles get 600 s, roughly 12,000 slices
    // of 0.05.
    playback.Seek(100000);
    EXPECT_EQ(playback.PlaybackTime(), 100000);
    EXPECT_GT(smoke.particleCount(), 0);
    EXPECT_EQ(log().Count(engine::LogLevel::Warning, "re-simulates the particles over the last 600 s"), 1u);
}

TEST_F(PlaybackControllerTest, ASteadyFrameAtThreeTimesSpeedAllocatesNothing) {
    ParticleSystem& fuel = Emitter("Fuel");
    ParticleSystem& smoke = Emitter("Smoke", 25);
    PlaybackController& playback = EngineCycle(TimelineOf(60), {&fuel, &smoke});
    PastTheFirstFrame();
    playback.SetSpeed(3);
    // Lets the systems fill up first, so allocations made while they grow fall outside the count.
    // At speed 3 a frame steps 0.03 s, which fits in one slice.
    Step(120);
    ASSERT_GT(fuel.particleCount(), 0);
    const long long before = engine::testing::ThreadAllocationCount();
    Step(10);
    EXPECT_EQ(engine::testing::ThreadAllocationCount() - before, 0);
}

TEST_F(PlaybackControllerTest, WithoutAPlayerNothingHappens) {
    auto& object = engine::GameObject::Create("Engine");
    // The object has no director component, so TakeDirector finds nothing and the methods return
    // early or skip the player.
    auto& playback = object.AddComponent<PlaybackController>();
    playback.Seek(3);
    playback.Restart();
    Step(3);
    EXPECT_EQ(playback.PlaybackTime(), 0);
}

}  // namespace
}  // namespace lab::mechanics_pressure_heat
