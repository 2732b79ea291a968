/*
 * Builds a small scene in code and checks the drop schedule by when and how often the bottom layer
 * grows. SetUp leaves the root inactive, so a test can change the manager's fields first; Run then
 * activates it and steps one frame. Landings steps on from there and turns each growth of the
 * bottom list into a time, which the tests compare with the delay and interval to within 0.03 s.
 */
#include "experiments/chemistry_biology_earth/green_layers_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/serial/json_model.h"
#include "testing/lab_test.h"

namespace lab::chemistry_biology_earth {
namespace {

using engine::GameObject;
using engine::Vector3;

// Without the collider the template drives the warning test; the manager's other needs are the
// same in both forms.
std::shared_ptr<engine::Template> GreenTemplate(bool withCollider = true) {
    engine::Json components = engine::Json::array();
    if (withCollider) components.push_back({{"type", "SphereCollider"}});
    engine::Json root = {{"name", "Green"}, {"components", components}};
    return std::make_shared<engine::Template>(engine::Json{{"objects", engine::Json::array({root})}});
}

// The manager at its defaults with manual layers at 2 and -2; drops land within a frame unless a
// test slows them.
class GreenLayersTest : public testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        root = &GameObject::Create("Layers");
        root->SetActive(false);
        manager = &root->AddComponent<GreenLayersManager>();
        manager->autoFromBlueObjects = false;
        manager->particleTemplate = GreenTemplate();
        // At 1000 units a second the 4 units between the layers take 0.004 s, so a landing time
        // can stand for the drop time.
        manager->transferMoveSpeed = 1000;
    }

    GreenLayersManager& Run() {
        root->SetActive(true);
        Step();
        return *manager;
    }

    // The times at which the bottom layer grew, until `until` s of scene time.
    std::vector<double> Landings(double until) {
        // Two landings in one frame give two entries with the same time. Counting starts from the
        // list's size on entry, so a second call reports new landings only.
        std::vector<double> at;
        std::size_t below = manager->bottomParticles.size();
        while (engine::Time::time() < until) {
            Step();
            for (std::size_t n = below; n < manager->bottomParticles.size(); ++n)
                at.push_back(engine::Time::time());
            below = manager->bottomParticles.size();
        }
        return at;
    }

    GameObject* root = nullptr;
    GreenLayersManager* manager = nullptr;
};

TEST_F(GreenLayersTest, TwentyDropsOneEveryIntervalAfterTheDelay) {
    auto& m = Run();
    EXPECT_EQ(m.topParticles.size(), 40u);
    EXPECT_EQ(m.bottomParticles.size(), 30u);
    // The last of 20 drops is due at 1.5 + 19 x 1.2 = 24.3 s, so 26 s also shows that no
    // twenty-first follows.
    const std::vector<double> landed = Landings(26);
    ASSERT_EQ(landed.size(), 20u);
    EXPECT_NEAR(landed.front(), 1.5, 0.03);
    EXPECT_NEAR(landed.back(), 1.5 + 19 * 1.2, 0.03);
    EXPECT_EQ(m.bottomParticles.size(), 50u);
    EXPECT_EQ(m.topParticles.size(), 20u);
    EXPECT_FALSE(m.runningTransfer.IsRunning()) << "the schedule ended";
}

TEST_F(GreenLayersTest, StartTransferMidScheduleEndsItAndDropsItsOwnCountAtOnce) {
    auto& m = Run();
    std::vector<double> landed = Landings(4.0);
    ASSERT_EQ(landed.size(), 3u) << "at 1.5, 2.7 and 3.9 s";
    m.StartTransfer(5);
    const double started = engine::Time::time();
    // Five drops need only 4 x 1.2 = 4.8 s. Had the old schedule gone on, its drops from 5.1 s
    // onwards would land in these 10 s too and push the count above five.
    landed = Landings(started + 10);
    ASSERT_EQ(landed.size(), 5u) << "the old schedule stopped";
    EXPECT_NEAR(landed.front(), started, 0.03) << "the first drop at once";
    EXPECT_NEAR(landed.back(), started + 4 * 1.2, 0.03);
}

TEST_F(GreenLayersTest, MoreDropsThanTopParticlesEndWithAnEmptyTopLayer) {
    // The default total stays at 20, so the schedule runs out of particles after three drops: 30 +
    // 3 = 33 below.
    manager->topCount = 3;
    manager->transferInterval = 0.1f;
    auto& m = Run();
    Advance(3);
    EXPECT_TRUE(m.topParticles.empty());
    EXPECT_EQ(m.bottomParticles.size(), 33u);
}

TEST_F(GreenLayersTest, AFallOfFourUnitsTakesAboutOnePointSixSeconds) {
    // A fall of 4 units at 2.5 units a second lasts 1.6 s, long enough to catch a particle on its
    // way.
    manager->transferMoveSpeed = 2.5f;
    auto& m = Run();
    Advance(1.5);
    GreenParticle* falling = nullptr;
    // A falling particle is still in the top list, so that is where to look for it.
    for (const auto& ref : m.topParticles)
        if (ref->transferring) falling = ref.Get();
    ASSERT_NE(falling, nullptr);
    const double start = engine::Time::time();
    ASSERT_TRUE(RunUntil([&] { return !falling->transferring; }, 3));
    EXPECT_NEAR(engine::Time::time() - start, 1.6, 0.03);
    EXPECT_FLOAT_EQ(falling->anchorLocalPos.y, -2) << "its landing point is its new anchor";
}

TEST_F(GreenLayersTest, AJigglingParticleStaysNearItsAnchor) {
    // With no drops, jiggling is the only thing that moves a particle.
    manager->startTransferOnPlay = false;
    manager->wanderAmplitude = 4;
    auto& m = Run();
    for (int frame = 0; frame < 300; ++frame) {
        Step();
        // Amplitude 4 allows 0.025 x 4 = 0.1 to either side. The box reaches 6 from its centre, so
        // an anchor within 5.9 never brings the clamp into play. Height varies by half the
        // vertical jitter, 0.04, about the layer at 2.
        for (const auto& ref : m.topParticles) {
            // A spawn's jitter may put the anchor outside the box, whose clamp then holds the particle.
            if (std::fabs(ref->anchorLocalPos.x) > 5.9f || std::fabs(ref->anchorLocalPos.z) > 5.9f) continue;
            const Vector3 p = ref->transform().localPosition();
            ASSERT_LE(std::fabs(p.x - ref->anchorLocalPos.x), 0.025f * 4 + 1e-5f);
            ASSERT_LE(std::fabs(p.z - ref->anchorLocalPos.z), 0.025f * 4 + 1e-5f);
            ASSERT_LE(std::fabs(p.y - 2), 0.08f / 2 + 1e-5f);
        }
    }
}

TEST_F(GreenLayersTest, AScaleChangeInTheDelayStartsTheDelayOver) {
    auto& reference = GameObject::Create("Model", *root);
    manager->scaleReference = &reference.transform();
    auto& m = Run();
    Advance(1);
    const GreenParticle* first = m.topParticles.front().Get();
    reference.transform().SetLocalScale(Vector3(2, 2, 2));
    // The manager sees the new scale on a later frame, so the rebuild is taken to be 0.01 s away.
    // The window of 1.6 s then holds the first drop at 1.5 s but not the second at 2.7 s, and it
    // also covers the moment when the old delay would have ended.
    const double rebuilt = engine::Time::time() + 0.01;
    const std::vector<double> landed = Landings(rebuilt + 1.6);
    EXPECT_NE(m.topParticles.front().Get(), first) << "respawned";
    EXPECT_EQ(m.topLayerY, 4);
    EXPECT_FLOAT_EQ(m.wanderAmplitude, 2);
    ASSERT_EQ(landed.size(), 1u) << "nothing dropped at the old delay's end";
    EXPECT_NEAR(landed.front(), rebuilt + 1.5, 0.03);
}

TEST_F(GreenLayersTest, ATemplateWithoutAColliderWarnsOnceAndStillRuns) {
    manager->particleTemplate = GreenTemplate(false);
    // All 70 spawned particles lack a collider, yet the log holds one warning.
    auto& m = Run();
    EXPECT_EQ(m.topParticles.size(), 40u);
    EXPECT_EQ(log().Count(engine::LogLevel::Warning, "the particle template has no collider"), 1u);
}

TEST_F(GreenLayersTest, SpawnedParticlesAreTriggersOnTheirLayers) {
    auto& m = Run();
    // A particle spawned below has the bottom layer's height as its anchor from the start, without
    // a drop.
    const GreenParticle& p = *m.bottomParticles.front();
    EXPECT_TRUE(p.GetComponent<engine::Collider>()->isTrigger());
    EXPECT_FLOAT_EQ(p.anchorLocalPos.y, -2);
    EXPECT_EQ(p.CurrentLayer, GreenParticle::Layer::Bottom);
}

}  // namespace
}  // namespace lab::chemistry_biology_earth
