/*
 * Checks the lens and mirror lesson components one at a time, in small scenes built by hand.
 * Fixtures wire up a component, and the tests then move the paper or a camera, run a frame and
 * read back transforms, shader values, texts and render records. The focus-spot and magnifier
 * fixtures share a base that records reported objectives, while the reflection-camera fixture
 * needs no reports and stands apart. Since results are worked out during a frame, a moved object
 * has to be followed by a step before anything is checked.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "experiment_framework/channels/scriptable_event.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "experiments/electricity_optics/lens_focus_spot.h"
#include "experiments/electricity_optics/magnifier_controller.h"
#include "experiments/electricity_optics/mirror_focus_spot.h"
#include "experiments/electricity_optics/mirror_reflection_camera.h"
#include "testing/lab_test.h"

namespace lab::electricity_optics {
namespace {

using engine::GameObject;
using engine::Vector3;

// Reads the brightness back from the renderer's own property block, under the name WriteIntensity
// uses, so a value that was computed but not handed to the renderer would not pass.
float Intensity(const engine::Renderer& spot) {
    engine::MaterialPropertyBlock block;
    spot.GetPropertyBlock(block);
    return block.GetFloat("_Intensity");
}

// Base for the fixtures that report an objective. It gathers the reports in order, so a test can
// check both that one was made and that no second one followed.
class FocusSpotTest : public lab::testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        // Stores the id with the requested delay instead of waiting the delay out; tests compare
        // the number itself.
        framework::QuestEventManager::DoneTheObjectiveWithDelay.Add([this](auto id, float delay) {
            reports.push_back({id, delay});
        });
    }

    // A disc of light lying on the paper, thin along z.
    engine::MeshRenderer& Disc(engine::Transform& paper) {
        auto& disc = GameObject::Create("Spot", paper.gameObject());
        // The thickness differs from the other two components, so a test can tell the component
        // kept along the axis from those that are rewritten.
        disc.transform().SetLocalScale({1, 1, 0.01f});
        return disc.AddComponent<engine::MeshRenderer>();
    }

    // Shared with the component under test, so comparing pointers proves that the very same
    // objective came back.
    std::shared_ptr<framework::ObjectiveID> objective = std::make_shared<framework::ObjectiveID>();
    std::vector<std::pair<std::shared_ptr<framework::ObjectiveID>, float>> reports;
};

// The mirror at the origin looking along +z, the window 2.5 away: the focus is at 1.
class MirrorFocusSpotTest : public FocusSpotTest {
  protected:
    // The window stands 1 above the axis, yet the focus is expected at 0.4 x 2.5 = 1: distances
    // count along the axis alone. The straight-line distance of about 2.69 would put it near 1.08.
    void SetUp() override {
        FocusSpotTest::SetUp();
        spot = &GameObject::Create("Light").AddComponent<MirrorFocusSpot>();
        spot->mirror = &GameObject::Create("Mirror").transform();
        spot->window = &GameObject::Create("Window").transform();
        spot->window->SetPosition({0, 1, 2.5f});
        spot->paper = &GameObject::Create("Paper").transform();
        disc = &Disc(*spot->paper);
        spot->spotRenderer = disc;
        spot->_focalLengthQuest = objective;
        auto& board = GameObject::Create("Board");
        // Three distinct coordinates far from the expected spot: x and y must survive, while z
        // must become the midpoint.
        board.transform().SetPosition({2, 3, 9});
        spot->board = &board.transform();
        spot->distanceText = &GameObject::Create("Reading", board).AddComponent<engine::TextMesh>();
        spot->focusIndicator = &GameObject::Create("InFocus");
        spot->focusIndicator->SetActive(false);
    }

    // Puts the paper 0.2 off the axis as well, which must not change the reading, then runs the
    // frame that recomputes the disc.
    void PaperAt(float z) {
        spot->paper->SetPosition({0.2f, 0, z});
        Step();
    }

    MirrorFocusSpot* spot = nullptr;
    engine::MeshRenderer* disc = nullptr;
};

// In focus the scale is the diameter, 2 x 0.05 = 0.1, on the two components across the axis. The
// second half leaves the focus and comes back, to separate the indicator, which follows the paper,
// from the objective, which is reported a single time.
TEST_F(MirrorFocusSpotTest, PaperAtFortyPercentOfTheWayToTheWindowIsInFocus) {
    PaperAt(1);
    EXPECT_FLOAT_EQ(disc->transform().localScale().x, 0.1f) << "radius 0.05";
    EXPECT_FLOAT_EQ(disc->transform().localScale().y, 0.1f);
    EXPECT_FLOAT_EQ(disc->transform().localScale().z, 0.01f) << "along the axis as it was";
    EXPECT_FLOAT_EQ(Intensity(*disc), 1);
    EXPECT_TRUE(spot->focusIndicator->activeSelf());
    EXPECT_EQ(spot->distanceText->text(), "1.00 m");
    EXPECT_EQ(spot->board->position(), Vector3(2, 3, 0.5f)) << "halfway between the mirror and the paper";
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].first, objective);
    EXPECT_FLOAT_EQ(reports[0].second, 2);

    PaperAt(1.5f);
    EXPECT_FALSE(spot->focusIndicator->activeSelf());
    // Off the focus by 0.01, so the indicator has to accept a small error and not just the exact
    // position.
    PaperAt(1.01f);
    EXPECT_TRUE(spot->focusIndicator->activeSelf()) << "within focusColorRange";
    EXPECT_EQ(reports.size(), 1u) << "reported once";
}

TEST_F(MirrorFocusSpotTest, TheDiscGrowsAndDimsAwayFromTheFocus) {
    const struct {
        const char* what;
        float z;
        float radius;
        float intensity;
    } cases[] = {
        {"D 0.5 over the larger span 1.5", 1.5f, 0.05f + 0.95f / 3, 0.03f},
        {"D 0.1", 0.9f, 0.05f + 0.95f * 0.1f / 1.5f,
         0.05f * 0.05f / ((0.05f + 0.95f * 0.1f / 1.5f) * (0.05f + 0.95f * 0.1f / 1.5f))},
        {"on the mirror: past full defocus", -1, 1, 0.03f},
        {"behind the window", 4, 1, 0.03f},
    };
    for (const auto& c : cases) {
        PaperAt(c.z);
        // The scale is a diameter, hence twice the radius in the table.
        EXPECT_NEAR(disc->transform().localScale().x, 2 * c.radius, 1e-4) << c.what;
        EXPECT_NEAR(Intensity(*disc), c.intensity, 1e-4) << c.what;
    }
    // Relies on the last case of the table having left the paper at 4.
    EXPECT_EQ(spot->distanceText->text(), "4.00 m");
    PaperAt(-1);
    EXPECT_EQ(spot->distanceText->text(), "1.00 m") << "the distance without its sign";
}

// The paper is in focus here, so a missing indicator or report can come only from the missing
// text. The board has to stay where the fixture put it, too.
TEST_F(MirrorFocusSpotTest, WithoutAReadOutTheDiscFollowsButTheIndicatorAndObjectiveWait) {
    spot->distanceText = nullptr;
    PaperAt(1);
    EXPECT_FLOAT_EQ(disc->transform().localScale().x, 0.1f);
    EXPECT_FALSE(spot->focusIndicator->activeSelf());
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(spot->board->position(), Vector3(2, 3, 9));
}

// With a focus radius of 0 the in-focus disc has radius 0, and the inverse-square formula would
// divide 0 by 0. The second half repeats the case with the axis turned to y, the window and paper
// moved onto it at the same distances, 2.5 and 1.
TEST_F(MirrorFocusSpotTest, AZeroFocusRadiusInFocusShowsFullBrightnessNotNaN) {
    spot->focusSpotRadius = 0;
    PaperAt(1);
    EXPECT_FLOAT_EQ(Intensity(*disc), 1);
    spot->opticalAxis = MirrorFocusSpot::Axis::Y;
    spot->window->SetPosition({0, 2.5f, 0});
    spot->paper->SetPosition({0, 1, 0});
    // Resets the scale to ones so that the 1 expected along y is clearly the kept component and
    // the zeros are freshly written.
    disc->transform().SetLocalScale({1, 1, 1});
    Step();
    EXPECT_EQ(disc->transform().localScale(), Vector3(0, 1, 0)) << "across y: x and z";
    EXPECT_FLOAT_EQ(Intensity(*disc), 1);
}

// The lens at the origin, its axis its up, at world scale 2; the paper in a stretched holder.
class LensFocusSpotTest : public FocusSpotTest {
  protected:
    // Unequal scales are the point of this scene: the lens at 2 stretches the optical lengths, and
    // the holder's 2, 4 and 0.5 force the disc's world diameter to be converted separately for x
    // and z.
    void SetUp() override {
        FocusSpotTest::SetUp();
        auto& camera = GameObject::Create("Main Camera");
        // The board turns towards the main camera, which is looked up by this tag.
        camera.SetTag("MainCamera");
        camera.AddComponent<engine::Camera>();
        // Tilted so that a board left unrotated would fail the facing check.
        camera.transform().SetRotation(engine::Quaternion::Euler(30, 0, 0));
        spot = &GameObject::Create("Light").AddComponent<LensFocusSpot>();
        spot->lens = &GameObject::Create("Lens").transform();
        spot->lens->SetLocalScale({2, 2, 2});
        spot->opticalAxis = LensFocusSpot::Axis::Y;
        auto& holder = GameObject::Create("PaperHolder");
        holder.transform().SetLocalScale({2, 4, 0.5f});
        spot->paper = &GameObject::Create("Paper", holder).transform();
        auto& disc = GameObject::Create("Spot", holder);
        disc.transform().SetLocalScale({1, 0.01f, 1});
        this->disc = &disc.AddComponent<engine::MeshRenderer>();
        spot->spotRenderer = this->disc;
        spot->axisLine = &GameObject::Create("AxisLine").AddComponent<engine::LineRenderer>();
        spot->board = &GameObject::Create("Board").transform();
        spot->boardOffset = {0.5f, 0, 0};
        spot->distanceText = &GameObject::Create("Reading").AddComponent<engine::TextMesh>();
        spot->showParticleEvent = channel;
        auto& listening = GameObject::Create("Smoke listener");
        // The listener is built on an inactive object so that its channel and response are in
        // place before it is switched on.
        listening.SetActive(false);
        auto& listener = listening.AddComponent<framework::BoolScriptableEventListener>();
        listener.scriptableEvent = channel;
        // Keeps each raised value in order, so tests can look at the latest one or count them by
        // frame.
        listener.response.AddListener([this](bool focused) { raised.push_back(focused); });
        listening.SetActive(true);
    }

    // The lens stays at the origin and the paper moves along its up axis, so the world y is also
    // the distance from the lens.
    void PaperAt(float y) {
        spot->paper->SetPosition({0, y, 0});
        Step();
    }

    LensFocusSpot* spot = nullptr;
    engine::MeshRenderer* disc = nullptr;
    std::shared_ptr<framework::BoolScriptableEvent> channel =
        std::make_shared<framework::BoolScriptableEvent>();
    std::vector<bool> raised;
};

// A distance of 0.3 is the focus at scale 2, and 0.15 in the lens's own units. The world diameter
// 0.08 becomes 0.04 in x, where the holder doubles, and 0.16 in z, where it halves.
TEST_F(LensFocusSpotTest, AtScaleTwoTheFocusBandAndRadiiDoubleAndTheBoardShowsTheDistanceInGreen) {
    EXPECT_FLOAT_EQ(spot->ScaleFactor(), 2);
    PaperAt(0.3f);
    // Radius 0.04 in focus, set in the holder's units (x 2, z 0.5); y along the axis kept.
    EXPECT_FLOAT_EQ(disc->transform().localScale().x, 0.08f / 2);
    EXPECT_FLOAT_EQ(disc->transform().localScale().z, 0.08f / 0.5f);
    EXPECT_FLOAT_EQ(disc->transform().localScale().y, 0.01f);
    EXPECT_FLOAT_EQ(Intensity(*disc), 1);
    EXPECT_TRUE(spot->board->gameObject().activeSelf());
    EXPECT_TRUE(spot->axisLine->gameObject().activeSelf());
    // An assertion, because the two reads below need both points to exist.
    ASSERT_EQ(spot->axisLine->positionCount(), 2);
    EXPECT_EQ(spot->axisLine->GetPosition(0), Vector3(0, 0, 0));
    EXPECT_EQ(spot->axisLine->GetPosition(1), Vector3(0, 0.3f, 0));
    EXPECT_EQ(spot->distanceText->text(), "0.30 m");
    EXPECT_EQ(spot->distanceText->color(), engine::Color(0, 1, 0, 1));
    // Compared as an angle, which allows for rounding and for the two quaternions of opposite sign
    // that describe one rotation.
    EXPECT_LT(
        engine::Quaternion::Angle(spot->board->rotation(), engine::Camera::main()->transform().rotation()),
        0.01f)
        << "facing the camera";
}

TEST_F(LensFocusSpotTest, TheBandIsScaledButTheGreenReadOutIsNot) {
    const struct {
        const char* what;
        float worldY;
        bool inFocus;
        engine::Color colour;
    } cases[] = {
        {"0.019 past the focus: in the band, out of the read-out's", 0.319f, true, {1, 1, 1, 1}},
        {"0.009 short of it: green", 0.291f, true, {0, 1, 0, 1}},
        {"0.021 past it: out of focus", 0.321f, false, {1, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        // White before each case, so a green found afterwards must come from this case's frame and
        // not from an earlier one.
        spot->distanceText->SetColor({1, 1, 1, 1});
        PaperAt(c.worldY);
        EXPECT_EQ(spot->board->gameObject().activeSelf(), c.inFocus) << c.what;
        EXPECT_EQ(spot->axisLine->gameObject().activeSelf(), c.inFocus) << c.what;
        EXPECT_EQ(raised.back(), c.inFocus) << c.what;
        // Out of focus the board is hidden, so the colour of its text is left unchecked.
        if (c.inFocus) {
            EXPECT_EQ(spot->distanceText->color(), c.colour) << c.what;
        }
    }
}

// At 0.9 the paper is 0.6 past the focus, and the radius is at its largest, 0.6. The quotient
// 0.0016 / 0.36 is about 0.004, below the minimum, so 0.03 is written.
TEST_F(LensFocusSpotTest, FarFromFocusTheDiscIsFullSizeAndTheChannelHearsEveryFrame) {
    PaperAt(0.9f);
    EXPECT_FLOAT_EQ(disc->transform().localScale().x, 1.2f / 2) << "radius 0.6 at full defocus";
    EXPECT_NEAR(Intensity(*disc), 0.03f, 1e-6) << "raised to the minimum";
    // Drops what earlier frames raised. The three equal values that follow show that the channel
    // is raised per frame, not on a change.
    raised.clear();
    Step(3);
    EXPECT_EQ(raised, std::vector<bool>({false, false, false}));
}

// The smoke above the paper, the lens 1 above its base.
class MagnifierTest : public FocusSpotTest {
  protected:
    // The smoke is already playing when the controller wakes, so the stop at the start can be
    // observed. The object starts at height 1 and stays inactive until its fields are set, because
    // its first position depends on the offsets: 1 - 0.5 = 0.5.
    void SetUp() override {
        FocusSpotTest::SetUp();
        smoke = &GameObject::Create("Smoke").AddComponent<engine::ParticleSystem>();
        smoke->Play();
        auto& object = GameObject::Create("Magnifier");
        object.transform().SetLocalPosition({0, 1, 0});
        object.SetActive(false);
        magnifier = &object.AddComponent<MagnifierController>();
        magnifier->_smokeParticle = smoke;
        magnifier->_focalLengthObjectiveID = objective;
        magnifier->_minOffsetY = -0.5f;
        magnifier->_maxOffsetY = 0.5f;
        object.SetActive(true);
        Step();
    }

    engine::ParticleSystem* smoke = nullptr;
    MagnifierController* magnifier = nullptr;
};

// Two calls with true are needed for a report: the first finds the smoke stopped and just starts
// it, the second finds it playing and reports. A call with false stops it, so the pair is repeated
// afterwards to show that the objective is not reported again.
TEST_F(MagnifierTest, TheLensChannelStartsTheSmokeThenReportsAndANoStopsAndClearsIt) {
    EXPECT_FALSE(smoke->isPlaying()) << "stopped when the lesson starts";
    EXPECT_EQ(magnifier->transform().localPosition(), Vector3(0, 0.5f, 0)) << "at the slider's 0";

    magnifier->HandleSmokeParticle(true);
    EXPECT_TRUE(smoke->isPlaying());
    EXPECT_TRUE(reports.empty()) << "only started";
    // Gives the system time to emit, as the later check for zero particles would prove nothing if
    // none had appeared.
    Step(20);
    EXPECT_GT(smoke->particleCount(), 0);
    magnifier->HandleSmokeParticle(true);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].first, objective);
    EXPECT_FLOAT_EQ(reports[0].second, 2);

    magnifier->HandleSmokeParticle(false);
    EXPECT_FALSE(smoke->isPlaying());
    EXPECT_EQ(smoke->particleCount(), 0);
    magnifier->HandleSmokeParticle(true);
    EXPECT_TRUE(smoke->isPlaying()) << "restarted";
    magnifier->HandleSmokeParticle(true);
    // Goes to the quest check directly as well, so the single report does not depend on the
    // smoke's state.
    magnifier->CheckFocalLengthQuest(true);
    EXPECT_EQ(reports.size(), 1u) << "reported once";

    magnifier->SetMovement(0.75f);
    // Halfway between the offsets would be 1; at 0.75 the height is 1 + (-0.5 + 0.75 x 1) = 1.25.
    EXPECT_EQ(magnifier->transform().localPosition(), Vector3(0, 1.25f, 0));
}

// The main camera 3 in front of a mirror whose right faces it.
class MirrorReflectionCameraTest : public lab::testing::LabTest {
  protected:
    // The yaw of 90 turns the mirror's right to -z, so the mirror plane is z = 0 and reflecting a
    // point just negates its z. The main camera is turned about two axes, so mistakes in the
    // mirrored forward or up would show.
    void SetUp() override {
        LabTest::SetUp();
        auto& eye = GameObject::Create("Main Camera");
        eye.SetTag("MainCamera");
        main = &eye.AddComponent<engine::Camera>();
        main->SetFieldOfView(50);
        main->SetNearClipPlane(0.1f);
        main->SetFarClipPlane(40);
        eye.transform().SetPositionAndRotation({0.5f, 1, -3}, engine::Quaternion::Euler(10, 5, 0));
        surface = &GameObject::Create("Mirror").transform();
        surface->SetRotation(engine::Quaternion::Euler(0, 90, 0));
        reflection = &GameObject::Create("ReflectionCamera").AddComponent<engine::Camera>();
        // The lower depth makes this camera render ahead of the main one, so its picture is there
        // when the mirror is drawn.
        reflection->SetDepth(-1);
        auto& object = GameObject::Create("MirrorView");
        // Both references have to be set before activation: a component that wakes without a
        // reflection camera switches itself off.
        object.SetActive(false);
        mirror = &object.AddComponent<MirrorReflectionCamera>();
        mirror->reflectionCamera = reflection;
        mirror->mirrorSurface = surface;
        object.SetActive(true);
    }

    engine::Camera* main = nullptr;
    engine::Camera* reflection = nullptr;
    engine::Transform* surface = nullptr;
    MirrorReflectionCamera* mirror = nullptr;
};

TEST_F(MirrorReflectionCameraTest,
       TheReflectionCameraIsTheMainOneMirroredWithItsLensAndAClipPlaneOnTheMirror) {
    // Checks the premise first; the negated z values below hold only for a mirror facing this way.
    ASSERT_EQ(surface->right(), Vector3(0, 0, -1));
    Step();
    const engine::Transform& seen = reflection->transform();
    // The eye at (0.5, 1, -3) must appear at (0.5, 1, 3).
    EXPECT_LT(Vector3::Distance(seen.position(), {0.5f, 1, 3}), 1e-5);
    const Vector3 f = main->transform().forward();
    const Vector3 u = main->transform().up();
    EXPECT_LT(Vector3::Distance(seen.forward(), {f.x, f.y, -f.z}), 1e-5);
    EXPECT_LT(Vector3::Distance(seen.up(), {u.x, u.y, -u.z}), 1e-5);
    EXPECT_FLOAT_EQ(reflection->fieldOfView(), 50);
    EXPECT_FLOAT_EQ(reflection->aspect(), main->aspect());
    EXPECT_FLOAT_EQ(reflection->nearClipPlane(), 0.1f);
    EXPECT_FLOAT_EQ(reflection->farClipPlane(), 40);
    // No offset is recorded while the main camera is in front of the mirror.
    EXPECT_EQ(mirror->offsetCpos, Vector3::zero());

    // A point in view on the mirror (nudged 0.001 off it) lies on the reflection's near plane: depth
    // -1 in clip space.
    const engine::Matrix4x4 view = reflection->worldToCameraMatrix();
    for (const Vector3 onMirror : {Vector3{0.3f, 1.2f, -0.001f}, Vector3{0.8f, 0.6f, -0.001f}}) {
        // Clip coordinates need the division by w before the depth can be compared. Two separate
        // points are tried, because a plane set at a wrong angle could still pass through one.
        const engine::Vector4 clip =
            reflection->projectionMatrix() * engine::Vector4(view.MultiplyPoint(onMirror), 1);
        EXPECT_NEAR(clip.z / clip.w, -1, 1e-3) << onMirror.x;
    }
    EXPECT_NE(reflection->projectionMatrix(), main->projectionMatrix());
}

// A mirrored view reverses the winding of triangles, so culling has to be flipped for that one
// render and put back before the main camera draws.
TEST_F(MirrorReflectionCameraTest, CullingIsInvertedOnlyWhileTheReflectionRenders) {
    Step();
    const auto renders = engine::RenderPipelineManager::lastFrameRenders();
    ASSERT_EQ(renders.size(), 2u);
    EXPECT_EQ(renders[0].camera, reflection);
    EXPECT_TRUE(renders[0].invertCulling);
    EXPECT_EQ(renders[1].camera, main);
    EXPECT_FALSE(renders[1].invertCulling);
    // The global switch must be off again after the frame, or later drawing would show back faces.
    EXPECT_FALSE(engine::GL::invertCulling());

    mirror->SetEnabled(false);
    Step();
    // The reflection camera still renders first here; what stops is the component's flipping of
    // the culling around it.
    EXPECT_FALSE(engine::RenderPipelineManager::lastFrameRenders()[0].invertCulling) << "no longer listening";
}

// At z 2 the main camera is on the mirror's far side, where the clip plane on the mirror is not
// applied. The pose is still reflected, to z -2.
TEST_F(MirrorReflectionCameraTest, AMainCameraBehindTheMirrorKeepsThePlainProjection) {
    main->transform().SetPosition({0, 1, 2});
    mirror->MultiplayCpos = 0.5f;
    Step();
    EXPECT_EQ(reflection->projectionMatrix(), main->projectionMatrix());
    EXPECT_LT(Vector3::Distance(reflection->transform().position(), {0, 1, -2}), 1e-5) << "still mirrored";
    // The length of (0, 1, 2) is about 2.236, and times MultiplayCpos 0.5 it gives about 1.118.
    EXPECT_NEAR(mirror->offsetCpos.z, std::sqrt(1 + 4.0f) * 0.5f, 1e-5);
}

TEST_F(MirrorReflectionCameraTest, WithoutAReflectionCameraItSaysSoAndSwitchesItselfOff) {
    // Announced before the component is created, since the message comes during creation.
    ExpectError("MirrorReflectionCamera: no reflection camera");
    auto& bare = GameObject::Create("Bare").AddComponent<MirrorReflectionCamera>();
    EXPECT_FALSE(bare.enabled());
    // Runs a frame with the component off, to show that the missing camera is not used later.
    Step();
}

}  // namespace
}  // namespace lab::electricity_optics
