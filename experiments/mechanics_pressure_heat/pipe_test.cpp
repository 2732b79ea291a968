/*
 * Drives a Pipe through simulated time and reads the results back from the two materials, the
 * effect's active flag and the match's position. With a heat-up of 3 s the chain spans 3 + 2 + 15
 * = 20 s, and the checks sit just past those boundaries. The scene is rebuilt for each test by
 * SetUp, and a test may then remove a part before heating.
 */
#include "experiments/mechanics_pressure_heat/pipe.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/object.h"
#include "engine/render/mesh_renderer.h"
#include "testing/lab_test.h"

namespace lab::mechanics_pressure_heat {
namespace {

using engine::GameObject;

// A rod and a paraffin piece with renderers, the hidden melting effect and a match at height 30.
class PipeTest : public lab::testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        pipe = &GameObject::Create("Pipe").AddComponent<Pipe>();
        rod = &GameObject::Create("Rod").AddComponent<engine::MeshRenderer>();
        paraffin = &GameObject::Create("Paraffin").AddComponent<engine::MeshRenderer>();
        effect = &GameObject::Create("Melting");
        // Hidden at the start, so a later active flag can come only from the routine's end.
        effect->SetActive(false);
        match = &GameObject::Create("Match").transform();
        match->SetLocalPosition({1, 30, 2});
        rod->SetSharedMaterial(std::make_shared<engine::Material>());
        paraffin->SetSharedMaterial(std::make_shared<engine::Material>());
        pipe->meshRenderer = rod;
        pipe->parafing = &paraffin->gameObject();
        pipe->parafinMeltingVFX = effect;
        pipe->matchObject = &match->gameObject();
        Step();
    }

    float Heat() const { return rod->material()->GetFloat("_Slider"); }
    float Dissolved() const { return paraffin->material()->GetFloat("_DissolveSlider"); }

    Pipe* pipe = nullptr;
    engine::MeshRenderer* rod = nullptr;
    engine::MeshRenderer* paraffin = nullptr;
    GameObject* effect = nullptr;
    engine::Transform* match = nullptr;
};

TEST_F(PipeTest, TheRodHeatsThenTheEffectShowsTheParaffinDissolvesAndTheMatchSlidesDown) {
    pipe->HeatUp(3);
    Advance(1.5);
    EXPECT_GT(Heat(), 0);
    EXPECT_LT(Heat(), 1);
    EXPECT_FALSE(effect->activeSelf());
    // 3.02 s in all: the rod's 3 s are over and the paraffin is 0.02 s into its 2 s, hence a value
    // still near 0.
    Advance(1.52);
    EXPECT_FLOAT_EQ(Heat(), 1);
    EXPECT_TRUE(effect->activeSelf()) << "once the rod is hot";
    EXPECT_LT(Dissolved(), 0.05f);
    // At 5.02 s the paraffin is finished and the match has barely begun its 15 s slide.
    Advance(2);
    EXPECT_FLOAT_EQ(Dissolved(), 1) << "in 2 s";
    EXPECT_GT(match->localPosition().y, 29);
    Advance(15);
    EXPECT_FLOAT_EQ(match->localPosition().y, 10) << "20 down in 15 s";
    EXPECT_FLOAT_EQ(match->localPosition().x, 1);
}

TEST_F(PipeTest, StoppingTheWaitKeepsTheEffectHiddenWhileTheTweensRunOn) {
    pipe->HeatUp(3);
    Advance(1);
    pipe->StopHeatUp();
    // 21.1 s in all, past the 20 s chain, so every tween has reached its end although the wait was
    // stopped at 1 s.
    Advance(20.1);
    EXPECT_FALSE(effect->activeSelf());
    EXPECT_FLOAT_EQ(Heat(), 1);
    EXPECT_FLOAT_EQ(Dissolved(), 1);
    EXPECT_FLOAT_EQ(match->localPosition().y, 10);
}

TEST_F(PipeTest, AStopWithNothingWaitingDoesNothingAndANewHeatUpStopsTheEarlierWait) {
    pipe->StopHeatUp();
    pipe->HeatUp(2);
    pipe->HeatUp(6);
    // 3 s is past the first wait of 2 s but short of the second of 6 s, so a visible effect here
    // would come from the first.
    Advance(3);
    EXPECT_FALSE(effect->activeSelf()) << "the first wait was stopped by the second heat-up";
    pipe->StopHeatUp();
    // 7 s after the second heat-up, beyond the 6 s it would have waited.
    Advance(4);
    EXPECT_FALSE(effect->activeSelf()) << "and the second by the stop";
}

TEST_F(PipeTest, APartTheSceneLeftOutWaitsItsTime) {
    // Without a renderer the first stage becomes an empty interval of 3 s, and the effect's own
    // wait is unaffected.
    pipe->meshRenderer = nullptr;
    pipe->HeatUp(3);
    Advance(3.02);
    EXPECT_TRUE(effect->activeSelf());
    EXPECT_LT(Dissolved(), 0.05f) << "the paraffin waits for the rod's time";
    Advance(2);
    EXPECT_FLOAT_EQ(Dissolved(), 1);
}

}  // namespace
}  // namespace lab::mechanics_pressure_heat
