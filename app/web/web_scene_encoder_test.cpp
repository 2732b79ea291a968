/*
 * Builds small scenes, encodes them with a WebSceneEncoder, parses the text back and compares it
 * with the engine's own values. Each test uses one encoder throughout, because it remembers which
 * meshes it has already queued. Most scene changes show in the next Frame call without a Step;
 * instanced draws are the exception, as they are read from the last completed frame.
 */
#include "app/web/web_scene_encoder.h"

#include <gtest/gtest.h>

#include "engine/ar/ar_simulator.h"
#include "engine/ar/image_target_observer.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/graphics.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/shader.h"
#include "engine/serial/json_model.h"
#include "engine/testing/engine_test.h"

namespace lab {
namespace {

using engine::GameObject;
using engine::Json;

// Gives each test a main camera two units behind the origin and one above it, and a cube mesh that
// the boxes share.
class WebSceneEncoderTest : public engine::testing::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        GameObject& eye = GameObject::Create("Main Camera");
        eye.SetTag("MainCamera");
        eye.transform().SetPosition({0, 1, -2});
        camera = &eye.AddComponent<engine::Camera>();
        cube = engine::Mesh::CreateCube();
    }

    // Encodes and parses in one go, so text that is not valid JSON shows up in every test. New
    // meshes stay queued in the encoder until the test takes them.
    Json Frame() {
        std::string text;
        encoder.EncodeScene(text);
        return engine::JsonModel::ParseText(text);
    }

    static std::vector<float> Floats(const engine::Matrix4x4& m) { return {std::begin(m.m), std::end(m.m)}; }

    // Every box uses the same mesh object, not a copy, which is what lets the tests expect a
    // single mesh event for several boxes.
    GameObject& Box(const std::string& name, engine::Vector3 at) {
        GameObject& o = GameObject::Create(name);
        o.transform().SetPosition(at);
        o.AddComponent<engine::MeshFilter>().SetSharedMesh(cube);
        o.AddComponent<engine::MeshRenderer>();
        return o;
    }

    WebSceneEncoder encoder;
    engine::Camera* camera = nullptr;
    std::shared_ptr<engine::Mesh> cube;
};

TEST_F(WebSceneEncoderTest, TheCameraGoesWithTheMatricesItRendersWith) {
    const Json frame = Frame();
    // The floats are compared exactly: they are written in a form that reads back to the same
    // value.
    EXPECT_EQ(frame["camera"]["projection"].get<std::vector<float>>(), Floats(camera->projectionMatrix()));
    EXPECT_EQ(frame["camera"]["view"].get<std::vector<float>>(), Floats(camera->worldToCameraMatrix()));
    // With its object inactive the camera no longer counts as the main one, and the frame carries
    // null in its place.
    camera->gameObject().SetActive(false);
    EXPECT_TRUE(Frame()["camera"].is_null());
}

TEST_F(WebSceneEncoderTest, AMeshIsSentOnceAndRenderersNameItById) {
    GameObject& left = Box("Left", {-1, 0, 0});
    Box("Right", {1, 0, 0});
    auto material = std::make_shared<engine::Material>(engine::Shader::Find(engine::Shader::kLitName));
    material->SetColor({1, 0, 0, 1});
    material->SetColor("_EmissionColor", {0, 0.5f, 0, 1});
    left.GetComponent<engine::MeshRenderer>()->SetSharedMaterial(material);
    GameObject& hidden = Box("Hidden", {0, 0, 0});
    // Left out because the renderer is off, although its object is active.
    hidden.GetComponent<engine::MeshRenderer>()->SetEnabled(false);
    GameObject& elsewhere = Box("OtherLayer", {0, 0, 0});
    elsewhere.SetLayer(3);
    // Clears bit 3 only, so "OtherLayer" is the one box the mask removes.
    camera->SetCullingMask(~(1 << 3));

    const Json first = Frame();
    const auto meshes = encoder.TakeNewMeshes();
    // Two visible boxes share the cube, so it is queued once.
    ASSERT_EQ(meshes.size(), 1u);
    const Json mesh = engine::JsonModel::ParseText(meshes[0].second);
    // Three numbers per vertex in one flat list, but one per triangle index.
    EXPECT_EQ(mesh["vertices"].size(), 3 * cube->vertices().size());
    EXPECT_EQ(mesh["triangles"].size(), cube->triangles().size());
    // Four boxes less the disabled one and the masked one. Entry 0 is "Left", the first created.
    ASSERT_EQ(first["renderers"].size(), 2u);
    EXPECT_EQ(first["renderers"][0]["mesh"], meshes[0].first);
    EXPECT_EQ(first["renderers"][1]["mesh"], meshes[0].first);
    EXPECT_EQ(first["renderers"][0]["matrix"].get<std::vector<float>>(),
              Floats(left.transform().localToWorldMatrix()));
    EXPECT_EQ(first["renderers"][0]["color"], Json::parse("[1,0,0,1]"));
    EXPECT_EQ(first["renderers"][0]["emission"], Json::parse("[0,0.5,0,1]"));

    // Later frames name the mesh only; a new mesh is sent when it first shows.
    Frame();
    // The cube is still alive and known, so encoding it again queues nothing.
    EXPECT_TRUE(encoder.TakeNewMeshes().empty());
    // Has the same shape as the first cube but is a different object, and meshes are told apart by
    // object, not by content.
    Box("Other", {0, 2, 0}).GetComponent<engine::MeshFilter>()->SetSharedMesh(engine::Mesh::CreateCube());
    Frame();
    EXPECT_EQ(encoder.TakeNewMeshes().size(), 1u);
}

TEST_F(WebSceneEncoderTest, InstancedBatchesGoAsTheirMatricesOfTheLastFrame) {
    auto material = std::make_shared<engine::Material>(engine::Shader::Find(engine::Shader::kInstancedName));
    material->SetEnableInstancing(true);
    std::vector<engine::Matrix4x4> matrices;
    // Each matrix moves by a different x, so a single number is enough to tell which instance it
    // is.
    for (int i = 0; i < 1500; ++i) matrices.push_back(engine::Matrix4x4::Translate({0.01f * i, 0, 0}));
    engine::Graphics::DrawMeshInstanced(*cube, 0, *material, std::span(matrices).first(1023));
    engine::Graphics::DrawMeshInstanced(*cube, 0, *material, std::span(matrices).subspan(1023));
    // Completes the frame the draws were made in; only then does the encoder find them in the log.
    Step();

    const Json frame = Frame();
    // The two draws stay two batches even with the same mesh and material: 1023 and 1500 - 1023 =
    // 477 instances.
    ASSERT_EQ(frame["batches"].size(), 2u);
    EXPECT_EQ(frame["batches"][0]["count"], 1023);
    EXPECT_EQ(frame["batches"][1]["count"], 477);
    EXPECT_EQ(frame["batches"][1]["matrices"].size(), 477u * 16);
    // The last matrix starts at 16 * 476, and element 12 is its x translation in column-major
    // order. Being the last of all 1500, it was made with i = 1499.
    EXPECT_EQ(frame["batches"][1]["matrices"][16 * 476 + 12].get<float>(), 0.01f * 1499);
    // A frame that draws nothing sends no batch.
    Step();
    EXPECT_TRUE(Frame()["batches"].empty());
}

TEST_F(WebSceneEncoderTest, LinesParticlesAndAShownMarkerAreInWorldSpace) {
    GameObject& wire = GameObject::Create("Wire");
    wire.transform().SetPosition({5, 0, 0});
    auto& line = wire.AddComponent<engine::LineRenderer>();
    // The points are now relative to the wire at x = 5, so (0, 1, 0) has to come out as (5, 1, 0).
    line.useWorldSpace = false;
    line.SetPositions(std::vector<engine::Vector3>{{0, 0, 0}, {0, 1, 0}});
    line.startColor = {1, 1, 0, 1};

    GameObject& burner = GameObject::Create("Burner");
    burner.transform().SetPosition({0, 3, 0});
    auto& flame = burner.AddComponent<engine::ParticleSystem>();
    // The spark at (0, 1, 0) is relative to the burner at height 3, so it has to be sent as (0, 4,
    // 0).
    flame.main().simulationSpace = engine::ParticleSystemSimulationSpace::Local;
    engine::Particle spark;
    spark.position = {0, 1, 0};
    // Some lifetime is left, so the spark counts as live.
    spark.remainingLifetime = spark.startLifetime = 5;
    spark.startSize = 0.2f;
    flame.SetParticles(std::vector<engine::Particle>{spark});

    GameObject& card = GameObject::Create("Card");
    card.transform().SetPosition({0, 0, 1});
    card.AddComponent<engine::ImageTargetObserver>().targetName = "LabMarker";

    Json frame = Frame();
    ASSERT_EQ(frame["lines"].size(), 1u);
    EXPECT_EQ(frame["lines"][0]["points"], Json::parse("[5,0,0,5,1,0]"));
    EXPECT_EQ(frame["lines"][0]["color"], Json::parse("[1,1,0,1]"));
    ASSERT_EQ(frame["particles"].size(), 1u);
    EXPECT_EQ(frame["particles"][0]["points"], Json::parse("[0,4,0]"));
    EXPECT_EQ(frame["particles"][0]["size"].get<float>(), 0.2f);
    // The observer is active and enabled, but that is not enough: its target has not been shown
    // yet.
    EXPECT_TRUE(frame["markers"].empty()) << "not in view";

    // The name must match the observer's targetName. The marker then appears in the next encoded
    // frame, placed by the observer's own transform.
    engine::ARSimulator::ShowTarget("LabMarker");
    frame = Frame();
    ASSERT_EQ(frame["markers"].size(), 1u);
    EXPECT_EQ(frame["markers"][0]["name"], "LabMarker");
    EXPECT_EQ(frame["markers"][0]["matrix"].get<std::vector<float>>(),
              Floats(card.transform().localToWorldMatrix()));
}

}  // namespace
}  // namespace lab
