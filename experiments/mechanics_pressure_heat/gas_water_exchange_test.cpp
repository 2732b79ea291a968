/*
 * Checks when and how many molecules pass between the gas and the water cylinder as the preset
 * changes, and what a single move keeps or changes. The fixture builds both cylinders and the
 * controller, and runs one frame. Most tests then call Choose, which marks time zero, and compare
 * the counts of both cylinders at later times. The rest drive the cylinders directly, with seeded
 * generators where the result depends on random draws.
 */
#include "experiments/mechanics_pressure_heat/gas_water_exchange_controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "experiments/mechanics_pressure_heat/gas_solubility_testing.h"
#include "testing/lab_test.h"

namespace lab::mechanics_pressure_heat {
namespace {

using engine::GameObject;
using engine::Vector3;

// One reading: `at` is in seconds after the last Choose, and `why` is printed when a count
// differs.
struct Moment {
    double at;
    int gas;
    int water;
    const char* why;
};

// A gas cylinder and a water cylinder side by side, a controller between them, and a molecule
// template without the Molecule marker.
class GasWaterExchangeTest : public lab::testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        testing::CountingSeeds();
        gas = &Cylinder("Gas", -0.1f);
        water = &Cylinder("Water", 0.1f);
        exchange = &GameObject::Create("Exchange").AddComponent<GasWaterExchangeController>();
        exchange->air = gas;
        exchange->water = water;
        // This first frame lets the new objects start before a test chooses a preset.
        Step();
    }

    MoleculeCylinderSimulator& Cylinder(const char* name, float x) {
        auto& object = GameObject::Create(name);
        object.transform().SetPosition({x, 0, 0});
        auto& cylinder = object.AddComponent<MoleculeCylinderSimulator>();
        cylinder.moleculeTemplate = testing::BodyTemplate("Molecule");
        return cylinder;
    }

    // Chooses the preset and runs the frame that takes it up; the times below count from there.
    void Choose(int preset) {
        exchange->SetSelectedPreset(preset);
        Step();
        // Taken after the frame that picks the preset up, so offset 0 is the state in which the
        // transition has just begun.
        start = engine::Time::timeAsDouble();
    }
    void AdvanceTo(double offset) {
        const double left = start + offset - engine::Time::timeAsDouble();
        // An offset already reached runs no frame, so a reading at 0.0 sees the counts exactly as
        // Choose left them.
        if (left > 0) Advance(left);
    }

    // The counts in both cylinders at each moment, from the last Choose.
    void ExpectMoments(const std::vector<Moment>& moments) {
        // The moments must be in ascending order, since time is only moved forward between
        // readings.
        for (const Moment& m : moments) {
            AdvanceTo(m.at);
            EXPECT_EQ(gas->Count(), m.gas) << "at " << m.at << " s: " << m.why;
            EXPECT_EQ(water->Count(), m.water) << "at " << m.at << " s: " << m.why;
        }
    }

    MoleculeCylinderSimulator* gas = nullptr;
    MoleculeCylinderSimulator* water = nullptr;
    GasWaterExchangeController* exchange = nullptr;
    double start = 0;
};

// The jumps fall at 0.5, 0.6, 0.7, 0.8 and 0.9 s, so the readings stand a little before or after a
// jump and not on one. Gas and water add up to 20 throughout.
TEST_F(GasWaterExchangeTest, ZeroToOneFillsTheGasAtOnceThenMovesFiveIntoTheWater) {
    Choose(1);
    ExpectMoments({
        {0.0, 20, 0, "twenty at once"},
        {0.48, 20, 0, "half a second's pause"},
        {0.52, 19, 1, "then one jumps"},
        {0.62, 18, 2, "one per 0.1 s"},
        {0.95, 15, 5, "five in all"},
        {2.0, 15, 5, ""},
    });
    for (const auto& molecule : water->trs) {
        EXPECT_EQ(molecule->parent(), &water->transform());
        EXPECT_EQ(molecule->gameObject().GetComponent<Molecule>()->phase, Phase::Water);
    }
}

// The five return at 0, 0.1, 0.2, 0.3 and 0.4 s. The fifth is followed by its own 0.1 s wait and
// then by the 0.5 s pause, so thinning starts at 1.0 s. At one molecule per 0.05 s the nineteenth
// goes at 1.9 s, which leaves one at 1.93 s.
TEST_F(GasWaterExchangeTest, OneToZeroBringsTheFiveBackThenThinsTheGasThenClearsBoth) {
    Choose(1);
    Advance(2);
    Choose(0);
    ExpectMoments({
        {0.0, 16, 4, "the first comes back at once"},
        {0.45, 20, 0, "all five, one per 0.1 s"},
        {0.98, 20, 0, "half a second after the fifth's wait"},
        {1.02, 19, 0, "then one gas molecule goes"},
        {1.07, 18, 0, "one per 0.05 s"},
        {1.93, 1, 0, ""},
        {2.5, 0, 0, ""},
    });
}

TEST_F(GasWaterExchangeTest, SingleStepsGiveZeroFiveFifteenAndBackDown) {
    struct Step_ {
        int preset;
        int gas;
        int water;
    };
    // Rising to 2 fills the gas to 40 and moves 10 across: 30 and 10 + 5 = 15. Falling from 3 to 2
    // brings 20 back, giving 60 and 15, then thins the gas to 40. That fall takes about 20 × 0.1 +
    // 0.5 + 20 × 0.05 = 3.5 s, within the 4 s allowed for a step.
    const Step_ steps[] = {{1, 15, 5}, {2, 30, 15}, {3, 40, 35}, {2, 40, 15}, {1, 20, 5}, {0, 0, 0}};
    for (const Step_& s : steps) {
        Choose(s.preset);
        Advance(4);
        EXPECT_EQ(gas->Count(), s.gas) << "at preset " << s.preset;
        EXPECT_EQ(water->Count(), s.water) << "at preset " << s.preset;
    }
}

// The cylinder draws a new molecule's height first, then its radius and angle, then its motion.
TEST_F(GasWaterExchangeTest, ANewMoleculeTakesItsPlaceFromTheDrawsInOrder) {
    // The seed source is set before the cylinder exists, so its generator yields the same sequence
    // as `draws` below.
    engine::RandomGenerator::SetSeedSource([] { return 77; });
    auto& cylinder = Cylinder("Third", 0.3f);
    cylinder.Spawn(1, Phase::Water);
    engine::RandomGenerator draws(77);
    const double u0 = draws.NextDouble(), u1 = draws.NextDouble(), u2 = draws.NextDouble();
    // With u0 = 0.5 the height is 0, the middle of the cylinder; with u1 = 0.25 the distance from
    // the axis is 0.5 × 0.04 = 0.02. The square root spreads points evenly over the disc instead
    // of crowding them at its centre.
    const Vector3 p = cylinder.trs[0]->localPosition();
    EXPECT_NEAR(p.y, 0.05 * u0 - 0.025, 1e-6);
    EXPECT_NEAR(p.x, std::sqrt(u1) * 0.04 * std::cos(2 * std::numbers::pi * u2), 1e-6);
    EXPECT_NEAR(p.z, std::sqrt(u1) * 0.04 * std::sin(2 * std::numbers::pi * u2), 1e-6);
    EXPECT_NEAR(cylinder.vels[0].magnitude(), 0.02f, 1e-6f);
    EXPECT_EQ(cylinder.trs[0]->gameObject().GetComponent<Molecule>()->phase, Phase::Water)
        << "the template had no marker; the spawn added one";
}

TEST_F(GasWaterExchangeTest, TheMoveKeepsVelocityAndSteeringExactly) {
    Choose(1);
    engine::Ref<engine::Transform> molecule;
    Vector3 velocity;
    Vector3 noise;
    // No frame runs from here on, so the controller cannot move molecules in between and 19 is the
    // 20 of preset 1 less this one.
    ASSERT_TRUE(gas->PopOne(molecule, velocity, noise));
    const Vector3 world = molecule->position();
    water->PushExisting(*molecule, velocity, noise);
    EXPECT_EQ(water->vels.back(), velocity);
    EXPECT_EQ(water->noises.back(), noise);
    EXPECT_NE(molecule->position(), world) << "it lands at a random point of the water cylinder";
    EXPECT_EQ(gas->Count(), 19);

    water->PushExisting(*molecule, velocity, Vector3::zero());
    EXPECT_NEAR(water->noises.back().magnitude(), 1, 1e-5f) << "a steering direction of zero is replaced";

    while (gas->PopOne(molecule, velocity, noise)) engine::Object::Destroy(molecule->gameObject());
    // The outputs still hold the last molecule popped, so these checks show that a failed pop
    // clears them.
    EXPECT_FALSE(gas->PopOne(molecule, velocity, noise));
    EXPECT_FALSE(molecule);
    EXPECT_EQ(velocity, Vector3::zero());
}

TEST_F(GasWaterExchangeTest, AQuickChangeStopsTheTransitionWithItsWaits) {
    Choose(3);
    // At 0.3 s the rising transition is still in its 0.5 s pause, with 60 in the gas and none in
    // the water. The fall therefore has nothing to bring back and only thins 60 to 20.
    AdvanceTo(0.3);
    Choose(1);
    Advance(4);
    EXPECT_EQ(water->Count(), 0) << "the rising transition never moved a molecule";
    EXPECT_EQ(gas->Count(), 20) << "the falling one thinned the gas to preset 1's";
}

TEST_F(GasWaterExchangeTest, OutOfRangePresetsAreClampedAndAMissingCylinderLosesNoMolecule) {
    // Written straight to the field, so the clamping tested here is the one in the frame update,
    // not the one in SetSelectedPreset.
    exchange->selectedPreset = static_cast<GasPreset>(9);
    Step();
    EXPECT_EQ(exchange->lastPreset, GasPreset::P100);
    EXPECT_EQ(gas->Count(), 60);

    // Taken away during the pause before the first jump; one second later several jumps would have
    // been due.
    exchange->water = nullptr;
    Advance(1);
    EXPECT_EQ(gas->Count(), 60) << "with no water cylinder nothing is popped and orphaned";
    EXPECT_EQ(gas->transform().childCount(), 60);

    exchange->SetSelectedPreset(-4);
    EXPECT_EQ(exchange->selectedPreset, GasPreset::P0);
}

TEST_F(GasWaterExchangeTest, ASeededRunAtRandomFrameTimesKeepsTheMoleculesInsideTheirCylinders) {
    engine::RandomGenerator frames(7);
    // The 120 frames average 0.025 s, about 3 s for a preset. Falling from 3 to 1 can take 2 + 0.5
    // + 2 = 4.5 s, so some changes may cut a transition short. The fixed seed repeats the same
    // frame times in each run.
    for (int preset : {3, 1, 2, 0, 2}) {
        exchange->SetSelectedPreset(preset);
        for (int frame = 0; frame < 120; ++frame) {
            engine::Runtime::Get().Step(frames.Range(0.0f, 0.05f));
            for (const MoleculeCylinderSimulator* cylinder : {gas, water}) {
                for (const auto& molecule : cylinder->trs) {
                    const Vector3 p = molecule->localPosition();
                    ASSERT_LE(std::hypot(p.x, p.z), cylinder->radius + 1e-6f);
                    ASSERT_LE(std::fabs(p.y), cylinder->HalfH() + 1e-6f);
                }
            }
        }
    }
}

}  // namespace
}  // namespace lab::mechanics_pressure_heat
