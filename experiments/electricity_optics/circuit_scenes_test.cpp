// The two circuit lessons as the student gets them: downloaded from the content server and opened
// by their keys, the batteries, lemons and lamps carried into their places with the pointer and
// the switch tapped, to the mission-complete panel.
#include <gtest/gtest.h>

#include "engine/core/object.h"
#include "engine/ui/ui_driver.h"
#include "experiments/common/experiment_scene_testing.h"
#include "experiments/electricity_optics/electricity_circuit_controller.h"
#include "experiments/electricity_optics/lemon_circuit_controller.h"

namespace lab::electricity_optics {
namespace {

class CircuitScenesTest : public lab::testing::ExperimentSceneTest {
  protected:
    // Carries the item into the place and holds it there until the place takes it.
    void Place(engine::GameObject& item, const engine::GameObject& place) {
        DragTo(item.transform(), place.transform().position());
        // The item being hidden is the sign that the place has taken it. A miss is only an EXPECT,
        // so the pointer is still released afterwards.
        EXPECT_TRUE(RunUntil([&] { return !item.activeSelf(); }, 2)) << item.name() << " was not taken";
        LetGo();
    }
    static engine::GameObject& Holder() { return *engine::UiDriver::FindByPath("Experiment/Holder"); }
    // Press and release follow each other with no drag between them, so the target sees a tap and
    // not a carry.
    void Tap(const engine::GameObject& target) {
        PickUp(target.transform());
        LetGo();
    }
};

TEST_F(CircuitScenesTest, ABatteryAndALampPlacedAndTheSwitchClosedLightTheLampToTheMissionPanel) {
    Open("BatteryLampCircuit");
    auto* board = engine::FindObjectOfType<ElectricityCircuitController>();
    ASSERT_NE(board, nullptr);
    ASSERT_NE(engine::FindObjectOfType<ElectricIgnitionController>(), nullptr) << "the scene carries it";
    EXPECT_FALSE(Shown("Canvas/Ammeter"));

    Place(*board->_availableBatteries[0], Holder());
    EXPECT_TRUE(board->_batteryHolderBatteries[0]->activeSelf());
    EXPECT_EQ(board->_placedBatteriesCount, 1);
    // The holder is both the drop place and the tap target, so the same object puts a battery in
    // and takes it out.
    Tap(Holder());
    EXPECT_EQ(board->_placedBatteriesCount, 0) << "a tap on the holder takes the battery out";
    EXPECT_TRUE(board->_availableBatteries[0]->activeSelf());
    // The battery goes in a second time because the tap emptied the holder. This also shows that a
    // battery taken out can be used again.
    Place(*board->_availableBatteries[0], Holder());

    const LightBulbPlaceHolder& socket = board->_lightBulbPlaceHolders[1];
    Place(*socket.DraggableLampObject, socket.PlaceCollider->gameObject());
    Step();
    // The light group is on although the glow is 0, so being shown and being bright are checked
    // separately.
    EXPECT_TRUE(socket.LampLightParent->activeSelf());
    EXPECT_EQ(socket.Glow(), 0.0f) << "the switch is open";
    EXPECT_EQ(DoneObjectives(), 1);
    Advance(0.2);

    Tap(*board->_switchObject);
    Step();
    EXPECT_TRUE(Shown("Canvas/Ammeter"));
    EXPECT_EQ(engine::UiDriver::GetText("Canvas/Ammeter/Reading"), "1.5");
    // The literal is 1/7 cut to six digits. It is off by about 1.4e-7, well inside the 1e-6
    // tolerance.
    EXPECT_NEAR(socket.Glow(), 0.142857f, 1e-6);
    ExpectMissionPanel();
}

TEST_F(CircuitScenesTest, ThreeLemonsAndALampSwappedForAnotherCompleteTheLemonLessonToTheMissionPanel) {
    Open("LemonBatteryCircuit");
    auto* board = engine::FindObjectOfType<LemonCircuitController>();
    ASSERT_NE(board, nullptr);
    // These sizes are asserted because the steps below index into both lists, up to the third
    // lemon and the second lamp.
    ASSERT_EQ(board->_lemonBatteryPlaceHolders.size(), 3u);
    ASSERT_EQ(board->_lightBulbPlaceHolders.size(), 3u);
    // Each lemon goes to the collider of its own entry, so the drop never depends on which place
    // is nearest.
    auto place = [&](const LemonBatteryPlaceHolder& lemon) {
        Place(*lemon.DraggableLemonObject, lemon.PlaceCollider->gameObject());
    };
    auto lamp = [&](const LightBulbPlaceHolder& socket) {
        Place(*socket.DraggableLampObject, socket.PlaceCollider->gameObject());
    };

    place(board->_lemonBatteryPlaceHolders[0]);
    EXPECT_TRUE(board->_lemonBatteryPlaceHolders[0].LemonBatteryModel->activeSelf());
    EXPECT_FALSE(board->_lemonBatteryPlaceHolders[0].Cable->activeSelf());
    // The tap lands on a collider kept for the reset, not on the one that takes the drop. The
    // count falls back to 0, so the same lemon has to be placed again before the second.
    Tap(*board->_lemonBatteryPlaceHolders[0].ClickableColliderForReset);
    EXPECT_EQ(board->_placedLemonCount, 0) << "a tap on the wired lemon takes it out";
    place(board->_lemonBatteryPlaceHolders[0]);
    place(board->_lemonBatteryPlaceHolders[1]);
    const LightBulbPlaceHolder& first = board->_lightBulbPlaceHolders[0];
    lamp(first);
    Advance(0.35);
    // Two lemons on the 1-ohm lamp: 1.8 A.
    EXPECT_NEAR(first.Glow(), 0.36f, 1e-6);
    EXPECT_EQ(DoneObjectives(), 0) << "the change of lamp waits for the last lemon";

    place(board->_lemonBatteryPlaceHolders[2]);
    Advance(0.35);
    // The third lemon takes the same lamp from 0.36 to 1.0. The glow is therefore not proportional
    // to the number of lemons, which would give only 0.54.
    EXPECT_NEAR(first.Glow(), 1.0f, 1e-6);
    EXPECT_EQ(DoneObjectives(), 1);

    // The second lamp is dropped while the first is still in its socket. Nothing takes the first
    // one out by hand: placing the second must clear it and bring its loose lamp back.
    const LightBulbPlaceHolder& second = board->_lightBulbPlaceHolders[1];
    lamp(second);
    EXPECT_FALSE(first.LightBulbIsPlaced) << "swapped";
    EXPECT_TRUE(first.DraggableLampObject->activeSelf());
    Advance(0.35);
    // The lemons are the same three that gave the first lamp 1.0, so the drop in glow comes from
    // the lamp alone.
    EXPECT_LT(second.Glow(), 1.0f) << "a lamp of more ohms glows less";
    ExpectMissionPanel();
}

}  // namespace
}  // namespace lab::electricity_optics
