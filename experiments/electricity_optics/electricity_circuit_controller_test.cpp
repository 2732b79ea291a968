/*
 * These tests call the board's public methods in the order a drag or click would, then check
 * visibility, glow, ammeter text, counts and quest reports. The fixture builds a new board for
 * each test and listens to both quest events, counting those that carry the board's own objective
 * IDs. The parameterised test covers the current and glow arithmetic, and the others cover the
 * switch, removal, resets, refused drags and an overfull holder. Counts, text and visibility can
 * be checked right after a call, while glow and lever angle need Step or Advance first.
 */
#include "experiments/electricity_optics/electricity_circuit_controller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/math/quaternion.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "experiments/electricity_optics/circuit_testing.h"
#include "testing/lab_test.h"

namespace lab::electricity_optics {
namespace {

using framework::QuestEventManager;
using testing::Shown;

// A board of five holder models and five loose batteries, two sockets whose lamps' drops call
// DropLamp as the scene binds them, the ammeter and the lever.
class ElectricityCircuitControllerTest : public lab::testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        // The listeners read board when an event fires, not when they are added, so they can be
        // registered before the board exists. Comparing IDs keeps the two objectives apart.
        QuestEventManager::DoneTheObjectiveWithDelayWithoutOrder.Add([this](auto id, float delay) {
            EXPECT_EQ(delay, 0.0f);
            if (id == board->_placeLampsAndBatteriesObjectiveID) ++placementReports;
        });
        QuestEventManager::DoneTheObjectiveWithDelay.Add([this](auto id, float delay) {
            EXPECT_EQ(delay, 0.0f);
            if (id == board->_enableSwtichObjectiveID) ++switchReports;
        });

        auto& object = engine::GameObject::Create("Board");
        // The object stays inactive until every reference is set, because Start needs the ammeter
        // canvas in order to hide it.
        object.SetActive(false);
        board = &object.AddComponent<ElectricityCircuitController>();
        for (int i = 0; i < 5; ++i) {
            board->_batteryHolderBatteries.emplace_back(&testing::Hidden("Held" + std::to_string(i)));
            board->_availableBatteries.emplace_back(&testing::Loose("Battery" + std::to_string(i)));
        }
        for (const char* name : {"Left", "Right"}) {
            LightBulbPlaceHolder socket = testing::Socket(name);
            engine::GameObject* lamp = socket.DraggableLampObject.Get();
            // The handler captures the lamp pointer and not the local socket, which is moved into
            // the board's list right afterwards.
            lamp->GetComponent<framework::Draggable>()->OnDrop.AddPersistent(
                [this, lamp] { board->DropLamp(lamp); });
            board->_lightBulbPlaceHolders.push_back(std::move(socket));
        }
        ammeter = &engine::GameObject::Create("Ammeter");
        board->_ammeterCanvas = ammeter;
        board->_ammeterText = &engine::GameObject::Create("Reading", *ammeter).AddComponent<engine::Text>();
        lever = &engine::GameObject::Create("Lever");
        // The lever begins at the open angle to match _switchIsOn, which starts false.
        lever->transform().SetLocalEulerAngles(ElectricityCircuitController::kLeverOpen);
        board->_switchObject = lever;
        board->_placeLampsAndBatteriesObjectiveID = std::make_shared<framework::ObjectiveID>();
        board->_enableSwtichObjectiveID = std::make_shared<framework::ObjectiveID>();
        object.SetActive(true);
        Step();
    }

    engine::GameObject& Battery(int i) const { return *board->_availableBatteries[i]; }
    LightBulbPlaceHolder& Socket(int i) const { return board->_lightBulbPlaceHolders[i]; }
    engine::GameObject& Lamp(int i) const { return *Socket(i).DraggableLampObject; }

    // Counting starts at battery 0 on every call, so a call made after a reset picks the same
    // battery again.
    void PlaceBatteries(int count) const {
        for (int i = 0; i < count; ++i) {
            board->SetPickedBattery(&Battery(i));
            board->PlaceBattery();
        }
    }
    // Picks the lamp up as its drag does and lets its socket take it.
    void PlaceLamp(int i) const {
        // The drag is really started so that PlaceLamp has one to end. That drop runs DropLamp and
        // clears the current socket; without it, the next lamp's SetLampPlaceParticleActive would
        // be refused.
        Lamp(i).GetComponent<framework::Draggable>()->OnMouseDown();
        board->SetLampPlaceParticleActive(&Lamp(i));
        board->PlaceLamp();
    }
    std::string AmmeterText() const { return board->_ammeterText->text(); }

    ElectricityCircuitController* board = nullptr;
    engine::GameObject* ammeter = nullptr;
    engine::GameObject* lever = nullptr;
    int placementReports = 0;
    int switchReports = 0;
};

// One case: how many items to place, then the exact ammeter text and the glow expected on each
// placed lamp. Three batteries and two lamps give 3 x 1.5 / 2 = 2.25 A and a glow of 1.5 / 5.25 =
// 0.285714. Five batteries and one lamp show that only the glow is clamped, since the text still
// reads 7.5.
struct Reading {
    int batteries, lamps;
    const char* ammeter;
    float glow;
};

class CircuitReadingTest : public ElectricityCircuitControllerTest,
                           public ::testing::WithParamInterface<Reading> {};

TEST_P(CircuitReadingTest, TheAmmeterAndEveryPlacedLampFollowBatteriesOverLampsWithTheSwitchClosed) {
    const Reading& c = GetParam();
    PlaceBatteries(c.batteries);
    for (int i = 0; i < c.lamps; ++i) PlaceLamp(i);
    // The switch closes after everything is placed, so this click alone has to bring up the
    // ammeter and the glow.
    board->SwitchClicked();
    Step();
    EXPECT_TRUE(ammeter->activeSelf());
    EXPECT_EQ(AmmeterText(), c.ammeter);
    for (int i = 0; i < c.lamps; ++i) EXPECT_NEAR(Socket(i).Glow(), c.glow, 1e-6) << "lamp " << i;
    // Nothing is removed, so each placement raises the total to a new peak: two batteries and two
    // lamps make four reports.
    EXPECT_EQ(placementReports, c.batteries + c.lamps) << "one for each new highest count";
}

// I = batteries x 1.5 / lamps; the glow clamps at 6 A.
INSTANTIATE_TEST_SUITE_P(BatteriesAndLamps, CircuitReadingTest,
                         ::testing::Values(Reading{1, 1, "1.5", 0.142857f}, Reading{2, 2, "1.5", 0.142857f},
                                           Reading{3, 2, "2.25", 0.285714f}, Reading{4, 1, "6", 1},
                                           Reading{5, 1, "7.5", 1}));

TEST_F(ElectricityCircuitControllerTest,
       WithNoLampTheCurrentIsZeroAndTheAmmeterStaysHiddenButTheSwitchReports) {
    EXPECT_FALSE(ammeter->activeSelf()) << "hidden from the start";
    PlaceBatteries(3);
    EXPECT_EQ(board->CalculateCurrentValue(), 0.0f) << "no lamp: no current, not infinity";
    board->SwitchClicked();
    Step();
    EXPECT_FALSE(ammeter->activeSelf());
    EXPECT_EQ(switchReports, 1);
    // The first of these clicks opens the switch and the second closes it, so three clicks in all
    // give two reports.
    board->SwitchClicked();
    board->SwitchClicked();
    EXPECT_EQ(switchReports, 2) << "every close reports";
}

TEST_F(ElectricityCircuitControllerTest, TheLampLightsWithTheSwitchWhileTheLightGroupFollowsThePlacedLamps) {
    PlaceBatteries(1);
    PlaceLamp(0);
    Step();
    EXPECT_TRUE(Shown(Socket(0).LampLightParent));
    EXPECT_FALSE(Shown(Socket(1).LampLightParent)) << "no lamp in it";
    EXPECT_EQ(Socket(0).Glow(), 0.0f) << "the switch is open";
    EXPECT_TRUE(Shown(Socket(0).PlacedLampObject));
    EXPECT_FALSE(Lamp(0).activeSelf());

    board->SwitchClicked();
    EXPECT_EQ(Socket(0).Glow(), 0.0f) << "the glow lands in the next frame";
    Step();
    EXPECT_NEAR(Socket(0).Glow(), 0.142857f, 1e-6);
    // The lever needs its whole turning time before its angle can be compared. Closed means zero
    // Euler angles, hence the identity rotation.
    Advance(ElectricityCircuitController::kSwitchSeconds);
    EXPECT_LT(engine::Quaternion::Angle(lever->transform().localRotation(), engine::Quaternion::identity()),
              0.01f)
        << "closed";

    board->SwitchClicked();
    Step();
    EXPECT_EQ(Socket(0).Glow(), 0.0f);
    EXPECT_FALSE(ammeter->activeSelf());
    EXPECT_TRUE(Shown(Socket(0).LampLightParent)) << "the group does not follow the switch";
    Advance(ElectricityCircuitController::kSwitchSeconds);
    EXPECT_LT(engine::Quaternion::Angle(lever->transform().localRotation(),
                                        engine::Quaternion::Euler(ElectricityCircuitController::kLeverOpen)),
              0.01f);
}

TEST_F(ElectricityCircuitControllerTest, TakingTheLastLampOutHidesEveryLightGroupAndTheAmmeter) {
    PlaceBatteries(2);
    PlaceLamp(0);
    PlaceLamp(1);
    board->SwitchClicked();
    // Two batteries now feed one lamp: 2 x 1.5 / 1 = 3. The text is set inside the call, so no
    // Step is needed before reading it.
    board->RemoveLampFromPlace(Socket(0).PlacedLampObject.Get());
    EXPECT_EQ(AmmeterText(), "3") << "one lamp left";
    EXPECT_TRUE(Shown(Socket(1).LampLightParent));
    EXPECT_TRUE(Lamp(0).activeSelf()) << "back on the table";

    board->RemoveLampFromPlace(Socket(1).PlacedLampObject.Get());
    EXPECT_FALSE(ammeter->activeSelf());
    EXPECT_FALSE(Shown(Socket(0).LampLightParent));
    EXPECT_FALSE(Shown(Socket(1).LampLightParent));
    // The socket is already empty, so the call returns before the count could drop to -1.
    board->RemoveLampFromPlace(Socket(1).PlacedLampObject.Get());
    EXPECT_EQ(board->_placedLampCount, 0) << "a lamp not in its socket is not taken twice";
}

TEST_F(ElectricityCircuitControllerTest, ABatteryPlacedResetAndPlacedAgainReportsOnce) {
    PlaceBatteries(1);
    EXPECT_FALSE(Battery(0).activeSelf());
    EXPECT_TRUE(Shown(board->_batteryHolderBatteries[0]));
    board->ResetBattery();
    EXPECT_FALSE(Shown(board->_batteryHolderBatteries[0]));
    EXPECT_TRUE(Battery(0).activeSelf()) << "the first hidden loose battery comes back";
    // The total has gone 1, 0, 1 while the peak stayed at 1, so this placement adds no report.
    PlaceBatteries(1);
    EXPECT_EQ(placementReports, 1);
    // The previous placement cleared the pick, so this call finds no battery.
    board->PlaceBattery();
    EXPECT_EQ(board->_placedBatteriesCount, 1) << "nothing picked, nothing placed";
}

TEST_F(ElectricityCircuitControllerTest, ASecondLampDragWhileASocketIsCurrentOnlySwitchesEverySocketOff) {
    board->SetLampPlaceParticleActive(&Lamp(0));
    EXPECT_TRUE(Shown(Socket(0).ParticleObject));
    EXPECT_TRUE(Socket(0).PlaceCollider->enabled());
    EXPECT_FALSE(Socket(1).PlaceCollider->enabled()) << "only the lamp's own socket takes it";

    // The colliders go off before the call notices that lamp 0 is still current, so lamp 0 keeps
    // its socket and particle but loses its collider.
    board->SetLampPlaceParticleActive(&Lamp(1));
    EXPECT_FALSE(Socket(0).PlaceCollider->enabled());
    EXPECT_FALSE(Socket(1).PlaceCollider->enabled());
    EXPECT_EQ(board->_currentPlaceHolder, 0u);
    EXPECT_EQ(board->_pickedLamp.Get(), &Lamp(0));
    EXPECT_TRUE(Shown(Socket(0).ParticleObject));
    EXPECT_FALSE(Shown(Socket(1).ParticleObject));

    // Passing lamp 1 still ends lamp 0's drag, because DropLamp acts on the remembered socket.
    board->DropLamp(&Lamp(1));
    EXPECT_FALSE(board->_currentPlaceHolder);
    EXPECT_FALSE(Shown(Socket(0).ParticleObject));
    EXPECT_TRUE(Socket(0).PlaceCollider->enabled());
    EXPECT_TRUE(Socket(1).PlaceCollider->enabled());
    board->PlaceLamp();
    EXPECT_EQ(board->_placedLampCount, 0) << "no current socket, nothing placed";
}

// DropLamp is not called directly here: ending the drag inside PlaceLamp fires the handler bound
// in SetUp. The lamp must still be counted although the current socket is cleared halfway through.
TEST_F(ElectricityCircuitControllerTest, PlacingALampEndsItsDragWhichClearsTheCurrentSocket) {
    PlaceLamp(1);
    EXPECT_FALSE(Lamp(1).GetComponent<framework::Draggable>()->IsDragging());
    EXPECT_FALSE(board->_currentPlaceHolder) << "the drop ran DropLamp";
    EXPECT_FALSE(Shown(Socket(1).ParticleObject));
    EXPECT_TRUE(Socket(1).LightBulbIsPlaced);
    EXPECT_EQ(board->_placedLampCount, 1);
}

TEST_F(ElectricityCircuitControllerTest, MoreBatteriesThanHolderModelsStayWithinTheListWithOneWarning) {
    PlaceBatteries(5);
    // The sixth battery is not in _availableBatteries, and it is the first to exceed the five
    // holder models, so one warning is expected.
    board->SetPickedBattery(&testing::Loose("Extra"));
    board->PlaceBattery();
    EXPECT_EQ(log().Count(engine::LogLevel::Warning, "6 batteries placed but the holder shows 5"), 1u);
    // The count falls from 6 to 5, which the five models can show exactly, so none of them goes
    // dark.
    board->ResetBattery();
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(Shown(board->_batteryHolderBatteries[i])) << i;
    // Now the count falls from 5 to 4 and the model at index 4 is hidden.
    board->ResetBattery();
    EXPECT_FALSE(Shown(board->_batteryHolderBatteries[4]));
    EXPECT_EQ(board->_placedBatteriesCount, 4);
}

}  // namespace
}  // namespace lab::electricity_optics
