/*
 * Exercises meshes through their public calls: bounds and winding, refusal of unfit data,
 * sub-meshes, cloning, the built-in cube, blend shapes baked through a skinned renderer, and
 * renderer bounds in the world. Most cases start from one four-vertex quad, so the expected counts
 * and positions can be worked out by hand. Refusals are checked twice over, by the returned result
 * and by the state left behind or the line logged.
 */
#include "engine/render/mesh.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/skinned_mesh_renderer.h"

namespace engine {
namespace {

using ::testing::ElementsAre;

// A unit quad in the XY plane facing -Z (towards a camera at the origin looking along +Z).
std::shared_ptr<Mesh> Quad() {
    auto mesh = std::make_shared<Mesh>();
    mesh->SetName("Quad");
    // Must precede SetTriangles, which checks its indices against these four vertices.
    mesh->SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}});
    mesh->SetTriangles({0, 1, 2, 0, 2, 3});
    return mesh;
}

// GoogleTest builds a new fixture for each test, so Runtime::Get() has run before the test body
// starts.
class MeshTest : public ::testing::Test {
  protected:
    Runtime& runtime = Runtime::Get();
};

TEST_F(MeshTest, TrianglesSetTheBoundsAndNormalsFollowTheWinding) {
    auto mesh = Quad();
    EXPECT_EQ(mesh->bounds().center, Vector3(0.5f, 0.5f, 0.0f));
    EXPECT_EQ(mesh->bounds().size(), Vector3(1.0f, 1.0f, 0.0f));
    mesh->RecalculateNormals();
    // For the first triangle, (0, 1, 0) x (1, 1, 0) is (0, 0, -1), which is back. Corners 0 and 2
    // add up both faces and still come out at unit length.
    EXPECT_THAT(mesh->normals(),
                ElementsAre(Vector3::back(), Vector3::back(), Vector3::back(), Vector3::back()));

    mesh->SetVertices({{0, 0, 0}, {0, 2, 0}, {2, 2, 0}, {2, 0, 0}});
    EXPECT_EQ(mesh->bounds().size(), Vector3(1.0f, 1.0f, 0.0f))
        << "new vertices keep the bounds until recomputed";
    mesh->RecalculateBounds();
    EXPECT_EQ(mesh->bounds().size(), Vector3(2.0f, 2.0f, 0.0f));
}

TEST_F(MeshTest, IndexListsThatDoNotFitAreRefused) {
    auto mesh = Quad();
    struct Case {
        const char* why;
        std::vector<int> triangles;
    };
    // With four vertices the valid indices are 0 to 3, so 4 is the first one refused. The
    // two-index list has valid indices and fails only on its length.
    const Case cases[] = {{"an index past the vertices", {0, 1, 4}},
                          {"a negative index", {0, -1, 2}},
                          {"not whole triangles", {0, 1}}};
    for (const auto& c : cases) {
        LogCapture log;
        EXPECT_FALSE(mesh->SetTriangles(c.triangles)) << c.why;
        EXPECT_EQ(log.Count(LogLevel::Error), 1u) << c.why;
        // The quad's own six indices must survive the refused call.
        EXPECT_EQ(mesh->GetIndexCount(0), 6) << c.why;
    }
    LogCapture log;
    // The highest index in use is 3, so one vertex is too few.
    EXPECT_FALSE(mesh->SetVertices({{0, 0, 0}})) << "the triangles would refer to missing vertices";
    EXPECT_EQ(mesh->vertexCount(), 4);
    EXPECT_FALSE(mesh->SetNormals({Vector3::up()}));
}

TEST_F(MeshTest, SubMeshesCountIndicesAndCloneIsIndependent) {
    auto mesh = Quad();
    // Growing to two keeps the quad's list as sub-mesh 0 and appends an empty one, which the next
    // call fills.
    mesh->SetSubMeshCount(2);
    ASSERT_TRUE(mesh->SetTriangles({0, 2, 3}, 1));
    EXPECT_EQ(mesh->subMeshCount(), 2);
    EXPECT_EQ(mesh->GetIndexCount(0), 6);
    EXPECT_EQ(mesh->GetIndexCount(1), 3);
    // Sub-mesh 1 starts after the six indices of sub-mesh 0.
    EXPECT_EQ(mesh->GetSubMesh(1).indexStart, 6);
    EXPECT_EQ(mesh->triangles().size(), 9u);

    auto copy = mesh->Clone();
    copy->SetName(mesh->name() + " (RuntimeClone)");
    // Changes the copy's cached box only; the original must still report its own size below.
    copy->SetBounds(Bounds(Vector3::zero(), Vector3(5, 5, 5)));
    EXPECT_EQ(copy->name(), "Quad (RuntimeClone)");
    EXPECT_EQ(mesh->name(), "Quad");
    EXPECT_EQ(mesh->bounds().size(), Vector3(1, 1, 0));
    EXPECT_EQ(copy->GetIndexCount(1), 3);
}

TEST_F(MeshTest, TheBuiltInCubeIsAUnitCubeWithOutwardFaces) {
    auto cube = Mesh::CreateCube();
    EXPECT_EQ(cube->vertexCount(), 24);
    // Six faces of two triangles with three indices each.
    EXPECT_EQ(cube->GetIndexCount(0), 36);
    EXPECT_EQ(cube->bounds().size(), Vector3::one());
    // Must be a copy, not a reference: RecalculateNormals replaces the very list that normals()
    // refers to.
    const auto given = cube->normals();
    cube->RecalculateNormals();
    EXPECT_EQ(cube->normals(), given) << "the winding agrees with the normals";
}

TEST_F(MeshTest, BlendShapesBakeWithTheRenderersWeights) {
    auto mesh = Quad();
    const std::vector<Vector3> lift(4, Vector3(0, 0, 1));
    ASSERT_TRUE(mesh->AddBlendShapeFrame("Press", 100.0f, lift));
    // Two frames with unequal steps, x + 1 at 50 and x + 3 at 100, so that interpolating between
    // frames differs from scaling the last one: at 75 the results are 2 and 2.25.
    ASSERT_TRUE(mesh->AddBlendShapeFrame("Bulge", 50.0f, std::vector<Vector3>(4, Vector3(1, 0, 0))));
    ASSERT_TRUE(mesh->AddBlendShapeFrame("Bulge", 100.0f, std::vector<Vector3>(4, Vector3(3, 0, 0))));
    EXPECT_EQ(mesh->blendShapeCount(), 2);
    EXPECT_EQ(mesh->GetBlendShapeIndex("Bulge"), 1);
    EXPECT_EQ(mesh->GetBlendShapeFrameCount(1), 2);
    LogCapture refusals;
    // The weight 150 would be acceptable after 100, so only the single delta for four vertices can
    // cause this refusal.
    EXPECT_FALSE(mesh->AddBlendShapeFrame("Press", 150.0f, {Vector3::one()})) << "one delta per vertex";
    EXPECT_FALSE(mesh->AddBlendShapeFrame("Press", 90.0f, lift)) << "frame weights must increase";

    auto& press = GameObject::Create("press").AddComponent<SkinnedMeshRenderer>();
    auto& other = GameObject::Create("other").AddComponent<SkinnedMeshRenderer>();
    press.SetSharedMesh(mesh);
    other.SetSharedMesh(mesh);
    press.SetBlendShapeWeight(0, 50.0f);
    press.SetBlendShapeWeight(1, 75.0f);
    EXPECT_FLOAT_EQ(press.GetBlendShapeWeight(0), 50.0f);
    EXPECT_FLOAT_EQ(other.GetBlendShapeWeight(0), 0.0f) << "weights belong to the renderer";
    press.SetBlendShapeWeight(1, 140.0f);
    // The renderer is expected to limit 140 to 100. The weight then goes back to 75 for the bake.
    EXPECT_FLOAT_EQ(press.GetBlendShapeWeight(1), 100.0f);
    press.SetBlendShapeWeight(1, 75.0f);

    Mesh baked;
    press.BakeMesh(baked);
    ASSERT_EQ(baked.vertexCount(), 4);
    // Press half way: z 0.5; Bulge 75 sits half way between its frames: x + 2.
    EXPECT_EQ(baked.vertices()[2], Vector3(3.0f, 1.0f, 0.5f));
    EXPECT_EQ(baked.GetIndexCount(0), 6);
    EXPECT_EQ(mesh->vertices()[2], Vector3(1, 1, 0)) << "the shared mesh is untouched";

    LogCapture log;
    // Shapes 0 and 1 exist, so index 3 must be reported together with the count.
    press.SetBlendShapeWeight(3, 10.0f);
    EXPECT_EQ(log.Count(LogLevel::Error, "blend shape index 3 out of range (count=2)"), 1u);
}

TEST_F(MeshTest, RendererBoundsAreTheMeshBoxInTheWorld) {
    GameObject& object = GameObject::Create("box");
    object.AddComponent<MeshFilter>().SetSharedMesh(Mesh::CreateCube());
    auto& renderer = object.AddComponent<MeshRenderer>();
    object.transform().SetPosition(Vector3(10, 0, 0));
    object.transform().SetLocalScale(Vector3(2, 1, 1));
    object.transform().SetRotation(Quaternion::Euler(0, 90, 0));
    const Bounds b = renderer.bounds();
    EXPECT_EQ(b.center, Vector3(10, 0, 0));
    // The unit cube measures (2, 1, 1) after scaling, and a quarter turn about y swaps its x and z
    // extents. The local box below must stay unscaled.
    EXPECT_EQ(b.size(), Vector3(1, 1, 2)) << "the x scale turned onto z";
    EXPECT_EQ(renderer.localBounds().size(), Vector3::one());

    // The first mesh() call swaps the shared cube for a renamed clone; the second must return that
    // same clone, not clone again.
    auto own = object.GetComponent<MeshFilter>()->mesh();
    EXPECT_EQ(own->name(), "Cube Instance");
    EXPECT_EQ(object.GetComponent<MeshFilter>()->mesh(), own);
}

}  // namespace
}  // namespace engine
