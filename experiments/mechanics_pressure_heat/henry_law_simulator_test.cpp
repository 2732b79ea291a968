/*
 * Runs a gas vessel through preset changes on the engine's own clock and checks how many molecules
 * are gas, crossing or dissolved at chosen moments. The fixture builds the vessel, marks a start
 * time and advances to offsets from that mark, so expected times follow directly from the default
 * intervals. Further tests cover placement from seeded draws, visibility, the walls under uneven
 * frame times, and missing or inactive setups. The last test covers the dispatcher that turns
 * slider values into presets.
 */
#include "experiments/mechanics_pressure_heat/henry_law_simulator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/render/renderer.h"
#include "experiments/mechanics_pressure_heat/discrete_range_dispatcher.h"
#include "experiments/mechanics_pressure_heat/gas_solubility_testing.h"
#include "testing/lab_test.h"

namespace lab::mechanics_pressure_heat {
namespace {

using engine::GameObject;
using engine::Vector3;
using Phase = HenryLawSimulator::Phase;

// A vessel with the default settings and a molecule template whose renderer sits on a child and
// which carries no Molecule component of its own.
class HenryLawSimulatorTest : public lab::testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        // Set before the vessel exists, because the simulator's generator is a member built along
        // with the component.
        testing::CountingSeeds();
        auto& vessel = GameObject::Create("Vessel");
        henry = &vessel.AddComponent<HenryLawSimulator>();
        henry->moleculeTemplate = testing::BodyTemplate("Molecule");
        Step();
        start = engine::Time::timeAsDouble();
    }

    // Frames until `offset` seconds after the moment the test last marked (start).
    void AdvanceTo(double offset) {
        // Offsets are measured from the mark and not from the previous call, so frame rounding
        // does not add up over a test. An offset already passed does nothing.
        const double left = start + offset - engine::Time::timeAsDouble();
        if (left > 0) Advance(left);
    }
    void Mark() { start = engine::Time::timeAsDouble(); }

    // Gas and Dissolved leave crossing molecules out, unlike CountPhase, which counts them under
    // the phase they still have.
    int Gas() const { return Settled(Phase::Air); }
    int Dissolved() const { return Settled(Phase::Water); }
    int Crossing() const {
        int n = 0;
        for (bool crossing : henry->transferring) n += crossing ? 1 : 0;
        return n;
    }
    int Settled(Phase phase) const {
        int n = 0;
        for (std::size_t i = 0; i < henry->mols.size(); ++i)
            n += !henry->transferring[i] && henry->mols[i]->phase == phase ? 1 : 0;
        return n;
    }
    // Runs a transition from the empty vessel to `preset` and lets it settle.
    void Fill(int preset) {
        henry->SetPreset(preset);
        ASSERT_TRUE(RunUntil(
            [&] {
                // No molecule crosses during the spawn either, so the routine must have ended as
                // well. An empty vessel never meets the condition, so Fill needs a preset above 0.
                return Crossing() == 0 && Gas() + Dissolved() > 0 && !henry->transitionRoutine.IsRunning();
            },
            20));
        Advance(1.0);
        // Marked again so that the offsets in the test count from the settled vessel.
        Mark();
    }

    HenryLawSimulator* henry = nullptr;
    double start = 0;
};

// Crossing and dissolved molecules are checked as one sum, because how long a molecule takes to
// sink depends on its random motion, while the moment it starts does not.
struct Moment {
    double at;  // seconds after the preset change
    int gas;    // settled gas molecules
    int crossingOrDissolved;
    const char* why;
};

TEST_F(HenryLawSimulatorTest, ZeroToOneSpawnsFortyGasOneEveryFourHundredthsThenFiveSink) {
    henry->SetPreset(1);
    // The moments lie between events so that frame rounding cannot change a count. At 0.78 s, 19
    // intervals of 0.04 s have passed, which makes 20 molecules. The spawn ends at 40 * 0.04 = 1.6
    // s and the pause at 2.1 s, so sinking starts at 2.1, 2.15, 2.2, 2.25 and 2.3 s.
    const Moment moments[] = {
        {0.02, 1, 0, "the first molecule comes with the change"},
        {0.06, 2, 0, "then one per 0.04 s"},
        {0.78, 20, 0, ""},
        {1.58, 40, 0, "all forty by 1.56 s"},
        {2.05, 40, 0, "half a second's pause after the spawn routine's last wait"},
        {2.12, 39, 1, "the first starts sinking"},
        {2.17, 38, 2, "one per 0.05 s"},
        {2.32, 35, 5, "five in all"},
        {2.60, 35, 5, "and no more"},
    };
    for (const Moment& m : moments) {
        AdvanceTo(m.at);
        EXPECT_EQ(Gas(), m.gas) << "at " << m.at << " s: " << m.why;
        EXPECT_EQ(Crossing() + Dissolved(), m.crossingOrDissolved) << "at " << m.at << " s: " << m.why;
    }
    // A sinking molecule turns dissolved only once 0.002 below the surface, and stays below the band.
    ASSERT_TRUE(RunUntil([&] {
        for (std::size_t i = 0; i < henry->trs.size(); ++i)
            if (!henry->transferring[i] && henry->mols[i]->phase == Phase::Water) {
                EXPECT_LE(henry->trs[i]->localPosition().y, -0.002f + 1e-6f);
            }
        return Crossing() == 0;
    }));
    EXPECT_EQ(Gas(), 35) << "a rising transition spawns the gas target, then moves some of it";
    EXPECT_EQ(Dissolved(), 5);
}

TEST_F(HenryLawSimulatorTest, ThreeToZeroRaisesThirtyRemovesTheSettledGasThenClearsTheRest) {
    // Filling to preset 3 spawns 100 gas molecules and sinks 30 of them, which leaves 70.
    Fill(3);
    ASSERT_EQ(Gas(), 70);
    ASSERT_EQ(Dissolved(), 30);

    henry->SetPreset(0);
    AdvanceTo(0.02);
    EXPECT_EQ(Crossing(), 1) << "the first dissolved molecule starts rising at once";
    // The thirtieth molecule starts at 29 * 0.05 = 1.45 s. The transfer routine ends at 1.5 s, and
    // the pause puts the recount at 2.0 s.
    AdvanceTo(1.47);
    EXPECT_EQ(Dissolved(), 0) << "all thirty started rising, one per 0.05 s";
    AdvanceTo(1.98);
    EXPECT_EQ(henry->Count(), 100) << "nothing is removed before the half-second pause";

    // The removal counts the gas at its start and passes over molecules still crossing.
    AdvanceTo(2.005);
    // Molecules are followed by object id, since their list indices shift with each removal.
    std::set<std::uint64_t> crossing;
    for (std::size_t i = 0; i < henry->trs.size(); ++i)
        if (henry->transferring[i]) crossing.insert(henry->trs[i]->gameObject().id());
    const int gasAtRecount = henry->CountPhase(Phase::Air);
    // Removals at 2.0 and 2.04 s have happened by now, and the next is due at 2.08 s.
    AdvanceTo(2.06);
    EXPECT_EQ(henry->Count(), 98) << "one removed per 0.04 s";

    // No molecule is removed while it crosses, frame by frame.
    const double removalEnds = 2.0 + 0.04 * gasAtRecount;
    // The extra 0.25 s ends inside the half-second pause before the final clearing, so the count
    // below sees the gas removal finished and the clearing not yet begun.
    while (engine::Time::timeAsDouble() < start + removalEnds + 0.25) {
        std::set<std::uint64_t> crossingNow;
        for (std::size_t i = 0; i < henry->trs.size(); ++i)
            if (henry->transferring[i]) crossingNow.insert(henry->trs[i]->gameObject().id());
        Step();
        std::set<std::uint64_t> present;
        for (const auto& molecule : henry->trs) present.insert(molecule->gameObject().id());
        for (std::uint64_t id : crossingNow)
            ASSERT_TRUE(present.contains(id)) << "a crossing molecule was removed";
    }
    // The number matches even if some have surfaced since, because the removal count was fixed at
    // the recount.
    EXPECT_EQ(henry->Count(), static_cast<int>(crossing.size()))
        << "as many are left as were crossing at the recount";

    // Allows for the pause, one interval for each molecule left, and a small margin.
    AdvanceTo(removalEnds + 0.5 + 0.04 * static_cast<double>(crossing.size()) + 0.05);
    EXPECT_EQ(henry->Count(), 0) << "preset 0 always ends empty";
    // One frame passes before the children are counted, so that the last destroyed object is gone
    // from the vessel.
    Step();
    EXPECT_EQ(henry->transform().childCount(), 0) << "every removed molecule's object is destroyed";
}

TEST_F(HenryLawSimulatorTest, AQuickOneTwoOneLetsTheFirstSpawnRunAndTheSecondTransitionRecount) {
    Fill(1);
    ASSERT_EQ(Gas(), 35);

    // Preset 2 asks for 70 gas molecules, so 35 more are spawned over 1.4 s; the change back at
    // 0.2 s comes well within that time.
    henry->SetPreset(2);
    AdvanceTo(0.2);
    henry->SetPreset(1);
    const int gasAtSecondChange = Gas();
    AdvanceTo(0.45);
    EXPECT_GT(Gas(), gasAtSecondChange) << "stopping the transition left its spawn routine running";

    // The falling transition recounts the gas after its pause and removes down to 40 from there,
    // while the first spawn still adds its 35.
    AdvanceTo(0.69);
    // The recount falls at 0.2 + 0.5 = 0.7 s, as no dissolved molecule has to rise. Counts just
    // before and after it bracket the number the removal worked from.
    const int before = henry->CountPhase(Phase::Air);
    AdvanceTo(0.715);
    const int after = henry->CountPhase(Phase::Air) + 1;  // the removal's first molecule went in this window
    Advance(5);
    // By the nominal times 18 of the 35 have been spawned at the recount, making 53 gas molecules,
    // so 13 are removed and 70 - 13 = 57 remain.
    EXPECT_GE(Gas(), 35 + 35 - (after - 40));
    EXPECT_LE(Gas(), 35 + 35 - (before - 40));
    EXPECT_EQ(Dissolved(), 5) << "the stopped rising transition never reached its transfer";
}

// A seeded generator's draws, in the order the vessel makes them for one new gas molecule: the point
// (height, radius, angle), then the velocity's direction (height, angle), then the steering's.
TEST_F(HenryLawSimulatorTest, ANewMoleculeTakesItsPlaceAndMotionFromTheDrawsInOrder) {
    // A constant seed gives the second vessel's generator and the test's own the same sequence.
    engine::RandomGenerator::SetSeedSource([] { return 1234; });
    auto& other = GameObject::Create("Other").AddComponent<HenryLawSimulator>();
    other.moleculeTemplate = henry->moleculeTemplate;
    other.SetPreset(1);
    // The spawn runs up to its first wait inside SetPreset. No frame has passed, so the place and
    // velocity are still as drawn.
    ASSERT_EQ(other.Count(), 1);

    engine::RandomGenerator draws(1234);
    auto u = [&] { return draws.NextDouble(); };
    const double u0 = u(), u1 = u(), u2 = u();
    const double r = std::sqrt(u1) * 0.04, angle = 2 * std::numbers::pi * u2;
    const double y = 0.002 + (0.04 - 0.002) * u0;  // a gas molecule starts above the surface band
    // A height drawn evenly from -1 to 1 and an angle around the axis give an even spread over the
    // unit sphere; the ring is the horizontal radius at that height.
    auto direction = [&] {
        const double h = 2 * u() - 1, a = 2 * std::numbers::pi * u();
        const double ring = std::sqrt(1 - h * h);
        return Vector3(static_cast<float>(ring * std::cos(a)), static_cast<float>(h),
                       static_cast<float>(ring * std::sin(a)));
    };
    // Velocity is the direction times the gas speed of 0.04, whereas the steering direction keeps
    // unit length.
    const Vector3 velocity = direction() * 0.04f;
    const Vector3 noise = direction();

    const Vector3 p = other.trs[0]->localPosition();
    EXPECT_NEAR(p.x, r * std::cos(angle), 1e-6);
    EXPECT_NEAR(p.y, y, 1e-6);
    EXPECT_NEAR(p.z, r * std::sin(angle), 1e-6);
    EXPECT_NEAR(Vector3::Distance(other.vels[0], velocity), 0, 1e-6f);
    EXPECT_NEAR(Vector3::Distance(other.noises[0], noise), 0, 1e-6f);
}

TEST_F(HenryLawSimulatorTest, TheSamePresetAgainDoesNothing) {
    henry->SetPreset(0);
    EXPECT_FALSE(henry->transitionRoutine.IsRunning()) << "a new vessel is already at preset 0";
    Fill(1);
    // Comparing the number of running routines catches a transition started for nothing, even one
    // that would leave the counts unchanged.
    const auto routines = engine::Runtime::Get().runningRoutineCount();
    henry->SetPreset(1);
    Advance(1);
    EXPECT_EQ(engine::Runtime::Get().runningRoutineCount(), routines);
    EXPECT_EQ(Gas(), 35);
    EXPECT_EQ(Dissolved(), 5);
}

TEST_F(HenryLawSimulatorTest, APresetWrittenFromOutsideIsTakenUpAndOutOfRangeIsClamped) {
    henry->selectedPreset = HenryLawSimulator::PresetChoice::P30;
    // The written field has no effect until the next Update compares it with lastPreset.
    Step();
    EXPECT_EQ(henry->lastPreset, HenryLawSimulator::PresetChoice::P30);
    EXPECT_EQ(henry->Count(), 1) << "the frame's check started the transition";

    henry->SetPreset(9);
    EXPECT_EQ(henry->selectedPreset, HenryLawSimulator::PresetChoice::P100);
}

TEST_F(HenryLawSimulatorTest, MoleculesAreShownOnlyWhenAskedAndCarryTheirPhase) {
    henry->SetPreset(1);
    Advance(0.1);
    auto shown = [&] {
        int n = 0;
        for (const auto& molecule : henry->trs)
            n += molecule->gameObject().GetComponentInChildren<engine::Renderer>(true)->enabled() ? 1 : 0;
        return n;
    };
    // Molecules are hidden by default, so those already made must have been given a disabled
    // renderer.
    EXPECT_EQ(shown(), 0);
    henry->ToggleMoleculeVisibility();
    EXPECT_EQ(shown(), henry->Count());
    // More molecules are spawned in this time, after the toggle, so the setting must reach them as
    // they are made.
    Advance(0.1);
    EXPECT_EQ(shown(), henry->Count()) << "new molecules follow the setting";
    henry->SetMoleculeVisibility(false);
    EXPECT_EQ(shown(), 0);
    for (const auto& molecule : henry->trs)
        EXPECT_NE(molecule->gameObject().GetComponent<HenryLawSimulator::Molecule>(), nullptr)
            << "a template without the marker gets one";
}

TEST_F(HenryLawSimulatorTest, ASeededRunAtRandomFrameTimesKeepsEveryMoleculeInItsPlace) {
    // The frame times are random but come from a fixed seed, so a failure can be repeated.
    engine::RandomGenerator frames(99);
    auto check = [&] {
        const float half = henry->HalfH();
        for (std::size_t i = 0; i < henry->trs.size(); ++i) {
            const auto p = henry->trs[i]->localPosition();
            ASSERT_LE(std::hypot(p.x, p.z), henry->radius + 1e-6f);
            ASSERT_LE(std::fabs(p.y), half + 1e-6f);
            // Crossing molecules may be inside the surface band, so only the walls, floor and top
            // bind them.
            if (henry->transferring[i]) continue;
            if (henry->mols[i]->phase == Phase::Air)
                ASSERT_GE(p.y, henry->waterLevelY + henry->crossMargin - 1e-6f) << "gas stays above the band";
            else
                ASSERT_LE(p.y, henry->waterLevelY - henry->crossMargin + 1e-6f) << "water stays below it";
        }
    };
    // Each preset gets 150 frames of about 0.025 s, some 3.75 s, less than the 4 s needed to spawn
    // 100 molecules. Later changes therefore meet routines still running.
    for (int preset : {3, 1, 2, 0, 3}) {
        henry->SetPreset(preset);
        for (int frame = 0; frame < 150; ++frame) {
            engine::Runtime::Get().Step(frames.Range(0.0f, 0.05f));
            check();
            // A failed assertion inside the lambda leaves only the lambda, so the test has to stop
            // the loops itself.
            if (::testing::Test::HasFatalFailure()) return;
        }
    }
}

TEST_F(HenryLawSimulatorTest, AShortPresetTableReadsZeroAndSaysSoOnce) {
    // Presets 3 and 2 both lie past the end of this table. Their gas target reads 0, nothing is
    // spawned, and the second lookup must not warn again.
    henry->targetAirCount = {0, 40};
    henry->SetPreset(3);
    henry->SetPreset(2);
    Advance(2);
    EXPECT_EQ(henry->Count(), 0);
    EXPECT_EQ(log().Count(engine::LogLevel::Warning, "targetAirCount has no entry"), 1u);
}

TEST_F(HenryLawSimulatorTest, WithoutATemplateTheSpawnSaysSoOnceAndMakesNothing) {
    henry->moleculeTemplate = nullptr;
    henry->SetPreset(1);
    // The second change tries to spawn again, which would repeat the warning if it were not
    // remembered.
    henry->SetPreset(3);
    Advance(3);
    EXPECT_EQ(henry->Count(), 0);
    EXPECT_EQ(log().Count(engine::LogLevel::Warning, "no moleculeTemplate"), 1u);
}

TEST_F(HenryLawSimulatorTest, AnInactiveSimulatorIgnoresPresets) {
    henry->gameObject().SetActive(false);
    henry->SetPreset(2);
    henry->gameObject().SetActive(true);
    // Time passes after reactivation to show that the ignored request was not kept for later.
    Advance(1);
    EXPECT_EQ(henry->Count(), 0);
}

// Rounded halves to the even neighbour, clamped, and raised on change only, unless forced.
class DiscreteRangeDispatcherTest : public lab::testing::LabTest {};

TEST_F(DiscreteRangeDispatcherTest, TurnsSliderValuesIntoPresetsAndRaisesChangesOnly) {
    struct Call {
        bool force;
        float value;
        int raised;  // -1: nothing raised
    };
    // The order matters, as each call starts from the preset the one before it left. 1.5 rounds to
    // 2 and 0.5 to 0; 2.4 also rounds to 2, the current preset, and raises nothing, while forcing
    // 2 raises it again.
    const Call calls[] = {
        {false, 1.5f, 2}, {false, 0.5f, 0}, {false, 2.5f, 2}, {false, 2.4f, -1},
        {true, 2, 2},     {false, 7, 3},    {false, -2, 0},   {true, 9, 3},
    };
    auto& dispatcher = GameObject::Create("Slider").AddComponent<DiscreteRangeDispatcher>();
    std::vector<int> raised;
    dispatcher.onPresetChanged.AddListener([&](int p) { raised.push_back(p); });
    for (const Call& call : calls) {
        // Emptied for each call, so a listener called twice or with a stale value shows up against
        // that call alone.
        raised.clear();
        if (call.force)
            dispatcher.ForcePreset(static_cast<int>(call.value));
        else
            dispatcher.SetFromSlider(call.value);
        const std::vector<int> expected =
            call.raised < 0 ? std::vector<int>{} : std::vector<int>{call.raised};
        EXPECT_EQ(raised, expected) << (call.force ? "forced " : "slider ") << call.value;
        if (call.raised >= 0) {
            EXPECT_EQ(dispatcher.GetCurrentPreset(), call.raised);
        }
    }
}

}  // namespace
}  // namespace lab::mechanics_pressure_heat
