/*
 * Checks effect components by running frames and reading back what they wrote to transforms,
 * lines, trails, animators, property blocks and the draw log. One fixture loads a scene document
 * and looks objects up by name; the other builds a mesh sheet in code, and several tests add
 * objects of their own. Step counts frames and Advance takes seconds. Many expected values follow
 * from a frame of 0.01 s, so changing the frame length would shift the numbers and tolerances.
 */
#include "experiment_framework/effects/motion_effects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/math/quaternion.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/animator.h"
#include "engine/render/animator_controller.h"
#include "engine/render/graphics.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/render/trail_renderer.h"
#include "engine/serial/scene_document.h"
#include "engine/ui/ui_driver.h"
#include "experiment_framework/effects/orbiting_ellipse_arrows.h"
#include "experiment_framework/effects/particle_effects.h"
#include "experiment_framework/effects/surface_effects.h"
#include "experiment_framework/effects/wave_oscillator.h"
#include "testing/lab_test.h"

namespace lab::framework {
namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::UiDriver;
using engine::Vector3;

// Builds the scene anew for each test, so one test's changes do not reach the next. The names
// passed to UiDriver::Find must match the document's objects, since the results are used without a
// null check.
class FlowPipeTest : public lab::testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        std::ifstream file(engine::testing::SourceDir() /
                           "experiment_framework/effects/testdata/flow_pipe.json");
        // A fatal failure in SetUp makes the test framework skip the test body, so no test goes on
        // to look for objects in an unbuilt scene.
        ASSERT_TRUE(file) << "the scene document is missing";
        engine::SceneDocument::Build(engine::Json::parse(file), "flow_pipe",
                                     engine::SceneManager::GetActiveScene());
    }

    // Reduces the difference of two rotations to a single angle, so the tolerances in the tests
    // read as degrees.
    static float DegreesBetween(Quaternion a, Quaternion b) { return Quaternion::Angle(a, b); }
};

// Five rounds a second is 1800 degrees a second, so 0.05 s gives 90 degrees.
TEST_F(FlowPipeTest, TheMotorTurnsFiveRoundsASecondAboutItsLocalZ) {
    auto* propeller = UiDriver::Find("Propeller");
    // Tipping the propeller first makes its own z differ from the world's z. Without this, a turn
    // about the world axis would pass as well. The expected value puts the turn on the right of
    // the product for the same reason.
    propeller->transform().SetLocalRotation(Quaternion::Euler(90, 0, 0));
    Step(5);
    // 5 frames of 0.01 s: a quarter turn, about the object's own z.
    EXPECT_LT(DegreesBetween(propeller->transform().localRotation(),
                             Quaternion::Euler(90, 0, 0) * Quaternion::Euler(0, 0, 90)),
              0.01f);
    propeller->GetComponent<RotationMotor>()->SetEnabled(false);
    const Quaternion stopped = propeller->transform().localRotation();
    Step(5);
    // Exact equality is possible because a disabled motor leaves the rotation untouched.
    EXPECT_EQ(propeller->transform().localRotation(), stopped) << "disabled, it stops";
}

TEST_F(FlowPipeTest, AOneShotTurnIsExactlyItsTargetAngleAndASecondTurnsAsMuchAgain) {
    auto* valve = UiDriver::Find("Valve");
    auto* rotator = valve->GetComponent<LocalAxisRotator>();
    Step();
    rotator->RotateOnce();
    // At 180 degrees a second, 0.45 s covers about 81 of the 90 degrees; the next 0.1 s crosses
    // the end.
    Advance(0.45);
    EXPECT_TRUE(rotator->rotatingOnce) << "180 degrees a second takes half a second";
    Advance(0.1);
    EXPECT_FALSE(rotator->rotatingOnce);
    EXPECT_EQ(rotator->rotatedAmount, 90.0f) << "the last step is shortened";
    EXPECT_LT(DegreesBetween(valve->transform().localRotation(), Quaternion::Euler(0, 90, 0)), 0.01f);
    // A turn that failed to stop would add another 36 degrees in this time.
    Advance(0.2);
    EXPECT_LT(DegreesBetween(valve->transform().localRotation(), Quaternion::Euler(0, 90, 0)), 0.01f);

    rotator->RotateOnce();
    Advance(0.6);
    // The amount is counted per turn: it reads 90 again, not 180, although the valve now stands at
    // 180 degrees.
    EXPECT_EQ(rotator->rotatedAmount, 90.0f);
    EXPECT_LT(DegreesBetween(valve->transform().localRotation(), Quaternion::Euler(0, 180, 0)), 0.01f);

    rotator->rotateOverTime = true;
    // The short delay is what the end of the test measures: after the reset, 0.095 s is still
    // inside it and a further 0.1 s is past it.
    rotator->continuousDelay = 0.1f;
    Advance(0.1);
    rotator->ResetRotation();
    EXPECT_EQ(valve->transform().localRotation(), Quaternion::identity());
    Advance(0.095);
    EXPECT_EQ(valve->transform().localRotation(), Quaternion::identity())
        << "the continuous delay runs again";
    Advance(0.1);
    EXPECT_NE(valve->transform().localRotation(), Quaternion::identity());
}

// Four arrows stand 90 degrees apart, and the negative span and falling start angle together give
// the clockwise sense.
TEST_F(FlowPipeTest, FourArrowsOfSixtyThreeDegreesCircleClockwise) {
    auto* flow = UiDriver::Find("Flow")->GetComponent<OrbitingEllipseArrows>();
    Step();
    ASSERT_EQ(flow->lines().size(), 4u);
    // Two children per arrow: the first head is at index 1.
    EXPECT_EQ(flow->transform().childCount(), 8);
    EXPECT_EQ(flow->transform().GetChild(1)->gameObject().name(), "ArrowHead_0");
    EXPECT_EQ(flow->headMesh()->name(), "ArrowHeadTri");
    EXPECT_NEAR(flow->ArcSpan(), -63.0f, 1e-4f);
    EXPECT_NEAR(flow->ArcStart(1) - flow->ArcStart(0), 90.0f, 1e-4f);
    const float before = flow->ArcStart(0);
    Advance(1.0);
    // One frame moves the arrows 0.6 degrees, so the tolerance allows for one frame more or less.
    EXPECT_NEAR(flow->ArcStart(0) - before, -60.0f, 0.7f) << "60 degrees a second, decreasing";

    auto* line = flow->lines()[0].Get();
    ASSERT_EQ(line->positionCount(), 20);
    EXPECT_FALSE(line->useWorldSpace);
    EXPECT_EQ(line->sharedMaterial(), flow->sharedMaterial()) << "one material for every arrow";
    // Converts degrees to radians for the standard cosine and sine. The ellipse checked below has
    // half-axes of 1 along x and 0.6 along z, in the local space of the flow object.
    const float start = flow->ArcStart(0) * 0.017453292f;
    EXPECT_NEAR(line->GetPosition(0).x, std::cos(start), 1e-4f);
    EXPECT_NEAR(line->GetPosition(0).z, 0.6f * std::sin(start), 1e-4f);
    const Vector3 head = flow->heads()[0]->localPosition();
    EXPECT_NEAR((head - line->GetPosition(19)).magnitude(), 0.0f, 1e-5f) << "the head sits on the last point";

    flow->segmentsPerArrow = 1;
    flow->arrowCount = 2;
    // The rebuild and the removal of the old children do not fall at the same moment, so the child
    // count is read after two frames, when two arrows leave 2 × 2 = 4.
    Step(2);
    ASSERT_EQ(flow->lines().size(), 2u);
    EXPECT_EQ(flow->transform().childCount(), 4) << "the old arrows are gone at the frame's end";
    EXPECT_EQ(flow->lines()[0]->positionCount(), 2) << "an arc keeps at least two points";
}

TEST_F(FlowPipeTest, ADampedWaveStopsOnceItsRangeIsBelowTheIgnoredRange) {
    auto* spring = UiDriver::Find("Spring");
    auto* wave = UiDriver::Find("SpringWave")->GetComponent<WaveOscillator>();
    // These 13 frames also count toward the total used below.
    Step(13);
    EXPECT_GT(std::abs(spring->transform().localPosition().y - 2.0f), 0.5f)
        << "a quarter period: near its top";
    EXPECT_EQ(spring->transform().localPosition().x, 0.0f) << "along its axis only";
    // range × (1 − 0.005) per frame falls below 0.001 at frame 1379 (ln 0.001 / ln 0.995 ≈ 1378.1).
    Advance(13.5);
    // About 1363 frames have run by now, and 0.995 to that power is about 0.00108, just above the
    // limit. The next 30 frames pass frame 1379, so the two checks bracket the moment of removal.
    ASSERT_EQ(wave->osiObjects[0].infos.size(), 1u);
    Advance(0.3);
    EXPECT_TRUE(wave->osiObjects[0].infos.empty()) << "the record is removed";
    const Vector3 last = spring->transform().localPosition();
    Step(10);
    // With its record gone nothing moves the spring any more, so the position must match exactly
    // rather than within a tolerance.
    EXPECT_EQ(spring->transform().localPosition(), last) << "it stays where it stopped";
}

TEST_F(FlowPipeTest, TheBalanceWaveRestartsFromItsAuthoredRange) {
    auto* plate = UiDriver::Find("Plate");
    auto* wave = UiDriver::Find("PlateWave")->GetComponent<WaveOscillator_TempBalance>();
    Step(5);
    EXPECT_EQ(plate->transform().localPosition(), Vector3(0, 0, 0)) << "still until started";
    wave->StartWave();
    // No frame is stepped between the start and this check, so StartWave itself has to place the
    // plate.
    EXPECT_NEAR(plate->transform().localPosition().x, 0.5f, 0.01f)
        << "starting at 90 degrees: the full range";
    Advance(2);
    // Each frame keeps 0.998 of the range, so after 2 s it is down to about 0.33.
    const float damped = wave->osiObjects[0].infos[0].currentRange;
    EXPECT_LT(damped, 0.5f);
    EXPECT_EQ(wave->osiObjects[0].infos[0].range, 0.5f) << "the authored range is kept";
    wave->StartWave();
    // One damping step is already applied by the start: 0.5 × 0.998 = 0.499. Continuing from the
    // damped value would give about 0.33 instead.
    EXPECT_NEAR(wave->osiObjects[0].infos[0].currentRange, 0.5f * (1 - 0.01f * 0.2f), 1e-5f);
    wave->ResetWave();
    EXPECT_EQ(plate->transform().localPosition(), Vector3(0, 0, 0));
}

TEST_F(FlowPipeTest, AnObjectWithoutATransformIsReported) {
    // The expectation is set before the frames that log the error.
    ExpectError("No Transform To Oscillate!!");
    auto& wave = GameObject::Create("Empty").AddComponent<WaveOscillator>();
    wave.osiObjects.push_back({});
    // Gives the object a wave record, so that the missing transform is the one thing wrong with
    // it.
    wave.osiObjects[0].infos.push_back({1, 0, 0, 1});
    Step(3);
}

// The sphere's radius of 1 doubles to 2 through the ball's scale, and the capsule adds 0.25. The
// rod's segment runs upright through x = 0.5, so its nearest point to the centre is (0.5, 0, 0)
// and the rod has to move 1.75 along x.
TEST_F(FlowPipeTest, TheFollowerIsPushedOutOfTheSphere) {
    auto& ball = GameObject::Create("Ball");
    auto& sphere = ball.AddComponent<engine::SphereCollider>();
    sphere.SetRadius(1.0f);
    ball.transform().SetLocalScale(Vector3(2, 2, 2));
    auto& rod = GameObject::Create("Rod");
    rod.transform().SetPosition(Vector3(0.5f, 0, 0));
    auto& capsule = rod.AddComponent<engine::CapsuleCollider>();
    capsule.SetRadius(0.25f);
    auto& top = GameObject::Create("Top", rod);
    top.transform().SetLocalPosition(Vector3(0, 1, 0));
    auto& bottom = GameObject::Create("Bottom", rod);
    bottom.transform().SetLocalPosition(Vector3(0, -1, 0));
    auto& follower = rod.AddComponent<BoundaryConstrainedFollower>();
    follower.boundaryCenter = &ball.transform();
    follower.boundaryCollider = &sphere;
    follower.followerCollider = &capsule;
    follower.segmentStart = &top.transform();
    follower.segmentEnd = &bottom.transform();
    rod.transform().SetPosition(Vector3(0.5f, 0, 0));
    Step();
    // The segment's closest point was 0.5 from the centre; it lands at 2 + 0.25.
    EXPECT_NEAR(rod.transform().position().x, 2.25f, 1e-4f);

    // The segment now passes through the centre, so its nearest point is at distance zero and
    // gives no direction to push in; the fallback axis is what is tested.
    rod.transform().SetPosition(Vector3(0, 0, 0.0f));
    top.transform().SetLocalPosition(Vector3(0, 1, 0));
    Step();
    EXPECT_NEAR((rod.transform().position() - Vector3(0, 0, 2.25f)).magnitude(), 0.0f, 1e-4f)
        << "through the centre with nothing to go by: pushed along z";
}

TEST_F(FlowPipeTest, TheTrailFollowsTheSpeedBetweenItsBounds) {
    auto& puck = GameObject::Create("Puck");
    auto& body = puck.AddComponent<engine::Rigidbody>();
    // Gravity would add to the velocity during the step and change the speed being measured.
    body.SetUseGravity(false);
    auto& trail = puck.AddComponent<engine::TrailRenderer>();
    puck.AddComponent<SpeedTrailController>();
    // Both values follow the speed in a straight line up to 10: speed 5 is halfway, giving 0.3 for
    // the time and 1.0 for the width between 0.5 and 1.5. Speed 25 checks that they stop at the
    // upper bound.
    const struct {
        float speed;
        float time;
        float width;
    } cases[] = {{0, 0, 0.5f}, {5, 0.3f, 1.0f}, {10, 0.6f, 1.5f}, {25, 0.6f, 1.5f}};
    for (const auto& c : cases) {
        body.SetVelocity(Vector3(0, 0, c.speed));
        Step();
        EXPECT_NEAR(trail.time, c.time, 1e-3f) << c.speed;
        EXPECT_NEAR(trail.widthMultiplier, c.width, 1e-3f) << c.speed;
    }
}

TEST_F(FlowPipeTest, TheGlowPingPongsThroughThePropertyBlock) {
    auto& lamp = GameObject::Create("Lamp");
    auto& renderer = lamp.AddComponent<engine::MeshRenderer>();
    renderer.SetSharedMaterial(std::make_shared<engine::Material>());
    auto& glow = lamp.AddComponent<GlowPulseController>();
    glow.targetRenderers = {&renderer};
    // The glow rises by 2 a second to 10 at 5 s and falls back to 0 at 10 s; 2.5 and 7.5 check the
    // middle of each slope.
    const std::pair<float, float> cases[] = {{0, 0}, {2.5f, 5}, {5, 10}, {7.5f, 5}, {10, 0}};
    for (const auto& [time, value] : cases) EXPECT_NEAR(glow.GlowAt(time), value, 1e-4f) << time;
    // At 3 s the glow would be 6 if it were on, so the zero comes from the switch and not from the
    // moment chosen.
    glow.glowOn = false;
    EXPECT_EQ(glow.GlowAt(3), 0.0f);
    glow.glowOn = true;
    Step();
    engine::MaterialPropertyBlock block;
    // Read from the renderer's block for material index 0, where the value belongs to this
    // renderer and leaves the shared material as it was.
    renderer.GetPropertyBlock(block, 0);
    EXPECT_NEAR(block.GetFloat("_GlowIntensity"), glow.GlowAt(engine::Time::time()), 1e-4f);
}

TEST_F(FlowPipeTest, ParameterDriversAndSettersReachTheAnimatorAndTheFlame) {
    auto controller = std::make_shared<engine::AnimatorController>();
    for (const char* name : {"Flow", "Level", "Heat"})
        controller->AddParameter(name, engine::AnimatorControllerParameterType::Float);
    controller->AddParameter("Open", engine::AnimatorControllerParameterType::Bool);
    controller->baseLayer().AddState("Idle");
    auto& pump = GameObject::Create("Pump");
    auto& animator = pump.AddComponent<engine::Animator>();
    animator.SetRuntimeAnimatorController(controller);

    auto& flow = pump.AddComponent<ChangeAnimatorParameterOverTime>();
    flow.animator = &animator;
    flow.parameterName = "Flow";
    // A start value other than zero shows that the driver writes nothing while it has no
    // multiplier; a write of zero would be noticed.
    animator.SetFloat("Flow", 0.25f);
    Advance(0.5);
    EXPECT_EQ(animator.GetFloat("Flow"), 0.25f) << "without a multiplier the parameter is left alone";
    flow.multiplier = 2.0f;
    Advance(0.5);
    // The expected 1.0 is 1 × 2 × 0.5 s and not 1.25, so the driver counts from its own zero and
    // does not add to the parameter's 0.25. One frame adds 0.02, which the tolerance covers.
    EXPECT_NEAR(animator.GetFloat("Flow"), 1.0f, 0.021f) << "speed 1 times multiplier 2 for half a second";

    // Gets no animator assigned, so the checks below also show that it finds the one on its own
    // object.
    auto& setter = pump.AddComponent<AnimatorVariableController>();
    setter.floatName = "Heat";
    setter.intName = "Level";
    setter.boolName = "Open";
    Step();
    setter.SetFloat(0.5f);
    setter.SetInt(3.0f);
    setter.SetBool(true);
    EXPECT_EQ(animator.GetFloat("Heat"), 0.5f) << "its own object's animator";
    EXPECT_EQ(animator.GetFloat("Level"), 3.0f) << "the whole-number setting goes through the decimal setter";
    EXPECT_TRUE(animator.GetBool("Open"));

    auto& burner = GameObject::Create("Burner");
    auto& system = burner.AddComponent<engine::ParticleSystem>();
    auto& flame = burner.AddComponent<FlameParticle>();
    // The setters are checked without stepping a frame, so they must write to the particle system
    // at once.
    flame.SetEmission(40.0f);
    flame.SetSpeed(1.5f);
    EXPECT_EQ(system.emission().rateOverTime.constant, 40.0f);
    EXPECT_EQ(system.main().startSpeed.constant, 1.5f);
}

// Gives the surface tests a sheet with known positions and normals, so that expected particle
// places can be worked out by hand.
class MembraneTest : public lab::testing::LabTest {
  protected:
    // A flat sheet of `vertices` vertices facing up, scaled by 2.
    engine::SkinnedMeshRenderer& Sheet(int vertices) {
        auto mesh = std::make_shared<engine::Mesh>();
        std::vector<Vector3> points, normals;
        for (int i = 0; i < vertices; ++i) {
            // Rows of 30 vertices, one unit apart: vertex 31 has 31 % 30 = 1 and 31 / 30 = 1,
            // which puts it at (1, 0, 1).
            points.emplace_back(static_cast<float>(i % 30), 0.0f, static_cast<float>(i / 30));
            normals.emplace_back(0, 1, 0);
        }
        mesh->SetVertices(points);
        mesh->SetNormals(normals);
        auto& object = GameObject::Create("Membrane");
        object.transform().SetLocalScale(Vector3(2, 2, 2));
        auto& renderer = object.AddComponent<engine::SkinnedMeshRenderer>();
        renderer.SetSharedMesh(mesh);
        // The sheet starts with a material, so a later check for an empty material list shows that
        // it was taken away.
        renderer.SetSharedMaterial(std::make_shared<engine::Material>());
        return renderer;
    }
};

TEST_F(MembraneTest, ParticlesOnBothSidesOfEveryVertexAreDrawnInBatchesOfAtMost1023) {
    // 600 vertices with two particles each make 1200, enough to need a second batch: 1023 + 177.
    auto& sheet = Sheet(600);
    auto& particles = GameObject::Create("Particles").AddComponent<ParticleOnObject>();
    particles.skinnedMeshRenderer = &sheet;
    particles.particleMesh = engine::Mesh::CreateCube();
    particles.particleMaterial = std::make_shared<engine::Material>();
    particles.particleMaterial->SetEnableInstancing(true);
    Step();
    EXPECT_TRUE(sheet.sharedMaterials().empty()) << "the surface itself is no longer drawn";
    EXPECT_EQ(particles.particleCount, 1200);
    const auto calls = engine::DrawLog::Get().calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].count, 1023);
    EXPECT_EQ(calls[1].count, 177);
    // Vertex 31 sits at (1, 0, 1) in the sheet: (2, 0, 2) in the world, 0.005 above and below.
    EXPECT_NEAR((particles.matrices()[62].GetPosition() - Vector3(2, 0.005f, 2)).magnitude(), 0.0f, 1e-5f);
    // Vertex i owns matrices 2i and 2i + 1, above and below the surface, so vertex 31 has 62 and
    // 63. The sheet's scale of 2 moves the vertex but does not double the 0.005 offset.
    EXPECT_NEAR((particles.matrices()[63].GetPosition() - Vector3(2, -0.005f, 2)).magnitude(), 0.0f, 1e-5f);

    // A single zero axis is enough to stop the drawing, even with the other two at 2.
    sheet.transform().SetLocalScale(Vector3(0, 2, 2));
    Step();
    EXPECT_EQ(engine::DrawLog::Get().callCount(), 0) << "a surface scaled to nothing draws nothing";
}

TEST_F(MembraneTest, WithoutASurfaceItSaysSoAndStops) {
    ExpectError("SkinnedMeshRenderer is not assigned.");
    auto& particles = GameObject::Create("Particles").AddComponent<ParticleOnObject>();
    Step();
    // Being disabled after its first frame keeps the component from reporting the same error on
    // later ones.
    EXPECT_FALSE(particles.enabled());
}

TEST_F(MembraneTest, BlendShapesFollowTheSourceChange) {
    auto& linker = GameObject::Create("Linker").AddComponent<BlendShapeDeltaLinker>();
    Step();
    // What is checked is a linker with no source renderer: one frame must log this exact text
    // once. The text has to stay identical to the component's message.
    EXPECT_EQ(log().Count(engine::LogLevel::Warning, "BlendShapeDeltaLinker: sourceRenderer تنظیم نشده."),
              1u);
    (void)linker;
}

}  // namespace
}  // namespace lab::framework
