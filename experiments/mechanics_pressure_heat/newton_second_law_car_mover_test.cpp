/*
 * Tests the carts by running real frames on a small table built in code and comparing world
 * positions, cord ends and events with values worked out by hand. The fixture keeps the mover
 * disabled while a test adds and changes carts; Run enables it, so the first frame starts with the
 * finished setup. Arrival times and objective requests are collected in two lists, which show how
 * often each came as well as its value.
 */
#include "experiments/mechanics_pressure_heat/newton_second_law_car_mover.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "testing/lab_test.h"

namespace lab::mechanics_pressure_heat {
namespace {

using engine::GameObject;
using engine::Transform;
using engine::Vector3;
using Car = NewtonSecondLawCarMover::CarSetup;

void ExpectNear(Vector3 actual, Vector3 expected, const std::string& why) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << why;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << why;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << why;
}

// A table with a cart at its left end, the pulley 5 m to the right and the weight hanging below it,
// both cords drawn; frames of 0.01 s.
class NewtonSecondLawCarMoverTest : public lab::testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        table = &Piece("Table", nullptr, {0, 1, 0});
        mover = &GameObject::Create("Carts").AddComponent<NewtonSecondLawCarMover>();
        mover->SetEnabled(false);
        mover->objective = objective;
        // The tests hold on to the carts they add.
        mover->cars.reserve(4);
        framework::QuestEventManager::DoneTheObjectiveWithDelay.Add(
            [this](auto id, float delay) { reports.emplace_back(id, delay); });
    }

    Transform& Piece(const char* name, Transform* parent, Vector3 at) {
        auto& piece = GameObject::Create(name);
        // The parent is set without keeping the world place, and the local position follows, so
        // `at` is always measured in the parent's space.
        piece.transform().SetParent(parent, false);
        piece.transform().SetLocalPosition(at);
        return piece.transform();
    }
    engine::LineRenderer* Cord(const char* name) {
        return &GameObject::Create(name).AddComponent<engine::LineRenderer>();
    }
    // A cart with everything; `times` hears its onReachedEnd.
    Car& AddCart(Vector3 at = {0, 0, 0}) {
        Car setup;
        setup.car = &Piece("Cart", table, at);
        setup.pulleyPoint = &Piece("Pulley", table, at + Vector3(5, 0, 0));
        // The weight hangs on the pulley, not on the table, so its start is at world (5, 0.5, 0)
        // and a scaled pulley affects its local drop.
        setup.hangingWeight = &Piece("Weight", setup.pulleyPoint.Get(), {0, -0.5f, 0});
        setup.cableToPulley = Cord("CordToPulley");
        setup.cableToWeight = Cord("CordToWeight");
        setup.carAttachOffset = {0.1f, 0, 0};
        setup.weightAttachOffset = {0, 0.05f, 0};
        mover->cars.push_back(std::move(setup));
        Car& added = mover->cars.back();
        added.onReachedEnd.AddListener([this](float time) { times.push_back(time); });
        return added;
    }
    void Run() {
        mover->SetEnabled(true);
        Step();
    }

    Transform* table = nullptr;
    NewtonSecondLawCarMover* mover = nullptr;
    std::shared_ptr<framework::ObjectiveID> objective = std::make_shared<framework::ObjectiveID>();
    std::vector<std::pair<std::shared_ptr<framework::ObjectiveID>, float>> reports;
    std::vector<float> times;
};

// The expected time comes from s = a t² / 2: the root of 2 x 3.9 / 6.54 is 1.092 s. Adding the
// velocity in frame steps makes the cart arrive slightly off that, so the tolerance is just over
// one frame of 0.01 s.
TEST_F(NewtonSecondLawCarMoverTest, ACartStopsExactlyAtItsDistanceAfterTheTimeItsAccelerationNeeds) {
    Car& cart = AddCart();
    EXPECT_NEAR(cart.Acceleration(9.81f), 6.54f, 1e-4f) << "9.81 x 1 / 1.5";
    Run();
    ASSERT_TRUE(RunUntil([&] { return cart.finished; }));
    EXPECT_FLOAT_EQ(cart.traveledDistance, 3.9f) << "the last step is cut";
    ExpectNear(cart.car->position(), {3.9f, 1, 0}, "toward the pulley");
    ASSERT_EQ(times.size(), 1u);
    EXPECT_NEAR(times[0], std::sqrt(2.0f * 3.9f / 6.54f), 0.011f) << "about 1.09 s, within a frame";
    EXPECT_FLOAT_EQ(times[0], cart.elapsedTime);
    EXPECT_FLOAT_EQ(cart.velocity, 0.0f);
    ExpectNear(cart.hangingWeight->position(), {5, 0.5f - 3.9f, 0}, "the weight went down as far");
    // The cart stands at 3.9 and its attach point is 0.1 ahead, hence 4.0. The weight's cord end
    // is 0.05 above the weight, hence 0.55 minus the travel.
    ExpectNear(cart.cableToPulley->GetPosition(0), {4.0f, 1, 0}, "the cord from the cart's attach point");
    ExpectNear(cart.cableToPulley->GetPosition(1), {5, 1, 0}, "to the pulley");
    ExpectNear(cart.cableToWeight->GetPosition(1), {5, 0.55f - 3.9f, 0}, "and down to the weight's");

    EXPECT_TRUE(reports.empty()) << "the run ends in the frame after";
    Step();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].first, objective);
    EXPECT_FLOAT_EQ(reports[0].second, 5.0f);
    EXPECT_FALSE(mover->isRunning);
    Advance(3);
    EXPECT_EQ(times.size(), 1u) << "the end is told once";
    EXPECT_EQ(reports.size(), 1u);
}

TEST_F(NewtonSecondLawCarMoverTest, FrictionThatHoldsTheCartLeavesItStandingAndTheRunNeverEnds) {
    Car& held = AddCart();
    // Friction takes 9.81 x 2 x 0.5 = 9.81, exactly the pull of the weight. The second cart has no
    // friction and arrives, which shows that one standing cart is enough to keep the run open.
    held.frictionCoefficient = 2.0f;
    Car& free = AddCart({0, 0, 2});
    Run();
    Advance(10);
    ExpectNear(held.car->position(), {0, 1, 0}, "mu x 0.5 >= 1");
    EXPECT_TRUE(free.finished);
    EXPECT_FALSE(held.finished);
    EXPECT_TRUE(mover->isRunning);
    EXPECT_TRUE(reports.empty());
}

TEST_F(NewtonSecondLawCarMoverTest, WithoutCartsTheObjectiveIsAskedForFiveSecondsAfterTheFirstFrame) {
    Run();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_FLOAT_EQ(reports[0].second, 5.0f);
    EXPECT_FALSE(mover->isRunning);
}

TEST_F(NewtonSecondLawCarMoverTest, MassesThatSumToNothingGiveNoAcceleration) {
    Car& cart = AddCart();
    // Without the check on the sum this would be 0 / 0, and the NaN would spread through the
    // velocity into the cart's position.
    cart.carMass = 0.0f;
    cart.weightMass = 0.0f;
    EXPECT_EQ(cart.Acceleration(9.81f), 0.0f);
    Run();
    Step(10);
    ExpectNear(cart.car->position(), {0, 1, 0}, "no NaN: the cart stays");
}

TEST_F(NewtonSecondLawCarMoverTest, ACartWithoutPulleyRunsAlongItsForwardAndWithoutWeightOrCordsStillMoves) {
    Car setup;
    setup.car = &Piece("Cart", table, {0, 0, 0});
    // An unturned forward points along +z; a quarter turn about y brings it to +x, so the expected
    // end differs from the one a fixed axis would give.
    setup.car->SetLocalEulerAngles({0, 90, 0});
    mover->cars.push_back(std::move(setup));
    Run();
    ASSERT_TRUE(RunUntil([&] { return mover->cars[0].finished; }));
    ExpectNear(mover->cars[0].car->position(), {3.9f, 1, 0}, "its forward turned to +x");
}

TEST_F(NewtonSecondLawCarMoverTest, DirectionsAreKeptInTheParentsSpaces) {
    Car& cart = AddCart();
    // Scaled before Run, so that the start is recorded under the scale. The weight's local start
    // stays -0.5, but each metre of travel is only half a unit there.
    cart.hangingWeight->parent()->SetLocalScale({2, 2, 2});
    Run();
    Step(20);
    // The table turns a quarter about y: the cart goes on along the table, now toward -z.
    const Vector3 before = cart.car->localPosition();
    // After the turn the table's x axis points along the world's -z. A direction kept in world
    // space would push the cart sideways off the table, and its local z would no longer be 0.
    table->SetEulerAngles({0, 90, 0});
    Step();
    EXPECT_GT(cart.car->localPosition().x, before.x);
    EXPECT_NEAR(cart.car->localPosition().z, 0.0f, 1e-4f);
    EXPECT_NEAR(cart.car->localPosition().y, 0.0f, 1e-4f);
    EXPECT_NEAR(cart.hangingWeight->localPosition().y, -0.5f - cart.traveledDistance / 2.0f, 1e-4f)
        << "the drop is carried into the scaled pulley's space";
}

TEST_F(NewtonSecondLawCarMoverTest, AResetPutsEverythingBackAndAStartWithoutOneGoesOnFromWhereTheCartsAre) {
    Car& cart = AddCart();
    int resets = 0;
    mover->ResetEvent.AddListener([&] { ++resets; });
    mover->moveOnStart = false;
    Run();
    Step(10);
    ExpectNear(cart.car->position(), {0, 1, 0}, "not moving before the start");
    mover->StartSimulation();
    // Half a second at 6.54 gives about 0.8 m, so the cart is well under way but not finished when
    // it is reset.
    Step(50);
    ASSERT_GT(cart.traveledDistance, 0.5f);

    mover->ResetSimulation();
    EXPECT_EQ(resets, 1);
    EXPECT_FALSE(mover->isRunning);
    ExpectNear(cart.car->position(), {0, 1, 0}, "the cart back");
    ExpectNear(cart.hangingWeight->position(), {5, 0.5f, 0}, "the weight back up");
    ExpectNear(cart.cableToPulley->GetPosition(0), {0.1f, 1, 0}, "the cords redrawn");
    EXPECT_EQ(cart.traveledDistance, 0.0f);
    EXPECT_EQ(cart.elapsedTime, 0.0f);

    mover->StartSimulation();
    ASSERT_TRUE(RunUntil([&] { return cart.finished; }));
    // Called in the frame of the arrival, before an update could end the first run. Initialize
    // takes the cart's place at 3.9 as the new start and clears the finished flag.
    mover->StartSimulation();
    ASSERT_TRUE(RunUntil([&] { return cart.finished; }));
    // 3.9 + 3.9 = 7.8 lies beyond the pulley at 5: the direction is fixed at the start, so the
    // cart does not turn round on passing it. Each completed run adds one arrival time; the run
    // that was reset adds none.
    ExpectNear(cart.car->position(), {7.8f, 1, 0}, "the second start took the end as its start");
    EXPECT_EQ(times.size(), 2u);
}

}  // namespace
}  // namespace lab::mechanics_pressure_heat
