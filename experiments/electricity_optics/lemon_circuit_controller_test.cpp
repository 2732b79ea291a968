/*
 * Checks the lemon battery board by driving it as a drag would: pick the item up, mark its place,
 * place it, then read the flags, shown objects, counts and glow. SetUp builds the board with its
 * places and sockets by hand and counts the two objective reports as they leave the quest hub. The
 * placing helpers keep the order the board needs, because placing works on the place that marking
 * made current. A glow reaches its expected value only after test time has been advanced past the
 * glide.
 */
#include "experiments/electricity_optics/lemon_circuit_controller.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "experiments/electricity_optics/circuit_testing.h"
#include "testing/lab_test.h"

namespace lab::electricity_optics {
namespace {

using framework::QuestEventManager;
using testing::Shown;

// Three lemon places and two sockets (1 and 2 ohms), the loose items' drops calling DropLemon and
// DropLamp as the scene binds them.
class LemonCircuitControllerTest : public lab::testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        // The handler goes in before the board exists. It reads board only when a report comes, so
        // no objective may be reported until the board is created below. Each report is also
        // checked to come without a delay.
        QuestEventManager::DoneTheObjectiveWithDelay.Add([this](auto id, float delay) {
            EXPECT_EQ(delay, 0.0f);
            if (id == board->_placeLemonAndLampsObjectiveID) ++placementReports;
            if (id == board->_changeLampObjectiveID) ++changeReports;
        });

        board = &engine::GameObject::Create("Board").AddComponent<LemonCircuitController>();
        for (int i = 0; i < 3; ++i) {
            const std::string name = "Lemon" + std::to_string(i);
            LemonBatteryPlaceHolder place;
            place.LemonBatteryModel = &testing::Hidden(name + "Wired");
            place.Cable = &engine::GameObject::Create(name + "Cable");
            place.DraggableLemonObject = &testing::Loose(name);
            place.PlaceholderParticleObject = &testing::Hidden(name + "Marker");
            place.PlaceCollider =
                &engine::GameObject::Create(name + "Volume").AddComponent<engine::SphereCollider>();
            place.ClickableColliderForReset = &testing::Hidden(name + "Tap");
            // Bound to the drop so that placing a lemon, which ends its drag, runs DropLemon while
            // PlaceLemon is still going. The checks on the cleared current place rely on this.
            place.DraggableLemonObject->GetComponent<framework::Draggable>()->OnDrop.AddPersistent(
                [this] { board->DropLemon(); });
            board->_lemonBatteryPlaceHolders.push_back(place);
        }
        // Socket i gets i + 1 ohms: socket 0 holds Lamp1 and socket 1 holds Lamp2.
        for (float ohms : {1.0f, 2.0f}) {
            LightBulbPlaceHolder socket =
                testing::Socket("Lamp" + std::to_string(static_cast<int>(ohms)), ohms);
            socket.DraggableLampObject->GetComponent<framework::Draggable>()->OnDrop.AddPersistent(
                [this] { board->DropLamp(); });
            board->_lightBulbPlaceHolders.push_back(std::move(socket));
        }
        // Two separate objects, so that the handler above can tell the reports apart by comparing
        // ids.
        board->_placeLemonAndLampsObjectiveID = std::make_shared<framework::ObjectiveID>();
        board->_changeLampObjectiveID = std::make_shared<framework::ObjectiveID>();
        Step();
    }

    // A reference into the board's own list: what a test writes through it is what the board
    // reads.
    LemonBatteryPlaceHolder& Place(int i) const { return board->_lemonBatteryPlaceHolders[i]; }
    LightBulbPlaceHolder& Socket(int i) const { return board->_lightBulbPlaceHolders[i]; }

    // Long enough for a glow tween to land.
    static void Glide() { Advance(LemonCircuitController::kGlowSeconds + 0.02); }
    static void PickUp(const engine::Ref<engine::GameObject>& item) {
        item->GetComponent<framework::Draggable>()->OnMouseDown();
    }
    // Fills places 0 to count - 1, so these have to be empty when it is called. Without the
    // marking step no place is current and PlaceLemon places nothing.
    void PlaceLemons(int count) const {
        for (int i = 0; i < count; ++i) {
            PickUp(Place(i).DraggableLemonObject);
            board->SetLemonPlaceParticleActive(Place(i).DraggableLemonObject.Get());
            board->PlaceLemon();
        }
    }
    // Another socket may still hold a lamp; the board then returns that one first, which is how
    // the tests make a swap.
    void PlaceLamp(int i) const {
        PickUp(Socket(i).DraggableLampObject);
        board->SetLampPlaceParticleActive(Socket(i).DraggableLampObject.Get());
        board->PlaceLamp();
    }

    LemonCircuitController* board = nullptr;
    int placementReports = 0;
    int changeReports = 0;
};

TEST_F(LemonCircuitControllerTest, TheLampGlowsWithTheSquareOfItsShareOfTheCurrentAfterAThirdOfASecond) {
    struct Case {
        int lemons;
        float current, glow;
    };
    // The lamp goes in before any lemon, so it takes the first placement report, and each later
    // change of lemons has a placed lamp whose glow can glide.
    PlaceLamp(0);
    Glide();
    EXPECT_EQ(board->CalculateCurrentValue(), 0.0f);
    EXPECT_EQ(Socket(0).Glow(), 0.0f) << "no lemon: no glow";
    EXPECT_TRUE(Shown(Socket(0).LampLightParent));
    // On the 1-ohm lamp: c = clamp01((I - 0.45) / 2.25), glow c squared.
    for (const Case& c : {Case{1, 0.9f, 0.04f}, Case{2, 1.8f, 0.36f}, Case{3, 2.7f, 1}}) {
        SCOPED_TRACE(std::to_string(c.lemons) + " lemons");
        PlaceLemons(c.lemons);
        EXPECT_NEAR(board->CalculateCurrentValue(), c.current, 1e-6);
        // Checked at 0.25 s and again at 0.32 s, on either side of the 0.3 s glide.
        Advance(LemonCircuitController::kGlowSeconds - 0.05);
        EXPECT_LT(Socket(0).Glow(), c.glow) << "still gliding";
        Advance(0.07);
        EXPECT_NEAR(Socket(0).Glow(), c.glow, 1e-6);
        // Empties the places, since the next case fills them from place 0 again. With no current c
        // would be (0 - 0.45) / 2.25 = -0.2; held at 0 before squaring, it gives no glow instead
        // of 0.04.
        for (int i = 0; i < c.lemons; ++i) board->RemoveLemonFromPlace(Place(i).LemonBatteryModel.Get());
        Glide();
        EXPECT_EQ(Socket(0).Glow(), 0.0f);
    }
    // The total is 1 with the lamp, then peaks at 2, 3 and 4 in the three cases; refilling up to
    // an old peak adds no report.
    EXPECT_EQ(placementReports, 4) << "the lamp, then one for each new highest count of lemons";
}

TEST_F(LemonCircuitControllerTest, APlacedLemonWiresItsPlaceAndTakingItOutAndBackReportsNothingNew) {
    PlaceLemons(1);
    EXPECT_TRUE(Shown(Place(0).LemonBatteryModel));
    EXPECT_FALSE(Shown(Place(0).Cable));
    EXPECT_TRUE(Shown(Place(0).ClickableColliderForReset));
    EXPECT_FALSE(Shown(Place(0).DraggableLemonObject));
    EXPECT_FALSE(board->_currentLemonPlaceHolder) << "the lemon's drop ran DropLemon";
    EXPECT_FALSE(Shown(Place(0).PlaceholderParticleObject));
    EXPECT_TRUE(Place(1).PlaceCollider->enabled()) << "every place open again";

    board->RemoveLemonFromPlace(Place(0).LemonBatteryModel.Get());
    EXPECT_TRUE(Shown(Place(0).Cable));
    EXPECT_FALSE(Shown(Place(0).ClickableColliderForReset));
    EXPECT_TRUE(Shown(Place(0).DraggableLemonObject));
    // The lemon is already out, so counting this second call would take the count to -1.
    board->RemoveLemonFromPlace(Place(0).LemonBatteryModel.Get());
    EXPECT_EQ(board->_placedLemonCount, 0) << "an empty place gives nothing back";
    // The total goes 1, 0, 1 and does not pass the 1 already reported.
    PlaceLemons(1);
    EXPECT_EQ(placementReports, 1);
    EXPECT_EQ(board->_placedLemonCount, 1);
}

TEST_F(LemonCircuitControllerTest, ALemonDragOpensOnlyItsOwnPlace) {
    board->SetLemonPlaceParticleActive(Place(1).DraggableLemonObject.Get());
    EXPECT_FALSE(Place(0).PlaceCollider->enabled());
    EXPECT_TRUE(Place(1).PlaceCollider->enabled());
    EXPECT_TRUE(Shown(Place(1).PlaceholderParticleObject));
    // Lemon 2 is dragged while place 1 is still current. Place 1 stays the current one, so the
    // single DropLemon below has to hide its marker and reopen all three volumes.
    board->SetLemonPlaceParticleActive(Place(2).DraggableLemonObject.Get());
    EXPECT_FALSE(Place(1).PlaceCollider->enabled()) << "a second drag closes every place";
    EXPECT_EQ(board->_currentLemonPlaceHolder, 1u);
    board->DropLemon();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Place(i).PlaceCollider->enabled()) << i;
    EXPECT_FALSE(Shown(Place(1).PlaceholderParticleObject));
}

TEST_F(LemonCircuitControllerTest, SwappingLampsKeepsOneLampPlacedAndReportsTheChangeEachTime) {
    PlaceLemons(2);
    PlaceLamp(0);
    // Two lemons and a lamp give totals of 1, 2 and 3, each a new highest.
    EXPECT_EQ(placementReports, 3);
    EXPECT_EQ(changeReports, 1) << "the first placement too";
    Glide();
    EXPECT_NEAR(Socket(0).Glow(), 0.36f, 1e-6);

    // Returning lamp 0 takes the total from 3 to 2 and placing lamp 1 brings it back to 3, so only
    // the change objective is reported.
    PlaceLamp(1);
    EXPECT_EQ(board->_placedLampCount, 1);
    EXPECT_FALSE(Socket(0).LightBulbIsPlaced);
    EXPECT_TRUE(Shown(Socket(0).DraggableLampObject)) << "the first lamp is back on the table";
    EXPECT_TRUE(Socket(1).LightBulbIsPlaced);
    EXPECT_EQ(placementReports, 3) << "a swap is no new highest count";
    EXPECT_EQ(changeReports, 2);
    Glide();
    // 2 lemons on 2 ohms: 0.9 A, c = 0.2.
    EXPECT_NEAR(Socket(1).Glow(), 0.04f, 1e-6);
    EXPECT_TRUE(Shown(Socket(0).LampLightParent)) << "a group is only hidden when no lamp is placed";
}

TEST_F(LemonCircuitControllerTest, TakingTheLampOutLeavesItsGlowAndHidesEveryLightGroup) {
    PlaceLemons(3);
    PlaceLamp(0);
    Glide();
    board->RemoveLampFromPlace();
    EXPECT_FALSE(Shown(Socket(0).LampLightParent));
    EXPECT_FALSE(Shown(Socket(1).LampLightParent));
    // Two lemons on 1 ohm would glide to 0.36, so a glow still at 1 shows that no tween started.
    board->RemoveLemonFromPlace(Place(0).LemonBatteryModel.Get());
    Glide();
    EXPECT_NEAR(Socket(0).Glow(), 1.0f, 1e-6) << "no lamp placed: no tween starts";
    // A second removal finds no lamp and lowers neither count: 3 lemons and a lamp, less the lamp
    // and one lemon, leave 2.
    board->RemoveLampFromPlace();
    EXPECT_EQ(board->_placedLampCount, 0);
    EXPECT_EQ(board->_lemonsAndLampPlacedCount, 2);
}

TEST_F(LemonCircuitControllerTest,
       ALampDragMarksItsSocketOnlyAndDropsWithoutACurrentSocketOnlyLetTheZonesGo) {
    int exits = 0;
    framework::EventManager::CooldownTriggerExit.Add([&] { ++exits; });
    board->SetLampPlaceParticleActive(Socket(1).DraggableLampObject.Get());
    EXPECT_TRUE(Shown(Socket(1).ParticleObject));
    EXPECT_TRUE(Socket(0).PlaceCollider->enabled()) << "lamp sockets keep their volumes";
    board->DropLamp();
    EXPECT_FALSE(Shown(Socket(1).ParticleObject));
    // Only the first of the three drops has a current place, yet each raises the exit once, which
    // makes 3.
    board->DropLamp();
    board->DropLemon();
    EXPECT_EQ(exits, 3);
    // The drops left nothing current, so these two calls have no place to fill and the total stays
    // 0.
    board->PlaceLamp();
    board->PlaceLemon();
    EXPECT_EQ(board->_lemonsAndLampPlacedCount, 0) << "nothing current, nothing placed";
}

TEST_F(LemonCircuitControllerTest, ALampOfNoResistanceGivesNoCurrentWithAWarning) {
    // Set before the lamp goes in, since placing it asks for the current.
    Socket(0).LampResistence = 0;
    PlaceLemons(2);
    PlaceLamp(0);
    Glide();
    EXPECT_EQ(Socket(0).Glow(), 0.0f);
    // The lemons went in with no lamp to light, so only the lamp's placement asked for the
    // current. Calling CalculateCurrentValue in this test would add a second warning.
    EXPECT_EQ(log().Count(engine::LogLevel::Warning, "resistance is not above 0"), 1u);
}

}  // namespace
}  // namespace lab::electricity_optics
