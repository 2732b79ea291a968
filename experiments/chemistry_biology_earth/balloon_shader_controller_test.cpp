/*
 * Checks the balloon's smooth fill and the swap of its two models, advancing the lab's clock by
 * set amounts instead of waiting. The fixture puts a renderer and the fill component on one
 * object. The tests then compare the component's own state with the values read back from that
 * renderer's property block. The swap test needs no renderer: it sends the particle toggle through
 * the event hub and looks at which objects are active.
 */
#include "experiments/chemistry_biology_earth/balloon_shader_controller.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/render/mesh_renderer.h"
#include "experiment_framework/hubs/event_manager.h"
#include "testing/lab_test.h"

namespace lab::chemistry_biology_earth {
namespace {

using engine::GameObject;

class BalloonShaderTest : public testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        auto& skin = GameObject::Create("Balloon");
        renderer = &skin.AddComponent<engine::MeshRenderer>();
        // targetRenderer stays unset, so the component has to use the renderer added to the same
        // object just above.
        fill = &skin.AddComponent<BalloonShaderController>();
    }

    // Reads what the renderer holds, so a check on it fails if the controller changes its field
    // without writing the block.
    float Shown(const char* property) const {
        engine::MaterialPropertyBlock block;
        renderer->GetPropertyBlock(block);
        return block.GetFloat(property);
    }

    engine::MeshRenderer* renderer = nullptr;
    BalloonShaderController* fill = nullptr;
};

TEST_F(BalloonShaderTest, FillingAtHalfASecondReachesTheTopInTwoSecondsWithTheFillBehind) {
    EXPECT_FLOAT_EQ(Shown("_Alpha"), 0.7f) << "written once when made";
    fill->StartFilling(0.5f);
    EXPECT_TRUE(fill->IsAutoFilling());
    Advance(1);
    // One second at 0.5 per second gives 0.5; the tolerance equals 0.022 s of filling at that
    // speed.
    EXPECT_NEAR(fill->GetTargetFill01(), 0.5f, 0.011f);
    EXPECT_LT(fill->GetCurrentFill01(), fill->GetTargetFill01()) << "the drawn fill lags";
    // In all 2.01 s have passed, which would be 1.005 unclamped, so the target must have stopped
    // at 1.
    Advance(1.01);
    EXPECT_NEAR(fill->GetTargetFill01(), 1, 1e-5f);
    EXPECT_FALSE(fill->IsAutoFilling()) << "it stops at the top";
    EXPECT_LT(fill->GetCurrentFill01(), 1);
    EXPECT_FLOAT_EQ(Shown("_Inflate"), fill->GetCurrentFill01());
    // Two seconds are eight times the default smoothTime of 0.25 s, enough for the damped fill to
    // catch up.
    Advance(2);
    EXPECT_NEAR(fill->GetCurrentFill01(), 1, 1e-3f);

    fill->StartUnfilling(1);
    EXPECT_TRUE(fill->IsAutoUnfilling());
    // Emptying from 1 at speed 1 takes 1 s; the extra 0.05 s lets it meet the end and stop.
    Advance(1.05);
    EXPECT_NEAR(fill->GetTargetFill01(), 0, 1e-5f);
    EXPECT_FALSE(fill->IsAutoUnfilling());
}

TEST_F(BalloonShaderTest, WithoutDampingTheFillMovesAtItsSpeed) {
    fill->useDampedSmoothing = false;
    fill->SetTargetFill01(2);
    EXPECT_FLOAT_EQ(fill->GetTargetFill01(), 1);
    // The default lerpSpeed of 4 per second moves the fill 0.4 in 0.1 s; after 0.3 s it would be
    // 1.2, so it ends exactly at 1.
    Advance(0.1);
    EXPECT_NEAR(fill->GetCurrentFill01(), 0.4f, 1e-4f);
    Advance(0.2);
    EXPECT_FLOAT_EQ(fill->GetCurrentFill01(), 1);
    // No time passes between the setters and the reads, so the setters themselves must write the
    // block.
    fill->SetCurrentFill01(0.3f);
    EXPECT_FLOAT_EQ(Shown("_Inflate"), 0.3f) << "written at once";
    fill->SetStartInflateY(0.12f);
    EXPECT_FLOAT_EQ(Shown("_StartInflateY"), 0.12f);
}

// Covers both zero and a negative speed; each call must log its own warning once.
TEST_F(BalloonShaderTest, ANonPositiveSpeedWarnsAndChangesNothing) {
    fill->StartFilling(0);
    fill->StartUnfilling(-1);
    EXPECT_FALSE(fill->IsAutoFilling());
    EXPECT_FALSE(fill->IsAutoUnfilling());
    EXPECT_EQ(
        log().Count(engine::LogLevel::Warning, "StartFilling called with non-positive speed. Ignoring."), 1u);
    EXPECT_EQ(
        log().Count(engine::LogLevel::Warning, "StartUnfilling called with non-positive speed. Ignoring."),
        1u);
}

TEST_F(BalloonShaderTest, TheParticleToggleSwapsTheBalloonModels) {
    auto& swap = GameObject::Create("Swap").AddComponent<BalloonController>();
    auto& opaque = GameObject::Create("Opaque");
    auto& transparent = GameObject::Create("Transparent");
    auto& effect = GameObject::Create("Effect").AddComponent<engine::ParticleSystem>();
    // Stopped first, so that playing later can only come from the toggle.
    effect.Stop();
    swap.balloonOpac = &opaque;
    swap.balloonTrasparent = &transparent;
    swap.particle = &effect;

    framework::EventManager::InvokeParticleToggleClicked(true);
    EXPECT_FALSE(opaque.activeSelf());
    EXPECT_TRUE(transparent.activeSelf());
    EXPECT_TRUE(effect.isPlaying());
    framework::EventManager::InvokeParticleToggleClicked(false);
    EXPECT_TRUE(opaque.activeSelf());
    EXPECT_FALSE(transparent.activeSelf());
    EXPECT_TRUE(effect.isPlaying()) << "the effect is not stopped";

    // The last toggle left the opaque model on, so a handler still listening would switch it off
    // and fail the check.
    swap.SetEnabled(false);
    framework::EventManager::InvokeParticleToggleClicked(true);
    EXPECT_TRUE(opaque.activeSelf()) << "no longer listening";
}

}  // namespace
}  // namespace lab::chemistry_biology_earth
