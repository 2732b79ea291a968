/*
 * Drives the lesson through its operations on a small table built in SetUp, then checks the rods,
 * string, stand and cloths. Two recorders run alongside: `journal` keeps carrier and camera events
 * in the order they came, and `reports` counts the calls for each objective. The helpers PickUp,
 * Drop, Hang and BringNear imitate what the scene would call. Step and Advance move time on, so
 * effects that need frames, such as the string taking a rod, the end of a rub or the proximity
 * check, are checked after one of them.
 */
#include "experiments/electricity_optics/electric_charge_effect_controller.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "experiment_framework/hubs/event_manager.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "experiments/electricity_optics/rod_lesson_testing.h"
#include "testing/lab_test.h"

namespace lab::electricity_optics {
namespace {

using engine::Vector3;
using framework::EventManager;
using Journal = std::vector<std::string>;

const Vector3 kStringEnd{0, 1, 0};

// The lesson's table: two glass and two plastic rods (so that like charges can meet), a moving
// cloth of each kind with its light and box collider, the stand with its zone, collider and light,
// the string hanging from it, and the camera-held carrier.
class ElectricChargeEffectControllerTest : public lab::testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        EventManager::DropDragWithCamera.Add([this] { journal.push_back("carrier drops"); });
        EventManager::cameraCanDrag.Add(
            [this](bool on) { journal.push_back(on ? "camera drags" : "camera holds"); });
        framework::QuestEventManager::DoneTheQuestObjective.Add(
            [this](std::shared_ptr<framework::ObjectiveID> id) { ++reports[id.get()]; });

        auto& lesson = engine::GameObject::Create("Lesson");
        // The lesson stays inactive while its references are filled in and is activated at the end
        // of SetUp, so that its start-up finds a complete scene.
        lesson.SetActive(false);
        controller = &lesson.AddComponent<ElectricChargeEffectController>();
        table = &engine::GameObject::Create("Table").transform();
        controller->_mainParent = table;
        // The order matters: Glass() to Plastic2() and the case table further down use the
        // positions 0 to 3. The different x values let a test tell whether a rod returned to its
        // own start, for example -1 for the first glass rod.
        controller->_cylindersData = {Rod("Glass", true, -1), Rod("Glass2", true, -0.8f),
                                      Rod("Plastic", false, -0.6f), Rod("Plastic2", false, -0.4f)};
        // Cloth also fills the highlight reference and the light pointer passed to it, and appends
        // a collider to _clothColliders. The wool is built first, so index 0 is the wool and index
        // 1 the plastic cloth.
        controller->_woolenClothMover = &Cloth("Wool", 2, controller->_woolenClothHighlight, woolLight);
        controller->_plasticClothMover =
            &Cloth("PlasticCloth", 3, controller->_plasticClothHighlight, plasticLight);

        auto& stand = engine::GameObject::Create("Stand");
        standCollider = &stand.AddComponent<engine::BoxCollider>();
        // Starts disabled, so a test that finds it enabled knows that the lesson opened the stand.
        standCollider->SetEnabled(false);
        zone = &stand.AddComponent<framework::Cooldown>();
        controller->_standCollider = standCollider;
        controller->_standCooldowns = {zone};
        controller->_standHighlight = &testing::MakeLight("StandLight", standLight);

        auto& stringObject = engine::GameObject::Create("String");
        stringObject.transform().SetPosition({0, 2, 0});
        stringObject.AddComponent<engine::LineRenderer>();
        string = &stringObject.AddComponent<StringController>();
        string->startPoint = &engine::GameObject::Create("Top", stringObject).transform();
        string->endPoint = &engine::GameObject::Create("End", stringObject).transform();
        string->endPoint->SetPosition(kStringEnd);
        string->animatePoints = false;
        controller->_stringController = string;

        carrier = &engine::GameObject::Create("Carrier").AddComponent<framework::NewDragWithCamera>();
        controller->_newDragWithCamera = carrier;
        controller->_hangCylinderObjectiveID = hang;
        controller->_chargeCylindersObjectiveID = charge;
        controller->_moveCylindersToHangedCylinderObjectiveID = near;
        lesson.SetActive(true);
        Step();
        // Drops whatever start-up may have recorded, so that a test's journal begins with its own
        // events.
        journal.clear();
    }

    CylinderData Rod(const char* name, bool glass, float x) {
        return testing::MakeRod(name, glass, table, {x, 0, 0});
    }
    MoveBetweenLocalPoints& Cloth(const char* name, float x,
                                  engine::Ref<framework::Object3DHighlighter>& highlight,
                                  engine::GameObject*& light) {
        auto& a = engine::GameObject::Create("A", table);
        a.transform().SetLocalPosition({x, 0, 0});
        auto& b = engine::GameObject::Create("B", table);
        b.transform().SetLocalPosition({x + 0.1f, 0, 0});
        auto& cloth = engine::GameObject::Create(name, table);
        controller->_clothColliders.emplace_back(&cloth.AddComponent<engine::BoxCollider>());
        auto& mover = cloth.AddComponent<MoveBetweenLocalPoints>();
        mover.pointA = &a.transform();
        mover.pointB = &b.transform();
        mover.speed = 0.1f;
        mover.detachDelay = 10;
        mover.isAttached = true;
        highlight = &testing::MakeLight(std::string(name) + "Light", light);
        return mover;
    }
    CylinderData& Glass() { return controller->_cylindersData[0]; }
    CylinderData& Glass2() { return controller->_cylindersData[1]; }
    CylinderData& Plastic() { return controller->_cylindersData[2]; }
    CylinderData& Plastic2() { return controller->_cylindersData[3]; }
    static engine::Transform& Of(const CylinderData& rod) { return rod.Rod()->transform(); }
    // Calls the pick-up operation for the rod's material but leaves the drag component's dragging
    // flag alone. A test that wants Rub to find the rod must set that flag itself or announce the
    // rod as carried.
    void PickUp(CylinderData& rod) {
        if (rod.IsGlass)
            controller->OnGlassCylinderPickup(rod.CylinderDraggable.Get());
        else
            controller->OnPlasticCylinderPickup(rod.CylinderDraggable.Get());
    }
    void Drop(const CylinderData& rod) {
        if (rod.IsGlass)
            controller->OnGlassCylinderDrop();
        else
            controller->OnPlasticCylinderDrop();
    }

    // Brings the rod into the stand's zone, fills it and lets the string take the rod.
    void Hang(CylinderData& rod) {
        Of(rod).SetPosition(kStringEnd + Vector3(0.1f, 0, 0));
        // The zone is filled by hand and emptied after the call, so a later HangCylinder does not
        // find this rod there again.
        zone->triggeredObject = rod.Rod();
        controller->HangCylinder();
        zone->triggeredObject = nullptr;
        Step();
        // A failed ASSERT leaves only this helper, not the calling test, which would carry on with
        // a rod that is not on the string.
        ASSERT_EQ(Of(rod).parent(), string->endPoint.Get());
    }
    // Picks up a charged rod and holds it `away` from the hanging one for a few frames, then drops it.
    void BringNear(CylinderData& rod, float away = 0.5f) {
        // The charge must be set before the pick-up, since only the charged branch gives the
        // string a target.
        rod.IsCharged = true;
        PickUp(rod);
        // Placed along z from the string's end, so `away` is the distance the lesson measures,
        // provided the end stays still. At the default 0.5 the tests expect a report, at 3 none.
        Of(rod).SetPosition(string->endPoint->position() + Vector3(0, 0, away));
        Step(3);
        Drop(rod);
        // After the drop the rod is parked well away from the string, and ten frames pass before
        // the test goes on.
        Of(rod).SetPosition({-5, 0, 0});
        Step(10);
    }

    engine::Transform* table = nullptr;
    ElectricChargeEffectController* controller = nullptr;
    engine::GameObject* woolLight = nullptr;
    engine::GameObject* plasticLight = nullptr;
    engine::GameObject* standLight = nullptr;
    engine::BoxCollider* standCollider = nullptr;
    framework::Cooldown* zone = nullptr;
    StringController* string = nullptr;
    framework::NewDragWithCamera* carrier = nullptr;
    std::shared_ptr<framework::ObjectiveID> hang = std::make_shared<framework::ObjectiveID>();
    std::shared_ptr<framework::ObjectiveID> charge = std::make_shared<framework::ObjectiveID>();
    std::shared_ptr<framework::ObjectiveID> near = std::make_shared<framework::ObjectiveID>();
    // Keyed by the address of the objective, which the three shared pointers above keep alive.
    // Reading an objective that was not reported creates an entry of 0, so a test can compare with
    // 0 directly.
    std::map<const framework::ObjectiveID*, int> reports;
    Journal journal;
};

TEST_F(ElectricChargeEffectControllerTest,
       AnUnchargedRodLightsItsClothAndAChargedOneTheEmptyStandWithoutAnEvent) {
    PickUp(Glass());
    EXPECT_TRUE(plasticLight->activeSelf()) << "glass is charged on the plastic cloth";
    // Index 0 is the wool, although the glass rod is charged on the plastic cloth: a pick-up opens
    // the colliders of both cloths and lights just one.
    EXPECT_TRUE(controller->_clothColliders[0]->enabled());
    EXPECT_FALSE(standCollider->enabled());
    EXPECT_EQ(journal, Journal{"camera holds"});
    Drop(Glass());
    PickUp(Plastic());
    EXPECT_TRUE(woolLight->activeSelf()) << "plastic is charged on the wool";
    Drop(Plastic());

    // From here Taps() is true, so the pick-ups in the loop can also change whether a rod is
    // tappable.
    EventManager::InvokeIsARMode(true);
    journal.clear();
    for (CylinderData* rod : {&Glass(), &Plastic()}) {
        SCOPED_TRACE(rod->IsGlass ? "glass" : "plastic");
        rod->IsCharged = true;
        PickUp(*rod);
        EXPECT_TRUE(standCollider->enabled());
        EXPECT_TRUE(standLight->activeSelf());
        EXPECT_FALSE(controller->_clothColliders[1]->enabled());
        // Pickup returns right after lighting the empty stand, before it reaches the camera event,
        // so the journal must still be empty in both passes.
        EXPECT_EQ(journal, Journal{}) << "no camera-drag event at an empty stand";
        Drop(*rod);
        EXPECT_FALSE(standCollider->enabled());
        EXPECT_FALSE(standLight->activeSelf());
    }
    EXPECT_FALSE(Glass().ClickableObject->isUnclickable) << "the glass rod is made tappable first";
    EXPECT_TRUE(Plastic().ClickableObject->isUnclickable) << "the plastic one only on the way to the event";
}

TEST_F(ElectricChargeEffectControllerTest, ARodOnTheStringSwingsAwayFromItsOwnMaterialAndTowardsTheOther) {
    struct Case {
        int hanging;
        int brought;
        TargetReactionMode mode;
    };
    // Each row gives the hanging rod, the brought rod and the expected mode by index: 0 and 1 are
    // glass, 2 and 3 plastic. Like pairs are tried for both materials, and the unlike pair is
    // tried both ways round.
    const Case cases[] = {{0, 1, TargetReactionMode::StayAway},
                          {2, 3, TargetReactionMode::StayAway},
                          {0, 2, TargetReactionMode::GoToTarget},
                          {2, 0, TargetReactionMode::GoToTarget}};
    for (const Case& c : cases) {
        CylinderData& hanging = controller->_cylindersData[static_cast<std::size_t>(c.hanging)];
        CylinderData& brought = controller->_cylindersData[static_cast<std::size_t>(c.brought)];
        hanging.IsCharged = brought.IsCharged = true;
        Hang(hanging);
        journal.clear();
        PickUp(brought);
        EXPECT_EQ(string->target.Get(), &Of(brought));
        EXPECT_EQ(string->targetReactionMode, c.mode)
            << Of(hanging).gameObject().name() << " meets " << Of(brought).gameObject().name();
        EXPECT_TRUE(string->enableTargetReaction);
        // The string already holds a rod, so the pick-up closes the stand instead of offering it.
        EXPECT_FALSE(standCollider->enabled());
        EXPECT_EQ(journal, Journal{"camera holds"});
        Drop(brought);
        EXPECT_FALSE(string->enableTargetReaction);
        EXPECT_EQ(string->target.Get(), nullptr);
        // Empties the stand for the next row; HangCylinder returns at once while it is filled. The
        // carrier holds nothing, so the string is left empty as well.
        controller->RemoveCylinderFromStand();
    }
}

TEST_F(ElectricChargeEffectControllerTest, LikeAndUnlikeChargesBroughtNearEachReportOnce) {
    Glass().IsCharged = true;
    Hang(Glass());
    BringNear(Glass2());
    EXPECT_EQ(reports[near.get()], 1) << "like charges";
    BringNear(Glass2());
    EXPECT_EQ(reports[near.get()], 1) << "like charges again: nothing new";
    // The first approach with unlike charges stays at distance 3 and must not use up the unlike
    // flag; the next one, at 0.5, still has to raise the count from 1 to 2.
    BringNear(Plastic(), 3);
    EXPECT_EQ(reports[near.get()], 1) << "beyond the trigger distance";
    BringNear(Plastic());
    EXPECT_EQ(reports[near.get()], 2) << "unlike charges";
    // Different rods from before, yet the flags belong to the kind of charge and not to a pair of
    // rods, so the total stays at 2.
    BringNear(Plastic2());
    BringNear(Glass2());
    EXPECT_EQ(reports[near.get()], 2);
}

TEST_F(ElectricChargeEffectControllerTest, AnUnchargedHangingRodFeelsNothing) {
    // The glass rod is hung without a charge, while BringNear charges the rods it brings. The
    // string is still given a target, but RegisterChargeProximity stops at the uncharged hanging
    // rod and reports nothing.
    Hang(Glass());
    BringNear(Plastic());
    BringNear(Glass2());
    EXPECT_EQ(reports[near.get()], 0);
}

TEST_F(ElectricChargeEffectControllerTest, ARubHoldsTheRodOnItsMovingClothForTwoSecondsAndReturnsItCharged) {
    // A second rod hangs before the rub starts, so the test can also see that the end of the rub
    // neither makes it draggable nor opens the filled stand.
    Plastic2().IsCharged = true;
    Hang(Plastic2());
    EXPECT_EQ(reports[hang.get()], 1);
    Of(Glass()).SetPosition(controller->_plasticClothMover->transform().position());
    // FindRodBeingWorkedOn goes by this flag; PickUp alone would not make the rod the one to rub.
    Glass().CylinderDraggable->SetIsDragging(true);
    PickUp(Glass());
    journal.clear();

    controller->RubToPlasticCloth();
    EXPECT_FALSE(plasticLight->activeSelf());
    EXPECT_EQ(controller->_plasticClothMover->attachTarget.Get(), &Of(Glass()));
    // All four are off for two different reasons: HangCylinder switched off the hanging rod, and
    // the rub switched off the other three.
    for (const CylinderData& rod : controller->_cylindersData)
        EXPECT_FALSE(rod.CylinderDraggable->enabled()) << Of(rod).gameObject().name() << " during the rub";
    Step();
    EXPECT_EQ(Of(Glass()).parent(), &controller->_plasticClothMover->transform()) << "the cloth took it";

    // Stops 1.95 s after the step above, when the rub must still be running; the further 0.06 s
    // brings the total past 2 s and lets the routine finish.
    Advance(ElectricChargeEffectController::kRubSeconds - 0.05);
    EXPECT_FALSE(Glass().IsCharged);
    EXPECT_EQ(journal, Journal{});
    Advance(0.06);
    EXPECT_EQ(Of(Glass()).parent(), table);
    EXPECT_EQ(Of(Glass()).rotation(), engine::Quaternion::identity());
    EXPECT_EQ(Of(Glass()).localPosition(), Vector3(-1, 0, 0)) << "dropped, it went back to its start";
    EXPECT_FALSE(Glass().CylinderDraggable->IsDragging());
    EXPECT_TRUE(Glass().IsCharged);
    EXPECT_TRUE(Glass().ChargeParticle->gameObject().activeSelf());
    EXPECT_TRUE(Glass().ChargeParticle->isPlaying());
    EXPECT_EQ(controller->_plasticClothMover->attachTarget.Get(), nullptr);
    EXPECT_FALSE(controller->_plasticClothMover->enableAttachOnReach);
    EXPECT_TRUE(Glass2().CylinderDraggable->enabled());
    EXPECT_FALSE(Plastic2().CylinderDraggable->enabled()) << "the hanging rod stays off the pointer";
    EXPECT_FALSE(standCollider->enabled()) << "a rod hangs";
    EXPECT_EQ(journal, (Journal{"carrier drops", "camera drags"}));
    EXPECT_EQ(reports[charge.get()], 1);

    // The end of the first rub dropped the rod and cleared its dragging flag, so it has to be set
    // again for the second rub.
    Glass().CylinderDraggable->SetIsDragging(true);
    controller->RubToPlasticCloth();
    Advance(ElectricChargeEffectController::kRubSeconds + 0.01);
    EXPECT_EQ(reports[charge.get()], 2) << "a charged rod rubbed again reports again";
}

TEST_F(ElectricChargeEffectControllerTest, InTheARViewsARubRubsTheCarriedRodAndDragsNothing) {
    EventManager::InvokeIsCubeARMode(true);
    // No dragging flag is set here: the rod is found through the carried object that this event
    // stores in the lesson.
    EventManager::InvokeDragWithCameraTargetChanged(Plastic().Rod());
    controller->RubToWoolenCloth();
    Advance(ElectricChargeEffectController::kRubSeconds + 0.01);
    EXPECT_TRUE(Plastic().IsCharged) << "the carried rod was rubbed";
    // Both places that would enable dragging at the end of a rub are skipped while Taps() is true,
    // including the one for the rubbed rod.
    for (const CylinderData& rod : controller->_cylindersData)
        EXPECT_FALSE(rod.CylinderDraggable->enabled())
            << Of(rod).gameObject().name() << " is carried, not dragged";
}

TEST_F(ElectricChargeEffectControllerTest, ARubOrAHangingWithoutARodWarnsAndChangesNothing) {
    // The pick-up lights the wool, but nothing is dragging and no carried object was announced, so
    // both ways of finding a rod come up empty. The light must still be on after the failed rub,
    // which shows that the warning came before the first change.
    PickUp(Plastic());
    controller->RubToWoolenCloth();
    EXPECT_EQ(log().Count(engine::LogLevel::Warning, "no rod is being dragged or carried"), 1u);
    EXPECT_TRUE(woolLight->activeSelf());
    EXPECT_FALSE(controller->_woolenClothMover->enableAttachOnReach);
    EXPECT_TRUE(Glass().CylinderDraggable->enabled());

    auto& stranger = engine::GameObject::Create("Stranger");
    zone->triggeredObject = &stranger;
    controller->HangCylinder();
    // Counted before the removal below, because the warning given there contains the same words
    // and would make the count 2.
    EXPECT_EQ(log().Count(engine::LogLevel::Warning, "none of the lesson's rods"), 1u);
    EXPECT_FALSE(controller->_standIsFilled);
    EXPECT_EQ(string->attachTarget.Get(), nullptr);
    EXPECT_EQ(reports[hang.get()], 0);

    // Nothing hangs and the carrier is empty, so this takes the second case and stops at its
    // warning; the stand's collider must stay as it was.
    controller->RemoveCylinderFromStand();
    EXPECT_EQ(log().Count(engine::LogLevel::Warning, "the carrier holds none"), 1u);
    EXPECT_FALSE(standCollider->enabled());
}

TEST_F(ElectricChargeEffectControllerTest, TakingTheRodOffFreesTheStringOrHandsItTheCarriedRod) {
    EventManager::InvokeIsARMode(true);
    Glass().IsCharged = true;
    Hang(Glass());
    EXPECT_FALSE(Glass().ClickableObject->isUnclickable) << "a tap takes it off";
    EXPECT_TRUE(controller->_standIsFilled);
    EXPECT_EQ(controller->HangedCylinderData(), &Glass());

    // The first removal happens with an empty carrier, so the string ends with no target and the
    // stand opens again.
    controller->RemoveCylinderFromStand();
    EXPECT_EQ(string->attachTarget.Get(), nullptr);
    EXPECT_FALSE(string->enableAttachOnReach);
    EXPECT_EQ(Of(Glass()).parent(), table);
    EXPECT_EQ(Of(Glass()).localPosition(), Vector3(-1, 0, 0));
    EXPECT_TRUE(Glass().ClickableObject->isUnclickable);
    EXPECT_FALSE(Glass().IsHangedFromStand);
    EXPECT_EQ(controller->HangedCylinderData(), nullptr);
    EXPECT_TRUE(standCollider->enabled());
    EXPECT_FALSE(Glass().CylinderDraggable->enabled()) << "the AR views carry rods, they do not drag them";

    Hang(Glass());
    // As the carrier's pick-up leaves it: holding the plastic rod, ready to put it back.
    carrier->target = Plastic().Rod();
    carrier->targetInitialParent = table;
    carrier->targetInitialPosition = Of(Plastic()).localPosition();
    journal.clear();
    // The glass rod comes off and the string is handed the plastic one. This case returns without
    // the drop event, which is why the journal stays empty.
    controller->RemoveCylinderFromStand();
    EXPECT_EQ(string->attachTarget.Get(), &Of(Plastic())) << "the string takes the carried rod";
    EXPECT_TRUE(string->enableAttachOnReach);
    EXPECT_EQ(journal, Journal{});

    // The previous call marked the stand empty, so the same operation now goes by the carrier: it
    // puts the plastic rod back at -0.6 and raises the drop event.
    controller->RemoveCylinderFromStand();
    EXPECT_EQ(Of(Plastic()).localPosition(), Vector3(-0.6f, 0, 0))
        << "nothing hangs: the carried rod goes back";
    EXPECT_EQ(journal, Journal{"carrier drops"});
    EXPECT_TRUE(standCollider->enabled());
}

}  // namespace
}  // namespace lab::electricity_optics
