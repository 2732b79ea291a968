// The solubility benches' parts: the powder heap's four stages, the stage scaler, the water the
// powder diffuses into and the tilted container that pours grains.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/render/material_property_block.h"
#include "engine/render/mesh_renderer.h"
#include "experiments/chemistry_biology_earth/powder_blend_shape_controller.h"
#include "experiments/chemistry_biology_earth/powder_pour.h"
#include "experiments/chemistry_biology_earth/stage_scaler.h"
#include "testing/lab_test.h"

namespace lab::chemistry_biology_earth {
namespace {

using engine::GameObject;
using engine::Vector3;

// A heap whose mesh has four shape targets, at local height 0.5.
class PowderHeapTest : public testing::LabTest {
  protected:
    // The heap's local height of 0.5 is also the controller's default height, so a reset has to
    // bring it back to where it started.
    void SetUp() override {
        LabTest::SetUp();
        auto mesh = engine::Mesh::CreateCube();
        // The shapes carry one zero offset per vertex: they deform nothing, but they give the mesh
        // four weights to animate.
        for (int i = 0; i < 4; ++i)
            mesh->AddBlendShapeFrame("Shape" + std::to_string(i), 100,
                                     std::vector<Vector3>(static_cast<std::size_t>(mesh->vertexCount())));
        auto& heapObject = GameObject::Create("Heap");
        heapObject.transform().SetLocalPosition(Vector3(0, 0.5f, 0));
        heap = &heapObject.AddComponent<engine::SkinnedMeshRenderer>();
        heap->SetSharedMesh(mesh);
        auto& bench = GameObject::Create("Bench");
        powder = &bench.AddComponent<PowderBlendShapeController>();
        powder->powderRenderer = heap;
        puff = &GameObject::Create("Puff").AddComponent<engine::ParticleSystem>();
        powder->stageTransitionParticle = puff;
        // One frame passes before a test starts, so the new objects have had their first update.
        Step();
    }

    // Rounded to whole numbers so that the lists can be compared exactly despite small float
    // errors in the tweens.
    std::vector<float> Weights() const {
        std::vector<float> w;
        for (int i = 0; i < 4; ++i) w.push_back(std::round(heap->GetBlendShapeWeight(i)));
        return w;
    }
    float Height() const { return heap->transform().localPosition().y; }

    engine::SkinnedMeshRenderer* heap = nullptr;
    PowderBlendShapeController* powder = nullptr;
    engine::ParticleSystem* puff = nullptr;
};

TEST_F(PowderHeapTest, EachStageTweensItsShapesFromWhereTheyAreAndLowersTheHeap) {
    // Run in order on one heap, because each row also expects the shape of the row before it to be
    // back at 0. Stage two raises shape 2 and stage three shape 1, so the stage number is not the
    // shape index.
    const struct {
        std::function<void(PowderBlendShapeController&)> stage;
        std::vector<float> weights;
        float height;
    } stages[] = {{[](auto& p) { p.SetStageOne(); }, {100, 0, 0, 0}, 0.4f},
                  {[](auto& p) { p.SetStageTwo(); }, {0, 0, 100, 0}, 0.3f},
                  {[](auto& p) { p.SetStageThree(); }, {0, 100, 0, 0}, 0.2f},
                  {[](auto& p) { p.SetStageFour(); }, {0, 0, 0, 100}, 0.1f}};
    for (const auto& s : stages) {
        // Stops and clears the effect left by the previous stage; otherwise isPlaying below could
        // be true without this stage having started it.
        puff->Stop(true, engine::ParticleSystemStopBehavior::StopEmittingAndClear);
        s.stage(*powder);
        EXPECT_TRUE(puff->isPlaying());
        Advance(0.5);
        EXPECT_GT(Height(), s.height) << "under way";
        // Brings the total to 1.05 s, just past the duration of one second, so the tweens have
        // ended.
        Advance(0.55);
        EXPECT_EQ(Weights(), s.weights);
        EXPECT_NEAR(Height(), s.height, 1e-5f);
    }
    EXPECT_FALSE(heap->gameObject().activeSelf()) << "stage four hides the heap";
    powder->ResetPowder();
    EXPECT_TRUE(heap->gameObject().activeSelf());
    // The weights need the whole transition time to return to 0, while the height is back almost
    // at once.
    Advance(1.05);
    EXPECT_EQ(Weights(), (std::vector<float>{0, 0, 0, 0}));
    EXPECT_NEAR(Height(), 0.5f, 1e-5f);
}

TEST_F(PowderHeapTest, StageFourHidesAfterItsDurationInRealTimeUnlessAResetOrAStageCameFirst) {
    engine::Time::SetTimeScale(0.5f);
    powder->SetStageFour();
    // At half speed only about 0.48 s of scaled time have passed here, but 0.95 s of real time.
    // The next 0.06 s cross the one-second mark in real time alone.
    Advance(0.95);
    EXPECT_TRUE(heap->gameObject().activeSelf());
    Advance(0.06);
    EXPECT_FALSE(heap->gameObject().activeSelf()) << "1 s after the call, not 2 s at half the time scale";
    engine::Time::SetTimeScale(1);

    powder->ResetPowder();
    powder->SetStageFour();
    // Half way through the delay the hide is still pending. The full second after the reset goes
    // well past the moment it would have fired.
    Advance(0.5);
    powder->ResetPowder();
    Advance(1);
    EXPECT_TRUE(heap->gameObject().activeSelf()) << "the reset cancelled the hide";
    powder->SetStageFour();
    Advance(0.5);
    powder->SetStageOne();
    Advance(1);
    EXPECT_TRUE(heap->gameObject().activeSelf()) << "so did the next stage";
}

class StageScalerTest : public testing::LabTest {
  protected:
    // The object stays inactive while the stages are filled in, so the component finds them when
    // it starts.
    void SetUp() override {
        LabTest::SetUp();
        auto& object = GameObject::Create("Undissolved");
        object.SetActive(false);
        scaler = &object.AddComponent<StageScaler>();
        // Each entry is a scale and the seconds to reach it. The last has a duration of 0 for the
        // immediate case, and its y differs from x and z so that a uniform scale would not pass.
        scaler->stages = {
            {Vector3(0, 0, 0), 1}, {Vector3(1, 1, 1), 1}, {Vector3(2, 2, 2), 2}, {Vector3(3, 1, 3), 0}};
        object.SetActive(true);
        Step();
    }
    float X() const { return scaler->transform().localScale().x; }

    StageScaler* scaler = nullptr;
};

TEST_F(StageScalerTest, ATransitionFollowsTheEaseCurveAndLandsOnItsStage) {
    scaler->ResetScaleToZero();
    scaler->GoToStage(1);
    EXPECT_TRUE(scaler->isTransitioning);
    Advance(0.49);
    // At t = 0.49 the curve gives 0.720 - 0.235 = 0.485, inside the tolerance around 0.5.
    EXPECT_NEAR(X(), 0.5f, 0.02f) << "3t^2 - 2t^3 is half way at half the time";
    Advance(0.52);
    EXPECT_FALSE(scaler->isTransitioning);
    EXPECT_EQ(scaler->currentStage(), 1);
    EXPECT_EQ(scaler->lastStage, 1);
    EXPECT_EQ(scaler->transform().localScale(), Vector3(1, 1, 1));
    scaler->GoToStage(3);
    // No time is advanced between the request and this check, so the scale has to be set within
    // the call.
    EXPECT_EQ(scaler->transform().localScale(), Vector3(3, 1, 3)) << "a stage of no duration at once";
}

TEST_F(StageScalerTest, RequestsDuringATransitionAreDroppedAndNothingWraps) {
    scaler->GoToStage(2);
    // Neither this request nor the next is queued: once the two-second transition ends, the stage
    // is still 2.
    scaler->GoToStage(1);
    scaler->SetCurrentStage(1);
    Advance(2.05);
    EXPECT_EQ(scaler->currentStage(), 2);
    EXPECT_EQ(scaler->transform().localScale(), Vector3(2, 2, 2));
    scaler->GoToStage(3);
    Step();
    scaler->NextStage();
    EXPECT_FALSE(scaler->isTransitioning) << "no stage after the last";
    // There are four stages, so 3 is the last valid index. A number outside the range logs one
    // warning that names it.
    scaler->GoToStage(5);
    EXPECT_EQ(log().Count(engine::LogLevel::Warning, "استیج 5 وجود ندارد!"), 1u);
    scaler->GoToStage(-1);
    EXPECT_EQ(log().Count(engine::LogLevel::Warning, "استیج -1 وجود ندارد!"), 1u);

    scaler->GoToStage(2);
    // The reset comes while the two-second transition to stage 2 has just begun. It has to stop
    // that as well as set the scale, or the next frames would grow the object again.
    scaler->ResetScaleToZero();
    EXPECT_FALSE(scaler->isTransitioning);
    EXPECT_EQ(scaler->currentStage(), 0);
    Advance(0.5);
    EXPECT_EQ(scaler->transform().localScale(), Vector3(0, 0, 0)) << "the stopped transition moves nothing";
    scaler->PreviousStage();
    EXPECT_FALSE(scaler->isTransitioning) << "no stage before the first";
    scaler->SetCurrentStage(0);
    EXPECT_FALSE(scaler->isTransitioning) << "already there";
}

TEST_F(StageScalerTest, AutoStartAppliesTheCurrentStageAtStart) {
    auto& object = GameObject::Create("Other");
    object.SetActive(false);
    auto& other = object.AddComponent<StageScaler>();
    other.stages = scaler->stages;
    // Set directly before activation, so the start finds stage 2 already chosen and no transition
    // is requested.
    other._currentStage = 2;
    other.autoStart = true;
    object.transform().SetLocalScale(Vector3(5, 5, 5));
    object.SetActive(true);
    Step();
    // The scale of 5 is recorded before the stage's own scale replaces it; in the other order the
    // initial scale would read 2. The stage applies within one frame although its duration is 2 s.
    EXPECT_EQ(other.initialScale, Vector3(5, 5, 5));
    EXPECT_EQ(object.transform().localScale(), Vector3(2, 2, 2));
    EXPECT_EQ(other.lastStage, 2);
}

class PowderWaterTest : public testing::LabTest {};

TEST_F(PowderWaterTest, PouredPowderDiffusesDownToItsDepthIn13SecondsAsTheTurbulenceSettles) {
    auto& water = GameObject::Create("Water").AddComponent<PowderPour>();
    // Without a material the water's update returns early and the depth would not advance.
    water.waterMat = std::make_shared<engine::Material>();
    Step();
    water.StartPour();
    EXPECT_FLOAT_EQ(water.currentDepth, 0.05f);
    EXPECT_FLOAT_EQ(water.waterMat->GetFloat("_PowderIntensity"), 1);
    Step();
    // The first frame adds so little depth that the turbulence is still close to its value at 0.05
    // of 2; the tolerance covers that frame.
    EXPECT_NEAR(water.waterMat->GetFloat("_TurbulenceAmount"), 0.35f - 0.25f * 0.05f / 2, 1e-3f);
    // From 0.05 to 2 is 1.95, which takes 13 s at 0.15 per second. This stops just short of that,
    // and the next 0.11 s go past it.
    Advance(12.9);
    EXPECT_TRUE(water.isPouring);
    Advance(0.11);
    EXPECT_FALSE(water.isPouring);
    EXPECT_FLOAT_EQ(water.waterMat->GetFloat("_DiffusionDepth"), 2);
    EXPECT_NEAR(water.waterMat->GetFloat("_TurbulenceAmount"), 0.10f, 1e-6f);
    water.StartPour();
    // The starting depth is a lower bound, not a reset value.
    EXPECT_FLOAT_EQ(water.currentDepth, 2) << "a second pour keeps the depth";
}

class PowderContainerTest : public testing::LabTest {
  protected:
    // The jar is activated last, so its references are in place when the component starts and
    // shows the fill level. The grains are stopped and cleared first, so that playing later proves
    // the container started them.
    void SetUp() override {
        LabTest::SetUp();
        auto& jar = GameObject::Create("Jar");
        jar.SetActive(false);
        container = &jar.AddComponent<PowderContainer>();
        container->powderRenderer = &GameObject::Create("Powder", jar).AddComponent<engine::MeshRenderer>();
        grains = &GameObject::Create("Grains").AddComponent<engine::ParticleSystem>();
        grains->Stop(true, engine::ParticleSystemStopBehavior::StopEmittingAndClear);
        container->grainParticles = grains;
        mouth = &GameObject::Create("Mouth", jar).transform();
        // The mouth is a child one unit above the jar's origin, so tilting the jar swings it to a
        // new place that the grains have to follow.
        mouth->SetLocalPosition(Vector3(0, 1, 0));
        container->pourPoint = mouth;
        jar.SetActive(true);
        Step();
    }
    void Tilt(float degrees) { container->transform().SetRotation(engine::Quaternion::Euler(0, 0, degrees)); }
    // Reads the level back from the renderer's property block, which is where the container writes
    // it.
    float Shown() const {
        engine::MaterialPropertyBlock block;
        container->powderRenderer->GetPropertyBlock(block);
        return block.GetFloat("_FillLevel");
    }

    PowderContainer* container = nullptr;
    engine::ParticleSystem* grains = nullptr;
    engine::Transform* mouth = nullptr;
};

TEST_F(PowderContainerTest, HalfWayBetweenItsAnglesItPoursAtHalfRateAndEmptiesIn12Seconds) {
    EXPECT_FLOAT_EQ(Shown(), 1);
    // Exactly at the start angle the pour fraction is 0, so a whole second takes nothing away.
    Tilt(35);
    Advance(1);
    EXPECT_FLOAT_EQ(container->fillLevel, 1) << "not at the start angle itself";
    EXPECT_FALSE(grains->isPlaying());

    // Half way from 35 to 80 degrees: (57.5 - 35) / 45 = 0.5, which gives half the full emission
    // rate of 120.
    Tilt(57.5f);
    Step();
    EXPECT_TRUE(grains->isPlaying());
    EXPECT_NEAR(grains->emission().rateOverTime.constant, 60, 1e-3f);
    EXPECT_NEAR((grains->transform().position() - mouth->position()).magnitude(), 0, 1e-5f);
    // With the step above, about 6 s of pouring at 1/12 per second leave half the powder.
    Advance(5.99);
    EXPECT_NEAR(container->fillLevel, 0.5f, 1e-3f);
    EXPECT_NEAR(Shown(), container->fillLevel, 1e-6f);
    Advance(6.01);
    EXPECT_FLOAT_EQ(container->fillLevel, 0);
    // The frame that reaches zero still counts as pouring. The grains are stopped by the next
    // update, which finds the level at 0.
    Step();
    EXPECT_FLOAT_EQ(grains->emission().rateOverTime.constant, 0) << "empty: the grains stop";
    EXPECT_FALSE(grains->isEmitting());

    container->Refill();
    EXPECT_FLOAT_EQ(Shown(), 1);
    // Set upright before any time passes, as the refilled jar would otherwise start to pour again
    // from its old tilt.
    Tilt(0);
    Advance(1);
    EXPECT_FLOAT_EQ(container->fillLevel, 1) << "upright it keeps its powder";
}

}  // namespace
}  // namespace lab::chemistry_biology_earth
