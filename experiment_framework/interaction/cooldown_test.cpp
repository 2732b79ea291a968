// Timed zones and the camera-held pick-up in a small AR-style scene: a flask, a zone that picks it
// up onto the camera's anchor, a zone that puts it down on a stand, and the shared ring.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/image.h"
#include "experiment_framework/hubs/event_manager.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "experiment_framework/interaction/cooldown.h"
#include "experiment_framework/interaction/drag_with_camera.h"
#include "experiment_framework/interaction/interaction_scene.h"
#include "experiment_framework/view_mode/change_view_mode.h"

namespace lab::framework {
namespace {

using engine::Vector3;

// Loads zones_lab for each test and records what the zones send out: every cameraCanDrag
// announcement, including those the test raises itself, each reported objective, and the time at
// which PickZone fills. Most tests drive the zones by moving the flask, so that entries and exits
// come from physics.
class CooldownTest : public InteractionTest {
  protected:
    void SetUp() override {
        InteractionTest::SetUp();
        Load("zones_lab");
        EventManager::cameraCanDrag.Add([this](bool on) { cameraCanDrag.push_back(on); });
        QuestEventManager::DoneTheQuestObjective.Add([this](auto id) { reports.push_back(id); });
        Get<Cooldown>("PickZone").onGrab.AddListener([this] { grabs.push_back(engine::Time::time()); });
    }
    Cooldown& Pick() { return Get<Cooldown>("PickZone"); }
    engine::Image& Ring() { return Get<engine::Image>("Ring"); }
    engine::Transform& Flask() { return Named("Flask").transform(); }
    // Puts the flask at `at` and waits for the zones to hear of it.
    void PutFlask(Vector3 at) {
        Flask().SetPosition(at);
        Step(2);
    }

    std::vector<bool> cameraCanDrag;
    std::vector<std::shared_ptr<ObjectiveID>> reports;
    std::vector<double> grabs;
};

TEST_F(CooldownTest, AtSpeedTwoTheRingFillsInHalfASecondAndFiresEverything) {
    auto& zone = Pick();
    zone.onCooldownDoneObjectiveIDs = {std::make_shared<ObjectiveID>(), std::make_shared<ObjectiveID>()};
    EXPECT_EQ(zone.cooldownImg.Get(), &Ring()) << "without a canvas, the marked ring";
    PutFlask({0, 0, 0});
    ASSERT_TRUE(zone.isCoolingDown);
    EXPECT_EQ(zone.GetTriggeredObject(), &Named("Flask"));
    const double start = engine::Time::time();
    Advance(0.25);
    // At speed 2, a quarter of a second fills 0.25 * 2 = 0.5 of the ring; the tolerance takes up
    // the frames PutFlask spent.
    EXPECT_NEAR(Ring().fillAmount(), 0.5f, 0.05f);
    ASSERT_TRUE(RunUntil([&] { return !grabs.empty(); }, 1));
    EXPECT_NEAR(grabs[0] - start, 0.5, 0.025);

    EXPECT_EQ(Ring().fillAmount(), 0.0f);
    EXPECT_FALSE(zone.isCoolingDown);
    EXPECT_TRUE(Named("FlaskTaken").activeSelf());
    EXPECT_FALSE(Named("StandTaken").activeSelf()) << "only the pair of the triggered object";
    EXPECT_EQ(reports, zone.onCooldownDoneObjectiveIDs) << "in list order";
    EXPECT_EQ(cameraCanDrag, (std::vector<bool>{false})) << "a full ring holds the camera zones";
}

TEST_F(CooldownTest, AnEarlyExitClearsTheRingATenthOfASecondLater) {
    auto& zone = Pick();
    PutFlask({0, 0, 0});
    Advance(0.2);
    PutFlask({-5, 0, 0});
    // 0.05 seconds is less than the exit's delay of 0.1, so the zone still counts; the next 0.07
    // take the total past it.
    Advance(0.05);
    EXPECT_TRUE(zone.isCoolingDown) << "the exit waits a tenth of a second";
    Advance(0.07);
    EXPECT_FALSE(zone.isCoolingDown);
    EXPECT_EQ(zone.GetTriggeredObject(), nullptr);
    EXPECT_EQ(Ring().fillAmount(), 0.0f);

    // Back within the tenth: the delayed exit still clears it, and it waits for a new entry.
    PutFlask({0, 0, 0});
    Advance(0.1);
    PutFlask({-5, 0, 0});
    Advance(0.03);
    // The zone is still cooling down, so OnTriggerEnter refuses this entry. When the delayed exit
    // then clears the zone, the flask is already inside and sends no new entry.
    PutFlask({0, 0, 0});
    Advance(0.2);
    EXPECT_FALSE(zone.isCoolingDown);
    EXPECT_TRUE(grabs.empty());
    // triggeredObject is empty by now, so this exit schedules nothing and the entry right after it
    // starts at once.
    PutFlask({-5, 0, 0});
    PutFlask({0, 0, 0});
    EXPECT_TRUE(zone.isCoolingDown);
}

TEST_F(CooldownTest, CameraZonesWaitForTheSceneToLetThemGoOn) {
    auto& zone = Pick();
    EventManager::InvokeCameraCanDrag(false);
    PutFlask({0, 0, 0});
    EXPECT_FALSE(zone.isCoolingDown) << "a camera zone does not start while held";

    PutFlask({-5, 0, 0});
    zone.isCameraCooldown = false;
    PutFlask({0, 0, 0});
    EXPECT_TRUE(zone.isCoolingDown) << "any other zone starts regardless";

    PutFlask({-5, 0, 0});
    // Lets the delayed exit run out first, otherwise it would clear the count started by the next
    // entry.
    Advance(0.2);
    zone.isCameraCooldown = true;
    EventManager::InvokeCameraCanDrag(true);
    PutFlask({0, 0, 0});
    ASSERT_TRUE(RunUntil([&] { return !grabs.empty(); }, 1));
    // The full ring handed the flask to the carrier; the target is cleared before the test moves
    // the flask itself again.
    Get<NewDragWithCamera>("Carrier").SetTargetNull();
    PutFlask({-5, 0, 0});
    Advance(0.2);
    PutFlask({0, 0, 0});
    EXPECT_FALSE(zone.isCoolingDown) << "the full ring held every camera zone";
    EventManager::InvokeCameraCanDrag(true);
    // The refused flask stands inside the zone, and raising the flag alone starts nothing: it has
    // to leave and enter again.
    PutFlask({-5, 0, 0});
    Advance(0.2);
    PutFlask({0, 0, 0});
    EXPECT_TRUE(zone.isCoolingDown);
}

TEST_F(CooldownTest, ObjectivesForOnceAreReportedOnTheFirstFillOnly) {
    auto& zone = Pick();
    zone.onCooldownDoneObjectiveIDs = {std::make_shared<ObjectiveID>()};
    zone.doneQuestsForOnce = true;
    // Otherwise the first fill would hold this camera zone and the second entry would be refused.
    zone.resetCameraCanDragOnFinish = false;
    // Without its carrier the zone's pick-up binding is passed over: the flask stays put.
    engine::Object::DestroyImmediate(Named("Carrier"));
    for (int fill = 0; fill < 2; ++fill) {
        PutFlask({0, 0, 0});
        ASSERT_TRUE(RunUntil([&] { return grabs.size() == static_cast<std::size_t>(fill + 1); }, 1));
        PutFlask({-5, 0, 0});
        Advance(0.2);
    }
    // Both fills ran onGrab, but the second found doneQuestInvokationCount at 1 and returned
    // before the objectives.
    EXPECT_EQ(reports.size(), 1u);
}

TEST_F(CooldownTest, TheRingFollowsTheZoneOnScreenInTheThreeDimensionalViewOnly) {
    auto& zone = Pick();
    zone.cooldownImageOffset = {0, 1, 0};
    const Vector3 screen = engine::Camera::main()->WorldToScreenPoint({0, 1, 0});
    for (int mode : {1, 0}) {
        ChangeViewMode::viewMode = mode;
        Ring().transform().SetPosition({10, 10, 0});
        PutFlask({0, 0, 0});
        Step();
        const Vector3 at = Ring().transform().position();
        if (mode == 0) {
            EXPECT_NEAR(at.x, screen.x, 0.5f);
            EXPECT_NEAR(at.y, screen.y, 0.5f);
        } else {
            EXPECT_NEAR(at.x, 10, 1e-3f) << "in AR the heads-up display keeps the ring";
        }
        PutFlask({-5, 0, 0});
        Advance(0.2);
    }
}

// No exit and no tenth of a second here: Update finds the reference empty and calls TriggerExit
// itself.
TEST_F(CooldownTest, ADestroyedTriggeredObjectCountsAsGone) {
    auto& zone = Pick();
    PutFlask({0, 0, 0});
    ASSERT_TRUE(zone.isCoolingDown);
    engine::Object::Destroy(Named("Flask"));
    Step(2);
    EXPECT_FALSE(zone.isCoolingDown);
    EXPECT_EQ(zone.GetTriggeredObject(), nullptr);
    EXPECT_EQ(Ring().fillAmount(), 0.0f);
}

class CameraHeldPickUpTest : public CooldownTest {
  protected:
    NewDragWithCamera& Carrier() { return Get<NewDragWithCamera>("Carrier"); }
    engine::Rigidbody& FlaskBody() { return Get<engine::Rigidbody>("Flask"); }
    // A failed ASSERT in here leaves only this helper, not the test that called it.
    void PickUpFlask() {
        PutFlask({0, 0, 0});
        ASSERT_TRUE(RunUntil([&] { return Carrier().GetTarget() != nullptr; }, 1));
    }
};

TEST_F(CameraHeldPickUpTest, AFullZoneCarriesTheFlaskAndTheNextOnePutsItOnItsStand) {
    std::vector<engine::GameObject*> carried;
    EventManager::DragWithCameraTargetChanged.Add(
        [&](engine::Ref<engine::GameObject> o) { carried.push_back(o.Get()); });
    PickUpFlask();
    EXPECT_EQ(Flask().parent(), &Named("Anchor").transform());
    ExpectNear(Flask().localPosition(), {0, 0, 0});
    EXPECT_TRUE(FlaskBody().isKinematic());
    EXPECT_EQ(carried, (std::vector<engine::GameObject*>{&Named("Flask")}));

    // The student walks the camera over to the stand; the experiment lets camera zones go on.
    EventManager::InvokeCameraCanDrag(true);
    // The flask hangs from the anchor and moves with the camera, so this brings it into the
    // stand's zone, which then has to fill before the flask is put down.
    Named("Main Camera").transform().SetPosition({5, 0, -4});
    ASSERT_TRUE(RunUntil([&] { return Carrier().GetTarget() == nullptr; }, 1));
    EXPECT_EQ(Flask().parent(), &Named("Stand").transform());
    ExpectNear(Flask().position(), {5, 0.5f, 0});
    EXPECT_FALSE(FlaskBody().isKinematic()) << "put down, physics has it";
}

TEST_F(CameraHeldPickUpTest, WithoutAZoneToPutItOnItGoesBackWhereItWasPickedUp) {
    struct Case {
        const char* what;
        bool backToStartPos;
        bool placeZoneKnown;
    };
    // The first case has a place to put the flask but is told to go back; the second is not told
    // to, but loses the zone at the end of the carrier's list.
    const Case cases[] = {{"told to go back", true, true}, {"no zone with a place", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh scene for each case undoes the drop and the removed zone of the one before; the
        // carrier is fetched after it because the old one belongs to the old scene.
        Load("zones_lab");
        auto& carrier = Carrier();
        carrier.backToStartPos = c.backToStartPos;
        if (!c.placeZoneKnown) carrier.cooldowns.pop_back();
        // A turn of 30 degrees makes the return visible: the flask is carried at 0, so finding 30
        // after the drop means the old rotation was put back.
        Flask().SetLocalRotation(engine::Quaternion::Euler({0, 30, 0}));
        PickUpFlask();
        ExpectNear(Flask().localRotation().eulerAngles(), {0, 0, 0});  // carried upright
        EventManager::InvokeCameraCanDrag(true);
        Named("Main Camera").transform().SetPosition({5, 0, -4});
        Step(5);
        EventManager::InvokeDropDragWithCamera();
        EXPECT_EQ(carrier.GetTarget(), nullptr);
        EXPECT_EQ(Flask().parent(), nullptr);
        ExpectNear(Flask().localPosition(), {0, 0, 0});
        ExpectNear(Flask().localRotation().eulerAngles(), {0, 30, 0});
        EXPECT_TRUE(FlaskBody().isKinematic());
    }
}

TEST_F(CameraHeldPickUpTest, APickUpWhileCarryingKeepsTheFirstObject) {
    PickUpFlask();
    auto& beaker = engine::GameObject::Create("Beaker");
    // Set by hand instead of by an entry, so that the pick-up zone offers a second object while
    // the first is carried.
    Pick().triggeredObject = &beaker;
    Carrier().PickUp();
    EXPECT_EQ(Carrier().GetTarget(), &Named("Flask"));
    EXPECT_EQ(beaker.transform().parent(), nullptr);
    Carrier().Drop();
    EXPECT_EQ(Flask().parent(), &Named("Stand").transform()) << "the first object still reaches its place";
    // Nothing is carried any more; this call only has to get through.
    Carrier().Drop();
}

TEST_F(CameraHeldPickUpTest, TheAnchorFollowsTheViewMode) {
    auto& manager = engine::GameObject::Create("Anchors").AddComponent<DragWithCameraManager>();
    auto& inView = engine::GameObject::Create("View3D").transform();
    auto& marker = engine::GameObject::Create("Marker").transform();
    auto& markerless = engine::GameObject::Create("Markerless").transform();
    auto& cube = engine::GameObject::Create("Cube").transform();
    manager.currentDragPos = &inView;
    manager.markerBaseDragPos = &marker;
    manager.markerLessDragPos = &markerless;
    manager.cubeDragPos = &cube;
    // The order matters, as the manager remembers the anchor chosen last. Mode 0 comes first,
    // while that is still inView; mode 7 shows that a number beyond the four modes gets the cube's
    // anchor, which is then the one mode 0 returns below.
    const std::pair<int, engine::Transform*> cases[] = {
        {0, &inView}, {2, &markerless}, {1, &marker}, {3, &cube}, {7, &cube}};
    for (const auto& [mode, expected] : cases) {
        ChangeViewMode::viewMode = mode;
        EXPECT_EQ(manager.GetCurrentDragPos(), expected) << "mode " << mode;
    }
    ChangeViewMode::viewMode = 0;
    Carrier().dragWithCameraManager = &manager;
    PickUpFlask();
    EXPECT_EQ(Flask().parent(), &cube) << "mode 0 keeps the anchor in use";
}

TEST_F(CameraHeldPickUpTest, AnObjectThatPosesItselfIsCarriedAndPutDownItsOwnWay) {
    auto& own = Named("Flask").AddComponent<DraggableAR>();
    // The offset of 0.5 set below tells this apart from the plain carry, which puts the flask at
    // (0, 0, 0) on the anchor.
    own.scaleOnPickup = {2, 2, 2};
    own.resetLocalPos = true;
    own.positionOffset = {0, 0.5f, 0};
    PickUpFlask();
    ExpectNear(Flask().localScale(), {2, 2, 2});
    ExpectNear(Flask().localPosition(), {0, 0.5f, 0});
    EXPECT_TRUE(FlaskBody().isKinematic()) << "its body is left as it was";
    EventManager::InvokeCameraCanDrag(true);
    Named("Main Camera").transform().SetPosition({5, 0, -4});
    ASSERT_TRUE(RunUntil([&] { return Carrier().GetTarget() == nullptr; }, 1));
    EXPECT_EQ(Flask().parent(), &Named("Stand").transform());
    // The flask stands where the plainly carried one did, and its scale is back at 1.
    ExpectNear(Flask().position(), {5, 0.5f, 0});
    ExpectNear(Flask().localScale(), {1, 1, 1});
}

}  // namespace
}  // namespace lab::framework
