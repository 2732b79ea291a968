/*
 * Tests materials as renderers use them: shared assets, per-renderer instances, property blocks
 * that override without a copy, and the shaders behind them. The fixture points the asset database
 * at the app's documents before it looks up a shader, then builds one shared material that
 * MakeRenderer puts on each renderer. Calling material() on a renderer swaps that shared material
 * for a private copy, so the tests compare pointers and values on both sides of that call. Other
 * tests use a Material alone to check defaults, slots, arrays, keywords and the shader registry.
 */
#include "engine/render/material.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/process_state.h"
#include "engine/core/runtime.h"
#include "engine/render/material_property_block.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_types.h"
#include "engine/render/shader.h"
#include "engine/serial/asset_database.h"
#include "engine/testing/test_support.h"
#include "engine/tween/property_tweens.h"

namespace engine {
namespace {

// The effect shaders are the app's shader documents.
bool UseAppShaders() {
    // Types are registered and the root is set before any lookup, since the effect shaders are
    // read from documents under that root.
    RegisterRenderTypes(TypeRegistry::Get());
    AssetDatabase::Get().SetRoot(testing::SourceDir() / "assets");
    return true;
}

class MaterialTest : public ::testing::Test {
  protected:
    // Has to stay above glass: members are initialised in declaration order, and glass looks up
    // its shader as it is built. The bool exists only to run the setup at that point.
    bool appShaders = UseAppShaders();
    Runtime& runtime = Runtime::Get();
    // A failed lookup would not show here, because Material turns a null shader into the lit one.
    std::shared_ptr<Material> glass = std::make_shared<Material>(Shader::Find("Lab/Glow"));

    MeshRenderer& MakeRenderer(const char* name) {
        auto& renderer = GameObject::Create(name).AddComponent<MeshRenderer>();
        // Assigns the shared asset itself, so no copy exists until a test calls material().
        renderer.SetSharedMaterial(glass);
        return renderer;
    }
};

TEST_F(MaterialTest, InstanceIsSeparateFromSharedAndFromOtherRenderers) {
    glass->SetName("Glass");
    glass->SetColor("_Emissive_Color", Color(0.1f, 0.2f, 0.3f, 1.0f));
    MeshRenderer& a = MakeRenderer("a");
    MeshRenderer& b = MakeRenderer("b");

    auto instanceA = a.material();
    EXPECT_NE(instanceA, glass);
    EXPECT_EQ(a.material(), instanceA) << "made once, then the same instance";
    EXPECT_EQ(instanceA->name(), "Glass (Instance)");
    EXPECT_EQ(instanceA->GetColor("_Emissive_Color"), Color(0.1f, 0.2f, 0.3f, 1.0f)) << "starts as a copy";
    // Written after the copy was made, so the checks below can tell whether the value leaks into
    // glass or into b's instance.
    instanceA->SetColor("_Emissive_Color", Color(4.0f, 2.0f, 0.0f, 1.0f));

    auto instanceB = b.material();
    EXPECT_NE(instanceB, instanceA);
    EXPECT_EQ(instanceB->GetColor("_Emissive_Color"), Color(0.1f, 0.2f, 0.3f, 1.0f));
    EXPECT_EQ(glass->GetColor("_Emissive_Color"), Color(0.1f, 0.2f, 0.3f, 1.0f));
    EXPECT_EQ(instanceA->GetColor("_Emissive_Color").r, 4.0f) << "HDR values are kept, not clamped";
    EXPECT_EQ(a.sharedMaterial(), instanceA) << "the slot now holds the renderer's own instance";
    EXPECT_TRUE(a.HasMaterialInstance());
    EXPECT_FALSE(MakeRenderer("c").HasMaterialInstance());
}

TEST_F(MaterialTest, InstanceIsFreedWithItsRenderer) {
    MeshRenderer& a = MakeRenderer("a");
    // A weak pointer watches the instance without owning it; the shared pointer returned by
    // material() is gone at the end of this statement.
    std::weak_ptr<Material> instance = a.material();
    ASSERT_FALSE(instance.expired());
    GameObject::Destroy(a.gameObject());
    // The destroyed object is given a frame to go before the test looks at what it owned.
    runtime.Step();
    EXPECT_TRUE(instance.expired());
    // The one remaining owner is the fixture's own pointer.
    EXPECT_EQ(glass.use_count(), 1) << "the shared asset is only released, never freed by a renderer";
}

TEST_F(MaterialTest, PropertyBlockOverridesOneRendererOnly) {
    MeshRenderer& a = MakeRenderer("a");
    MeshRenderer& b = MakeRenderer("b");
    MaterialPropertyBlock block;
    // Reading from a renderer that was given no block yields an empty one, ready to be filled.
    a.GetPropertyBlock(block);
    EXPECT_TRUE(block.isEmpty());
    block.SetFloat("_Fillness", 0.75f);
    block.SetColor("_OverlayColor", Color(0.0f, 1.0f, 0.0f, 0.5f));
    a.SetPropertyBlock(block);
    block.SetFloat("_Fillness", 0.1f);  // the renderer keeps a copy

    MaterialPropertyBlock readA;
    MaterialPropertyBlock readB;
    a.GetPropertyBlock(readA);
    b.GetPropertyBlock(readB);
    EXPECT_FLOAT_EQ(readA.GetFloat("_Fillness"), 0.75f);
    EXPECT_EQ(readA.GetColor("_OverlayColor"), Color(0.0f, 1.0f, 0.0f, 0.5f));
    EXPECT_TRUE(readB.isEmpty());
    // Asks the sheet directly, because GetFloat could answer with a shader default and hide a
    // missing value.
    EXPECT_FALSE(glass->values().Has(Shader::PropertyToID("_Fillness"))) << "the material is untouched";
    EXPECT_FALSE(a.HasMaterialInstance()) << "a block needs no material copy";

    // Setting an empty block is how an override is removed.
    a.SetPropertyBlock(MaterialPropertyBlock());
    EXPECT_FALSE(a.HasPropertyBlock());
}

TEST_F(MaterialTest, PerMaterialIndexBlocksAreKeptApart) {
    MeshRenderer& a = MakeRenderer("a");
    // Two slots are needed for index 1 to exist; both hold the same material, so only the index
    // can tell the blocks apart.
    a.SetSharedMaterials({glass, glass});
    MaterialPropertyBlock block;
    block.SetFloat("_GlowIntensity", 3.0f);
    a.SetPropertyBlock(block, 1);
    MaterialPropertyBlock read;
    a.GetPropertyBlock(read, 1);
    EXPECT_FLOAT_EQ(read.GetFloat("_GlowIntensity"), 3.0f);
    // The block still holds 3.0 from the read above, so finding it empty also shows that
    // GetPropertyBlock replaces what was there.
    a.GetPropertyBlock(read, 0);
    EXPECT_TRUE(read.isEmpty());
    a.GetPropertyBlock(read);
    EXPECT_TRUE(read.isEmpty()) << "the renderer-wide block is another one";
}

TEST_F(MaterialTest, HasPropertyAnswersFromTheShaderTable) {
    Material liquid(Shader::Find("Lab/Liquid"));
    EXPECT_TRUE(liquid.HasProperty("_Fillness"));
    EXPECT_TRUE(liquid.HasProperty(Shader::PropertyToID("_OverlayColor")));
    EXPECT_FALSE(liquid.HasProperty("_M1"));
    liquid.SetFloat("_M1", 2.0f);
    EXPECT_FALSE(liquid.HasProperty("_M1")) << "setting a value does not declare it";
    EXPECT_FLOAT_EQ(liquid.GetFloat("_M1"), 2.0f) << "but it is kept and reads back";
}

TEST_F(MaterialTest, UnsetPropertiesReadTheShaderDefaults) {
    Material glow(Shader::Find("Lab/Glow"));
    // The first two values come from the shader's declared defaults, while _Nothing is not
    // declared and falls through to 0.
    EXPECT_FLOAT_EQ(glow.GetFloat("_Intensity"), 1.0f);
    EXPECT_EQ(glow.GetColor("_Emissive"), Color::black());
    EXPECT_FLOAT_EQ(glow.GetFloat("_Nothing"), 0.0f);
    EXPECT_EQ(glow.GetTexture("_MainTex"), nullptr);
    // An unset scale is one, not zero, so texture coordinates pass through unchanged.
    EXPECT_EQ(glow.GetTextureScale("_MainTex"), Vector2::one());
}

TEST_F(MaterialTest, NameAndIdAreTheSameProperty) {
    Material m;
    const int id = Shader::PropertyToID("_Slider");
    EXPECT_EQ(Shader::PropertyToID("_Slider"), id);
    // The shorter name is the tail of the longer one; they must still get separate ids.
    EXPECT_NE(Shader::PropertyToID("_DissolveSlider"), id);
    m.SetFloat(id, 0.4f);
    EXPECT_FLOAT_EQ(m.GetFloat("_Slider"), 0.4f);
    m.SetTextureOffset("_BaseMap", Vector2(0.25f, 0.5f));
    EXPECT_EQ(m.GetTextureOffset(Shader::PropertyToID("_BaseMap")), Vector2(0.25f, 0.5f));
    // Goes through the shader's mainTextureId, a third route to the slot set by name above.
    EXPECT_EQ(m.mainTextureOffset(), Vector2(0.25f, 0.5f)) << "_BaseMap is the lit shader's main texture";
    m.SetVector("_BaseColor", Vector4(1, 0, 0, 1));
    EXPECT_EQ(m.color(), Color::red()) << "a colour and a vector share the slot";
}

TEST_F(MaterialTest, ArraysKeepTheLengthTheyWereFirstSetWith) {
    Material burn(Shader::Find("Lab/Burn"));
    std::vector<Vector4> first(32, Vector4(1, 1, 1, 1));
    burn.SetVectorArray("_BurnData", first);
    // Starts after the first set, so the single warning belongs to the longer array.
    LogCapture log;
    std::vector<Vector4> longer(40, Vector4(2, 2, 2, 2));
    burn.SetVectorArray("_BurnData", longer);
    const auto stored = burn.GetVectorArray("_BurnData");
    ASSERT_EQ(stored.size(), 32u);
    // The new values are taken, cut to the first 32 of 40; only the length is fixed by the first
    // call.
    EXPECT_EQ(stored[31], Vector4(2, 2, 2, 2));
    EXPECT_EQ(log.Count(LogLevel::Warning, "exceeds previous array size"), 1u);
    burn.SetInt("_ActiveBurns", 3);
    EXPECT_EQ(burn.GetInt("_ActiveBurns"), 3);
}

TEST_F(MaterialTest, KeywordsQueueAndInstancingTravelWithTheCopy) {
    glass->EnableKeyword("_EMISSION");
    // Enabled twice on purpose: the copy below must list the keyword once.
    glass->EnableKeyword("_EMISSION");
    glass->SetRenderQueue(3100);
    glass->SetEnableInstancing(true);
    Material copy(*glass);
    EXPECT_THAT(copy.shaderKeywords(), ::testing::ElementsAre("_EMISSION"));
    EXPECT_EQ(copy.renderQueue(), 3100);
    EXPECT_TRUE(copy.enableInstancing());
    // Disabling it on the copy must not reach glass, as each material has its own list.
    copy.DisableKeyword("_EMISSION");
    EXPECT_FALSE(copy.IsKeywordEnabled("_EMISSION"));
    EXPECT_TRUE(glass->IsKeywordEnabled("_EMISSION"));
    // A default material is on the lit shader, so 2000 is that shader's queue.
    EXPECT_EQ(Material().renderQueue(), 2000) << "-1 defers to the shader's queue";
}

TEST_F(MaterialTest, ShaderFindFallsBackAndAddedShadersResetWithTheProcess) {
    EXPECT_EQ(Shader::Find("Missing/Shader"), nullptr);
    auto fallback = Shader::Find("Missing/Shader", Shader::kSpriteName);
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->name(), "Lab/Sprite");

    ShaderProperty scale;
    scale.name = "_MoleculeScale";
    auto custom = std::make_shared<Shader>("Scene/Molecule", std::vector<ShaderProperty>{scale});
    EXPECT_TRUE(Shader::Add(custom));
    EXPECT_EQ(Shader::Find("Scene/Molecule"), custom);
    LogCapture log;
    // A built-in name cannot be replaced, so Add returns false and logs an error.
    EXPECT_FALSE(Shader::Add(std::make_shared<Shader>("Lab/Lit", std::vector<ShaderProperty>{})));
    EXPECT_EQ(log.Count(LogLevel::Error, "built-in"), 1u);

    ResetProcessState();
    // The local pointer still keeps the custom shader alive, so a null result means the registry
    // dropped it, not that it was freed.
    EXPECT_EQ(Shader::Find("Scene/Molecule"), nullptr);
    // Built-ins have to survive the reset because Material caches the lit shader once for the
    // whole process.
    EXPECT_NE(Shader::Find("Lab/Lit"), nullptr);
}

TEST_F(MaterialTest, NullShaderIsRefused) {
    Material m(Shader::Find("Lab/Spot"));
    LogCapture log;
    m.SetShader(nullptr);
    EXPECT_EQ(m.shader()->name(), "Lab/Spot");
    // Counts errors of any text, so the refusal must log exactly one line.
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
}

// The tween module drives materials through these accessors (it does not link into this test).
static_assert(tween_detail::HasNamedFloat<Material> && tween_detail::HasNamedColor<Material> &&
              tween_detail::HasColor<Material>);

}  // namespace
}  // namespace engine
