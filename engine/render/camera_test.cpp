/*
 * Exercises camera conversions, matrices and selection, the pointer callbacks driven by the main
 * camera's ray, and the record of each frame's renders. Expected values are worked out by hand for
 * the default 1080 by 1920 screen, a 60 degree view and a near plane at 0.3, so changing a default
 * breaks many of them. Pointer tests queue input first, then step frames, then read a journal that
 * probe components fill in call order. Tests count on starting with an empty scene and the default
 * screen.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "engine/input/input_simulator.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/serial/json_model.h"
#include "engine/serial/scene_document.h"
#include "engine/serial/type_registry.h"

namespace engine {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Each axis is compared on its own, so the tolerance bounds the error per axis, not the distance
// between the points.
void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class CameraTest : public ::testing::Test {
  protected:
    Runtime& runtime = Runtime::Get();

    // The camera lives on its object, so the returned reference ends with that object. Calling
    // this twice with the default `main` gives two tagged cameras, and creation order then decides
    // which one is main.
    Camera& MakeCamera(Vector3 position, Quaternion rotation = Quaternion::identity(), bool main = true) {
        GameObject& object = GameObject::Create("Camera");
        if (main) object.SetTag("MainCamera");
        object.transform().SetPositionAndRotation(position, rotation);
        return object.AddComponent<Camera>();
    }
};

// The camera is at z -10 and the point at z 0 on the same height, so it lands at the middle pixel
// (1080 / 2, 1920 / 2) with z 10.
TEST_F(CameraTest, PointAheadProjectsToTheScreenCentreAtItsDistance) {
    Camera& camera = MakeCamera({0, 1, -10});
    ExpectNear(camera.WorldToScreenPoint({0, 1, 0}), {540, 960, 10});
    ExpectNear(camera.WorldToViewportPoint({0, 1, 0}), {0.5f, 0.5f, 10});
    EXPECT_FLOAT_EQ(camera.aspect(), 1080.0f / 1920.0f);
    // Half the vertical field of view (30 degrees) up at distance 10 is the top edge.
    const float top = 10.0f * std::tan(30.0f * 3.14159265f / 180.0f);
    // 10 * tan(30 degrees) is about 5.77, so the point at world y 6.77 lands on viewport y 1.
    ExpectNear(camera.WorldToViewportPoint({0, 1 + top, 0}), {0.5f, 1.0f, 10});
    // Right (+x) on screen is world +x for a camera looking along +z.
    EXPECT_GT(camera.WorldToScreenPoint({1, 1, 0}).x, 540.0f);
}

// Pitch and yaw together catch a ray that is right only for an unrotated camera. At the screen
// centre the near-plane point is straight ahead, so the origin is exactly the near distance along
// forward; off-centre it would be further away.
TEST_F(CameraTest, ScreenCentreRayRunsAlongTheCameraForward) {
    Camera& camera = MakeCamera({2, 3, 4}, Quaternion::Euler(30, 45, 0));
    const Ray ray = camera.ScreenPointToRay({540, 960, 0});
    ExpectNear(ray.direction, camera.transform().forward());
    // The ray starts on the near plane.
    ExpectNear(ray.origin, camera.transform().position() + camera.transform().forward() * 0.3f);
}

struct RoundTripCase {
    const char* name;
    bool orthographic;
    Quaternion rotation;
};

TEST_F(CameraTest, WorldScreenWorldRoundTrips) {
    const RoundTripCase cases[] = {
        {"perspective, straight", false, Quaternion::identity()},
        {"perspective, turned", false, Quaternion::Euler(20, -35, 10)},
        {"orthographic, straight", true, Quaternion::identity()},
        {"orthographic, turned", true, Quaternion::Euler(-15, 60, 5)},
    };
    // These are in the camera's local space, so each z is the distance expected back. The x of 3
    // lies just outside the orthographic half-width of 5 * 0.5625 = 2.8125, so the conversions
    // must also hold beyond the screen edge.
    const Vector3 points[] = {{0.5f, 1.0f, 8.0f}, {-2.0f, -1.0f, 15.0f}, {3.0f, 2.5f, 30.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Camera& camera = MakeCamera({0, 0, 0}, c.rotation);
        camera.SetOrthographic(c.orthographic);
        for (Vector3 local : points) {
            const Vector3 world = camera.transform().TransformPoint(local);
            const Vector3 screen = camera.WorldToScreenPoint(world);
            EXPECT_NEAR(screen.z, local.z, 1e-3f);
            // The tolerance is wider here because the rounding of two conversions adds up.
            ExpectNear(camera.ScreenToWorldPoint(screen), world, 2e-3f);
            // The ray through the screen point passes through the world point.
            const Ray ray = camera.ScreenPointToRay(screen);
            const Vector3 toPoint = world - ray.origin;
            // The cross product of two unit vectors has the sine of their angle as its length, so
            // this checks direction whatever the distance. It is also zero for opposite vectors,
            // which the dot product below rules out.
            ExpectNear(Vector3::Cross(ray.direction, toPoint.normalized()), Vector3::zero(), 1e-4f);
            EXPECT_GT(Vector3::Dot(ray.direction, toPoint), 0.0f);
            ExpectNear(camera.ViewportToWorldPoint(camera.WorldToViewportPoint(world)), world, 2e-3f);
        }
        GameObject::DestroyImmediate(camera.gameObject());
    }
}

// With size 2 the view is 4 units high and 4 * 0.5625 = 2.25 wide. The two rays start at opposite
// corners of the screen, so their origins differ by exactly that much.
TEST_F(CameraTest, OrthographicRaysAreParallelAndSizeIsHalfTheHeight) {
    Camera& camera = MakeCamera({0, 0, -10});
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(2.0f);
    const Ray a = camera.ScreenPointToRay({0, 0, 0});
    const Ray b = camera.ScreenPointToRay({1080, 1920, 0});
    ExpectNear(a.direction, Vector3::forward());
    ExpectNear(b.direction, Vector3::forward());
    EXPECT_NEAR(b.origin.y - a.origin.y, 4.0f, 1e-3f);
    EXPECT_NEAR(b.origin.x - a.origin.x, 4.0f * 1080.0f / 1920.0f, 1e-3f);
}

TEST_F(CameraTest, AspectFollowsTheScreenAndTheRect) {
    Camera& camera = MakeCamera({0, 0, 0});
    Screen::SetResolution(1920, 1080);
    EXPECT_FLOAT_EQ(camera.aspect(), 1920.0f / 1080.0f);
    camera.SetRect(Rect(0.0f, 0.0f, 0.5f, 1.0f));
    // Half of 1920 is 960 pixels at full height, so the aspect drops from about 1.78 to about 0.89
    // without being set.
    EXPECT_FLOAT_EQ(camera.aspect(), 960.0f / 1080.0f);
    EXPECT_EQ(camera.pixelWidth(), 960);
    // Screen points are measured across the whole screen, viewport points across the rect.
    ExpectNear(camera.ViewportToScreenPoint({1, 1, 0}), {960, 1080, 0});
    // A set aspect overrides the one derived from the screen and the rect.
    camera.SetAspect(2.0f);
    EXPECT_FLOAT_EQ(camera.aspect(), 2.0f);
    // The capture must exist before the refused call to see its error. A zero width logs one error
    // and leaves the earlier width in place.
    LogCapture log;
    Screen::SetResolution(0, 100);
    EXPECT_EQ(Screen::width(), 1920);
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
}

TEST_F(CameraTest, ScreenSizeDefaultsToPortraitPhone) {
    EXPECT_EQ(Screen::width(), 1080);
    EXPECT_EQ(Screen::height(), 1920);
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::Portrait);
}

// The pair runs in this order: the first changes the screen, the second sees the defaults again.
TEST_F(CameraTest, ScreenReadsBackWhatWasSet) {
    Screen::SetResolution(1920, 1080);
    Screen::SetOrientation(ScreenOrientation::LandscapeLeft);
    EXPECT_EQ(Screen::width(), 1920);
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::LandscapeLeft);
}

// Run on its own this passes without proving the reset, since nothing has changed the screen
// before it.
TEST_F(CameraTest, ScreenIsBackToDefaultsInTheNextTest) {
    EXPECT_EQ(Screen::width(), 1080);
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::Portrait);
}

TEST_F(CameraTest, MainIsTheFirstEnabledCameraTaggedMainCamera) {
    EXPECT_EQ(Camera::main(), nullptr);
    // Untagged, so it is never main, though it is the oldest camera in the scene.
    Camera& other = MakeCamera({0, 0, 0}, Quaternion::identity(), false);
    EXPECT_EQ(Camera::main(), nullptr);
    Camera& first = MakeCamera({0, 0, 0});
    Camera& second = MakeCamera({0, 0, 0});
    EXPECT_EQ(Camera::main(), &first);
    first.SetEnabled(false);
    EXPECT_EQ(Camera::main(), &second);
    second.gameObject().SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    // `first` is disabled and the object of `second` is inactive. Tags play no part in this list,
    // so the untagged camera stays in it.
    EXPECT_THAT(Camera::allCameras(), ElementsAre(&other));
    GameObject::DestroyImmediate(second.gameObject());
    // Main is chosen by creation order, so enabling the older camera again brings it straight
    // back.
    first.SetEnabled(true);
    EXPECT_EQ(Camera::main(), &first);
}

TEST_F(CameraTest, CustomMatricesDriveTheConversions) {
    Camera& camera = MakeCamera({0, 0, -10});
    const Matrix4x4 standard = camera.projectionMatrix();
    // Scaling on the left acts on clip x and y after projection and leaves w alone. The point at x
    // 1 goes from about 0.654 to 0.808 in the viewport, an offset from the centre of 0.154 doubled
    // to 0.308.
    camera.SetProjectionMatrix(Matrix4x4::Scale({2, 2, 1}) * standard);
    // Doubling the projected size moves an off-centre point twice as far from the centre.
    const Vector3 v = camera.WorldToViewportPoint({1, 0, 0});
    camera.ResetProjectionMatrix();
    const Vector3 u = camera.WorldToViewportPoint({1, 0, 0});
    EXPECT_NEAR(v.x - 0.5f, 2.0f * (u.x - 0.5f), 1e-5f);
}

TEST_F(CameraTest, ObliqueMatrixPutsTheNearPlaneOnTheClipPlane) {
    Camera& camera = MakeCamera({0, 0, 0});
    // Camera space looks down -z: the plane z = -5 facing the camera's view, as (0, 0, -1, -5).
    const Matrix4x4 oblique = camera.CalculateObliqueMatrix({0.0f, 0.0f, -1.0f, -5.0f});
    // The point satisfies the plane equation, -1 * -5 - 5 = 0, and sits off-centre to show that
    // depth -1 holds away from the axis too. The divide by w is needed because the product is in
    // clip space.
    const Vector4 onPlane = oblique * Vector4(0.3f, 0.2f, -5.0f, 1.0f);
    EXPECT_NEAR(onPlane.z / onPlane.w, -1.0f, 1e-4f);
}

TEST_F(CameraTest, SceneDocumentSetsTheCameraFields) {
    // Registration comes first so that the document's "Camera" type name can be resolved.
    RegisterCameraTypes(TypeRegistry::Get());
    auto roots = SceneDocument::Build(JsonModel::ParseText(R"({"objects": [
        {"name": "Main Camera", "tag": "MainCamera", "components": [
            {"type": "Camera", "fields": {"fieldOfView": 45, "farClipPlane": 50, "orthographic": false}}]}]})"),
                                      "camera", SceneManager::GetActiveScene());
    ASSERT_EQ(roots.size(), 1u);
    Camera* camera = Camera::main();
    ASSERT_NE(camera, nullptr);
    EXPECT_FLOAT_EQ(camera->fieldOfView(), 45.0f);
    EXPECT_FLOAT_EQ(camera->farClipPlane(), 50.0f);
}

// ---- collider pointer callbacks ----

class PointerProbe : public Component {
  public:
    // The journal is not owned and must outlive the calls. Probes on several objects share one,
    // which makes the order between objects visible.
    explicit PointerProbe(std::vector<std::string>* journal) : journal(journal) {}
    std::vector<std::string>* journal;
    void OnMouseDown() override { Note("Down"); }
    void OnMouseDrag() override { Note("Drag"); }
    void OnMouseUp() override { Note("Up"); }
    void OnMouseUpAsButton() override { Note("UpAsButton"); }

  private:
    void Note(const char* what) { journal->push_back(gameObject().name() + "." + what); }
};

class PointerTest : public CameraTest {
  protected:
    std::vector<std::string> journal;

    // The camera looks along +z from z -10 at a box at the origin, so the ray through (540, 960)
    // hits it. At that distance 1920 pixels span about 11.5 units, which puts (100, 100) several
    // units away from the target.
    void SetUp() override {
        MakeCamera({0, 0, -10});
        GameObject& target = GameObject::Create("Target");
        target.AddComponent<BoxCollider>();
        target.AddComponent<PointerProbe>(&journal);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) runtime.Step(0.01f);
    }
};

// Three points give the press, then one drag for each later point, then the release. Moving 5
// pixels is only about 0.03 units at the target, so the release still counts as a click.
TEST_F(PointerTest, TapUnderTheScreenCentreReachesPressDragAndRelease) {
    InputSimulator::Drag({{540, 960}, {545, 960}, {540, 962}});
    Frames(5);
    EXPECT_THAT(journal,
                ElementsAre("Target.Down", "Target.Drag", "Target.Drag", "Target.Up", "Target.UpAsButton"));
}

TEST_F(PointerTest, TapOnEmptySpaceReachesNothing) {
    InputSimulator::Tap({100, 100});
    // This drag starts on nothing and ends over the target. Only the press picks a collider, so
    // arriving there later sends no callbacks.
    InputSimulator::Drag({{100, 100}, {540, 960}});
    Frames(6);
    EXPECT_THAT(journal, IsEmpty());
}

TEST_F(PointerTest, ReleaseAwayFromThePressedColliderIsNotAClick) {
    InputSimulator::Drag({{540, 960}, {100, 100}});
    Frames(4);
    // The pressed object still hears the drag and the release with the pointer elsewhere; only
    // UpAsButton needs the ray to hit it.
    EXPECT_THAT(journal, ElementsAre("Target.Down", "Target.Drag", "Target.Up"));
}

TEST_F(PointerTest, TouchDrivesTheSameCallbacksAndACancelIsNoClick) {
    InputSimulator::TouchDrag(0, {{540, 960}, {541, 960}});
    Frames(4);
    EXPECT_THAT(journal, ElementsAre("Target.Down", "Target.Drag", "Target.Up", "Target.UpAsButton"));
    journal.clear();
    InputSimulator::BeginTouch(0, {540, 960});
    // Puts the cancel in a later frame than the press, so the press is delivered first. The
    // release is still sent, without a click.
    InputSimulator::NextFrame();
    InputSimulator::CancelTouch(0);
    Frames(3);
    EXPECT_THAT(journal, ElementsAre("Target.Down", "Target.Up"));
}

TEST_F(PointerTest, PressClaimedByTheInterfaceNeverReachesColliders) {
    // Claims every pointer whatever its id. The tap is aimed at the target, so only the claim can
    // keep the journal empty.
    Input::SetPointerOverInterfaceTest([](int) { return true; });
    InputSimulator::Tap({540, 960});
    Frames(3);
    EXPECT_THAT(journal, IsEmpty());
}

TEST_F(PointerTest, OnlyEnabledComponentsHearAndWithoutAMainCameraNothingDoes) {
    GameObject& target = FindObjectOfType<PointerProbe>()->gameObject();
    target.GetComponent<PointerProbe>()->SetEnabled(false);
    InputSimulator::Tap({540, 960});
    Frames(3);
    EXPECT_THAT(journal, IsEmpty());

    // The probe is enabled again first, so the second silence can only come from the missing main
    // camera.
    target.GetComponent<PointerProbe>()->SetEnabled(true);
    Camera::main()->gameObject().SetTag("Untagged");
    InputSimulator::Tap({540, 960});
    Frames(3);
    EXPECT_THAT(journal, IsEmpty());
}

// The part sits on its body at z -3, 7 units from the camera against 10 for the target on the same
// ray, so the target hears nothing. For each callback the collider's object comes before the
// body's. The body is kinematic so that gravity does not move it while frames run.
TEST_F(PointerTest, NearestColliderWinsAndTheBodyObjectHearsItToo) {
    GameObject& body = GameObject::Create("Body");
    body.transform().SetPosition({0, 0, -3});
    body.AddComponent<Rigidbody>().SetIsKinematic(true);
    body.AddComponent<PointerProbe>(&journal);
    GameObject& part = GameObject::Create("Part", body);
    part.AddComponent<BoxCollider>();
    part.AddComponent<PointerProbe>(&journal);
    InputSimulator::Tap({540, 960});
    Frames(3);
    EXPECT_THAT(journal, ElementsAre("Part.Down", "Body.Down", "Part.Up", "Body.Up", "Part.UpAsButton",
                                     "Body.UpAsButton"));
}

// The throwing component shares the target's object with the probe. Its fault is logged, and the
// press stays in force, so the release and the click still arrive.
TEST_F(PointerTest, CallbackExceptionsAreContained) {
    struct Thrower : Component {
        void OnMouseDown() override { throw std::runtime_error("press fault"); }
    };
    FindObjectOfType<PointerProbe>()->gameObject().AddComponent<Thrower>();
    LogCapture log;
    InputSimulator::Tap({540, 960});
    Frames(3);
    EXPECT_TRUE(log.Contains("press fault"));
    EXPECT_THAT(journal, ElementsAre("Target.Down", "Target.Up", "Target.UpAsButton"));
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Each camera's render at the end of the frame, with what the callbacks around it saw.
TEST_F(CameraTest, EachEnabledCameraRendersOnceAFrameByDepthBetweenItsCallbacks) {
    Camera& main = MakeCamera({0, 0, -10});
    Camera& mirror = MakeCamera({0, 0, 10}, Quaternion::Euler(0, 180, 0), false);
    // Main was created first, so the mirror can only render before it by its lower depth.
    mirror.SetDepth(-1);
    Camera& off = MakeCamera({5, 0, 0}, Quaternion::identity(), false);
    off.SetEnabled(false);
    std::vector<std::string> calls;
    // Any camera other than main is named "mirror", so a render of the disabled camera would show
    // up as extra entries in the list.
    auto name = [&](const Camera& c) { return &c == &main ? std::string("main") : std::string("mirror"); };
    RenderPipelineManager::beginCameraRendering().Add([&](Camera& c) {
        calls.push_back("begin " + name(c));
        // The flag is set before the render is recorded and cleared after it, so only this
        // camera's record carries it.
        if (&c == &mirror) GL::SetInvertCulling(true);
    });
    RenderPipelineManager::endCameraRendering().Add([&](Camera& c) {
        calls.push_back("end " + name(c));
        if (&c == &mirror) GL::SetInvertCulling(false);
    });
    runtime.Step();
    EXPECT_THAT(calls, ElementsAre("begin mirror", "end mirror", "begin main", "end main"))
        << "lower depth first";
    // This views the last frame's records, so it is read before the next step replaces them and
    // asked for again afterwards.
    const auto renders = RenderPipelineManager::lastFrameRenders();
    ASSERT_EQ(renders.size(), 2u);
    EXPECT_EQ(renders[0].camera, &mirror);
    EXPECT_TRUE(renders[0].invertCulling) << "inverted only inside the mirror's render";
    EXPECT_EQ(renders[1].camera, &main);
    EXPECT_FALSE(renders[1].invertCulling);
    EXPECT_EQ(renders[1].worldToCamera, main.worldToCameraMatrix());
    EXPECT_EQ(renders[1].projection, main.projectionMatrix());
    EXPECT_FALSE(GL::invertCulling());

    // The camera itself stays enabled; its inactive object is enough to stop it. One record, not
    // three, shows that each frame replaces the list.
    mirror.gameObject().SetActive(false);
    runtime.Step();
    ASSERT_EQ(RenderPipelineManager::lastFrameRenders().size(), 1u);
    EXPECT_EQ(RenderPipelineManager::lastFrameRenders()[0].camera, &main);
}

}  // namespace
}  // namespace engine
