/*
 * Checks a VisualEffect against a small asset built in code: typed properties with their defaults
 * and overrides, then the alive count as events and elapsed time change it. The fixture fills the
 * asset before handing it to the effect, and that hand-over restarts the effect, so a test begins
 * with play events already sent. Expected counts follow from the fixture's 100 particles per
 * second and 0.5 s lifetime, with time moved on through the runtime.
 */
#include "engine/render/visual_effect.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/runtime.h"

namespace engine {
namespace {

using ::testing::ElementsAre;

class VisualEffectTest : public ::testing::Test {
  protected:
    void SetUp() override {
        asset->AddProperty("AlphaClipping Threshold", VisualEffectPropertyType::Float).defaultFloat = 0.25f;
        asset->AddProperty("InitialSDFPosition", VisualEffectPropertyType::Vector3);
        asset->AddProperty("Tint", VisualEffectPropertyType::Color).defaultVector = Vector4(1, 1, 1, 1);
        asset->AddProperty("Count", VisualEffectPropertyType::Int);
        asset->AddProperty("Glow", VisualEffectPropertyType::Bool);
        asset->spawnRate = 100.0f;
        asset->lifetime = 0.5f;
        asset->burstEvents = {{"Splash", 30}};
        // Comes last so the restart it causes sees the complete property table, spawn rate and
        // burst list.
        effect.SetVisualEffectAsset(asset);
    }

    Runtime& runtime = Runtime::Get();
    std::shared_ptr<VisualEffectAsset> asset = std::make_shared<VisualEffectAsset>();
    // The component is added before SetUp runs, so it is first enabled with no asset.
    VisualEffect& effect = GameObject::Create("heap").AddComponent<VisualEffect>();
};

TEST_F(VisualEffectTest, ExposedPropertiesAreTypedAndReadBack) {
    EXPECT_TRUE(effect.HasFloat("AlphaClipping Threshold"));
    EXPECT_FALSE(effect.HasFloat("InitialSDFPosition")) << "a Vector3, not a float";
    EXPECT_FLOAT_EQ(effect.GetFloat("AlphaClipping Threshold"), 0.25f);
    effect.SetFloat("AlphaClipping Threshold", 0.8f);
    effect.SetVector3("InitialSDFPosition", Vector3(1, 2, 3));
    effect.SetColor("Tint", Color(2, 0, 0, 1));
    effect.SetInt("Count", 7);
    effect.SetBool("Glow", true);
    EXPECT_FLOAT_EQ(effect.GetFloat("AlphaClipping Threshold"), 0.8f);
    EXPECT_EQ(effect.GetVector3("InitialSDFPosition"), Vector3(1, 2, 3));
    EXPECT_EQ(effect.GetVector4("Tint"), Vector4(2, 0, 0, 1)) << "a colour reads as a Vector4";
    EXPECT_EQ(effect.GetInt("Count"), 7);
    EXPECT_TRUE(effect.GetBool("Glow"));

    effect.SetFloat("Missing", 1.0f);
    effect.SetFloat("Count", 3.0f);
    EXPECT_FALSE(effect.HasFloat("Missing"));
    EXPECT_EQ(effect.GetInt("Count"), 7) << "a float write to an int property changes nothing";
    effect.ResetOverride("AlphaClipping Threshold");
    EXPECT_FLOAT_EQ(effect.GetFloat("AlphaClipping Threshold"), 0.25f);
}

TEST_F(VisualEffectTest, EventsStartStopAndBurstTheAliveCount) {
    effect.Reinit();
    EXPECT_EQ(effect.aliveParticleCount(), 0);
    EXPECT_TRUE(effect.isSpawning());
    // 0.2 s at 100 per second gives 20, and with a 0.5 s lifetime none has expired yet.
    runtime.AdvanceSeconds(0.2);
    EXPECT_EQ(effect.aliveParticleCount(), 20) << "the initial play event started spawning at 100/s";
    effect.SendEvent("Splash");
    EXPECT_EQ(effect.aliveParticleCount(), 50);
    effect.Stop();
    // 0.6 s outlasts the 0.5 s lifetime, so the burst particles, the youngest alive at Stop, have
    // also expired.
    runtime.AdvanceSeconds(0.6);
    EXPECT_EQ(effect.aliveParticleCount(), 0);
    EXPECT_FALSE(effect.isSpawning());
    // Reinit keeps the record: enabling, setting the asset and Reinit account for the three
    // leading entries.
    EXPECT_THAT(effect.sentEvents(), ElementsAre("OnPlay", "OnPlay", "OnPlay", "Splash", "OnStop"));
    effect.pause = true;
    effect.Play();
    runtime.AdvanceSeconds(0.2);
    EXPECT_EQ(effect.aliveParticleCount(), 0) << "paused effects do not spawn";
}

}  // namespace
}  // namespace engine
