// Pick-and-place dragging on a lab bench: a beaker carried over a shelf and the floor, two
// overlapping "Drop Zone" volumes, a drop tray, and a weight that falls into the tray.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/physics/rigidbody.h"
#include "engine/render/animator.h"
#include "engine/ui/event_system.h"
#include "experiment_framework/hubs/event_manager.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "experiment_framework/interaction/draggable.h"
#include "experiment_framework/interaction/drop_zones.h"
#include "experiment_framework/interaction/interaction_scene.h"

namespace lab::framework {
namespace {

using engine::Vector3;

// Loads the bench scene afresh for each test and collects every objective reported as done, so
// tests can check both which one was sent and how often.
class DraggableTest : public InteractionTest {
  protected:
    void SetUp() override {
        InteractionTest::SetUp();
        Load("drag_lab");
        QuestEventManager::DoneTheQuestObjective.Add([this](auto id) { reports.push_back(id); });
    }
    Draggable& Beaker() { return Get<Draggable>("Beaker"); }
    engine::Rigidbody& Body(std::string_view name) { return Get<engine::Rigidbody>(name); }

    std::vector<std::shared_ptr<ObjectiveID>> reports;
};

TEST_F(DraggableTest, APressCarriesTheBeakerOverShelfAndFloorAndReleaseTakesItHome) {
    auto& beaker = Beaker();
    // Without an objective the press would report nothing, so the scene's beaker is given one
    // here.
    beaker.dragobjectiveID = std::make_shared<ObjectiveID>();
    Step(20);
    // Home is read right before the press, so the later comparison is with the place the drag
    // starts from.
    const Vector3 home = beaker.transform().localPosition();

    PressAt(beaker.transform().position());
    EXPECT_TRUE(beaker.IsDragging());
    EXPECT_TRUE(Body("Beaker").isKinematic());
    EXPECT_TRUE(Named("DragMarks").activeSelf()) << "OnDrag runs on the press";
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], beaker.dragobjectiveID);

    // The pointer ray meets the shelf here, so the beaker goes exactly to the hit point, without
    // the 0.01 lift used above the floor.
    MoveTo({2, 1.1f, 0});
    ExpectNear(beaker.transform().position(), {2, 1.1f, 0});
    // Nothing sticky under the pointer: the beaker drops onto the floor below the pointer.
    MoveTo({0, 4, 4});
    // The floor is at height 0, and the downward ray's hit is raised by 0.01.
    EXPECT_NEAR(beaker.transform().position().y, 0.01f, 1e-3f);

    Release();
    EXPECT_FALSE(beaker.IsDragging());
    ExpectNear(beaker.transform().localPosition(), home);
    EXPECT_TRUE(Body("Beaker").isKinematic()) << "it waits at home for the next pick-up";

    // The second press finds objectiveQuestIsDone already set, so the count stays at 1.
    PressAt(beaker.transform().position());
    Release();
    EXPECT_EQ(reports.size(), 1u) << "the pick-up objective is reported once";
}

// Each case carries the beaker along a path and releases it. One expected value covers both
// outcomes, because Drop leaves the body kinematic exactly when it sends the beaker home.
TEST_F(DraggableTest, AReleaseCountsAsInsideWhenTheLastZoneEventWasAnEntry) {
    struct Case {
        const char* what;
        std::vector<Vector3> path;
        bool home;
    };
    // In the third case the first point lies in both zones and the second in only one of them. The
    // exit comes last and sets backToStartPos to true, so the beaker goes home although one zone
    // still contains it.
    const Case cases[] = {
        {"released inside a zone", {{0, 0, 2.5f}}, false},
        {"entered, then left", {{0, 0, 2.5f}, {-1.5f, 0, 0}}, true},
        {"entered two zones, left one", {{0.25f, 0, 2.5f}, {-1.2f, 0, 2.5f}}, true},
        {"released outside", {{-1.5f, 0, 0}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reloading gives each case a fresh beaker; otherwise the pose, the kinematic state and
        // backToStartPos would carry over from the case before.
        Load("drag_lab");
        Step(20);
        auto& beaker = Beaker();
        const Vector3 home = beaker.transform().localPosition();
        PressAt(beaker.transform().position());
        for (const Vector3& at : c.path) MoveTo(at);
        // Taken before the release, since Release may move the beaker home at once.
        const Vector3 released = beaker.transform().position();
        Release();
        EXPECT_EQ(Body("Beaker").isKinematic(), c.home);
        if (c.home) {
            ExpectNear(beaker.transform().localPosition(), home);
            continue;
        }
        Advance(1);
        const Vector3 rest = beaker.transform().position();
        // Only x and z are compared with the release point. The height is checked on its own
        // because physics pushes the body up until it rests on the floor.
        EXPECT_NEAR(rest.x, released.x, 0.05f) << "physics takes it where it was let go";
        EXPECT_NEAR(rest.z, released.z, 0.05f);
        EXPECT_NEAR(rest.y, 0.5f, 0.05f) << "and lifts it out of the floor to rest on it";
    }
}

// With isDragging false, Drop skips both going home and the change to the body, and only raises
// OnDrop. DropZone::PutOnDropZone relies on this when it drops an object that is already at rest.
TEST_F(DraggableTest, ADropWithoutADragStillRunsOnDropAndMovesNothing) {
    auto& beaker = Beaker();
    int drops = 0;
    beaker.OnDrop.AddListener([&] { ++drops; });
    const Vector3 at = beaker.transform().position();
    beaker.Drop();
    EXPECT_EQ(drops, 1);
    ExpectNear(beaker.transform().position(), at);
}

TEST_F(DraggableTest, AnyARViewSwitchesDraggingOff) {
    struct Case {
        const char* what;
        void (*raise)(bool);
    };
    // Both events lead to the same handler in Draggable; raising each one separately shows that
    // both are subscribed.
    const Case cases[] = {{"marker or markerless", &EventManager::InvokeIsARMode},
                          {"cube", &EventManager::InvokeIsCubeARMode}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& beaker = Beaker();
        c.raise(false);
        EXPECT_TRUE(beaker.enabled()) << "leaving an AR view changes nothing";
        c.raise(true);
        EXPECT_FALSE(beaker.enabled());
        PressAt(beaker.transform().position());
        EXPECT_FALSE(beaker.IsDragging());
        Release();
        // Draggable does not switch itself back on, so the test does it to give the next case an
        // enabled beaker.
        beaker.SetEnabled(true);
    }
}

TEST_F(DraggableTest, ASolubleContainerTellsTheSceneWhatItCarriesAndCanBeMadeUnpickable) {
    auto& beaker = Beaker();
    // The sphere is added before the container, because the container looks it up in Awake.
    auto& sphere = beaker.gameObject().AddComponent<engine::SphereCollider>();
    auto& container = beaker.gameObject().AddComponent<SolubleContainer>();
    // Salt differs from the default value, so the events can match only if they carry this
    // container's own setting.
    container._solubleName = SolubleName::Salt;
    std::vector<std::pair<bool, SolubleName>> carried;
    EventManager::IsDraggingSolubleContainer.Add(
        [&](bool on, SolubleName s) { carried.emplace_back(on, s); });

    PressAt(beaker.transform().position());
    Release();
    EXPECT_EQ(carried, (std::vector<std::pair<bool, SolubleName>>{{true, SolubleName::Salt},
                                                                  {false, SolubleName::Salt}}));
    EventManager::InvokeCanPickupContainers(false);
    EXPECT_FALSE(sphere.enabled());
    EventManager::InvokeCanPickupContainers(true);
    EXPECT_TRUE(sphere.enabled());
}

TEST_F(DraggableTest, ADropZoneCountsWhatComesToRestInItNotWhatIsCarriedIn) {
    auto& tray = Get<DropZone>("Tray");
    std::vector<std::string> dropped;
    tray.onDropObject.AddListener([&] { dropped.push_back(tray.triggeredDraggable->name()); });
    int removed = 0;
    tray.onRemoveObject.AddListener([&] { ++removed; });

    auto& beaker = Beaker();
    PressAt(beaker.transform().position());
    // The beaker is still being dragged when it enters, so the tray records it but does not raise
    // onDropObject.
    MoveTo({-2.6f, 0, 3.5f});
    Release();
    EXPECT_TRUE(dropped.empty()) << "entered while dragged";
    EXPECT_FALSE(Body("Beaker").isKinematic()) << "the tray carries the drop-zone tag";

    // Physics now lets the weight fall. It enters the tray without being dragged, so its entry
    // raises onDropObject and replaces the beaker as the recorded object.
    Body("Weight").SetIsKinematic(false);
    ASSERT_TRUE(RunUntil([&] { return !dropped.empty(); }, 3));
    EXPECT_EQ(dropped, (std::vector<std::string>{"Weight"}));
    EXPECT_TRUE(Named("Dropped").activeSelf()) << "the scene's own binding ran";

    // Placing it: the weight is put on the tray's point and the earlier one sent home.
    auto& weight = Get<Draggable>("Weight");
    tray.PutOnDropZone();
    ExpectNear(weight.transform().position(), tray.transform().position());
    EXPECT_EQ(tray.currentDraggable.Get(), &weight);
    tray.EmptyDropZone();
    // This is the weight's local start position, to which BackToStartPos returns it.
    ExpectNear(weight.transform().localPosition(), {-2, 3, 3.5f});
    // The exit arrives with the physics steps, not with the move itself. It clears the record,
    // which is why the next PutOnDropZone finds nothing to place.
    Step(5);
    EXPECT_EQ(removed, 1) << "sent home, it left the tray";
    tray.PutOnDropZone();
    EXPECT_EQ(tray.currentDraggable.Get(), nullptr) << "nothing recorded: the zone stays empty";
}

class DraggableNewInputTest : public InteractionTest {};

TEST_F(DraggableNewInputTest, WaitsForItsAnimationAndStopsShortOfWhatItWouldHit) {
    Load("drag_lab");
    auto& beaker = Named("Beaker");
    // The older dragging component is switched off so that only the new one handles the beaker.
    beaker.GetComponent<Draggable>()->SetEnabled(false);
    auto& drag = beaker.AddComponent<Draggable_NewInput>();
    // 1 << 10 sets the bit of layer 10 alone, so the sweep is blocked by objects on that layer and
    // passes through the rest.
    drag.collisionLayerMask = 1 << 10;
    Step();
    auto& body = Get<engine::Rigidbody>("Beaker");
    // A kinematic body stays at the height set below instead of falling before the drag begins.
    body.SetIsKinematic(true);
    beaker.transform().SetPosition({0, 1.1f, 0});

    engine::PointerEventData event;
    drag.OnBeginDrag(event);
    ASSERT_TRUE(drag.IsDragging()) << "without an animator there is nothing to wait for";
    const Vector3 start = beaker.transform().position();
    event.position = ScreenOf({0.5f, 1.1f, 0});
    drag.OnDrag(event);
    ExpectNear(beaker.transform().position(), {0.5f, 1.1f, 0}, 0.02f);
    // The shelf stands between here and the next point: the beaker stays.
    const Vector3 before = beaker.transform().position();
    // The sweep from x = 0.5 towards x = 2 meets the shelf, so the whole move is refused and the
    // position does not change at all.
    event.position = ScreenOf({2, 1.1f, 0});
    drag.OnDrag(event);
    ExpectNear(beaker.transform().position(), before);
    // Shows that the first move did happen, so the unchanged position above is not just a drag
    // that never worked.
    EXPECT_NE(before, start);
    drag.OnEndDrag(event);
    EXPECT_FALSE(drag.IsDragging());
    EXPECT_FALSE(body.isKinematic());

    // An animation that has not played to its end holds the drag back.
    auto& model = engine::GameObject::Create("Model");
    model.transform().SetParent(&beaker.transform());
    model.AddComponent<engine::Animator>();
    // The animator is cached in Start, so Start is called again to find the one just added on the
    // child.
    drag.Start();
    drag.OnBeginDrag(event);
    EXPECT_FALSE(drag.IsDragging());
}

}  // namespace
}  // namespace lab::framework
