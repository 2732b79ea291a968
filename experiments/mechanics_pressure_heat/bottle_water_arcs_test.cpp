/*
 * Checks the jets through what the scene shows: the number and place of each line's points, its
 * width, and whether the splashes play. The fixture builds the bottle inactive, so tests set
 * fields first and then call Enable, which activates it and runs one frame. Enabling hides the
 * jets, so tests of shape and point count call ResetToIdle to have them drawn whole. Timed tests
 * stop a little before and after each expected moment, leaving room for the length of a frame.
 */
#include "experiments/mechanics_pressure_heat/bottle_water_arcs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "testing/lab_test.h"

namespace lab::mechanics_pressure_heat {
namespace {

using engine::GameObject;
using engine::Vector3;
using Jet = BottleWaterArcs::WaterJet;

// A bottle at the origin with three jets whose holes stand one above the other and whose landing
// points lie farther out the lower the hole; each jet has a line and a splash.
class BottleWaterArcsTest : public lab::testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        bottle = &GameObject::Create("Bottle");
        bottle->SetActive(false);
        arcs = &bottle->AddComponent<BottleWaterArcs>();
        Jet* jets[] = {&arcs->jet1, &arcs->jet2, &arcs->jet3};
        for (int k = 0; k < 3; ++k) {
            auto& hole = GameObject::Create("Hole").transform();
            hole.SetParent(&bottle->transform(), false);
            hole.SetLocalPosition({0, 1.0f - 0.25f * k, 0});
            auto& landing = GameObject::Create("Landing").transform();
            landing.SetParent(&bottle->transform(), false);
            landing.SetLocalPosition({0.5f + 0.25f * k, 0, 0});
            jets[k]->startPoint = &hole;
            jets[k]->endPoint = &landing;
            // The lines are not children of the bottle, so its scale reaches their width only
            // through the component's own arithmetic.
            lines.push_back(&GameObject::Create("Line").AddComponent<engine::LineRenderer>());
            lines.back()->widthMultiplier = 0.1f;
            jets[k]->jetLine = lines.back();
            splashes.push_back(&GameObject::Create("Splash").AddComponent<engine::ParticleSystem>());
            // Kept from playing by themselves, so a playing splash can only mean that the sequence
            // reached the end of its jet.
            splashes.back()->main().playOnAwake = false;
            jets[k]->impactParticle = splashes.back();
        }
    }

    void Enable() {
        bottle->SetActive(true);
        Step();
    }

    void SetScale(float s) { bottle->transform().SetLocalScale(Vector3::one() * s); }

    std::vector<int> Points() const {
        return {lines[0]->positionCount(), lines[1]->positionCount(), lines[2]->positionCount()};
    }

    GameObject* bottle = nullptr;
    BottleWaterArcs* arcs = nullptr;
    std::vector<engine::LineRenderer*> lines;
    std::vector<engine::ParticleSystem*> splashes;
};

TEST_F(BottleWaterArcsTest, ThePointCountFollowsTheBottlesMeanWorldScale) {
    struct Case {
        Vector3 scale;
        int samples, minSamples;
        float low, full;
        int points;
    };
    // Read as scale, samples, minSamples, low, full, expected points. For the 10.5 case the scale
    // 0.5 lies midway between 0 and 1, so the count is midway between 10 and 11 and goes to 10;
    // midway between 11 and 12 goes to 12.
    const Case cases[] = {
        {Vector3::one() * 0.3f, 24, 10, 0.3f, 1, 10},
        {Vector3::one() * 0.1f, 24, 10, 0.3f, 1, 10},
        {Vector3::one() * 0.65f, 24, 10, 0.3f, 1, 17},
        {Vector3::one(), 24, 10, 0.3f, 1, 24},
        {Vector3::one() * 3, 24, 10, 0.3f, 1, 24},
        {{-0.3f, 0.3f, -0.3f}, 24, 10, 0.3f, 1, 10},  // mirrored axes count by their size
        {{0.3f, 0.3f, 1.35f}, 24, 10, 0.3f, 1, 17},   // the mean of the three axes
        {Vector3::one() * 0.5f, 11, 10, 0, 1, 10},    // 10.5: halves to the even neighbour
        {Vector3::one() * 0.5f, 12, 11, 0, 1, 12},    // 11.5
        {Vector3::one() * 0.5f, 24, 10, 1, 1, 10},    // one quality scale: the fewest points
        {Vector3::one(), 1, 0, 0.3f, 1, 2},           // never fewer than two points
        {Vector3::one(), 8, 30, 0.3f, 1, 8},          // the fewest never above the most
    };
    Enable();
    arcs->ResetToIdle();
    for (const Case& c : cases) {
        bottle->transform().SetLocalScale(c.scale);
        arcs->samples = c.samples;
        arcs->minSamples = c.minSamples;
        arcs->lowQualityScale = c.low;
        arcs->fullQualityScale = c.full;
        EXPECT_EQ(arcs->PointCount(), c.points) << c.scale.x << " " << c.scale.z << " " << c.samples;
        // PointCount answers from the present scale at once, but the lines follow only when the
        // next frame draws them.
        Step();
        EXPECT_EQ(Points(), std::vector<int>(3, c.points)) << "every jet whole, every frame";
        for (const engine::LineRenderer* line : lines)
            for (const Vector3& p : line->positions()) ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    }
}

TEST_F(BottleWaterArcsTest, AJetIsACurveFromItsHoleOutAndDownToItsLandingPoint) {
    arcs->samples = arcs->minSamples = 3;
    arcs->jet2.jetLine = nullptr;
    // Taken before Enable, whose first draw would already change the line if the jet were not
    // passed over.
    const int untouched = lines[1]->positionCount();
    Enable();
    arcs->ResetToIdle();
    bottle->transform().SetPosition({1, 2, 0});
    Step();
    // P0 (1, 3), P1 = P0 + 0.6 of the horizontal run at P0's height (1.3, 3), P2 = P3 (1.5, 2).
    ASSERT_EQ(lines[0]->positionCount(), 3);
    EXPECT_EQ(lines[0]->GetPosition(0), Vector3(1, 3, 0));
    // Three points put this one at t = 0.5, with weights 1/8, 3/8, 3/8, 1/8. P0 and P1 share the
    // height 3 and P2 and P3 the height 2, giving 2.5; x is 1 + 0.1125 + 0.25 = 1.3625.
    EXPECT_EQ(lines[0]->GetPosition(1), Vector3(1 + 0.375f * 0.3f + 0.5f * 0.5f, 2.5f, 0));
    EXPECT_EQ(lines[0]->GetPosition(2), Vector3(1.5f, 2, 0));
    EXPECT_EQ(lines[1]->positionCount(), untouched) << "a jet without its line is passed over";

    arcs->jet1.power = 7;
    Step();
    // Held to 1, the power puts P1 above the landing point at x 1.5: 1 + 0.375 x 0.5 + 0.5 x 0.5 =
    // 1.4375.
    EXPECT_EQ(lines[0]->GetPosition(1), Vector3(1.4375f, 2.5f, 0)) << "a power above 1 carries the whole run";
    arcs->jet1.endPoint->SetPosition({1, 0, 0});
    Step();
    EXPECT_EQ(lines[0]->GetPosition(1), Vector3(1, 1.5f, 0)) << "straight down: no run to carry";
}

TEST_F(BottleWaterArcsTest, TheLineKeepsItsWidthRelativeToTheBottle) {
    // Scaled before the first draw, so the width is captured at 0.5: 0.1 / 0.5 = 0.2 per unit, and
    // 0.2 x 0.25 = 0.05 below.
    SetScale(0.5f);
    Enable();
    EXPECT_FLOAT_EQ(lines[0]->widthMultiplier, 0.1f);
    SetScale(0.25f);
    Step();
    EXPECT_FLOAT_EQ(lines[0]->widthMultiplier, 0.05f);
    lines[0]->widthMultiplier = 0.3f;
    // Captures the new width at the scale still in force: 0.3 / 0.25 = 1.2 per unit, hence 1.2 x
    // 0.5 = 0.6 after the next change. Without it the next draw would overwrite the 0.3.
    arcs->RecaptureWidths();
    SetScale(0.5f);
    Step();
    EXPECT_FLOAT_EQ(lines[0]->widthMultiplier, 0.6f) << "the width taken again at the present scale";
}

TEST_F(BottleWaterArcsTest, TheJetsAreRevealedOneAfterTheOtherEachEndingInASplash) {
    Enable();
    EXPECT_EQ(Points(), (std::vector<int>{0, 0, 0})) << "hidden until the sequence starts";
    arcs->TriggerSequence();
    Advance(0.28);
    EXPECT_EQ(Points(), (std::vector<int>{0, 0, 0})) << "the start delay";
    Advance(0.05);
    EXPECT_GE(lines[0]->positionCount(), 1);
    EXPECT_LE(lines[0]->positionCount(), 3);
    // 0.28 + 0.05 + 0.4 = 0.73 s, just short of the whole jet.
    Advance(0.4);
    EXPECT_LT(lines[0]->positionCount(), 24);
    EXPECT_FALSE(splashes[0]->isPlaying());
    // Whole at 0.3 + 23 x 0.02 = 0.76 s, splashing; the next jet 0.15 s after.
    Advance(0.05);
    EXPECT_EQ(Points(), (std::vector<int>{24, 0, 0}));
    EXPECT_TRUE(splashes[0]->isPlaying());
    Advance(0.1);
    EXPECT_EQ(lines[1]->positionCount(), 0);
    Advance(0.05);
    EXPECT_GE(lines[1]->positionCount(), 1);
    // Now 1.48 s: the second jet began at 0.76 + 0.15 = 0.91 s and was whole 0.46 s later, at 1.37
    // s. The third starts at about 1.52 s, so the sequence is still running.
    Advance(0.55);
    EXPECT_EQ(lines[1]->positionCount(), 24);
    EXPECT_TRUE(splashes[1]->isPlaying());
    EXPECT_TRUE(arcs->IsSequenceRunning());
    Advance(0.7);
    EXPECT_EQ(Points(), (std::vector<int>{24, 24, 24}));
    EXPECT_TRUE(splashes[2]->isPlaying());
    EXPECT_FALSE(arcs->IsSequenceRunning());
}

TEST_F(BottleWaterArcsTest, ARestartBeginsFromNothingWithTheSplashesCleared) {
    Enable();
    arcs->TriggerSequence();
    // At 1 s the first jet is whole and the second is part-way, so the restart has both states to
    // undo.
    Advance(1.0);
    ASSERT_EQ(lines[0]->positionCount(), 24);
    ASSERT_GT(lines[1]->positionCount(), 0);
    // Gives the splash live particles, so the count of 0 after the restart shows them cleared and
    // not just no longer emitted.
    splashes[0]->Emit(5);
    arcs->TriggerSequence();
    EXPECT_TRUE(splashes[0]->isStopped());
    EXPECT_EQ(splashes[0]->particleCount(), 0);
    Step();
    EXPECT_EQ(Points(), (std::vector<int>{0, 0, 0}));
    // Still short of the 0.76 s a fresh first jet needs, but long enough for the old second jet to
    // have grown had its routine gone on.
    Advance(0.7);
    EXPECT_LT(lines[0]->positionCount(), 24);
    EXPECT_EQ(lines[1]->positionCount(), 0) << "the first run's second jet does not go on";
    Advance(0.1);
    EXPECT_EQ(lines[0]->positionCount(), 24);
}

TEST_F(BottleWaterArcsTest, WithoutARevealIntervalEachJetIsDrawnWholeAtOnce) {
    arcs->pointRevealInterval = 0;
    Enable();
    arcs->TriggerSequence();
    // With no waits between points the jets appear at about 0.3, 0.45 and 0.6 s, and each check
    // falls just after one of them.
    Advance(0.32);
    EXPECT_EQ(Points(), (std::vector<int>{24, 0, 0}));
    EXPECT_TRUE(splashes[0]->isPlaying());
    Advance(0.15);
    EXPECT_EQ(Points(), (std::vector<int>{24, 24, 0}));
    Advance(0.15);
    EXPECT_EQ(Points(), (std::vector<int>{24, 24, 24}));
}

TEST_F(BottleWaterArcsTest, ResetToIdleDrawsTheJetsWholeAndLeavesTheSplashes) {
    Enable();
    arcs->TriggerSequence();
    // Between the first splash at 0.76 s and the second jet's start at 0.91 s, so one splash is
    // playing and two are still to come.
    Advance(0.85);
    ASSERT_TRUE(splashes[0]->isPlaying());
    arcs->ResetToIdle();
    EXPECT_FALSE(arcs->IsSequenceRunning());
    Step();
    EXPECT_EQ(Points(), (std::vector<int>{24, 24, 24}));
    EXPECT_TRUE(splashes[0]->isPlaying());
    Advance(2);
    EXPECT_FALSE(splashes[1]->isPlaying()) << "the sequence stopped";
}

TEST_F(BottleWaterArcsTest, TheStartControlRunsTheBottleAndReportsFiveSecondsLater) {
    auto& controllerObject = GameObject::Create("WaterPressure");
    auto& controller = controllerObject.AddComponent<WaterPressureController>();
    auto& animator = GameObject::Create("BottleModel").AddComponent<engine::Animator>();
    // Starts disabled, so the check below shows that the controller itself switched it on.
    animator.SetEnabled(false);
    auto& highlight = GameObject::Create("Highlight");
    const auto objective = std::make_shared<framework::ObjectiveID>();
    controller._bottleWaterArcs = arcs;
    controller._animator = &animator;
    controller._highlight = &highlight;
    controller._startWaterSequenceObjectiveID = objective;
    std::vector<float> delays;
    framework::QuestEventManager::DoneTheObjectiveWithDelay.Add([&](auto id, float delay) {
        if (id == objective) delays.push_back(delay);
    });
    Enable();
    controller.StartWaterSequence();
    EXPECT_TRUE(animator.enabled());
    EXPECT_FALSE(highlight.activeSelf());
    EXPECT_TRUE(arcs->IsSequenceRunning());
    // No time is advanced after the call: the objective is reported at once, with the five seconds
    // as its argument.
    EXPECT_EQ(delays, std::vector<float>{5});
}

}  // namespace
}  // namespace lab::mechanics_pressure_heat
