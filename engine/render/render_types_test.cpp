/*
 * Writes small JSON documents into a temporary asset folder, builds scenes from them and checks
 * the objects that come out. Each test follows one path: Write puts the assets on disk, Build
 * parses a scene that names them, and the expectations read the values back through the public
 * API. Assets must be written before the Build or Load that refers to them. The last test loads
 * faulty documents and expects errors instead.
 */
#include "engine/render/render_types.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/runtime.h"
#include "engine/render/animator.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/playable_director.h"
#include "engine/serial/scene_document.h"
#include "engine/testing/test_support.h"

namespace engine {
namespace {

// The default of 1 differs from the 3 written in the controller document, so reading 3 back proves
// the field came from the document.
class Blink : public StateMachineBehaviour {
  public:
    int times = 1;
    static void Describe(Fields<Blink>& f) { f.Field("times", &Blink::times); }
};

class RenderDocumentTest : public ::testing::Test {
  protected:
    // The asset root must point at the temporary folder before anything loads, because paths like
    // "materials/Glass" resolve against it. The real Liquid shader document is copied in so that
    // "Lab/Liquid" can be found as "shaders/Liquid".
    void SetUp() override {
        RegisterRenderTypes(TypeRegistry::Get());
        RegisterStateMachineBehaviour<Blink>("Blink");
        AssetDatabase::Get().SetRoot(dir.Path());
        std::filesystem::create_directories(dir / "shaders");
        std::filesystem::copy_file(testing::SourceDir() / "assets/shaders/Liquid.json",
                                   dir / "shaders/Liquid.json");
    }
    // Takes an asset path without its extension, as documents write it, and creates missing parent
    // folders. The stream is a temporary, so the file is flushed and closed when the statement
    // ends, before any test loads it.
    void Write(const std::string& path, const std::string& text) {
        std::filesystem::create_directories((dir.Path() / path).parent_path());
        std::ofstream(dir.Path() / (path + ".json")) << text;
    }
    // Returns the first root only, so the text must hold at least one object. Tests with several
    // objects look for the others by component type.
    GameObject& Build(const std::string& text) {
        auto roots =
            SceneDocument::Build(JsonModel::ParseText(text), "scenes/Test", SceneManager::GetActiveScene());
        return *roots.front();
    }

    // Members are constructed before SetUp runs, so the runtime has been obtained and the folder
    // exists when SetUp uses them. GoogleTest makes a new fixture for each test, which gives each
    // one its own folder.
    Runtime& runtime = Runtime::Get();
    testing::TempDir dir;
};

TEST_F(RenderDocumentTest, AScenesRenderersMaterialsAndMeshesComeFromDocuments) {
    // This shader's name lacks the "Lab/" prefix, so it can't be found by name here; the Molecule
    // material names it by asset path and so takes the other branch of the shader codec.
    Write("shaders/Molecule", R"({"type": "Shader", "fields": {"name": "Scene/Molecule",
        "properties": [{"name": "_MoleculeScale", "type": "Float", "defaultValue": 2}]}})");
    Write("materials/Glass", R"({"type": "Material", "fields": {"shader": "Lab/Liquid",
        "properties": {"_Fillness": 0.25, "_OverlayColor": "#FF000080", "_BaseMap": {"offset": [0.5, 0]}},
        "keywords": ["_EMISSION"], "enableInstancing": true}})");
    Write("materials/Molecule", R"({"type": "Material", "fields": {"shader": "shaders/Molecule"}})");
    Write("meshes/Tri", R"({"type": "Mesh", "fields": {"vertices": [[0,0,0],[0,1,0],[1,0,0]],
        "triangles": [0, 1, 2]}})");
    GameObject& root = Build(R"({"objects": [{"id": "beaker", "components": [
        {"type": "MeshFilter", "fields": {"sharedMesh": "meshes/Tri"}},
        {"type": "MeshRenderer", "fields": {"sharedMaterials": ["materials/Glass", "materials/Molecule"],
                                             "shadowCastingMode": "Off"}},
        {"type": "LineRenderer", "fields": {"positions": [[0,0,0],[0,2,0]], "useWorldSpace": false,
                                             "textureMode": "Tile", "widthMultiplier": 0.03}}]}]})");
    auto* renderer = root.GetComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    ASSERT_EQ(renderer->sharedMaterials().size(), 2u);
    const auto& glass = *renderer->sharedMaterials()[0];
    EXPECT_EQ(glass.name(), "Glass");
    EXPECT_TRUE(glass.HasProperty("_Fillness"));
    EXPECT_FLOAT_EQ(glass.GetFloat("_Fillness"), 0.25f);
    // The alpha byte 0x80 is 128 / 255 = 0.502, hence the tolerance around 0.5.
    EXPECT_NEAR(glass.GetColor("_OverlayColor").a, 0.5f, 0.01f);
    EXPECT_EQ(glass.GetTextureOffset("_BaseMap"), Vector2(0.5f, 0.0f));
    EXPECT_TRUE(glass.enableInstancing());
    EXPECT_TRUE(glass.IsKeywordEnabled("_EMISSION"));
    const auto& molecule = *renderer->sharedMaterials()[1];
    EXPECT_TRUE(molecule.HasProperty("_MoleculeScale"));
    // The Molecule material sets no properties, so the 2 is the default declared by its shader.
    EXPECT_FLOAT_EQ(molecule.GetFloat("_MoleculeScale"), 2.0f);
    EXPECT_EQ(renderer->shadowCastingMode, ShadowCastingMode::Off);
    // The vertices span 0 to 1 in x and y and lie flat at z = 0, which gives the size (1, 1, 0).
    EXPECT_EQ(renderer->localBounds().size(), Vector3(1, 1, 0)) << "a document mesh computes its bounds";
    auto* line = root.GetComponent<LineRenderer>();
    EXPECT_EQ(line->positionCount(), 2);
    EXPECT_EQ(line->textureMode, LineTextureMode::Tile);
    EXPECT_FALSE(line->useWorldSpace);
}

TEST_F(RenderDocumentTest, AnimatorsRunControllersFromDocuments) {
    // The empty path aims the curve at the animator's own object, so the height is read from the
    // root's transform below.
    Write("anim/Lift", R"({"type": "AnimationClip", "fields": {"curves": [
        {"path": "", "property": "localPosition.y", "curve": [[0, 0], [1, 3]]}]}})");
    Write("anim/Piston", R"({"type": "AnimatorController", "fields": {
        "parameters": [{"name": "Start", "type": "Bool"}],
        "layers": [{"states": [
            {"name": "Idle", "transitions": [{"destinationState": "Lift",
                                              "conditions": [{"mode": "If", "parameter": "Start"}]}]},
            {"name": "Lift", "motion": "anim/Lift", "behaviours": [{"type": "Blink", "fields": {"times": 3}}]}]}]}})");
    GameObject& root = Build(R"({"objects": [{"id": "piston", "components": [
        {"type": "Animator", "fields": {"runtimeAnimatorController": "anim/Piston", "speed": 2}}]}]})");
    auto* animator = root.GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    EXPECT_FLOAT_EQ(animator->speed(), 2.0f);
    ASSERT_NE(animator->GetBehaviour<Blink>(), nullptr);
    EXPECT_EQ(animator->GetBehaviour<Blink>()->times, 3);
    // Idle has no motion and leaves only when "Start" is true, so the parameter must be set before
    // the frames run.
    animator->SetBool("Start", true);
    runtime.RunFrames(26);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Lift"));
    // A height of 1.5 is halfway between the keys 0 and 3, which is clip time 0.5. At speed 2 that
    // takes 0.25 seconds of frame time, so the frame count, the speed and this value have to
    // change together.
    EXPECT_NEAR(root.transform().localPosition().y, 1.5f, 1e-3f);
}

TEST_F(RenderDocumentTest, ParticleModulesAndTimelineBindingsComeFromDocuments) {
    Write("timelines/Cycle", R"({"type": "TimelineAsset", "fields": {"tracks": [
        {"name": "Flame", "type": "Activation", "clips": [{"start": 1, "duration": 1}]}]}})");
    // The flame's collision plane names "floor", an object listed after it, so the builder must
    // resolve object references to later entries as well. Manual update mode keeps the director's
    // time where the test puts it.
    GameObject& root = Build(R"({"objects": [
        {"id": "flame", "components": [{"type": "ParticleSystem", "fields": {
            "main": {"duration": 2, "startLifetime": {"mode": "TwoConstants", "constantMin": 1, "constantMax": 2},
                     "startColor": "#FFD47F", "playOnAwake": false},
            "emission": {"rateOverTime": 30, "bursts": [{"time": 0.5, "count": 10}]},
            "shape": {"shapeType": "Sphere", "radius": 0.2},
            "collision": {"enabled": true, "planes": ["floor"], "dampen": 0.85},
            "useAutoRandomSeed": false, "randomSeed": 123456}}]},
        {"id": "floor"},
        {"id": "director", "components": [{"type": "PlayableDirector", "fields": {
            "playableAsset": "timelines/Cycle", "timeUpdateMode": "Manual", "playOnAwake": false,
            "bindings": [{"track": "Flame", "object": "flame"}]}}]}]})");
    (void)root;
    auto* ps = FindObjectOfType<ParticleSystem>();
    ASSERT_NE(ps, nullptr);
    EXPECT_FLOAT_EQ(ps->main().duration, 2.0f);
    EXPECT_EQ(ps->main().startLifetime.mode, ParticleSystemCurveMode::TwoConstants);
    EXPECT_FLOAT_EQ(ps->main().startLifetime.constantMax, 2.0f);
    // The green byte of "#FFD47F" is 0xD4, or 212 / 255 = 0.831.
    EXPECT_NEAR(ps->main().startColor.color.g, 0xD4 / 255.0f, 1e-3f);
    EXPECT_EQ(ps->emission().burstCount(), 1);
    EXPECT_FLOAT_EQ(ps->emission().bursts[0].count.constant, 10.0f);
    EXPECT_EQ(ps->shape().shapeType, ParticleSystemShapeType::Sphere);
    EXPECT_EQ(ps->collision().GetPlane(0)->gameObject().name(), "floor");
    EXPECT_FLOAT_EQ(ps->collision().dampen.constant, 0.85f);
    EXPECT_EQ(ps->randomSeed(), 123456u);
    EXPECT_TRUE(ps->isStopped()) << "playOnAwake off";

    auto* director = FindObjectOfType<PlayableDirector>();
    ASSERT_NE(director, nullptr);
    // SetTime is followed by Evaluate to apply the tracks at that time. The clip starts at 1 and
    // lasts 1, so 1.5 falls inside it and the bound object is active; going back to 0.5 lands
    // before the start and turns it off.
    director->SetTime(1.5);
    director->Evaluate();
    EXPECT_TRUE(ps->gameObject().activeSelf());
    director->SetTime(0.5);
    director->Evaluate();
    EXPECT_FALSE(ps->gameObject().activeSelf());
}

// Both mistakes sit inside nested fields, yet Load must report them as DocumentError, the type
// that callers such as Shader::FromAssets catch.
TEST_F(RenderDocumentTest, UnknownShadersAndBehavioursAreDocumentErrors) {
    Write("materials/Bad", R"({"type": "Material", "fields": {"shader": "No/Such"}})");
    Write("anim/Bad", R"({"type": "AnimatorController", "fields": {"layers": [{"states": [
        {"name": "A", "behaviours": [{"type": "Nope"}]}]}]}})");
    EXPECT_THROW(AssetDatabase::Get().Load("materials/Bad"), DocumentError);
    EXPECT_THROW(AssetDatabase::Get().Load("anim/Bad"), DocumentError);
}

}  // namespace
}  // namespace engine
