// Constrained and free drags read from the pointer: a piston on a rig (with a handle of its own
// collider) and a free knob, seen by a camera above the rig's plane.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "experiment_framework/hubs/event_manager.h"
#include "experiment_framework/interaction/drag_object.h"
#include "experiment_framework/interaction/interaction_scene.h"

namespace lab::framework {
namespace {

using engine::Vector3;

// Records what a drag sends out: camera lock changes in order, reported values, and the number of
// drag ends and limit arrivals.
class DragObjectTest : public InteractionTest {
  protected:
    void SetUp() override {
        InteractionTest::SetUp();
        // Added once here and not in Start, which tests call again; a second listener would record
        // each camera change twice.
        EventManager::SetCameraMovementInteract.Add([this](bool on) { camera.push_back(on); });
        Start();
    }
    // A fresh scene in the 3D view.
    DragObject& Start() {
        Load("slide_lab");
        // This event is what gives the piston its camera3d; without it a press would find no
        // camera.
        EventManager::InvokeIsARMode(false);
        // Emptied after the mode event so that the list holds just what the drags cause.
        camera.clear();
        auto& piston = Get<DragObject>("Piston");
        // The listeners belong to the piston that was just loaded, so each Start has to add them
        // anew.
        piston.onDragValueChanged.AddListener([this](float y) { values.push_back(y); });
        piston.onDragEnd.AddListener([this] { ++ended; });
        piston.OnMovemetnLimitReached.AddListener([this] { ++limits; });
        values.clear();
        ended = 0;
        limits = 0;
        return piston;
    }
    DragObject& Piston() { return Get<DragObject>("Piston"); }

    std::vector<bool> camera;
    std::vector<float> values;
    int ended = 0;
    int limits = 0;
};

// The rig's x of -1 is what separates the two columns: world x -0.2 is local 0.8. For ZOnly the
// pointer stays on the camera-facing plane at z 0, so nothing moves. XZPlane needs a point on the
// floor, and there z 2 comes through.
TEST_F(DragObjectTest, TheAxisDecidesWhichCoordinatesFollowThePointer) {
    struct Case {
        DragAxis axis;
        Vector3 pointer;  // world point the pointer goes to
        Vector3 local;
    };
    // The rig sits at x = -1; the plane faces the camera except for XZPlane (the rig's floor).
    const Case cases[] = {
        {DragAxis::Free, {-0.2f, 0.6f, 0}, {0.8f, 0.6f, 0}},
        {DragAxis::XOnly, {-0.2f, 0.6f, 0}, {0.8f, 0, 0}},
        {DragAxis::YOnly, {-0.2f, 0.6f, 0}, {0, 0.6f, 0}},
        {DragAxis::ZOnly, {-0.2f, 0.6f, 0}, {0, 0, 0}},
        {DragAxis::XZPlane, {-0.2f, 0, 2}, {0.8f, 0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.axis));
        auto& piston = Start();
        piston.dragAxis = c.axis;
        // The press aims at the piston's own position, through which the drag plane runs, so the
        // offset is zero and the pointer's point is the expected position.
        PressAt({-1, 0, 0});
        EXPECT_TRUE(piston.isDragging);
        MoveTo(c.pointer);
        ExpectNear(piston.transform().localPosition(), c.local);
        ASSERT_FALSE(values.empty());
        EXPECT_NEAR(values.back(), c.local.y, 1e-3f) << "the value is the local height, whatever the axis";
        Release();
        EXPECT_EQ(ended, 1);
        EXPECT_EQ(camera, (std::vector<bool>{false, true}));
    }
}

// With the limit at 1, the pointer goes to y 3, 4, 0.5 and 3. The first move reports, the second
// stays silent, the third clears the flag and the fourth reports again.
TEST_F(DragObjectTest, LimitsClampAndAreReportedOncePerArrival) {
    auto& piston = Piston();
    piston.dragAxis = DragAxis::YOnly;
    piston.useLimits = true;
    EXPECT_EQ(piston.MinY(), -1);
    EXPECT_EQ(piston.MaxY(), 1);
    PressAt({-1, 0, 0});
    MoveTo({-1, 3, 0});
    EXPECT_NEAR(piston.transform().localPosition().y, 1, 1e-4f);
    MoveTo({-1, 4, 0});
    EXPECT_EQ(limits, 1) << "pushing on at the limit reports nothing more";
    MoveTo({-1, 0.5f, 0});
    EXPECT_NEAR(piston.transform().localPosition().y, 0.5f, 1e-3f);
    MoveTo({-1, 3, 0});
    EXPECT_EQ(limits, 2) << "arriving again reports again";
    Release();
    // The piston still rests at its limit; it is the end of the drag that clears the flag.
    EXPECT_FALSE(piston.isAtLimit);
}

// Each case ends the drag by another route, and all must leave the same trace: one lock, one
// unlock, one drag end.
TEST_F(DragObjectTest, TheCameraIsGivenBackExactlyOnceHoweverTheDragEnds) {
    struct Case {
        const char* what;
        std::function<void(DragObject&)> end;
    };
    const Case cases[] = {
        {"release", [](DragObject&) { engine::InputSimulator::ReleaseMouseButton(0); }},
        {"EndDrag", [](DragObject& d) { d.EndDrag(); }},
        {"SetCanDrag(false)", [](DragObject& d) { d.SetCanDrag(false); }},
        {"disabled", [](DragObject& d) { d.SetEnabled(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& piston = Start();
        PressAt({-1, 0, 0});
        EXPECT_EQ(camera, (std::vector<bool>{false})) << "the camera stands still while dragging";
        c.end(piston);
        // EndDrag leaves the camera to the next Update, so a frame has to pass. The further frames
        // would show a repeated event.
        Step(3);
        EXPECT_FALSE(piston.isDragging);
        EXPECT_EQ(ended, 1);
        EXPECT_EQ(camera, (std::vector<bool>{false, true}));
        // In all cases but the first the button is still down here. Letting it go must not end the
        // drag a second time.
        Release();
        Step(3);
        EXPECT_EQ(camera, (std::vector<bool>{false, true}));
        EXPECT_EQ(ended, 1);
    }
}

TEST_F(DragObjectTest, APressNeedsACameraAndTheObjectsOwnCollider) {
    // Loading again without a mode event leaves targetCamera empty, which the Start in SetUp had
    // already filled.
    Load("slide_lab");
    auto& piston = Piston();
    PressAt({-1, 0, 0});
    EXPECT_FALSE(piston.isDragging) << "no view mode yet, so no camera";
    Release();

    EventManager::InvokeIsCubeARMode(true);
    EXPECT_EQ(piston.targetCamera.Get(), piston.cameraAr.Get());
    PressAt({-1, 1, 0});
    EXPECT_FALSE(piston.isDragging) << "the handle is a child's collider";
    Release();
    PressAt({-1, 0, 0});
    EXPECT_TRUE(piston.isDragging);
    Release();
}

// The press at z -0.5 lies 0.5 in front of the knob's centre, so the offset is (0, 0, -0.5) and
// the pointer at (2.5, 0.5, -0.5) means a position of (2.5, 0.5, 0). Heights are shares of a range
// in which y 0 gives 0.5, y 0.2 gives 0.6 and y 0.5 gives 0.75.
TEST_F(DragObjectTest, AFreeDragHonoursLocksBoundsAndReportsItsHeight) {
    struct Case {
        const char* what;
        bool lockY;
        bool useBounds;
        Vector3 minBounds, maxBounds;
        Vector3 expected;
        // Reported on each change only: the held press frames report the start first.
        std::vector<float> heights;
    };
    const Case cases[] = {
        {"free", false, false, {}, {}, {2.5f, 0.5f, 0}, {0.5f, 0.75f}},
        {"height locked", true, false, {}, {}, {2.5f, 0, 0}, {0.5f}},
        {"default bounds pin it at the origin", false, true, {}, {}, {0, 0, 0}, {0.5f}},
        {"bounds", false, true, {1, -0.2f, -1}, {3, 0.2f, 1}, {2.5f, 0.2f, 0}, {0.5f, 0.6f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start();
        auto& knob = Get<DraggableObject>("Knob");
        knob.lockY = c.lockY;
        knob.useBounds = c.useBounds;
        knob.minBounds = c.minBounds;
        knob.maxBounds = c.maxBounds;
        std::vector<float> heights;
        knob.onYPositionChanged.AddListener([&](float t) { heights.push_back(t); });
        PressAt({2, 0, -0.5f});
        EXPECT_TRUE(knob.IsDragging());
        // The plane faces the camera through the pressed point on the knob's front face.
        MoveTo({2.5f, 0.5f, -0.5f});
        ExpectNear(knob.transform().position(), c.expected);
        // The count is checked too: a height that did not change, as with the locked one, must add
        // no entry.
        ASSERT_EQ(heights.size(), c.heights.size());
        for (std::size_t i = 0; i < heights.size(); ++i) EXPECT_NEAR(heights[i], c.heights[i], 1e-3f);
        EXPECT_NEAR(knob.GetNormalizedYPosition(), c.heights.back(), 1e-3f);
        Release();
        EXPECT_FALSE(knob.IsDragging());
    }
}

// The pointer moves 1 to the right. The first step covers 0.2 of that, from 2 to 2.2; the second
// covers a fifth of the remaining 0.8, which is 0.16, and reaches 2.36.
TEST_F(DragObjectTest, ASmoothDragClosesAFifthOfTheGapPerFrameAtTheDefaultSpeed) {
    auto& knob = Get<DraggableObject>("Knob");
    knob.smoothDrag = true;
    PressAt({2, 0, -0.5f});
    // Moves the mouse directly and then steps, so that each check follows one smoothing step.
    engine::InputSimulator::MoveMouse(ScreenOf({3, 0, -0.5f}));
    Step();
    EXPECT_NEAR(knob.transform().position().x, 2.2f, 1e-3f);
    Step();
    EXPECT_NEAR(knob.transform().position().x, 2.36f, 1e-3f);
    knob.ForceStopDrag();
    EXPECT_FALSE(knob.IsDragging());
}

// Uses the base fixture because DragObjectTest loads slide_lab in its SetUp, and this test must
// build its knob without that scene.
class DraggableObjectAloneTest : public InteractionTest {};

TEST_F(DraggableObjectAloneTest, WithoutAMainCameraItSaysSoAndSwitchesOff) {
    ExpectError("[DraggableObject] No main camera found in scene!");
    auto& knob = engine::GameObject::Create("Knob").AddComponent<DraggableObject>();
    Step();
    EXPECT_FALSE(knob.enabled());
}

}  // namespace
}  // namespace lab::framework
