/*
 * Drives the scaffold through a minimal component and checks the draw calls that engine::DrawLog
 * recorded. The fixture configures an inactive object and then activates it, so OnEnable finds its
 * fields set; a test then changes a field, runs a frame with Step and reads the log. Changes to
 * the capacity, the cloning flag or the bounds need a disable and enable in between, because they
 * are taken up in OnEnable. Many expected numbers rest on the defaults maxCount = 5000 and scale =
 * 0.1.
 */
#include "experiments/common/instanced_molecule_batches.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/render/graphics.h"
#include "engine/render/shader.h"
#include "engine/testing/allocation_counter.h"
#include "testing/lab_test.h"

namespace lab::experiments {
namespace {

using engine::Vector3;

// The smallest user of the scaffold: molecules on a line inside a 2 x 3 x 4 box, drawn every frame.
class LineOfMolecules : public InstancedMoleculeBatches {
  public:
    // Has to be set before the component is enabled, since OnEnable hands it to PrepareMesh.
    // OnDisable passes it again, so that ReleaseMesh can tell a copy from the source.
    std::shared_ptr<engine::Mesh> mesh;
    std::vector<Vector3> positions;
    static constexpr Vector3 kBox{2, 3, 4};

    void OnEnable() override {
        PrepareMesh(mesh, kBox, scale);
        // Reads runtimeMesh, so it must follow PrepareMesh. A null mesh gives 0.
        usedSubmesh = PickSubmesh(runtimeMesh.get(), submeshIndex);
        PrepareArrays();
        // Gives positions the same length as matrices, so that BuildMatrices is not cut short by
        // it.
        PrepareArray(positions);
        for (std::size_t i = 0; i < positions.size(); ++i) positions[i] = Vector3(0, 0.001f * i, 0);
    }
    void Update() override {
        // The empty rotations span selects the identity for each molecule. visibleCount is read
        // every frame, so a test can change it between steps without enabling again.
        if (runtimeMesh) DrawMolecules(visibleCount, positions, {}, scale);
    }
    void OnDisable() override { ReleaseMesh(mesh); }
    static void Describe(engine::Fields<LineOfMolecules>& f) { f.Base<InstancedMoleculeBatches>(); }
};

std::shared_ptr<engine::Mesh> MeshWithSubmeshes(std::vector<int> indexCounts) {
    auto mesh = engine::Mesh::CreateCube();
    mesh->SetSubMeshCount(static_cast<int>(indexCounts.size()));
    for (std::size_t i = 0; i < indexCounts.size(); ++i) {
        std::vector<int> triangles;
        // Each pass adds one triangle over the same three vertices, so a count should be a
        // multiple of 3: 6 gives two triangles, and 0 leaves the submesh empty.
        for (int t = 0; t < indexCounts[i]; t += 3) triangles.insert(triangles.end(), {0, 1, 2});
        mesh->SetTriangles(triangles, static_cast<int>(i));
    }
    return mesh;
}

class InstancedMoleculeBatchesTest : public testing::LabTest {
  protected:
    LineOfMolecules& Molecules(int visible) {
        auto& object = engine::GameObject::Create("Molecules");
        // Kept inactive while the fields are filled, so that OnEnable runs at the SetActive(true)
        // below with the mesh and the material in place.
        object.SetActive(false);
        object.SetLayer(9);
        auto& m = object.AddComponent<LineOfMolecules>();
        m.mesh = source;
        m.instancedMaterial =
            std::make_shared<engine::Material>(engine::Shader::Find(engine::Shader::kInstancedName));
        m.shaderScaleProperty = "_Scale";
        m.visibleCount = visible;
        object.SetActive(true);
        return m;
    }
    std::shared_ptr<engine::Mesh> source = [] {
        auto cube = engine::Mesh::CreateCube();
        cube->SetName("Molecule");
        return cube;
    }();
};

TEST(PickSubmesh, TakesTheRequestWhenItHasTrianglesElseTheFirstThatHas) {
    struct Case {
        const char* why;
        std::vector<int> indexCounts;
        int requested;
        int picked;
    };
    // With {0, 0, 3, 6} and request 1 the index is in range but its submesh is empty, so the
    // search passes 0 and 1 and returns 2. With {3, 6} and request 5 the range test fails and the
    // search stops at 0.
    const Case cases[] = {
        {"no submeshes", {}, 2, 0},
        {"a valid request", {3, 6, 3}, 1, 1},
        {"the default -1 never passes", {0, 6, 3}, -1, 1},
        {"beyond the count", {3, 6}, 5, 0},
        {"an empty requested submesh", {0, 0, 3, 6}, 1, 2},
        {"every submesh empty", {0, 0, 0}, 1, 0},
    };
    for (const Case& c : cases) {
        const auto mesh = MeshWithSubmeshes(c.indexCounts);
        EXPECT_EQ(InstancedMoleculeBatches::PickSubmesh(mesh.get(), c.requested), c.picked) << c.why;
    }
}

TEST_F(InstancedMoleculeBatchesTest, SubmitsBatchesOfAtMost1023WithTheDrawFlags) {
    struct Case {
        int molecules;
        int submissions;
        int lastCount;
    };
    // Each row holds a count, the batches it needs and the size of the last one: 2500 - 2 x 1023 =
    // 454 and 5000 - 4 x 1023 = 908. The rows 1023 and 1024 lie on either side of the batch limit.
    const Case cases[] = {{0, 0, 0},    {150, 1, 150},  {1023, 1, 1023},
                          {1024, 2, 1}, {2500, 3, 454}, {5000, 5, 908}};
    auto& m = Molecules(0);
    for (const Case& c : cases) {
        m.visibleCount = c.molecules;
        Step();
        // The log is expected to hold the latest frame's calls alone, so nothing is subtracted for
        // earlier rows.
        const auto calls = engine::DrawLog::Get().calls();
        ASSERT_EQ(static_cast<int>(calls.size()), c.submissions) << c.molecules << " molecules";
        EXPECT_EQ(engine::DrawLog::Get().instanceCount(), c.molecules);
        // The row with 0 molecules has no last call to inspect.
        if (calls.empty()) continue;
        EXPECT_EQ(calls.back().count, c.lastCount) << c.molecules << " molecules";
        for (const auto& call : calls) {
            EXPECT_EQ(call.meshId, m.runtimeMesh.get());
            EXPECT_EQ(call.materialId, m.instancedMaterial.get());
            EXPECT_EQ(call.castShadows, engine::ShadowCastingMode::Off);
            EXPECT_FALSE(call.receiveShadows);
            EXPECT_EQ(call.lightProbeUsage, engine::LightProbeUsage::Off);
            EXPECT_EQ(call.layer, 9);
            EXPECT_EQ(call.camera, nullptr) << "every camera";
            EXPECT_TRUE(call.hasPropertyBlock && call.propertyBlockEmpty);
        }
    }
    // The last molecule of the last batch is molecule 4999, moved into the world by the object.
    const auto& last = engine::DrawLog::Get().calls().back();
    // Applying the matrix to the origin yields its translation, here y = 4.999. The object was
    // left where it was created, so the local and world positions are expected to agree.
    EXPECT_NEAR(last.lastMatrix.MultiplyPoint3x4(Vector3::zero()).y, 0.001f * 4999, 1e-4f);
    EXPECT_FLOAT_EQ(m.instancedMaterial->GetFloat("_Scale"), 0.1f) << "the scale property gets s";
}

TEST_F(InstancedMoleculeBatchesTest, CountsAboveTheCapacityDrawTheCapacity) {
    auto& m = Molecules(7000);
    Step();
    EXPECT_EQ(engine::DrawLog::Get().instanceCount(), 5000);
    // BuildMatrices clamps a negative count to 0, so the batch loop is not entered.
    m.visibleCount = -3;
    Step();
    EXPECT_EQ(engine::DrawLog::Get().callCount(), 0);
}

TEST_F(InstancedMoleculeBatchesTest, TheCopyIsNamedAfterItsSourceWithBoundsOverTheWholeBox) {
    auto& m = Molecules(10);
    ASSERT_NE(m.runtimeMesh, source);
    EXPECT_EQ(m.runtimeMesh->name(), "Molecule (RuntimeClone)");
    const engine::Bounds bounds = m.runtimeMesh->bounds();
    EXPECT_EQ(bounds.center, Vector3::zero());
    // pad = max(0.1, 4 x 0.1) = 0.4 on each axis.
    EXPECT_NEAR(bounds.size().x, 2.4f, 1e-5f);
    EXPECT_NEAR(bounds.size().y, 3.4f, 1e-5f);
    EXPECT_NEAR(bounds.size().z, 4.4f, 1e-5f);
    EXPECT_NEAR(source->bounds().size().x, 1.0f, 1e-5f) << "the source keeps its own bounds";

    // The bounds are computed in OnEnable, so the new scale needs the off and on below. Here 4 x
    // 0.01 = 0.04 is under the floor, and the width becomes 2 + 0.1 = 2.1.
    m.scale = 0.01f;
    m.gameObject().SetActive(false);
    m.gameObject().SetActive(true);
    EXPECT_NEAR(m.runtimeMesh->bounds().size().x, 2.1f, 1e-5f) << "the pad is never below 0.1";
}

TEST_F(InstancedMoleculeBatchesTest, TheCopyGoesOnDisableAndANewOneComesOnEnableOverTheSameArrays) {
    auto& m = Molecules(10);
    // A weak pointer watches the copy without keeping it alive; a shared one would itself prevent
    // the destruction being tested.
    std::weak_ptr<engine::Mesh> first = m.runtimeMesh;
    // The same addresses after enabling again show that the vectors were not reallocated.
    const auto* matrixStorage = m.matrices.data();
    const auto* positionStorage = m.positions.data();

    m.SetEnabled(false);
    EXPECT_TRUE(first.expired()) << "destroyed at once";
    EXPECT_EQ(m.runtimeMesh, nullptr);
    Step();
    EXPECT_EQ(engine::DrawLog::Get().callCount(), 0);

    m.SetEnabled(true);
    ASSERT_NE(m.runtimeMesh, nullptr);
    EXPECT_EQ(m.runtimeMesh->name(), "Molecule (RuntimeClone)");
    EXPECT_EQ(m.matrices.data(), matrixStorage);
    EXPECT_EQ(m.positions.data(), positionStorage);
    EXPECT_EQ(m.matrices.size(), 5000u);
    EXPECT_EQ(m.batchMatrices.size(), 1023u);

    m.SetEnabled(false);
    // Taken up by the next OnEnable, where PrepareArray finds 5000 entries instead of 20 and
    // assigns the array anew.
    m.maxCount = 20;
    m.SetEnabled(true);
    EXPECT_EQ(m.matrices.size(), 20u) << "a new capacity reallocates";
}

TEST_F(InstancedMoleculeBatchesTest, WithoutCloningTheSourceIsDrawnAndNeverDestroyed) {
    auto& m = Molecules(10);
    // Disabled before the flag changes because ReleaseMesh reads the flag too: the copy made while
    // it was true is dropped while it is still true.
    m.SetEnabled(false);
    m.cloneMeshAndExpandBounds = false;
    m.SetEnabled(true);
    EXPECT_EQ(m.runtimeMesh, source);
    Step();
    EXPECT_EQ(engine::DrawLog::Get().calls()[0].meshId, source.get());
    m.SetEnabled(false);
    EXPECT_EQ(source->name(), "Molecule");
    // With cloning off ReleaseMesh leaves runtimeMesh set, so the disabled component still
    // accounts for two of the three references.
    EXPECT_EQ(source.use_count(), 3) << "the test, the component's source and its runtime mesh";
}

TEST_F(InstancedMoleculeBatchesTest, TheScalePropertyIsWrittenOnlyWhenTheMaterialHasIt) {
    auto& m = Molecules(10);
    // DrawingMaterial prefers instancedMaterial, so it must be empty for material to be used.
    m.instancedMaterial.reset();
    m.material = std::make_shared<engine::Material>(engine::Shader::Find(engine::Shader::kLitName));
    m.shaderScaleProperty = "_Scale";
    Step();
    EXPECT_EQ(engine::DrawLog::Get().callCount(), 1) << "material stands in for instancedMaterial";
    EXPECT_TRUE(m.material->enableInstancing());
    EXPECT_FALSE(m.material->values().Has(engine::Shader::PropertyToID("_Scale")));

    m.material.reset();
    Step();
    EXPECT_EQ(engine::DrawLog::Get().callCount(), 0) << "no material, no drawing";
}

TEST_F(InstancedMoleculeBatchesTest, ASteadyFrameAllocatesNothing) {
    // A counter that never moved would also give a difference of 0 below, so it must first be seen
    // to rise.
    const long long probe = engine::testing::ThreadAllocationCount();
    auto counted = std::make_unique<int>(1);
    ASSERT_GT(engine::testing::ThreadAllocationCount(), probe)
        << "the probe counts this thread's allocations";

    Molecules(5000);
    // These frames run before the count is read, which keeps allocations made only in the first
    // frames out of the measurement.
    Step(3);
    const long long before = engine::testing::ThreadAllocationCount();
    Step();
    EXPECT_EQ(engine::testing::ThreadAllocationCount() - before, 0);
    // Five batches show that the measured frame really drew all 5000 molecules.
    EXPECT_EQ(engine::DrawLog::Get().callCount(), 5);
}

}  // namespace
}  // namespace lab::experiments
