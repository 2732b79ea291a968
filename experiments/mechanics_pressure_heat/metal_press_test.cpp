/*
 * Checks that a part's level, its material value and its blend shape weight move together, that
 * levels stay within their limits, and that a press lacking its renderer or enough shapes switches
 * itself off. The fixture holds the press disabled until Begin, so each test can first change
 * levels, step, mesh or renderer. The last test covers the hammer target, which shares nothing
 * with the press.
 */
#include "experiments/mechanics_pressure_heat/metal_press.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/object.h"
#include "engine/render/mesh.h"
#include "experiments/mechanics_pressure_heat/hammer_target.h"
#include "testing/lab_test.h"

namespace lab::mechanics_pressure_heat {
namespace {

using engine::GameObject;

// Only the first vertex moves in each dent; the tests depend on the number of shapes and their
// weights, not on the look of the plate.
std::shared_ptr<engine::Mesh> PlateWithDents(int dents) {
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}});
    mesh->SetTriangles({0, 1, 2});
    for (int i = 0; i < dents; ++i)
        mesh->AddBlendShapeFrame("Dent" + std::to_string(i + 1), 100.0f,
                                 {{0, -0.1f, 0}, {0, 0, 0}, {0, 0, 0}});
    return mesh;
}

// A press over a model of three dents.
class MetalPressTest : public lab::testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        auto& model = GameObject::Create("Plate");
        renderer = &model.AddComponent<engine::SkinnedMeshRenderer>();
        renderer->SetSharedMesh(PlateWithDents(3));
        renderer->SetSharedMaterial(asset);
        press = &model.AddComponent<MetalPress>();
        // Disabling the press before any frame runs holds back its Start until Begin enables it
        // and steps.
        press->SetEnabled(false);
        press->myRenderer = renderer;
    }
    void Begin() {
        press->SetEnabled(true);
        Step();
    }
    float M(int part) const { return press->materialInstance->GetFloat("_M" + std::to_string(part)); }

    std::shared_ptr<engine::Material> asset = std::make_shared<engine::Material>();
    engine::SkinnedMeshRenderer* renderer = nullptr;
    MetalPress* press = nullptr;
};

TEST_F(MetalPressTest, ThePartsStartFromTheirLevelsOnTheRenderersOwnMaterial) {
    // One level lies inside the range, one above and one below, so they start as 30, 100 and 0,
    // and the first two material values as 0.3 and 1.
    press->pressLevel = {30.0f, 150.0f, -5.0f};
    Begin();
    EXPECT_EQ(press->materialInstance, renderer->material()) << "the renderer's own instance";
    EXPECT_NE(press->materialInstance, asset) << "not the shared asset";
    EXPECT_EQ(asset->GetFloat("_M1"), 0.0f);
    EXPECT_FLOAT_EQ(press->pressLevel[1], 100.0f) << "within 0..maxPress";
    EXPECT_FLOAT_EQ(press->pressLevel[2], 0.0f);
    EXPECT_FLOAT_EQ(M(1), 0.3f);
    EXPECT_FLOAT_EQ(M(2), 1.0f);
    EXPECT_FLOAT_EQ(renderer->GetBlendShapeWeight(0), 30.0f);
    EXPECT_FLOAT_EQ(renderer->GetBlendShapeWeight(1), 100.0f);
}

TEST_F(MetalPressTest, APressDeepensItsPartUntilTheHighestLevel) {
    press->pressStep = 30.0f;
    Begin();
    press->PressAPart(2);
    EXPECT_FLOAT_EQ(press->pressLevel[1], 30.0f);
    EXPECT_FLOAT_EQ(renderer->GetBlendShapeWeight(1), 30.0f) << "part 2 is blend shape 1";
    EXPECT_FLOAT_EQ(M(2), 0.3f);
    EXPECT_FLOAT_EQ(press->pressLevel[0], 0.0f) << "the others stay";
    // The level goes 30, 60, 90, then 120 clamped to 100; the fifth press starts at 100, is let
    // through and is clamped again.
    for (int i = 0; i < 5; ++i) press->PressAPart(1);
    EXPECT_FLOAT_EQ(press->pressLevel[0], 100.0f) << "stops at 100";
    EXPECT_FLOAT_EQ(M(1), 1.0f);
    EXPECT_FLOAT_EQ(renderer->GetBlendShapeWeight(0), 100.0f);

    press->PressAPart(0);
    press->PressAPart(4);
    EXPECT_FLOAT_EQ(press->pressLevel[2], 0.0f) << "parts 0 and 4 do nothing";
    EXPECT_FLOAT_EQ(renderer->GetBlendShapeWeight(2), 0.0f);
}

TEST_F(MetalPressTest, TheDefaultStepTakesAThousandPressesToFlattenAPart) {
    Begin();
    press->PressAPart(3);
    EXPECT_FLOAT_EQ(press->pressLevel[2], 0.1f);
    // With the press above this makes 1101 steps of 0.1, about 110 in sum. The surplus covers
    // float rounding, so the clamp decides the final level.
    for (int i = 0; i < 1100; ++i) press->PressAPart(3);
    EXPECT_FLOAT_EQ(press->pressLevel[2], 100.0f);
}

TEST_F(MetalPressTest, AModelWithTwoBlendShapesSaysSoAndSwitchesThePressOff) {
    ExpectError("PressMetal Work with 3 BlendShapes, this model have not enough BlendShapes");
    // The mesh is swapped before Begin because the shapes are counted once, in Start.
    renderer->SetSharedMesh(PlateWithDents(2));
    Begin();
    EXPECT_FALSE(press->enabled());
    press->PressAPart(1);
    EXPECT_FLOAT_EQ(press->pressLevel[0], 0.0f) << "a press that is off takes no press";
}

TEST_F(MetalPressTest, APressWithoutItsRendererSaysSoAndSwitchesOff) {
    ExpectError("MetalPress: the model renderer is missing");
    press->myRenderer = nullptr;
    Begin();
    EXPECT_FALSE(press->enabled());
    press->PressAPart(1);
    EXPECT_FLOAT_EQ(press->pressLevel[0], 0.0f);
}

TEST_F(MetalPressTest, AHammeredTargetRaisesItsEventThenBringsTheHammerOntoItself) {
    auto& spot = GameObject::Create("Target");
    spot.transform().SetPosition({1, 2, 3});
    auto& target = spot.AddComponent<HammerTarget>();
    auto& hammer = GameObject::Create("Hammer").transform();
    target.hammerTransform = &hammer;
    // The listener copies the hammer's position while the event is being raised. Starting from -1
    // keeps an event that never came from passing as one heard at the origin.
    engine::Vector3 heardAt{-1, -1, -1};
    target.hammeredEvent.AddListener([&] { heardAt = hammer.position(); });
    target.HammerMe();
    EXPECT_EQ(heardAt, engine::Vector3(0, 0, 0)) << "the event comes first";
    EXPECT_EQ(hammer.position(), engine::Vector3(1, 2, 3));

    target.hammerTransform = nullptr;
    int heard = 0;
    target.hammeredEvent.AddListener([&] { ++heard; });
    target.HammerMe();
    EXPECT_EQ(heard, 1) << "without a hammer the event still comes";
}

}  // namespace
}  // namespace lab::mechanics_pressure_heat
