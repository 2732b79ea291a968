/*
 * Checks AR posing, surface placement and touch gestures with simulated input instead of a device.
 * The base fixture loads a scene whose name the pose data refers to; the other two build a
 * placement rig and a touch rig on top of it. Objects are built inactive, given their fields, then
 * activated and stepped, so that Start sees complete data. View mode and pan mode are set through
 * static calls, so tests set the mode they need.
 */
#include "experiment_framework/ar/ar_poses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/ar/ar_camera.h"
#include "engine/ar/ar_simulator.h"
#include "engine/ar/surface_finder.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/input/input_simulator.h"
#include "engine/math/mathf.h"
#include "engine/physics/box_collider.h"
#include "engine/render/camera.h"
#include "engine/serial/asset_database.h"
#include "experiment_framework/ar/surface_placement.h"
#include "experiment_framework/hubs/event_manager.h"
#include "experiment_framework/view_mode/change_view_mode.h"
#include "testing/lab_test.h"

namespace lab::framework {
namespace {

using engine::GameObject;
using engine::InputSimulator;
using engine::LogLevel;
using engine::Vector2;
using engine::Vector3;

// Entries with this scene name match the loaded scene; those named "Elsewhere" must be passed
// over.
constexpr const char* kScene = "ARLab";

void ExpectNear(Vector3 actual, Vector3 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-3) << what;
}

ARObjectInitialData Entry(std::string scene, Vector3 position, Vector3 euler = {},
                          Vector3 scale = Vector3::one()) {
    ARObjectInitialData entry;
    entry.sceneName = std::move(scene);
    entry.PositionOffset = position;
    entry.RotationEulerAngles = euler;
    entry.ObjectScale = scale;
    return entry;
}

class ARPosesTest : public lab::testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        // The scene is empty; what matters is its name. The step lets the load finish before a
        // component's Start asks for the active scene.
        engine::SceneManager::LoadScene(kScene, [](engine::Scene&) {});
        Step();
    }

    // A content root with `children` empty children named Child0, Child1, ...
    static GameObject& Root(const std::string& name, int children) {
        auto& root = GameObject::Create(name);
        // Inactive until the test has added its component and data, otherwise Start could run
        // before the data is set.
        root.SetActive(false);
        // Created in index order, so the number in the name is the index that the handler uses.
        for (int i = 0; i < children; ++i) GameObject::Create("Child" + std::to_string(i), root);
        return root;
    }
};

TEST_F(ARPosesTest, AFoundTargetPosesTheChildOfTheViewMode) {
    auto data = std::make_shared<ARObjectTransformDataSO>();
    // The foreign entry comes first, so a lookup that ignored the scene name would show up as a
    // child at (9, 9, 9).
    data->InitialDatas.push_back(Entry("Elsewhere", {9, 9, 9}));
    data->InitialDatas.push_back(Entry(kScene, {1, 2, 3}, {0, 90, 0}, {0.5f, 0.5f, 0.5f}));
    struct Case {
        int viewMode;
        int posed;  // -1: none
    };
    // Mode 1 poses child 0 and mode 2 poses child 2. Modes 0 and 3 lie on either side of the two
    // known ones and must pose nothing.
    for (const Case& c : {Case{1, 0}, Case{2, 2}, Case{0, -1}, Case{3, -1}}) {
        SCOPED_TRACE("view mode " + std::to_string(c.viewMode));
        // A fresh capture per case, so the message count at the end belongs to this view mode
        // alone.
        engine::LogCapture log;
        ChangeViewMode::viewMode = c.viewMode;
        auto& root = Root("Content", 3);
        auto& handler = root.AddComponent<ARObjectHandler>();
        handler.ARObjectTransformData = data;
        root.SetActive(true);
        Step();
        handler.OnObjectFound();
        for (int i = 0; i < 3; ++i) {
            const auto& child = *root.transform().GetChild(i);
            if (i == c.posed) {
                EXPECT_EQ(child.localPosition(), Vector3(1, 2, 3));
                EXPECT_NEAR(child.localEulerAngles().y, 90, 1e-3);
                EXPECT_EQ(child.localScale(), Vector3(0.5f, 0.5f, 0.5f));
            } else {
                // Checks that the pose goes to the one chosen child and does not spill over to its
                // siblings.
                EXPECT_EQ(child.localPosition(), Vector3::zero()) << "child " << i << " is left alone";
                EXPECT_EQ(child.localScale(), Vector3::one());
            }
        }
        EXPECT_EQ(log.Count(LogLevel::Info, "Cannot get Proper Transform"), c.posed < 0 ? 1u : 0u);
        engine::Object::DestroyImmediate(root);
    }
}

TEST_F(ARPosesTest, WithoutDataEntryOrChildTheHandlerChangesNothing) {
    ChangeViewMode::viewMode = 2;
    engine::LogCapture log;
    auto& bare = Root("NoData", 3);
    auto& noData = bare.AddComponent<ARObjectHandler>();
    bare.SetActive(true);
    Step();
    // The missing asset was reported in Start; this detection must stay silent, which the count of
    // one confirms.
    noData.OnObjectFound();
    EXPECT_EQ(log.Count(LogLevel::Warning, "ARObjectTransformData not found"), 1u) << "once, at start";

    auto other = std::make_shared<ARObjectTransformDataSO>();
    other->InitialDatas.push_back(Entry("Elsewhere", {9, 9, 9}));
    auto& unlisted = Root("Unlisted", 3);
    unlisted.AddComponent<ARObjectHandler>().ARObjectTransformData = other;
    unlisted.SetActive(true);
    Step();
    // The asset is there but lists no entry for this scene, so the optional stays empty and the
    // call returns early.
    unlisted.GetComponent<ARObjectHandler>()->OnObjectFound();
    EXPECT_EQ(unlisted.transform().GetChild(2)->localPosition(), Vector3::zero());

    // Markerless poses child 2: a root with two children has none to pose.
    auto mine = std::make_shared<ARObjectTransformDataSO>();
    mine->InitialDatas.push_back(Entry(kScene, {1, 1, 1}));
    auto& shallow = Root("Shallow", 2);
    shallow.AddComponent<ARObjectHandler>().ARObjectTransformData = mine;
    shallow.SetActive(true);
    Step();
    shallow.GetComponent<ARObjectHandler>()->OnObjectFound();
    EXPECT_EQ(log.Count(LogLevel::Warning, "Shallow has no child 2 to pose; the pose is skipped"), 1u);
    // Child 0 exists and must stay untouched: a missing child is not replaced by another one.
    EXPECT_EQ(shallow.transform().GetChild(0)->localPosition(), Vector3::zero());
}

TEST_F(ARPosesTest, TheCubePosesItsItemAndMakesItsObjectOnce) {
    // Registered under a path so that Resources::Load can find it further down without a file.
    engine::AssetDatabase::Get().Add(
        "tests/CubeExtra",
        std::make_shared<engine::Template>(engine::Json::parse(
            R"({"objects": [{"name": "CubeExtra", "transform": {"position": [0, 1, 0]}}]})")));
    auto data = std::make_shared<SOCubeDataTransform>();
    // The reference stays valid because nothing more is added to the vector.
    auto& entry = data->cubeData.emplace_back();
    entry.sceneName = kScene;
    entry.offsetPosition = {0, 0.5f, 0};
    entry.rotationEulerAngles = {0, 45, 0};
    entry.scaleItem = {2, 2, 2};
    entry.objectTemplate = engine::Resources::Load<engine::Template>("tests/CubeExtra");
    auto& root = Root("CubeRig", 1);
    auto& holder = *root.transform().GetChild(0);
    // The item sits under the holder, two levels below the cube component, where FoundObject looks
    // for it.
    auto& item = GameObject::Create("Item", holder.gameObject());
    auto& cube = root.AddComponent<CubeRotation>();
    cube.cubeDataTransform = data;
    root.SetActive(true);
    Step();
    cube.FoundObject();
    // The second detection repeats the pose with the same result but must not make a second
    // object.
    cube.FoundObject();
    EXPECT_EQ(item.transform().localPosition(), Vector3(0, 0.5f, 0));
    EXPECT_NEAR(item.transform().localEulerAngles().y, 45, 1e-3);
    EXPECT_EQ(item.transform().localScale(), Vector3(2, 2, 2));
    ASSERT_NE(cube.objCube.Get(), nullptr);
    EXPECT_EQ(cube.objCube->transform().parent(), &holder);
    // The two children are the item and the one made object.
    EXPECT_EQ(holder.childCount(), 2) << "one object made, however often the cube is found";

    engine::LogCapture log;
    auto& unlisted = Root("OtherCube", 1);
    // An asset without entries: Start finds nothing and says nothing, so the warning comes from
    // FoundObject, once per call. ARObjectHandler differs: it warns in Start, and only when the
    // asset itself is missing.
    unlisted.AddComponent<CubeRotation>().cubeDataTransform = std::make_shared<SOCubeDataTransform>();
    unlisted.SetActive(true);
    Step();
    unlisted.GetComponent<CubeRotation>()->FoundObject();
    unlisted.GetComponent<CubeRotation>()->FoundObject();
    EXPECT_EQ(log.Count(LogLevel::Warning, "CubeDataInitialize not found"), 2u) << "on every detection";
}

class SurfacePlacementTest : public ARPosesTest {
  protected:
    void SetUp() override {
        ARPosesTest::SetUp();
        auto& arCamera = GameObject::Create("ARCamera");
        arCamera.AddComponent<engine::Camera>();
        arCamera.AddComponent<engine::ARCamera>();
        // Two units up and two back, looking at the origin: the view slopes down by 45 degrees and
        // its centre ray meets the floor at (0, 0, 0).
        arCamera.transform().SetPosition({0, 2, -2});
        arCamera.transform().LookAt(Vector3::zero());
        camera = arCamera.GetComponent<engine::Camera>();

        auto& rig = GameObject::Create("MarkerlessRig");
        rig.SetActive(false);
        finder = &GameObject::Create("SurfaceFinder", rig).AddComponent<engine::SurfaceFinder>();
        content = &GameObject::Create("Content", rig);
        // A start scale other than one shows whether the placement multiplies it: 1.3 is expected
        // later, which is 0.65 times 2.
        content->transform().SetLocalScale({2, 2, 2});
        placement = &rig.AddComponent<ProductPlacement>();
        placement->planeFinderGO = &finder->gameObject();
        placement->targetObject = content;
        placement->TranslationIndicator = &GameObject::Create("Move", rig);
        placement->RotationIndicator = &GameObject::Create("Turn", rig);
        // Binds the finder's events to the placement by hand, before the rig is activated and the
        // first frame runs.
        finder->OnAutomaticHitTest.AddListener(
            [this](engine::HitTestResult) { placement->OnSurfaceFinderHit(); });
        finder->OnContentPlaced.AddListener([this] { placement->OnContentPlaced(); });
        rig.SetActive(true);
        Step();
    }

    // Where the camera's ray through a screen point meets the floor (y = 0).
    Vector3 FloorUnder(Vector2 screen) const {
        const engine::Ray ray = camera->ScreenPointToRay({screen.x, screen.y, 0});
        // Solves origin.y + t * direction.y = 0. For the centre ray, origin.y is 2 and direction.y
        // about -0.707, so t is about 2.83 and z becomes -2 + 2.83 * 0.707 = 0. The ray must not
        // be parallel to the floor.
        const float t = -ray.origin.y / ray.direction.y;
        return ray.origin + ray.direction * t;
    }

    engine::Camera* camera = nullptr;
    engine::SurfaceFinder* finder = nullptr;
    GameObject* content = nullptr;
    ProductPlacement* placement = nullptr;
};

TEST_F(SurfacePlacementTest, BeforePlacementTheContentRidesTheHitAndFacesTheCameraThenStays) {
    ExpectNear(content->transform().localScale(), {1.3f, 1.3f, 1.3f}, "ProductSize times the start scale");
    // Searched for under the content's parent, because the floor is a sibling and not a child of
    // the content.
    auto* floor = content->transform().parent()->Find("Floor");
    ASSERT_NE(floor, nullptr) << "a floor made beside the content";
    EXPECT_EQ(floor->GetComponent<engine::BoxCollider>()->size(), Vector3(100, 0, 100));

    engine::ARSimulator::SetHitTestPoint({1, 0, 1});
    Step(2);
    ExpectNear(content->transform().position(), {1, 0, 1}, "follows the hit");
    EXPECT_TRUE(placement->GroundPlaneHitReceived);
    const Vector3 facing = content->transform().forward();
    // The content at (1, 0, 1) minus the camera at (0, 2, -2), with the height dropped, is (1, 0,
    // 3). A zero y is what keeps the content upright.
    ExpectNear(facing, Vector3(1, 0, 3).normalized(), "turned to face the camera, upright");
    EXPECT_FALSE(placement->TranslationIndicator->activeSelf());

    EXPECT_EQ(engine::ARSimulator::PlaceContent(), 1);
    EXPECT_TRUE(placement->IsPlaced());
    // A new hit far from the content, so that any further following would show in the position.
    engine::ARSimulator::SetHitTestPoint({3, 0, 3});
    Step(2);
    ExpectNear(content->transform().position(), {0, 0, 0}, "placed at its anchor; later hits do not move it");
    EXPECT_FALSE(finder->gameObject().activeSelf()) << "the finder stops once placed";
    // The flag describes the current hit and not the past: without a hit point it falls back to
    // false, even though the content stays placed.
    engine::ARSimulator::ClearHitTestPoint();
    Step();
    EXPECT_FALSE(placement->GroundPlaneHitReceived);
}

TEST_F(SurfacePlacementTest, InPanModeOneFingerSlidesThePlacedContentAlongTheFloor) {
    engine::ARSimulator::SetHitTestPoint({0, 0, 0});
    // The content has to be placed first; sliding applies to placed content.
    Step();
    engine::ARSimulator::PlaceContent();
    EventManager::InvokePanMode(2);
    const Vector2 from{540, 900}, to{700, 800};
    // One point is used per frame: after two steps the finger is still down and the indicator
    // shows, the third brings it to `to`, and two more let the release be seen.
    InputSimulator::TouchDrag(0, {from, Vector2(600, 850), to});
    Step(2);
    EXPECT_TRUE(placement->TranslationIndicator->activeSelf());
    Step();
    // The expected point is computed from the camera ray, so it does not depend on where the drag
    // began.
    ExpectNear(content->transform().position(), FloorUnder(to), "on the floor under the finger");
    Step(2);
    EXPECT_FALSE(placement->TranslationIndicator->activeSelf()) << "gone with the finger";

    EventManager::InvokePanMode(1);
    // The fingers do not move, so the indicator must come from the number of fingers and the mode,
    // not from a turn.
    InputSimulator::MultiTouchDrag({{0, {Vector2(400, 900), Vector2(400, 900)}}, {1, {Vector2(700, 900)}}});
    Step(2);
    EXPECT_TRUE(placement->RotationIndicator->activeSelf()) << "two fingers in rotate mode";
}

class TouchHandlerTest : public ARPosesTest {
  protected:
    void SetUp() override {
        ARPosesTest::SetUp();
        auto& o = GameObject::Create("Rig");
        o.SetActive(false);
        augmentation = &GameObject::Create("Content", o).transform();
        handler = &o.AddComponent<TouchHandler>();
        handler->AugmentationObject = augmentation;
        o.SetActive(true);
        Step();
        // Mode 1 is the rotate mode, also used at the end of the placement test; all tests of this
        // fixture start in it.
        EventManager::InvokePanMode(1);
    }

    // Two fingers down at `a0` and `b0`, then moved to `a1` and `b1`.
    static void TwoFingers(Vector2 a0, Vector2 b0, Vector2 a1, Vector2 b1) {
        InputSimulator::MultiTouchDrag({{0, {a0, a1}}, {1, {b0, b1}}});
        // Two steps for the two points and one more for the release, so the gesture is over when
        // the caller checks.
        Step(3);
    }

    engine::Transform* augmentation = nullptr;
    TouchHandler* handler = nullptr;
};

TEST_F(TouchHandlerTest, ATwistTurnsThreeTimesAgainstItAndAPinchScalesInsideItsRange) {
    handler->EnableRotation();
    handler->EnablePinchScaling = true;
    // The line from finger 1 to finger 0 turns from 0 to 10 degrees.
    const float r = 200;
    // Converts 10 degrees to radians, about 0.1745, for the cosine and sine below.
    const float a = 10.0f / engine::Mathf::Rad2Deg;
    // Finger 0 starts 200 px to the right of finger 1 and ends on the same radius, so the distance
    // stays 200 and only the angle changes. Three times 10 degrees, reversed, is -30, which reads
    // as 330.
    TwoFingers({740, 900}, {540, 900}, {540 + r * std::cos(a), 900 + r * std::sin(a)}, {540, 900});
    EXPECT_NEAR(augmentation->localEulerAngles().y, 330, 1e-2) << "-30 degrees";
    EXPECT_NEAR(augmentation->localScale().x, 1, 1e-3);

    struct Case {
        float spread;
        float scale;
    };
    // The fingers start 200 px apart. A spread of 3 gives 600 px, a ratio of 3 held at 2; 0.05
    // gives 10 px, a ratio of 0.05 raised to 0.1; 1.5 gives 300 px and passes unchanged.
    for (const Case& c : {Case{3, 2}, Case{0.05f, 0.1f}, Case{1.5f, 1.5f}}) {
        SCOPED_TRACE("spread x" + std::to_string(c.spread));
        // Back to one, because a pinch works from the current scale and would otherwise carry over
        // the last case.
        augmentation->SetLocalScale(Vector3::one());
        Step();
        TwoFingers({440, 900}, {640, 900}, {540 - 100 * c.spread, 900}, {540 + 100 * c.spread, 900});
        EXPECT_NEAR(augmentation->localScale().x, c.scale, 1e-3);
    }
}

TEST_F(TouchHandlerTest, WithRotationOffNeitherTurnNorScaleAndFingerCountsSwitchPinchScaling) {
    handler->EnablePinchScaling = true;
    // This gesture both tilts the line between the fingers and stretches it from 200 to about 539
    // px, so either effect would be noticed. EnableRotation is not called, and that holds back
    // scaling too, although pinch scaling is on.
    TwoFingers({440, 900}, {640, 900}, {300, 1000}, {800, 800});
    EXPECT_EQ(augmentation->localRotation(), engine::Quaternion::identity());
    EXPECT_EQ(augmentation->localScale(), Vector3::one());

    const auto press = [](int fingers) {
        // All fingers go down before the step, so the handler sees the full number in one frame
        // and not a growing count.
        for (int i = 0; i < fingers; ++i) InputSimulator::BeginTouch(i, {100.0f + 100 * i, 500});
        Step();
        for (int i = 0; i < fingers; ++i) InputSimulator::EndTouch(i);
        Step();
    };
    // Five fingers switch pinch scaling off and six switch it on again; the order matters, since
    // it was on at the start.
    press(5);
    EXPECT_FALSE(handler->EnablePinchScaling);
    press(6);
    EXPECT_TRUE(handler->EnablePinchScaling);
}

TEST_F(TouchHandlerTest, FingersThatMeetGiveNoScaleUntilTheyMeasureADistance) {
    handler->EnableRotation();
    handler->EnablePinchScaling = true;
    // 0, 0, then 40 px apart (measured, not scaled), then 400 px: ten times, clamped to 2.
    InputSimulator::MultiTouchDrag({{0, {{540, 900}, {540, 900}, {560, 900}, {740, 900}}},
                                    {1, {{540, 900}, {540, 900}, {520, 900}, {340, 900}}}});
    // One point per step: distances of 0, 0 and 40 px have been seen by now. The 40 px serve as
    // the first usable base, so the scale is still one.
    Step(3);
    EXPECT_EQ(augmentation->localScale(), Vector3::one());
    Step(2);
    const float scale = augmentation->localScale().x;
    // A ratio taken from the zero distance would be infinite or not a number, so this is checked
    // by itself before the value.
    EXPECT_FALSE(std::isnan(scale));
    EXPECT_NEAR(scale, 2, 1e-3);
}

TEST_F(TouchHandlerTest, AFingerLeftFromATwoFingerGestureIsNoSingleFingerDrag) {
    // The placement asks every frame; so does this test.
    std::vector<bool> dragging;
    // Takes one answer after each step; the sequence of answers is what the test compares.
    const auto frame = [&] {
        Step();
        dragging.push_back(TouchHandler::sIsSingleFingerDragging());
    };
    InputSimulator::BeginTouch(0, {500, 500});
    InputSimulator::BeginTouch(1, {700, 500});
    frame();
    InputSimulator::EndTouch(1);
    frame();
    // The remaining finger moves far enough to look like a drag; it must not count, because it
    // belongs to the two-finger gesture.
    InputSimulator::MoveTouch(0, {520, 520});
    frame();
    InputSimulator::EndTouch(0);
    frame();
    frame();
    InputSimulator::BeginTouch(0, {500, 500});
    frame();
    InputSimulator::MoveTouch(0, {520, 520});
    frame();
    // In order: two fingers down, one lifted, the remaining one moved, lifted, an idle frame, a
    // new finger down, that finger moved. Only the last is a drag, since a touch that has not
    // moved yet does not count either.
    EXPECT_EQ(dragging, (std::vector<bool>{false, false, false, false, false, false, true}));
}

}  // namespace
}  // namespace lab::framework
