/*
 * Tests the controller on a small table built in code, without the lesson's scene. SetUp wires the
 * references and routes the camera events, objective reports and slider channels into journals,
 * which the tests compare with the expected order and counts. The tests call the operations
 * directly, as the scene's events would, and move time on with Step, Advance or the channel
 * journal's AdvanceTo. They cover the timed rub, the mounting, the slider limits, the repeated
 * delayed switch and the refusal when a reference is missing.
 */
#include "experiments/electricity_optics/sphere_charging_controller.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "experiment_framework/hubs/event_manager.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "experiments/common/timed_run_testing.h"
#include "experiments/electricity_optics/rod_lesson_testing.h"
#include "testing/lab_test.h"

namespace lab::electricity_optics {
namespace {

using engine::Vector3;
using framework::EventManager;
using Journal = std::vector<std::string>;

// The lesson's table: the rod, its cloth (zone, light and mover), the stand on its rail with the
// mount (zone and collider) and its light, the sphere on its rail, and the two sliders' channels.
// The stand slides from z 0.2 to 1.2, the sphere from 0 to 2 past where it starts.
class SphereChargingControllerTest : public lab::testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        // Both hub events go into the same list as the near and far events, so one comparison
        // checks which came and in what order.
        EventManager::DropDragWithCamera.Add([this] { events.push_back("carrier drops"); });
        EventManager::cameraCanDrag.Add(
            [this](bool on) { events.push_back(on ? "camera drags" : "camera holds"); });
        framework::QuestEventManager::DoneTheQuestObjective.Add(
            [this](std::shared_ptr<framework::ObjectiveID> id) { ++reports[id.get()]; });

        auto& lesson = engine::GameObject::Create("Lesson");
        // The object stays inactive while its fields are filled, because Start reads three of the
        // references and would warn and return if it ran before they were set.
        lesson.SetActive(false);
        c = &lesson.AddComponent<SphereChargingController>();
        root = &engine::GameObject::Create("Experiment").transform();
        c->_3dObjectRoot = root;
        home = &engine::GameObject::Create("RodHome").transform();
        // Home differs from the rod's first position in height and also has a rotation, so a
        // return that skipped either part of the pose would be noticed.
        home->SetPositionAndRotation({-1, 0.2f, 0}, engine::Quaternion::Euler(0, 0, 90));
        c->_cilinderInitialTransform = home;
        const CylinderData rod = testing::MakeRod("Rod", false, root, {-1, 0, 0});
        c->_mainCylinder = &rod.Rod()->transform();
        c->_mainCylinderDraggable = rod.CylinderDraggable;

        auto& cloth = engine::GameObject::Create("Cloth", root);
        cloth.transform().SetLocalPosition({1, 0, 0});
        c->_clothCooldown = &cloth.AddComponent<framework::Cooldown>();
        // A and B are children of the same root as the cloth, and A shares the cloth's position,
        // so the mover begins at one end of its 0.1 long path.
        auto& a = engine::GameObject::Create("A", root);
        a.transform().SetLocalPosition({1, 0, 0});
        auto& b = engine::GameObject::Create("B", root);
        b.transform().SetLocalPosition({1.1f, 0, 0});
        c->_clothMover = &cloth.AddComponent<MoveBetweenLocalPoints>();
        c->_clothMover->pointA = &a.transform();
        c->_clothMover->pointB = &b.transform();
        c->_clothMover->speed = 0.1f;
        c->_clothMover->detachDelay = 10;
        c->_clothHighlight = &testing::MakeLight("ClothLight", clothLight);

        stand = &engine::GameObject::Create("Stand", root).transform();
        stand->SetLocalPosition({0.5f, 0.1f, 0});
        auto& mount = engine::GameObject::Create("Mount", stand);
        c->_mainCtlinderRoot = &mount.AddComponent<framework::Cooldown>();
        c->_mainCtlinderRootcollider = &mount.AddComponent<engine::BoxCollider>();
        c->_mainCtlinderRail = stand;
        // The range is 1 long and starts away from 0, so the expected z is easy to work out and a
        // forgotten minimum shows up.
        c->_minMainCtlinder = 0.2f;
        c->_maxMainCtlinder = 1.2f;
        c->_standHighlighter = &testing::MakeLight("StandLight", standLight);

        sphere = &engine::GameObject::Create("Sphere", root).transform();
        // The z of 1 matters: the sphere's offsets are added to it, so a controller that ignored
        // the starting position would fail the slider cases.
        sphere->SetLocalPosition({3, 0.2f, 1});
        c->_sphereRail = sphere;
        c->_minSphere = 0;
        c->_maxSphere = 2;

        c->_setSlider1ActiveEvent = channels.Channel("slider 1");
        c->_setSlider2ActiveEvent = channels.Channel("slider 2");
        c->_attachCylinderToStandObjectiveID = mounted;
        c->_moveStandObjectiveID = standNear;
        c->_moveSphereObjectiveID = sphereFar;
        c->mainCtlinderNearEvent.AddListener([this] { events.push_back("near"); });
        c->sphereFarEvent.AddListener([this] { events.push_back("far"); });
        lesson.SetActive(true);
        // One frame lets Start run, which closes the mount and records the sphere's base.
        Step();
        // Whatever was recorded while the table was set up is dropped, so tests see just the
        // events they cause.
        events.clear();
        channels.Start();
    }

    engine::Transform& Rod() const { return *c->_mainCylinder; }

    SphereChargingController* c = nullptr;
    engine::Transform* root = nullptr;
    engine::Transform* home = nullptr;
    engine::Transform* stand = nullptr;
    engine::Transform* sphere = nullptr;
    engine::GameObject* clothLight = nullptr;
    engine::GameObject* standLight = nullptr;
    lab::testing::ChannelJournal channels;
    std::shared_ptr<framework::ObjectiveID> mounted = std::make_shared<framework::ObjectiveID>();
    std::shared_ptr<framework::ObjectiveID> standNear = std::make_shared<framework::ObjectiveID>();
    std::shared_ptr<framework::ObjectiveID> sphereFar = std::make_shared<framework::ObjectiveID>();
    // Keyed by address, so each objective is counted by identity; looking up one that was never
    // reported gives 0.
    std::map<const framework::ObjectiveID*, int> reports;
    Journal events;
};

TEST_F(SphereChargingControllerTest, TheRubHoldsTheRodOnTheClothForThreeAndAHalfSecondsThenOpensTheMount) {
    EXPECT_FALSE(c->_mainCtlinderRoot->enabled()) << "closed until the rod is charged";
    EXPECT_FALSE(c->_mainCtlinderRootcollider->enabled());
    EXPECT_EQ(c->_basePositionSphere, Vector3(3, 0.2f, 1));

    c->OnCylinderPickedUp();
    EXPECT_TRUE(clothLight->activeSelf());
    // The rod is put on the cloth by hand, since the mover attaches its target on reach and no
    // pointer drags it here.
    Rod().SetPosition(c->_clothMover->transform().position());
    c->RubCylinderToCloth();
    EXPECT_FALSE(clothLight->activeSelf());
    EXPECT_FALSE(c->_mainCylinderDraggable->enabled());
    EXPECT_TRUE(c->_clothMover->isAttached) << "the cloth starts rubbing";
    EXPECT_EQ(events, (Journal{"carrier drops", "camera holds"}));
    // The rub call only sets the mover up; it takes a frame for the mover to make the rod its
    // child.
    Step();
    EXPECT_EQ(Rod().parent(), &c->_clothMover->transform());

    // Stops about 0.05 s short of the 3.5 s, and the next 0.06 s carries the clock past it, so the
    // charge is pinned to a narrow window.
    Advance(SphereChargingController::kRubSeconds - 0.05);
    EXPECT_FALSE(c->_cylinderIsCharged);
    Advance(0.06);
    EXPECT_TRUE(c->_cylinderIsCharged);
    EXPECT_TRUE(c->_mainCtlinderRoot->enabled());
    EXPECT_TRUE(c->_mainCtlinderRootcollider->enabled());
    EXPECT_TRUE(c->_mainCylinderDraggable->enabled());
    EXPECT_FALSE(c->_clothCooldown->enabled()) << "the cloth rubs once";
    EXPECT_FALSE(c->_clothMover->isAttached);
    EXPECT_FALSE(c->_clothMover->enableAttachOnReach);
    EXPECT_EQ(c->_clothMover->attachTarget.Get(), nullptr);
    EXPECT_EQ(Rod().parent(), root);
    EXPECT_EQ(Rod().position(), home->position());
    // Rotations are compared by angle with a small tolerance, as quaternion arithmetic need not
    // give back identical components.
    EXPECT_LT(engine::Quaternion::Angle(Rod().rotation(), home->rotation()), 0.01f);
    EXPECT_TRUE(standLight->activeSelf());
    // The third entry shows that the camera is released once, by the return and not by the rub.
    EXPECT_EQ(events, (Journal{"carrier drops", "camera holds", "camera drags"}));

    c->OnCylinderPickedUp();
    EXPECT_FALSE(clothLight->activeSelf()) << "a charged rod needs no cloth";
}

TEST_F(SphereChargingControllerTest, MountingTheRodSwitchesTheStandsSliderOn) {
    // The drag is switched on by hand so that the mounting has one to end; otherwise the check on
    // IsDragging would pass without Drop.
    c->_mainCylinderDraggable->SetIsDragging(true);
    c->AttachCylinderToStand();
    EXPECT_FALSE(c->_mainCylinderDraggable->IsDragging());
    EXPECT_FALSE(c->_mainCylinderDraggable->enabled());
    EXPECT_EQ(Rod().parent(), &c->_mainCtlinderRoot->transform());
    EXPECT_EQ(Rod().localPosition(), Vector3(0, 0, 0));
    // This zero is the base for the stand's slider, which is why the stand's expected z values
    // need no added start position.
    EXPECT_EQ(c->_basePositionMainCtlinder, Vector3(0, 0, 0));
    EXPECT_EQ(channels.lines, Journal{"0.00 slider 1 true"});
    EXPECT_EQ(reports[mounted.get()], 1);
    EXPECT_EQ(events, (Journal{"carrier drops", "camera holds"}));
}

TEST_F(SphereChargingControllerTest, TheSlidersClampThePositionsButCompareTheirValuesStrictly) {
    struct Case {
        bool standSlider;
        float value;
        float z;
        bool fires;
    };
    // Stand cases expect 0.2 + value and sphere cases 1 + 2 * value, after clamping to 0..1: 0.9
    // gives 1.1 and 0.2 gives 1.4. The values 0.9 and 0.1 sit exactly on the thresholds and must
    // not fire, while 1.5 is clamped for the position and still fires.
    const Case cases[] = {
        {true, 0.9f, 1.1f, false}, {true, 0.95f, 1.15f, true}, {true, -0.5f, 0.2f, false},
        {true, 1.5f, 1.2f, true},  {false, 0.1f, 1.2f, false}, {false, 0.2f, 1.4f, true},
        {false, -0.5f, 1, false},  {false, 1.5f, 3, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE((k.standSlider ? "stand at " : "sphere at ") + std::to_string(k.value));
        // Both journals are emptied for each case, so an event or report left by the previous one
        // cannot count.
        events.clear();
        reports.clear();
        if (k.standSlider)
            c->Main_Ctlinder_Movemet(k.value);
        else
            c->SphereAMovement(k.value);
        const engine::Transform& moved = k.standSlider ? *stand : *sphere;
        EXPECT_NEAR(moved.localPosition().z, k.z, 1e-5f);
        EXPECT_EQ(moved.localPosition().x, k.standSlider ? 0.5f : 3) << "x and y stay";
        EXPECT_EQ(events, k.fires ? Journal{k.standSlider ? "near" : "far"} : Journal{});
        EXPECT_EQ(reports[(k.standSlider ? standNear : sphereFar).get()], k.fires ? 1 : 0);
    }
}

TEST_F(SphereChargingControllerTest, EveryNearCallSwitchesTheSphereSliderOnFourAndAHalfSecondsLaterForGood) {
    c->Main_Ctlinder_Movemet(0.95f);
    channels.AdvanceTo(1);
    // The near calls at 0 s and 1 s each start a wait of 4.5 s, due at 4.5 s and 5.5 s; the call
    // with 0.3 adds none and cancels none.
    c->Main_Ctlinder_Movemet(1);
    c->Main_Ctlinder_Movemet(0.3f);
    // Just before the first wait ends, so the empty journal shows that the channel is not raised
    // early.
    channels.AdvanceTo(4.45);
    EXPECT_EQ(channels.lines, Journal{});
    channels.AdvanceTo(6);
    EXPECT_EQ(channels.lines, (Journal{"4.50 slider 2 true", "5.50 slider 2 true"}))
        << "back below 0.9 switches nothing off";
    EXPECT_EQ(reports[standNear.get()], 2);
}

TEST_F(SphereChargingControllerTest, AnOperationMissingASceneReferenceWarnsAndChangesNothing) {
    c->_clothMover = nullptr;
    // Picking up needs the highlight alone, so it still works without the mover and lights the
    // cloth.
    c->OnCylinderPickedUp();
    c->RubCylinderToCloth();
    EXPECT_EQ(log().Count(engine::LogLevel::Warning, "the rub needs _clothMover"), 1u);
    // The light still being on shows that the rub gave up before its first change, which would
    // have been to put it out.
    EXPECT_TRUE(clothLight->activeSelf());
    EXPECT_TRUE(c->_mainCylinderDraggable->enabled());
    EXPECT_EQ(events, Journal{});

    c->_mainCtlinderRail = nullptr;
    // The value 1 would count as near, so the missing event and report come from the failed
    // reference check and not from the threshold.
    c->Main_Ctlinder_Movemet(1);
    EXPECT_EQ(log().Count(engine::LogLevel::Warning, "the stand's slider needs _mainCtlinderRail"), 1u);
    EXPECT_EQ(events, Journal{});
    EXPECT_EQ(reports[standNear.get()], 0);
    // Waits past the 4.5 s to show that no delayed switch was started either.
    Advance(SphereChargingController::kSecondSliderDelay + 0.1);
    EXPECT_EQ(channels.lines, Journal{});
}

}  // namespace
}  // namespace lab::electricity_optics
