/*
 * Drives a pipe component through whole engine frames and checks its public state and the draw log
 * after them. The fixture builds the pipe on an inactive object, each test adjusts the settings,
 * and activation then scatters the molecules from those settings. The tests share a frame of 0.01
 * s, except where one passes its own length, and many expected values are speed times that frame.
 * The draw log is read after a frame and holds the draws of that frame alone. Several tests set
 * speed to 0 so that only the effect under test can move a molecule.
 */
#include "experiments/chemistry_biology_earth/pipe_molecule_instancer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/runtime.h"
#include "engine/math/mathf.h"
#include "engine/render/graphics.h"
#include "engine/render/shader.h"
#include "testing/lab_test.h"

namespace lab::chemistry_biology_earth {
namespace {

using engine::DrawLog;
using engine::GameObject;
using engine::Vector3;
using Pipe = PipeMoleculeInstancer;

// An L-shaped pipe of radius 0.2: 4 along x, then 3 up, its points under one root.
class PipeMoleculeInstancerTest : public testing::LabTest {
  protected:
    // The holder is made inactive before the component is added, so tests can still change count,
    // movement or the valve before the first enable reads them.
    void SetUp() override {
        LabTest::SetUp();
        holder = &GameObject::Create("Pipe");
        holder->SetActive(false);
        // A layer other than the default one, so that the draw test can tell the object's own
        // layer from an unset value.
        holder->SetLayer(5);
        pipe = &holder->AddComponent<Pipe>();
        pipe->moleculeMesh = engine::Mesh::CreateCube();
        pipe->material =
            std::make_shared<engine::Material>(engine::Shader::Find(engine::Shader::kInstancedName));
        pipe->radius = 0.2f;
        root = &GameObject::Create("Path");
        // The points hang under one root, so moving or turning the root moves the whole path. The
        // legs of 4 and 3 give a total length of 7, which turns distances into the u shares
        // checked below.
        for (Vector3 at : {Vector3(0, 0, 0), Vector3(4, 0, 0), Vector3(4, 3, 0)}) {
            auto& p = GameObject::Create("Point", *root);
            p.transform().SetPosition(at);
        }
        pipe->pathRoot = &root->transform();
    }

    // Enables the component and runs one frame, so on return the molecules have already moved once
    // and been drawn. Tests that need the untouched scatter activate the holder themselves.
    void Start() {
        holder->SetActive(true);
        Step();
    }

    // Distance of a position from the path polyline.
    float OffPath(Vector3 p) const { return (p - pipe->ClosestPointOnPath(p).closest).magnitude(); }

    GameObject* holder = nullptr;
    GameObject* root = nullptr;
    Pipe* pipe = nullptr;
};

TEST_F(PipeMoleculeInstancerTest, TheBounceFillShowsItsShareRoundedHalvesToEvenInTheSameFrame) {
    pipe->movement = Pipe::MovementMode::Bounce;
    Start();
    // Exact halves show the rounding: 5 x 0.5 = 2.5 gives 2, 7 x 0.5 = 3.5 gives 4 and 10 x 0.25 =
    // 2.5 gives 2. The fills 1.5 and -1 show the share held to 0..1, so the live count stays
    // within 0 and count.
    const struct {
        int count;
        float fill;
        int live;
    } cases[] = {{5, 0.5f, 2}, {7, 0.5f, 4}, {10, 0.25f, 2}, {10, 1.5f, 10}, {10, -1, 0}, {300, 1, 300}};
    for (const auto& c : cases) {
        pipe->count = c.count;
        pipe->bounceFill = c.fill;
        // Count and fill change together while the component runs, so this single frame must both
        // resize the slots and settle the live count before drawing.
        Step();
        EXPECT_EQ(pipe->bounceActiveCount, c.live) << c.count << " x " << c.fill;
        EXPECT_EQ(DrawLog::Get().instanceCount(), c.live) << c.count << " x " << c.fill;
    }
}

TEST_F(PipeMoleculeInstancerTest, AnOpenValveEmitsAtItsRateOneOrNoneAFrameAndNeverMoreThanTheSlots) {
    pipe->flowGateByValve = true;
    pipe->spawnRate = 50;
    pipe->count = 80;
    Start();
    EXPECT_EQ(pipe->activeCount, 0);
    EXPECT_EQ(DrawLog::Get().instanceCount(), 0);
    pipe->SetValveOpen(true, true);
    int previous = 0;
    // Sixty frames of 1/60 s make one second. At 50 per second each frame adds 0.83 to the
    // accumulator, so a frame emits one molecule or none, and about 50 are live at the end; the
    // tolerance of 1 allows for rounding in the sum.
    for (int frame = 0; frame < 60; ++frame) {
        engine::Runtime::Get().Step(1.0f / 60.0f);
        EXPECT_LE(pipe->activeCount - previous, 1);
        previous = pipe->activeCount;
    }
    EXPECT_NEAR(pipe->activeCount, 50, 1);
    EXPECT_EQ(DrawLog::Get().instanceCount(), pipe->activeCount);

    pipe->valveOpen = false;
    Advance(0.5);
    EXPECT_EQ(pipe->activeCount, previous) << "a closed valve stops the emission only";
    pipe->valveOpen = true;
    // Two seconds at 50 per second would emit 100, but only about 30 of the 80 slots are still
    // free, so the count must stop at 80.
    Advance(2);
    EXPECT_EQ(pipe->activeCount, 80);
}

TEST_F(PipeMoleculeInstancerTest, AValveOpenedAtRateZeroMakesEverySlotLiveAtTheStart) {
    pipe->flowGateByValve = true;
    pipe->spawnRate = 0;
    pipe->count = 40;
    Start();
    EXPECT_EQ(pipe->activeCount, 0);
    pipe->valveOpen = true;  // a direct write: no re-initialisation, the next frame emits
    EXPECT_EQ(pipe->activeCount, 0);
    Step();
    EXPECT_EQ(pipe->activeCount, 40);
    // One frame's advance as a share of the path: 1 x 0.01 / 7, about 0.0014.
    const float advanced = pipe->speed * 0.01f / pipe->totalLen;
    for (float u : pipe->flowU) EXPECT_NEAR(u, advanced, 1e-6f) << "emitted at u 0 and moved one frame";

    pipe->valveOpen = false;
    // Enabling again with the valve shut empties the pipe, which gives the SetValveOpen case below
    // the same starting point as the direct write above.
    holder->SetActive(false);
    holder->SetActive(true);
    EXPECT_EQ(pipe->activeCount, 0);
    pipe->SetValveOpen(true, false);
    EXPECT_EQ(pipe->activeCount, 40) << "through SetValveOpen the slots are live at once";
    // No frame has run since the valve opened, so u is compared exactly with 0 here, unlike after
    // the direct write.
    for (float u : pipe->flowU) EXPECT_EQ(u, 0.0f);
}

TEST_F(PipeMoleculeInstancerTest, FlowingMoleculesStayInTheTubeEveryFrame) {
    pipe->count = 200;
    // Starting all along the path puts molecules at the bend from the first frame. The lateral
    // settings below are harsh on purpose: an elasticity above 1 adds speed at each wall hit, and
    // jitter keeps changing the drift.
    pipe->flowStartAtPoint0 = false;
    pipe->flowLateralSpeed = 2;
    pipe->flowLateralJitter = 3;
    pipe->flowLateralKeepConstantSpeed = false;
    pipe->flowLateralElasticity = 1.4f;
    pipe->speed = 3;
    Start();
    for (int frame = 0; frame < 300; ++frame) {
        Step();
        for (int i = 0; i < pipe->count; ++i) {
            // The nearest path point is never farther than the molecule's own section centre, so
            // this limit also holds at the bend, where the nearest point may lie on the other leg.
            ASSERT_LE(OffPath(pipe->positions[i]), pipe->radius * 1.0001f)
                << "frame " << frame << " molecule " << i;
            ASSERT_LE(pipe->flowPosNorm[i].magnitude(), 1.0001f);
        }
    }
    pipe->flowSurfaceOnly = true;
    for (int frame = 0; frame < 50; ++frame) {
        Step();
        for (int i = 0; i < pipe->count; ++i) {
            Vector3 n, b;
            // The distance is taken from the molecule's own section centre, not through OffPath.
            // Near the bend the other leg can be closer: a wall point at (3.9, 0.2, 0) is 0.2 from
            // its centre but only 0.1 from the upright leg.
            const Vector3 centre = pipe->EvaluateAtU(pipe->flowU[i], n, b);
            ASSERT_NEAR((pipe->positions[i] - centre).magnitude(), pipe->radius, 1e-4f)
                << "on the wall, frame " << frame;
        }
    }
}

TEST_F(PipeMoleculeInstancerTest, BouncingMoleculesStayInsideTheTubeAndItsCapsEveryFrame) {
    pipe->movement = Pipe::MovementMode::Bounce;
    pipe->count = 200;
    pipe->speed = 4;
    Start();
    // The first leg runs along x and the last along y, so the start cap is the plane x = 0 and the
    // end cap the plane y = 3. One coordinate is enough to test each.
    const Vector3 start(0, 0, 0), end(4, 3, 0);
    for (int frame = 0; frame < 400; ++frame) {
        Step();
        for (int i = 0; i < pipe->count; ++i) {
            const Vector3 p = pipe->positions[i];
            ASSERT_LE(OffPath(p), pipe->radius * 1.0001f) << "frame " << frame << " molecule " << i;
            // Past a cap by at most one frame's flight before it turns back.
            ASSERT_GE(p.x - start.x, -0.04f - 1e-4f) << "frame " << frame;
            // The margin is one frame's flight: speed 4 x 0.01 s = 0.04.
            ASSERT_LE(p.y - end.y, 0.04f + 1e-4f) << "frame " << frame;
            // A bounce may change only the direction of flight, so the speed stays at 4 however
            // many walls and caps were hit.
            ASSERT_NEAR(pipe->velocities[i].magnitude(), 4.0f, 1e-3f);
        }
    }
}

TEST_F(PipeMoleculeInstancerTest, MoreThan1023LiveMoleculesAreDrawnInRunsOf1023) {
    pipe->movement = Pipe::MovementMode::Bounce;
    // The smallest count that needs a second draw: 1023 in the first and one left over.
    pipe->count = 1024;
    Start();
    const auto calls = DrawLog::Get().calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].count, 1023);
    EXPECT_EQ(calls[1].count, 1);
    for (const auto& call : calls) {
        EXPECT_EQ(call.submeshIndex, 0);
        EXPECT_FALSE(call.hasPropertyBlock);
        EXPECT_EQ(call.castShadows, engine::ShadowCastingMode::Off);
        EXPECT_FALSE(call.receiveShadows);
        EXPECT_EQ(call.layer, 5);
        EXPECT_EQ(call.meshId, pipe->runtimeMesh.get());
        EXPECT_EQ(call.materialId, pipe->material.get());
    }
    EXPECT_TRUE(pipe->material->enableInstancing());
    const auto matrices = DrawLog::Get().Matrices(calls[1]);
    ASSERT_EQ(matrices.size(), 1u);
    // The lone matrix of the second draw must belong to slot 1023, which shows that the reused
    // batch array was refilled and the slots are drawn in order.
    EXPECT_EQ(matrices[0], engine::Matrix4x4::TRS(pipe->positions[1023], engine::Quaternion::identity(),
                                                  Vector3(0.05f, 0.05f, 0.05f)));
}

TEST_F(PipeMoleculeInstancerTest, TheMeshCopyCoversThePipeAndGoesWhenTheComponentIsDisabled) {
    pipe->instanceScale = 0.1f;
    Start();
    // A weak pointer does not keep the copy alive, so its expiry below proves that the component
    // let go of the last owner, not merely of its own field.
    std::weak_ptr<engine::Mesh> copy = pipe->runtimeMesh;
    ASSERT_NE(pipe->runtimeMesh, pipe->moleculeMesh);
    EXPECT_EQ(pipe->runtimeMesh->name(), pipe->moleculeMesh->name() + " (PipeRuntimeClone)");
    const engine::Bounds bounds = pipe->runtimeMesh->bounds();
    EXPECT_NEAR(bounds.center.x, 2, 1e-5f);
    EXPECT_NEAR(bounds.center.y, 1.5f, 1e-5f);
    EXPECT_NEAR(bounds.center.z, 0, 1e-5f);
    // Per axis: max(path size, 2 radius) + 4 x 0.1 + 0.05.
    EXPECT_NEAR(bounds.size().x, 4.45f, 1e-5f);
    EXPECT_NEAR(bounds.size().y, 3.45f, 1e-5f);
    // The path is flat in z, so the tube's width counts instead: max(0, 0.4) + 0.4 + 0.05 = 0.85.
    EXPECT_NEAR(bounds.size().z, 0.85f, 1e-5f);
    EXPECT_EQ(pipe->moleculeMesh->bounds().size(), Vector3(1, 1, 1)) << "the scene's mesh is not touched";

    pipe->SetEnabled(false);
    EXPECT_TRUE(copy.expired());
    EXPECT_EQ(pipe->runtimeMesh, nullptr);
    Step();
    EXPECT_EQ(DrawLog::Get().callCount(), 0);
}

TEST_F(PipeMoleculeInstancerTest, TheSameSeedAndPathScatterTheSameEveryTimeItIsEnabled) {
    pipe->movement = Pipe::MovementMode::Bounce;
    pipe->count = 50;
    // Activated without Start, because a frame would move the molecules before their scatter is
    // recorded.
    holder->SetActive(true);
    const std::vector<Vector3> first = pipe->positions;
    Advance(0.3);
    // Guards the comparison below: had nothing moved, equal positions after enabling again would
    // prove nothing.
    ASSERT_NE(pipe->positions, first);
    pipe->SetEnabled(false);
    pipe->SetEnabled(true);
    EXPECT_EQ(pipe->positions, first);
    for (const Vector3& p : first) EXPECT_LE(OffPath(p), pipe->radius * 1.0001f);
    // The new seed is taken up when the component is next enabled, which restarts the generator
    // and scatters afresh.
    pipe->randomSeed = 99;
    pipe->SetEnabled(false);
    pipe->SetEnabled(true);
    EXPECT_NE(pipe->positions, first);
}

TEST_F(PipeMoleculeInstancerTest, AMissingMeshOrMaterialSwitchesTheComponentOff) {
    pipe->moleculeMesh = nullptr;
    Start();
    EXPECT_FALSE(pipe->enabled());
    EXPECT_EQ(log().Count(engine::LogLevel::Warning, "Assign Molecule Mesh."), 1u);
    // One asset is missing at a time, so each warning is tied to its own cause. The component
    // switched itself off, so it must be enabled again for the check to run.
    pipe->moleculeMesh = engine::Mesh::CreateCube();
    pipe->material = nullptr;
    pipe->SetEnabled(true);
    EXPECT_FALSE(pipe->enabled());
    EXPECT_EQ(log().Count(engine::LogLevel::Warning, "Assign Material (enable GPU Instancing)."), 1u);
    Step();
    EXPECT_EQ(DrawLog::Get().callCount(), 0);
}

TEST_F(PipeMoleculeInstancerTest, FlowingMoleculesKeepTheirPlaceAlongAMovedPathAndJumpWithIt) {
    pipe->count = 20;
    pipe->flowStartAtPoint0 = false;
    pipe->speed = 0;
    pipe->flowLateralEnabled = false;
    Start();
    const std::vector<float> u = pipe->flowU;
    const std::vector<Vector3> before = pipe->positions;
    root->transform().SetPosition(Vector3(0, 0, 2));
    Step();
    // A molecule's place is kept as a share of the path length, so shifting the path leaves u
    // exactly as it was and only the world position derived from it changes.
    EXPECT_EQ(pipe->flowU, u);
    for (int i = 0; i < 20; ++i) {
        EXPECT_NEAR(pipe->positions[i].z - before[i].z, 2, 1e-4f);
        EXPECT_NEAR(pipe->positions[i].x, before[i].x, 1e-4f);
    }
}

TEST_F(PipeMoleculeInstancerTest, WithoutRespawnMoleculesGatherAtThePathEnd) {
    pipe->count = 10;
    pipe->flowRespawnAtStart = false;
    pipe->speed = 5;
    Start();
    // At speed 5 two seconds cover 10, more than the path's 7, so even a molecule starting at the
    // first point reaches the end. There u is held just below 1.
    Advance(2);
    for (float u : pipe->flowU) EXPECT_FLOAT_EQ(u, 0.999999f);
    pipe->flowRespawnAtStart = true;
    Step();
    // One more frame adds 5 x 0.01 / 7, about 0.007, which carries u past 1; the part beyond 1
    // becomes the new u.
    for (float u : pipe->flowU) EXPECT_LT(u, 0.1f) << "the overshoot is kept from the start";
}

TEST_F(PipeMoleculeInstancerTest, BouncingMoleculesAreCarriedRigidlyWithTheirReference) {
    pipe->movement = Pipe::MovementMode::Bounce;
    pipe->count = 30;
    // Only 15 of the 30 slots are live. The hidden ones must be carried too, or raising the fill
    // later would show molecules left at the old place.
    pipe->bounceFill = 0.5f;
    pipe->speed = 0;
    Start();
    const std::vector<Vector3> before = pipe->positions;
    root->transform().SetPosition(Vector3(1, 0, 0));
    root->transform().SetRotation(engine::Quaternion::Euler(0, 0, 90));
    Step();
    const engine::Quaternion turn = engine::Quaternion::Euler(0, 0, 90);
    for (int i = 0; i < 30; ++i) {
        // No motion reference is set, so the path root serves as one. It began at the origin
        // unrotated, so its new pose alone gives the result: (2, 0, 0) turns to (0, 2, 0) and
        // lands at (1, 2, 0).
        const Vector3 expected = Vector3(1, 0, 0) + turn * before[i];
        EXPECT_NEAR((pipe->positions[i] - expected).magnitude(), 0, 1e-4f) << "slot " << i << ", live or not";
    }
}

TEST_F(PipeMoleculeInstancerTest, ADoubledReferenceScaleIsFollowedInExponentialStepsThatSnapAtTheEnd) {
    auto& reference = GameObject::Create("Reference");
    pipe->scaleReference = &reference.transform();
    pipe->movement = Pipe::MovementMode::Bounce;
    pipe->count = 10;
    pipe->speed = 0;
    Start();
    const Vector3 pivot = root->transform().position();
    // A molecule whose scaled place stays on the first leg, so that no wall moves it as well.
    int slot = 0;
    while (pipe->positions[slot].x > 1.5f) ++slot;
    reference.transform().SetLocalScale(Vector3(2, 2, 2));
    float f = 1;
    // The share of the remaining distance covered in one frame, from scaleResponse 20 and 0.01 s:
    // about 0.181, so the factor goes 1, 1.181, 1.330 and so on towards 2.
    const float step = 1.0f - std::exp(-20.0f * 0.01f);
    int frames = 0;
    // Exact comparison works because the last step assigns the target itself. The limit of 100
    // ends the loop if the factor never gets there.
    while (pipe->lastAppliedScaleFactor != 2.0f && frames < 100) {
        std::vector<Vector3> before = pipe->positions;
        const float previous = f;
        f += step * (2 - f);
        if (std::fabs(f - 2) < 0.01f) f = 2;
        Step();
        ++frames;
        ASSERT_NEAR(pipe->lastAppliedScaleFactor, f, 1e-5f) << "frame " << frames;
        EXPECT_NEAR(pipe->radius, 0.2f * f, 1e-5f);
        // The positions already contain the previous factor, so a frame applies only the ratio:
        // the second one multiplies by 1.330 / 1.181, about 1.126, not by 1.330.
        const Vector3 scaled = pivot + (before[slot] - pivot) * (f / previous);
        EXPECT_NEAR((pipe->positions[slot] - scaled).magnitude(), 0, 1e-4f) << "frame " << frames;
    }
    // The distance left after n steps is exp(-0.2 n): 0.01005 after 23, still above the threshold
    // of 0.01, and 0.0082 after 24, which snaps.
    EXPECT_EQ(frames, 24) << "the distance left is under 0.01 after 24 steps";
    EXPECT_FLOAT_EQ(pipe->instanceScale, 0.1f);
    EXPECT_FLOAT_EQ(pipe->targetScaleFactor, 2.0f);
    EXPECT_FLOAT_EQ(pipe->spawnRate, 50.0f) << "the spawn rate follows only when asked";
}

}  // namespace
}  // namespace lab::chemistry_biology_earth
