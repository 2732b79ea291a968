/*
 * Simulated mouse, wheel, touch and action input drives both camera rigs frame by frame, and the
 * tests compare the resulting pose, zoom and reported gestures with worked numbers. The first
 * fixture loads a scene, builds a rig with a child camera and a box ahead of it, and collects
 * analytics reports in a list that lasts for the whole test. Input takes effect only as frames are
 * stepped, so the step counts matter: some checks look at a gesture in progress, others wait for
 * its end. The mode menu is tested together with the rig it controls, and the action-driven rig
 * has a smaller fixture of its own.
 */
#include "experiment_framework/camera/camera_movement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/input/input_simulator.h"
#include "engine/physics/box_collider.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/ui/ui.h"
#include "experiment_framework/camera/camera_movement_new_input.h"
#include "experiment_framework/camera/draggable_marker.h"
#include "experiment_framework/camera/pan_rotate.h"
#include "experiment_framework/hubs/data_analytics_event_manager.h"
#include "experiment_framework/hubs/event_manager.h"
#include "experiment_framework/view_mode/change_view_mode.h"
#include "testing/lab_test.h"

namespace lab::framework {
namespace {

using engine::GameObject;
using engine::InputSimulator;
using engine::Vector2;
using engine::Vector3;
using CameraMode = DataAnalyticsNameSpace::CameraMode;

constexpr const char* kScene = "CameraLab";
// Half of a 1080 x 1920 screen. A ray through this point hits the box, and a zoom here has no
// sideways pull.
const Vector2 kCentre{540, 960};

// A dragging component of another part of the framework, as the camera sees it.
class FakeDraggable : public engine::Component, public DraggableMarker {};

// Euler angles read 0 to 360, so a pitch of -10 comes back as 350. Folding the upper half down
// lets tests compare against signed limits.
float SignedPitch(const engine::Transform& t) {
    const float x = t.eulerAngles().x;
    return x > 180.0f ? x - 360.0f : x;
}

// State shared by the rig tests. A test changes `entry` before calling BuildRig, because the rig
// takes its starting pose from it while being built.
class CameraMovementTest : public lab::testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        data = std::make_shared<SOCameraData>();
        // A decoy placed first: a lookup that took the first entry instead of matching the scene
        // name would put the rig at (9, 9, 9).
        auto& other = data->cameraData.emplace_back();
        other.sceneName = "OtherScene";
        other.initializePos = {9, 9, 9};
        // The pointer is taken after the last append, so the list does not grow and move the
        // element under it.
        entry = &data->cameraData.emplace_back();
        entry->sceneName = kScene;
        DataAnalyticsEventManager::CameraMovementActive.Add(
            [this](DataAnalyticsNameSpace::CameraMovement m) { gestures.push_back(m.cameraMode); });
    }

    // The rig with its camera (the main camera), a box in front of it, and an optional full-screen
    // interface element; the scene's name is `sceneName`.
    CameraMovement& BuildRig(const std::string& sceneName = kScene) {
        // Loading an empty scene lets one test call BuildRig several times, each time with a new
        // rig.
        engine::SceneManager::LoadScene(sceneName, [](engine::Scene&) {});
        Step();
        auto& rigObject = GameObject::Create("CameraRig");
        // The object stays inactive while its fields are filled, so the component is not enabled
        // before it has its camera and its data.
        rigObject.SetActive(false);
        rig = &rigObject.AddComponent<CameraMovement>();
        auto& camObject = GameObject::Create("Camera", rigObject);
        // The draggable check casts its ray from engine::Camera::main(), so this camera has to
        // carry the tag.
        camObject.SetTag("MainCamera");
        rig->cam = &camObject.AddComponent<engine::Camera>();
        rig->soCameraData = data;
        box = &GameObject::Create("Box");
        box->AddComponent<engine::BoxCollider>();
        box->transform().SetPosition({0, 0, 3});
        rigObject.SetActive(true);
        Step();
        return *rig;
    }

    // The mouse rests at the start first, so the press itself moves nothing.
    static void DragFromRest(const std::vector<Vector2>& path) {
        InputSimulator::MoveMouse(path.front());
        Step();
        // The path plays out over the following frames. Callers step two frames more than the path
        // has points, for example 5 for 3 points, so that the release is handled too.
        InputSimulator::Drag(path);
    }

    Vector3 Position() const { return rig->transform().position(); }
    // Dollying moves the child camera along its local z, while panning and pull move the rig, so
    // the two are read separately.
    float CameraZ() const { return rig->cam->transform().localPosition().z; }

    std::shared_ptr<SOCameraData> data;
    CameraDataInitialize* entry = nullptr;
    CameraMovement* rig = nullptr;
    GameObject* box = nullptr;
    std::vector<CameraMode> gestures;
};

TEST_F(CameraMovementTest, TheRigStartsAtItsScenesEntryAndWithoutOneKeepsItsPoseAndIgnoresGestures) {
    entry->initializePos = {0.05f, 0, 0};
    entry->initializeRotation = {20, 30, 0};
    entry->initializeZoom = -3;
    BuildRig();
    EXPECT_EQ(Position(), Vector3(0.05f, 0, 0));
    EXPECT_NEAR(rig->transform().eulerAngles().x, 20, 1e-3);
    EXPECT_NEAR(rig->transform().eulerAngles().y, 30, 1e-3);
    EXPECT_EQ(rig->cam->transform().localPosition(), Vector3(0, 0, -3));

    // The second rig lives in a scene that no entry names. Wheel and drag are both tried on it,
    // since either could move a rig that lacks limits.
    auto& unknown = BuildRig("SceneWithoutEntry");
    EXPECT_FALSE(unknown.currentCameraData.has_value());
    EXPECT_EQ(Position(), Vector3(0, 0, 0));
    InputSimulator::MoveMouse(kCentre);
    InputSimulator::ScrollWheel(10);
    InputSimulator::Drag({kCentre, kCentre + Vector2(100, 100), kCentre + Vector2(200, 200)});
    Step(5);
    EXPECT_EQ(Position(), Vector3(0, 0, 0));
    EXPECT_EQ(unknown.transform().rotation(), engine::Quaternion::identity());
    EXPECT_TRUE(gestures.empty());
}

TEST_F(CameraMovementTest, OrbitTurnsAboutWorldUpAndKeepsThePitchInsideItsLimits) {
    struct Case {
        // Printed by SCOPED_TRACE when a check fails, to tell which row it was.
        const char* why;
        float startPitch;
        Vector2 perFrame;
        float pitch;
        float yaw;
    };
    // Three frames of movement at 0.01 s: 10 px gives 0.1 x 10 x 500 x 0.01 = 5 degrees a frame.
    const Case cases[] = {
        {"350 degrees reads as -10, not as a pitch beyond the top", 350, {10, 0}, -10, 15},
        {"moving up lowers the pitch", 0, {0, 10}, -15, 0},
        {"a long drag down stops at the top limit", 60, {0, -200}, 80, 0},
        {"a long drag up stops at the bottom limit", -60, {0, 200}, -80, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Set before BuildRig, which applies it. In the third row one frame of 200 px asks for 0.1
        // x 200 x 500 x 0.01 = 100 degrees, so the pitch goes from 60 past 80 in the first frame
        // and must be held there in the next two.
        entry->initializeRotation = {c.startPitch, 0, 0};
        BuildRig();
        std::vector<Vector2> path{kCentre + Vector2(300, 0)};
        for (int i = 1; i <= 3; ++i) path.push_back(path.front() + c.perFrame * static_cast<float>(i));
        DragFromRest(path);
        Step(6);
        EXPECT_NEAR(SignedPitch(rig->transform()), c.pitch, 1e-3);
        // A yaw of just under zero reads as almost 360, which would fail against an expected 0;
        // the next line folds it to a small negative number.
        const float yaw = rig->transform().eulerAngles().y;
        EXPECT_NEAR(yaw > 180 ? yaw - 360 : yaw, c.yaw, 1e-3);
        EXPECT_NEAR(rig->transform().eulerAngles().z, 0, 1e-3);
    }
}

TEST_F(CameraMovementTest, PanFollowsTheFingerInsideTheOffsets) {
    BuildRig();
    // A new rig starts in Rotate mode, so the mode has to be switched before the drag.
    EventManager::InvokePanMode(static_cast<int>(PanStatus::Pan));
    // One frame of 10 px right: -5 x 0.01 x 1 = -0.05 along right.
    DragFromRest({kCentre + Vector2(300, 0), kCentre + Vector2(310, 0)});
    Step(4);
    EXPECT_NEAR(Position().x, -0.05f, 1e-5);
    // 100 px left and 300 px down ask for +0.5 along x and +1.5 along y. From x = -0.05 that would
    // end at (0.45, 1.5), so both coordinates run into the offset of 0.1.
    DragFromRest({kCentre + Vector2(300, 0), kCentre + Vector2(200, -300)});
    Step(4);
    EXPECT_EQ(Position(), Vector3(0.1f, 0.1f, 0)) << "clamped to the default offsets";
    EXPECT_EQ(rig->transform().rotation(), engine::Quaternion::identity()) << "pan does not turn";
}

TEST_F(CameraMovementTest, TheWheelDolliesInsideTheZoomLimitsAndPullsTowardsThePointer) {
    BuildRig();
    InputSimulator::MoveMouse(kCentre);
    InputSimulator::ScrollWheel(-5);  // -0.5 on the axis
    Step();
    EXPECT_FLOAT_EQ(CameraZ(), -1.5f);
    EXPECT_EQ(Position(), Vector3(0, 0, 0)) << "no pull at the centre of the screen";
    // -10 on the axis asks for far more than the range holds, so the camera stops at -5. The
    // opposite scroll below then brings it back to the near limit of -1.
    InputSimulator::ScrollWheel(-100);
    Step();
    EXPECT_FLOAT_EQ(CameraZ(), -5.0f);
    InputSimulator::ScrollWheel(100);
    Step();
    EXPECT_FLOAT_EQ(CameraZ(), -1.0f);

    // The farthest point from the centre, where the pull is strong enough to reach both offsets in
    // one small wheel step.
    InputSimulator::MoveMouse({1080, 1920});
    InputSimulator::ScrollWheel(-1);
    Step();
    EXPECT_EQ(Position(), Vector3(0.1f, 0.1f, 0)) << "the top-right corner pulls up and right";
    // A zoom ends with the first frame in which the wheel is still. The scrolls above came on
    // consecutive frames, so all four count as one gesture and only this idle frame brings the
    // report.
    Step();
    EXPECT_EQ(gestures, std::vector<CameraMode>{CameraMode::Zoom}) << "reported when the wheel stops";
}

TEST_F(CameraMovementTest, APinchDolliesAndIsReportedWhenAFingerLifts) {
    BuildRig();
    // 200 px apart, then 700: +0.5 on the camera's z.
    InputSimulator::MultiTouchDrag({{0, {kCentre - Vector2(100, 0), kCentre - Vector2(350, 0)}},
                                    {1, {kCentre + Vector2(100, 0), kCentre + Vector2(350, 0)}}});
    // Two frames play the path while the fingers are still down. The pinch asks for -1 + 0.5 =
    // -0.5, which is beyond the near limit, so the camera stays at -1.
    Step(2);
    EXPECT_FLOAT_EQ(CameraZ(), -1.0f) << "already at the near limit";
    EXPECT_TRUE(gestures.empty());
    // These two frames include the lifting of the fingers, which produces the reports.
    Step(2);
    EXPECT_EQ(rig->transform().rotation(), engine::Quaternion::identity()) << "two fingers do not orbit";
    // The first finger's press counts as a rotation that turned nothing; the pinch is the zoom.
    EXPECT_EQ(gestures, (std::vector<CameraMode>{CameraMode::Rotation, CameraMode::Zoom}));

    // Starting at -3 leaves room on both sides, so the result shows the pinch itself and not a
    // limit: 700 px down to 200 gives -0.5.
    rig->cam->transform().SetLocalPosition({0, 0, -3});
    InputSimulator::MultiTouchDrag({{0, {kCentre - Vector2(350, 0), kCentre - Vector2(100, 0)}},
                                    {1, {kCentre + Vector2(350, 0), kCentre + Vector2(100, 0)}}});
    Step(4);
    EXPECT_FLOAT_EQ(CameraZ(), -3.5f) << "pinching in moves away";
}

// Each row sets up exactly one reason to block, so a failure points at the check that broke. All
// drags start at the centre, over the box.
TEST_F(CameraMovementTest, PressesOnTheInterfaceOrOnDraggablesNeverMoveTheCamera) {
    struct Case {
        const char* why;
        bool interface;
        bool component;
        const char* tag;
    };
    const Case cases[] = {
        {"an interface element under the press", true, false, "Untagged"},
        {"a dragging component on the box", false, true, "Untagged"},
        {"the tag Draggable on the box", false, false, "Draggable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        BuildRig();
        if (c.interface) {
            auto& canvas = engine::CreateUiObject("Canvas");
            canvas.AddComponent<engine::Canvas>();
            auto& panel = engine::CreateUiObject("Panel", canvas);
            // As large as the screen, so the press lands on the panel wherever it starts.
            engine::RectTransform::Of(panel)->SetSizeDelta({1080, 1920});
            panel.AddComponent<engine::Image>();
        }
        if (c.component) box->AddComponent<FakeDraggable>();
        box->SetTag(c.tag);
        Step();
        DragFromRest({kCentre, kCentre + Vector2(10, 0), kCentre + Vector2(20, 0)});
        Step(5);
        EXPECT_EQ(rig->transform().rotation(), engine::Quaternion::identity());
        EXPECT_TRUE(gestures.empty());
    }
    // The control case: the same drag with nothing to block it must turn the rig, otherwise the
    // rows above would pass even if drags did nothing.
    BuildRig();
    DragFromRest({kCentre, kCentre + Vector2(10, 0), kCentre + Vector2(20, 0)});
    Step(5);
    EXPECT_NE(rig->transform().rotation(), engine::Quaternion::identity()) << "a plain box does not block";
    // `gestures` is not cleared between the rows, so a single entry also confirms that the blocked
    // drags reported nothing.
    EXPECT_EQ(gestures, std::vector<CameraMode>{CameraMode::Rotation}) << "reported on release";
}

TEST_F(CameraMovementTest, SetCameraMovementInteractFreezesEveryGestureUntilGivenBack) {
    BuildRig();
    // Wheel and drag are both sent while the camera is frozen. The wheel step must be dropped and
    // not saved up, which the final zoom from -1 to -2 confirms.
    EventManager::InvokeSetCameraMovementInteract(false);
    InputSimulator::MoveMouse(kCentre);
    InputSimulator::ScrollWheel(-10);
    DragFromRest({kCentre + Vector2(300, 0), kCentre + Vector2(310, 0), kCentre + Vector2(320, 0)});
    Step(5);
    EXPECT_EQ(rig->transform().rotation(), engine::Quaternion::identity());
    EXPECT_FLOAT_EQ(CameraZ(), -1.0f);

    // A press that began while frozen and ends after the camera is given back leaves it still.
    InputSimulator::PressMouseButton();
    Step();
    EventManager::InvokeSetCameraMovementInteract(true);
    // Had the press counted, these 50 px would turn the rig by 0.1 x 50 x 500 x 0.01 = 25 degrees.
    InputSimulator::MoveMouse(kCentre + Vector2(50, 0));
    Step();
    EXPECT_EQ(rig->transform().rotation(), engine::Quaternion::identity());
    // Release and movement fall in the same frame, which checks that the end of the ignored press
    // does not turn the rig either.
    InputSimulator::ReleaseMouseButton();
    InputSimulator::MoveMouse(kCentre + Vector2(100, 0));
    Step(2);
    EXPECT_EQ(rig->transform().rotation(), engine::Quaternion::identity());

    InputSimulator::ScrollWheel(-10);
    Step();
    EXPECT_FLOAT_EQ(CameraZ(), -2.0f);
    // The camera has already moved, but no frame with a still wheel has passed, so the zoom is not
    // reported yet.
    EXPECT_TRUE(gestures.empty());
}

TEST_F(CameraMovementTest, GestureModesReportPanOrRotationOnReleaseAndNoneOnlyZooms) {
    BuildRig();
    std::vector<PanStatus> toggles;
    DataAnalyticsEventManager::TogglePanAndRotateChanged.Add([&](PanStatus s) { toggles.push_back(s); });
    // The requests below reach the rig only through this manager, which passes the mode on and
    // also tells the analytics hub.
    auto& manager = GameObject::Create("PanRotate").AddComponent<PanRotateManager>();
    Step();
    const auto drag = [] {
        DragFromRest({kCentre + Vector2(300, 0), kCentre + Vector2(310, 0), kCentre + Vector2(320, 0)});
        Step(5);
    };
    PanRotateEvents::OnPanRotateCahneRequestd.Invoke(static_cast<int>(PanStatus::Pan));
    drag();
    PanRotateEvents::OnPanRotateCahneRequestd.Invoke(static_cast<int>(PanStatus::Rotate));
    drag();
    PanRotateEvents::OnPanRotateCahneRequestd.Invoke(static_cast<int>(PanStatus::None));
    // Earlier drags have already panned and turned the rig, so the locked drag is compared with
    // the pose at this point, not with the origin.
    const auto before = rig->transform().rotation();
    const Vector3 at = Position();
    drag();
    EXPECT_EQ(rig->transform().rotation(), before);
    EXPECT_EQ(Position(), at);
    InputSimulator::MoveMouse(kCentre);
    InputSimulator::ScrollWheel(-10);
    // The first frame zooms; the second has a still wheel and brings the report that the list
    // below expects.
    Step(2);
    EXPECT_FLOAT_EQ(CameraZ(), -2.0f) << "the wheel still zooms when locked";
    EXPECT_EQ(gestures, (std::vector<CameraMode>{CameraMode::Pan, CameraMode::Rotation, CameraMode::Zoom}));
    EXPECT_EQ(toggles, (std::vector<PanStatus>{PanStatus::Pan, PanStatus::Rotate, PanStatus::None}));
    EXPECT_EQ(manager.panStatus, PanStatus::None);
}

// Covers the chain from menu to rig: a choice in the interface raises a request, the manager
// forwards it, and the rig's mode changes. View mode 0 starts in Rotate, the other two tested
// values start locked.
TEST_F(CameraMovementTest, ThePanRotateMenuStartsByViewModeAndShowsTheChosenModesSprite) {
    struct Case {
        int viewMode;
        PanStatus start;
    };
    for (const Case& c : {Case{0, PanStatus::Rotate}, Case{1, PanStatus::None}, Case{3, PanStatus::None}}) {
        SCOPED_TRACE("view mode " + std::to_string(c.viewMode));
        ChangeViewMode::viewMode = c.viewMode;
        BuildRig();
        // Created before the interface, because the starting mode is sent as a single request and
        // would miss a manager that subscribed later.
        GameObject::Create("PanRotate").AddComponent<PanRotateManager>();
        auto& canvas = engine::CreateUiObject("Canvas");
        canvas.AddComponent<engine::Canvas>();
        auto& ui = canvas.AddComponent<PanRotateUI>();
        auto& button = engine::CreateUiObject("PanButton", canvas);
        button.AddComponent<engine::Image>();
        ui.panButton = &button.AddComponent<engine::Button>();
        ui.panImg = button.GetComponent<engine::Image>();
        ui.panMenu = &engine::CreateUiObject("PanMenu", canvas);
        // Three separate objects, so comparing pointers is enough to tell which sprite is shown.
        ui.panSprite = std::make_shared<engine::Sprite>();
        ui.rotateSprite = std::make_shared<engine::Sprite>();
        ui.lockSprite = std::make_shared<engine::Sprite>();
        Step();
        EXPECT_EQ(rig->panStatus, static_cast<int>(c.start));
        EXPECT_EQ(ui.panImg->sprite(), c.start == PanStatus::Rotate ? ui.rotateSprite : ui.lockSprite);
        EXPECT_FALSE(ui.panMenu->activeSelf());
        // Opens the menu through the button itself, which works only if SetUp has connected the
        // click to the toggle.
        ui.panButton->onClick.Invoke();
        EXPECT_TRUE(ui.panMenu->activeSelf());
        ui.OnClickPanMode(static_cast<int>(PanStatus::Pan));
        EXPECT_FALSE(ui.panMenu->activeSelf()) << "choosing closes the menu";
        EXPECT_EQ(ui.panImg->sprite(), ui.panSprite);
        EXPECT_EQ(rig->panStatus, static_cast<int>(PanStatus::Pan));
    }
}

class CameraNewInputTest : public lab::testing::LabTest {
  protected:
    // The rig can be active before its camera is assigned, since enabling it only subscribes to
    // the actions and does not touch `cam`.
    CameraMovement_NewInput& Build() {
        auto& o = GameObject::Create("Rig");
        auto& rig = o.AddComponent<CameraMovement_NewInput>();
        auto& camObject = GameObject::Create("Camera", o);
        camObject.SetTag("MainCamera");
        rig.cam = &camObject.AddComponent<engine::Camera>();
        Step();
        return rig;
    }
};

TEST_F(CameraNewInputTest, ZoomNarrowsTheViewInsideItsLimits) {
    auto& rig = Build();
    InputSimulator::SetActionValue("zoom", 20.0f);
    Step();
    // 60 - 20 = 40. A step counted on both started and performed would give 20, so this also
    // guards the zoom row of the binding table.
    EXPECT_FLOAT_EQ(rig.cam->fieldOfView(), 40.0f);
    InputSimulator::SetActionValue("zoom", 100.0f);
    // 40 - 100 and then 15 + 500 both overshoot, so the view stops at minFOV and maxFOV.
    Step();
    EXPECT_FLOAT_EQ(rig.cam->fieldOfView(), 15.0f);
    InputSimulator::SetActionValue("zoom", -500.0f);
    Step();
    EXPECT_FLOAT_EQ(rig.cam->fieldOfView(), 90.0f);
}

TEST_F(CameraNewInputTest, MoveSlidesAgainstTheDeltaAndRotateDropsTheRoll) {
    auto& rig = Build();
    InputSimulator::PressAction("move");
    InputSimulator::SetActionValue("look", Vector2(1, 0));
    Step();
    // -10 x 0.01 x 1 along right.
    EXPECT_NEAR(rig.transform().position().x, -0.1f, 1e-5);
    InputSimulator::ReleaseAction("move");
    Step();
    const Vector3 at = rig.transform().position();
    // The look delta may still hold a value, so the extra frame shows that it is the cleared move
    // flag that stops the rig.
    Step();
    EXPECT_EQ(rig.transform().position(), at) << "a released move stops";

    InputSimulator::PressAction("rotate");
    // Each turn is 20 x 0.5 = 10 degrees about both axes. Such combined turns would leave a roll
    // if it were not removed.
    InputSimulator::SetActionValue("look", Vector2(20, 20));
    Step();
    InputSimulator::SetActionValue("look", Vector2(20, 20));
    Step();
    EXPECT_NEAR(rig.transform().eulerAngles().z, 0, 1e-3);
    EXPECT_NE(rig.transform().rotation(), engine::Quaternion::identity());
    EXPECT_FALSE(rig._isMoving);
}

TEST_F(CameraNewInputTest, ARotationThatStartsOnADraggableIsIgnored) {
    auto& rig = Build();
    auto& box = GameObject::Create("Box");
    box.AddComponent<engine::BoxCollider>();
    box.AddComponent<FakeDraggable>();
    box.transform().SetPosition({0, 0, 3});
    // The draggable check uses the pointer position and not the look delta, so the mouse must rest
    // over the box before the rotate action starts.
    InputSimulator::MoveMouse(kCentre);
    Step();
    InputSimulator::PressAction("rotate");
    InputSimulator::SetActionValue("look", Vector2(20, 0));
    Step(2);
    // The flag shows that the rotation was refused at its start; a look delta of 20 would
    // otherwise have turned the rig by 10 degrees a frame.
    EXPECT_FALSE(rig._isRotating);
    EXPECT_EQ(rig.transform().rotation(), engine::Quaternion::identity());
}

}  // namespace
}  // namespace lab::framework
