/*
 * Drives real ParticleSystem components through the shared Runtime and checks what can be seen
 * from outside: counts, play state, events and a digest of the particles. The fixture builds
 * systems from one fixed setup and seed, so two of them can be compared after their time was
 * advanced in different ways. Time moves either by Simulate, which leaves a system paused, or by
 * runtime frames, which advance the systems that are playing. The later tests cover systems
 * reached through children or a shared object, objects destroyed inside stop callbacks, limits,
 * collision and direct particle access.
 */
#include "engine/render/particle_system.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <utility>

#include "engine/core/runtime.h"
#include "engine/testing/particle_digest.h"

namespace engine {
namespace {

// Equal digests mean the same particles.
std::uint64_t Hash(const ParticleSystem& ps) {
    return testing::ParticleDigest(ps);
}

class ParticleSystemTest : public ::testing::Test {
  protected:
    // Systems made without a seed argument share 123456, so they are twins that differ only by
    // object name. Tests that compare digests depend on this.
    ParticleSystem& Make(const char* name, std::uint32_t seed = 123456) {
        auto& ps = GameObject::Create(name).AddComponent<ParticleSystem>();
        Configure(ps, seed);
        return ps;
    }
    static void Configure(ParticleSystem& ps, std::uint32_t seed) {
        // A new component on an active object may already be playing, since playing on awake is
        // the default. Stopping and clearing first gives each test an empty, stopped system.
        ps.Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
        auto& main = ps.main();
        main.duration = 1.5f;
        main.startLifetime = MinMaxCurve(0.8f, 1.6f);
        main.startSpeed = MinMaxCurve(1.0f, 3.0f);
        main.gravityModifier = 0.3f;
        ps.emission().rateOverTime = 40.0f;
        // The burst falls at 0.5 s of a 1.5 s cycle. A run shorter than 0.5 s therefore sees only
        // the steady 40 per second.
        ps.emission().bursts = {Burst(0.5f, 12.0f)};
        ps.shape().shapeType = ParticleSystemShapeType::Cone;
        ps.SetUseAutoRandomSeed(false);
        ps.SetRandomSeed(seed);
    }

    // Frames advance whatever is playing, not just the system under test, so a system that must
    // hold still has to be paused or stopped first.
    Runtime& runtime = Runtime::Get();
};

TEST_F(ParticleSystemTest, TheSameSeedGivesTheSameParticlesHoweverTimeIsCut) {
    ParticleSystem& once = Make("once");
    ParticleSystem& frames = Make("frames");
    ParticleSystem& uneven = Make("uneven");
    once.Simulate(2.0f, true, true);
    frames.Play();
    runtime.RunFrames(200, 0.01f);
    // 200 frames of 0.01 s make 2.0 s, the same as the single Simulate. Pausing here keeps this
    // system at 2.0 s while the next 120 frames of 1/60 s bring `uneven` there.
    frames.Pause();
    uneven.Play();
    runtime.RunFrames(120, 1.0f / 60.0f);
    // `once` was paused by Simulate, so the frames above left it alone.
    ASSERT_GT(once.particleCount(), 20);
    EXPECT_EQ(Hash(frames), Hash(once));
    EXPECT_EQ(Hash(uneven), Hash(once));

    ParticleSystem& steps = Make("steps");
    steps.Play();
    // No restart is asked for, so each call carries on from the last: 40 steps of 0.05 s add up to
    // 2.0 s.
    for (int i = 0; i < 40; ++i) steps.Simulate(0.05f);
    EXPECT_EQ(Hash(steps), Hash(once)) << "seeking in steps of 0.05 as a timeline does";

    // Shows that the digest reacts to the seed. Without it, a digest that gave one value for
    // everything would pass the checks above.
    ParticleSystem& other = Make("other", 7);
    other.Simulate(2.0f, true, true);
    EXPECT_NE(Hash(other), Hash(once));
}

TEST_F(ParticleSystemTest, SimulateLeavesTheSystemPausedAndRestartStartsOver) {
    ParticleSystem& ps = Make("ps");
    ps.Simulate(0.5f, true, true);
    EXPECT_TRUE(ps.isPaused());
    EXPECT_FALSE(ps.isPlaying());
    const int count = ps.particleCount();
    runtime.RunFrames(10);
    EXPECT_EQ(ps.particleCount(), count);
    ps.Play();
    EXPECT_TRUE(ps.isPlaying());
    runtime.RunFrames(10);
    EXPECT_NE(ps.particleCount(), count) << "playing again, the frame loop advances it";
    ps.Simulate(0.5f, true, true);
    EXPECT_EQ(ps.particleCount(), count) << "restart starts over from the seed";
    ParticleSystem& twin = Make("twin");
    twin.Simulate(0.5f, true, true);
    // Equal counts could hide different particles, so the restarted system is also compared with
    // one that had no earlier run.
    EXPECT_EQ(Hash(ps), Hash(twin));
}

TEST_F(ParticleSystemTest, StopAndClearEmptiesAndStopEmittingLetsParticlesFinish) {
    ParticleSystem& ps = Make("ps");
    ps.Play();
    runtime.AdvanceSeconds(1.0);
    ASSERT_GT(ps.particleCount(), 0);

    ps.Stop(true, ParticleSystemStopBehavior::StopEmitting);
    EXPECT_FALSE(ps.isEmitting());
    EXPECT_TRUE(ps.isPlaying()) << "live particles keep it playing";
    const int left = ps.particleCount();
    runtime.AdvanceSeconds(0.5);
    EXPECT_LT(ps.particleCount(), left);
    // With the 0.5 s above, 1.7 s have passed since emission ended. The longest lifetime is 1.6 s,
    // so even the last particle emitted is gone.
    runtime.AdvanceSeconds(1.2);
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_TRUE(ps.isStopped());

    ps.Play();
    runtime.AdvanceSeconds(0.3);
    ps.Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_TRUE(ps.isStopped());
    EXPECT_FALSE(ps.isPlaying());
}

TEST_F(ParticleSystemTest, PlayOnAwakeStartsWithItsObjectAndHidingStopsIt) {
    GameObject& fire = GameObject::Create("fire");
    // Hidden before the component is added, so adding it does not start it. Make is not used
    // because its Stop would get in the way of the default being tested.
    fire.SetActive(false);
    auto& ps = fire.AddComponent<ParticleSystem>();
    EXPECT_TRUE(ps.isStopped());
    fire.SetActive(true);
    EXPECT_TRUE(ps.isPlaying());
    runtime.AdvanceSeconds(0.5);
    EXPECT_GT(ps.particleCount(), 0);
    fire.SetActive(false);
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_TRUE(ps.isStopped());

    ps.main().playOnAwake = false;
    fire.SetActive(true);
    EXPECT_TRUE(ps.isStopped());
}

TEST_F(ParticleSystemTest, ChildSystemsFollowWithChildren) {
    ParticleSystem& parent = Make("smoke");
    auto& child = GameObject::Create("sparks", parent.gameObject()).AddComponent<ParticleSystem>();
    Configure(child, 99);
    parent.Play(false);
    EXPECT_TRUE(parent.isPlaying());
    EXPECT_TRUE(child.isStopped());
    // The parent is already playing here, yet the call must still reach the child that Play(false)
    // left out.
    parent.Play();
    EXPECT_TRUE(child.isPlaying());
    parent.Pause();
    EXPECT_TRUE(child.isPaused());
    // Both systems are paused, and Simulate still moves them. At 40 per second, 0.4 s gives the
    // child about 16 particles before its burst is due.
    parent.Simulate(0.4f);
    EXPECT_GT(child.particleCount(), 0);
    parent.Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(child.particleCount(), 0);

    child.SetEnabled(false);
    parent.Play();
    EXPECT_TRUE(child.isStopped()) << "a disabled system would never advance, so it does not start";
}

// A leaf object holding two systems is no lone system: each still reaches the other.
TEST_F(ParticleSystemTest, ASystemBesideAnotherOnALeafObjectFollowsWithChildren) {
    ParticleSystem& smoke = Make("smoke");
    auto& sparks = smoke.gameObject().AddComponent<ParticleSystem>();
    Configure(sparks, 99);
    smoke.Play();
    EXPECT_TRUE(sparks.isPlaying());
    // The calls now come from the second system as well as the first, so the link is checked in
    // both directions.
    sparks.Pause();
    EXPECT_TRUE(smoke.isPaused());
    smoke.Simulate(0.4f);
    EXPECT_GT(sparks.particleCount(), 0);
    sparks.Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_TRUE(smoke.isStopped());
}

TEST_F(ParticleSystemTest, AStopCallbackDestroyingAChildAtOnceEndsOnlyThatChildsPart) {
    ParticleSystem& parent = Make("smoke");
    auto& child = GameObject::Create("sparks", parent.gameObject()).AddComponent<ParticleSystem>();
    Configure(child, 99);
    auto& grandchild = GameObject::Create("embers", child.gameObject()).AddComponent<ParticleSystem>();
    Configure(grandchild, 7);
    parent.main().stopAction = ParticleSystemStopAction::Callback;
    GameObject* doomed = &child.gameObject();
    // Runs while the parent's Stop is still under way over its children. The exchange clears
    // `doomed` before destroying, so a second call of the handler does nothing. The grandchild
    // sits under the child and goes with it.
    parent.onStopped.Add([&](ParticleSystem&) {
        if (doomed) Object::DestroyImmediate(std::exchange(doomed, nullptr));
    });
    parent.Play();
    runtime.AdvanceSeconds(0.3);
    ASSERT_GT(parent.particleCount(), 0);

    parent.Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_TRUE(parent.isStopped());
    // The search includes the parent itself, so a size of 1 means both descendants are gone.
    EXPECT_EQ(parent.GetComponentsInChildren<ParticleSystem>(true).size(), 1u);
    parent.Play();
    EXPECT_TRUE(parent.isPlaying());
}

TEST_F(ParticleSystemTest, AStopCallbackDestroyingItsOwnSystemAtOnceEndsTheRun) {
    for (const bool bySimulate : {false, true}) {
        SCOPED_TRACE(bySimulate ? "Simulate" : "frames");
        ParticleSystem& ps = Make("puff");
        ps.main().loop = false;
        ps.main().stopAction = ParticleSystemStopAction::Callback;
        ps.onStopped.Add([](ParticleSystem& self) { Object::DestroyImmediate(self.gameObject()); });
        // `ps` dangles once the callback has run, so the outcome is read through this Ref, taken
        // while the object still exists.
        Ref<GameObject> alive(ps.gameObject());
        if (bySimulate) {
            // 5.0 s is well past the 1.5 s duration plus the 1.6 s longest lifetime, so the stop
            // and its callback fall inside this one call.
            ps.Simulate(5.0f);
        } else {
            ps.Play();
            runtime.AdvanceSeconds(5.0);
        }
        EXPECT_FALSE(alive.IsAlive());
    }
}

TEST_F(ParticleSystemTest, BurstsAndMaxParticles) {
    ParticleSystem& ps = Make("ps");
    ps.emission().rateOverTime = 0.0f;
    ps.emission().bursts = {Burst(0.0f, 30.0f)};
    ps.main().startLifetime = 10.0f;
    ps.main().maxParticles = 25;
    ps.Simulate(0.05f, true, true);
    EXPECT_EQ(ps.particleCount(), 25) << "a burst beyond maxParticles is cut";
    ps.main().maxParticles = 1000;
    ps.main().loop = true;
    // Time goes from 0.05 to 1.55 s, past the 1.5 s cycle. The 10 s lifetime keeps the first 25
    // alive and the second burst adds its full 30, giving 55; the five cut earlier do not come
    // back.
    ps.Simulate(1.5f);
    EXPECT_EQ(ps.particleCount(), 55) << "the burst fires again at the top of the next cycle";
}

TEST_F(ParticleSystemTest, NonLoopingSystemStopsAfterItsParticlesAndRunsItsStopAction) {
    ParticleSystem& ps = Make("puff");
    ps.main().loop = false;
    ps.main().stopAction = ParticleSystemStopAction::Callback;
    int stopped = 0;
    ps.onStopped.Add([&](ParticleSystem&) { ++stopped; });
    ps.Play();
    // Emission ends at 1.5 s, but particles born near the end live at least 0.8 s more, so the
    // stop event is not due yet. At 3.6 s in total the last is dead, as 1.5 + 1.6 = 3.1.
    runtime.AdvanceSeconds(1.6);
    EXPECT_FALSE(ps.isEmitting());
    EXPECT_EQ(stopped, 0);
    runtime.AdvanceSeconds(2.0);
    EXPECT_TRUE(ps.isStopped());
    EXPECT_EQ(stopped, 1);

    ParticleSystem& gone = Make("gone");
    gone.main().loop = false;
    gone.main().stopAction = ParticleSystemStopAction::Destroy;
    Ref<GameObject> object(gone.gameObject());
    gone.Play();
    runtime.AdvanceSeconds(4.0);
    EXPECT_FALSE(object.IsAlive());
}

TEST_F(ParticleSystemTest, CollisionPlanesKeepParticlesOnTheirSide) {
    ParticleSystem& ps = Make("vapour");
    ps.main().gravityModifier = 1.0f;
    ps.main().simulationSpace = ParticleSystemSimulationSpace::World;
    ps.main().startLifetime = 5.0f;
    GameObject& floor = GameObject::Create("floor");
    floor.transform().SetPosition(Vector3(0, -0.5f, 0));
    // Turns the floor's forward axis to point up, the side on which the particles are expected to
    // stay.
    floor.transform().SetRotation(Quaternion::LookRotation(Vector3::up(), Vector3::forward()));
    ps.collision().enabled = true;
    ps.collision().dampen = 0.5f;
    ps.collision().bounce = 0.2f;
    ps.collision().SetPlane(0, &floor.transform());
    EXPECT_EQ(ps.collision().GetPlane(0), &floor.transform());
    ps.limitVelocityOverLifetime().enabled = true;
    // Start speeds reach 3.0 and gravity adds more, so the limit of 2.0 has something to hold
    // back.
    ps.limitVelocityOverLifetime().limit = 2.0f;
    ps.limitVelocityOverLifetime().dampen = 1.0f;
    ps.Simulate(3.0f, true, true);
    ASSERT_GT(ps.particleCount(), 0);
    for (const Particle& p : ps.particles()) {
        // The particle's edge, not its centre, rests on the plane: with a size of 0.2 the centre
        // may not sink below -0.4.
        EXPECT_GE(p.position.y, -0.5f + p.startSize * 0.5f - 1e-4f);
        EXPECT_LE(p.velocity.magnitude(), 2.0f + 1e-3f);
    }
}

TEST_F(ParticleSystemTest, GetAndSetParticlesRoundTrip) {
    ParticleSystem& ps = Make("ps");
    ps.Simulate(0.5f, true, true);
    std::vector<Particle> particles;
    ASSERT_EQ(ps.GetParticles(particles), ps.particleCount());
    for (auto& p : particles) p.position.y += 10.0f;
    particles.front().remainingLifetime = 0.0f;
    ps.SetParticles(particles);
    EXPECT_EQ(ps.particleCount(), static_cast<int>(particles.size()) - 1) << "spent particles are dropped";
    // At start speeds up to 3.0, particles travel roughly 1.5 units in 0.5 s, so a height above 5
    // shows that the edited positions were taken over.
    EXPECT_GT(ps.particles().back().position.y, 5.0f);
    // A fixed array holds fewer particles than are alive, so the copy must end at its two slots.
    Particle out[2];
    EXPECT_EQ(ps.GetParticles(out), 2);
}

}  // namespace
}  // namespace engine
