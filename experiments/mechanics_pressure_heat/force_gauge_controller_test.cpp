/*
 * Puts one gauge through pulls, releases and resets, and checks its force, its readout and the
 * parts it moves. The fixture wires up the hook, followers, indicators and edge counters; each
 * test then places the hook with HookAt, which also runs the frame that measures it, and reads the
 * results back in bench units. With the default light profile (50 per unit, 20 N static, 18 N
 * kinetic) the block breaks loose at 20 / 50 = 0.4, and the distances are chosen around that.
 */
#include "experiments/mechanics_pressure_heat/force_gauge_controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/mesh_collider.h"
#include "testing/lab_test.h"

namespace lab::mechanics_pressure_heat {
namespace {

using engine::GameObject;
using engine::Vector3;

// Tolerance for positions, scales and fill. Force checks mostly allow 1e-3 instead, because the
// spring constant of 50 or 100 multiplies any rounding error in the position.
constexpr float kNear = 1e-4f;

// A bench under a "3D Object" root that is moved, turned and scaled, so every reading must come
// from the reference space: the hook the student drags, the gauge body that follows it, the block
// that slides past the threshold, the spring and the collider whose centre follows the body. The
// hook is pulled along the bench's -x.
class ForceGaugeTest : public lab::testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        space = &GameObject::Create("3D Object").transform();
        space->SetPosition({1, 0, 2});
        space->SetEulerAngles({0, 90, 0});
        space->SetLocalScale(Vector3::one() * 2);
        hook = &Part("Hook", {0, 0, 0});
        body = &Part("GaugeBody", {0.1f, 0, 0});
        block = &Part("Block", {0.5f, 0, 0});
        spring = &Part("Spring", {0.05f, 0, 0});
        auto& gaugeObject = Part("Gauge", {0, 0, 0}).gameObject();
        collider = &gaugeObject.AddComponent<engine::BoxCollider>();
        gauge = &gaugeObject.AddComponent<ForceGaugeController>();
        gauge->pullTransform = hook;
        gauge->pullFollowers.emplace_back().target = body;
        gauge->thresholdFollowers.emplace_back().target = block;
        gauge->springScaleFollowers.emplace_back().target = spring;
        gauge->resetObject = block;
        gauge->gaugeCollider = collider;
        gauge->colliderFollowTarget = body;
        // The needle and the two UI objects stay outside the bench, so its turn and scale do not
        // enter the angles read from them.
        needle = &GameObject::Create("Needle").transform();
        gauge->needleIndicator = needle;
        fill = &engine::CreateUiObject("Fill").AddComponent<engine::Image>();
        gauge->fillIndicator = fill;
        text = &engine::CreateUiObject("Value").AddComponent<engine::Text>();
        gauge->valueText = text;
        gauge->onThresholdCrossed.AddListener([this] { ++crossed; });
        gauge->onResetBelowThreshold.AddListener([this] { ++fellBack; });
        // Tests that never call BeginPull measure from the start taken in this frame, so the hook
        // must still be at its rest place here.
        Step();
    }

    // Parents first without keeping the world pose, then sets the position, so `local` is in bench
    // units whatever the root's scale.
    engine::Transform& Part(const char* name, Vector3 local) {
        engine::Transform& t = GameObject::Create(name).transform();
        t.SetParent(space, false);
        t.SetLocalPosition(local);
        return t;
    }

    Vector3 Local(const engine::Transform& t) const { return space->InverseTransformPoint(t.position()); }
    // The hook `d` along the pull direction from where it started, then one frame.
    void HookAt(float d) {
        hook->SetPosition(space->TransformPoint({-d, 0, 0}));
        Step();
    }
    // Euler angles come back within 0 to 360, so a needle turned to -72 reads 288 and is mapped
    // back: 288 - 360 = -72. Exactly 180 is left positive.
    float NeedleAngle() const {
        float z = needle->localEulerAngles().z;
        return z > 180 ? z - 360 : z;
    }

    engine::Transform* space = nullptr;
    engine::Transform* hook = nullptr;
    engine::Transform* body = nullptr;
    engine::Transform* block = nullptr;
    engine::Transform* spring = nullptr;
    engine::Transform* needle = nullptr;
    engine::BoxCollider* collider = nullptr;
    engine::Image* fill = nullptr;
    engine::Text* text = nullptr;
    ForceGaugeController* gauge = nullptr;
    // Both counters run on through a whole test, so expected values are totals, not counts per
    // step.
    int crossed = 0;
    int fellBack = 0;
};

// At d = 0.2 the force is 50 * 0.2 = 10 N. Against the full scale of 25 N that is 0.4, which gives
// the fill and a needle angle of 0.4 * -180 = -72.
TEST_F(ForceGaugeTest, BelowTheThresholdTheSpringReadsKTimesThePullAndEverythingFollows) {
    HookAt(0.2f);
    EXPECT_EQ(text->text(), "10.0 N");
    EXPECT_NEAR(NeedleAngle(), -72, 1e-3f);
    EXPECT_NEAR(fill->fillAmount(), 0.4f, kNear);
    EXPECT_FALSE(gauge->IsPastThreshold());
    EXPECT_NEAR(Local(*body).x, 0.1f - 0.2f, kNear) << "the body moves with the raw pull";
    EXPECT_NEAR(Local(*block).x, 0.5f, kNear) << "the block holds below the threshold";
    EXPECT_NEAR(spring->localScale().x, 0.8f, kNear) << "a pull along -x shrinks the spring's x";
    EXPECT_NEAR(collider->center().x, -0.2f, kNear) << "the collider's centre keeps with the body";
    EXPECT_EQ(crossed, 0);
}

// One hook position and the state expected after its frame; the two edge counts are totals since
// the test began.
struct Reading {
    float d;
    float force;
    bool past;
    int crossed;
    int fellBack;
    const char* why;
};

// The rows depend on their order, because the slide reached at 0.7 (0.7 - 0.4 = 0.3) carries over
// to the later ones. The spring then holds d - 0.3 of its 0.4 stretch: at 0.5 the force is 18 *
// 0.2 / 0.4 = 9, at 0.35 it is 18 * 0.05 / 0.4 = 2.25, and at 0.2 it stops at zero. The
// past-threshold state compares the raw pull with 0.4 instead, so it is still true at 0.5, where
// the spring is half slack.
TEST_F(ForceGaugeTest, PastTheThresholdTheBlockSlidesAndEasingOffGoesSlackInProportion) {
    const Reading readings[] = {
        {0.39f, 19.5f, false, 0, 0, "50 d just below 0.4"},
        {0.4f, 18, true, 1, 0, "the block breaks loose: the kinetic force"},
        {0.45f, 18, true, 1, 0, "crossed once, not again"},
        {0.7f, 18, true, 1, 0, "the block slid 0.3 with the pull"},
        {0.5f, 9, true, 1, 0, "slack 0.2 of 0.4"},
        {0.35f, 2.25f, false, 1, 1, "below the threshold again, raised once"},
        {0.2f, 0, false, 1, 1, "slack at the block"},
        {0.7f, 18, true, 2, 1, "out again to the peak plus the threshold"},
    };
    for (const Reading& r : readings) {
        HookAt(r.d);
        EXPECT_NEAR(gauge->CurrentForce(), r.force, 1e-3f) << "d = " << r.d << ": " << r.why;
        EXPECT_EQ(gauge->IsPastThreshold(), r.past) << "d = " << r.d;
        EXPECT_EQ(crossed, r.crossed) << "d = " << r.d;
        EXPECT_EQ(fellBack, r.fellBack) << "d = " << r.d;
    }
    EXPECT_NEAR(Local(*block).x, 0.5f - 0.3f, kNear) << "the block stays where it slid";
    EXPECT_NEAR(spring->localScale().x, 0.6f, kNear) << "the spring stretches to the threshold only";
}

// The threshold of 40 N keeps the spring regime going at 100 * 0.3 = 30 N, above the display's 25
// N. Only the needle and fill are limited to the scale.
TEST_F(ForceGaugeTest, AForceOverFullScaleStopsTheNeedleButTheTextShowsIt) {
    gauge->lightMassProfile = {100, 40, 30};
    HookAt(0.3f);
    EXPECT_EQ(text->text(), "30.0 N");
    // -180 and 180 are the same orientation and the helper may return either, so only the size is
    // compared.
    EXPECT_NEAR(std::fabs(NeedleAngle()), 180, 1e-3f) << "the needle at full scale, -180";
    EXPECT_EQ(fill->fillAmount(), 1.0f);
}

TEST_F(ForceGaugeTest, TheHookCannotBePushedBehindItsStartNorBehindTheSlidBlock) {
    gauge->BeginPull();
    HookAt(-0.1f);
    EXPECT_NEAR(Local(*hook).x, 0, kNear) << "back onto the start plane";
    HookAt(0.7f);
    ASSERT_NEAR(Local(*block).x, 0.2f, kNear);
    // Asks for x = -0.2, which lies behind the moved plane at -0.3. The clamp leaves the pull
    // equal to the slide, so no stretch and no force remain.
    HookAt(0.2f);
    EXPECT_NEAR(Local(*hook).x, -0.3f, kNear) << "the plane moved with the block's 0.3";
    EXPECT_NEAR(gauge->CurrentForce(), 0, kNear);

    gauge->preventReversePull = false;
    HookAt(-0.1f);
    EXPECT_NEAR(Local(*hook).x, 0.1f, kNear) << "without the rule the hook goes where it is put";
}

// The hook stops at 0.5 on its way back, with a slide of 0.3 behind it, so the force is 18 * 0.2 /
// 0.4 = 9 even though the display shows zero. The body is placed by the slide of 0.3, not by the
// raw pull of 0.5, which would put it at -0.4.
TEST_F(ForceGaugeTest, AfterReleaseTheReadoutRestsAtZeroWhileTheForceFollowsTheHook) {
    gauge->BeginPull();
    HookAt(0.7f);
    gauge->ReleasePull();
    EXPECT_EQ(text->text(), "18.0 N") << "nothing changes until the next frame";
    HookAt(0.5f);
    EXPECT_EQ(text->text(), "0.0 N");
    EXPECT_NEAR(NeedleAngle(), 0, 1e-3f);
    EXPECT_EQ(fill->fillAmount(), 0.0f);
    EXPECT_NEAR(gauge->CurrentForce(), 9, 1e-3f);
    EXPECT_NEAR(Local(*body).x, 0.1f - 0.3f, kNear) << "the body sits at the distance the block slid";
}

// The release at 0.2 becomes the new zero, so a hook at 0.3 counts as a pull of 0.1 and reads 50 *
// 0.1 = 5 N.
TEST_F(ForceGaugeTest, ReleasingWithoutReturnReZeroesAtTheReleasePoint) {
    gauge->returnToStartOnRelease = false;
    gauge->BeginPull();
    HookAt(0.2f);
    gauge->ReleasePull();
    HookAt(0.3f);
    EXPECT_NEAR(gauge->CurrentDisplacement(), 0.1f, kNear);
    EXPECT_EQ(text->text(), "5.0 N");
}

// The displacement stays 0.2 across the switch and only the constant changes: 50 * 0.2 = 10
// becomes 100 * 0.2 = 20. Both profiles break loose at 0.4, so 0.39 is below the threshold for
// either one.
TEST_F(ForceGaugeTest, TheHeavyProfileAppliesNextFrameWithoutReZeroing) {
    gauge->heavyMassProfile = {100, 40, 36};
    gauge->BeginPull();
    HookAt(0.2f);
    gauge->SetMassState(1);
    EXPECT_NEAR(gauge->CurrentForce(), 10, 1e-3f) << "not before the next frame";
    Step();
    EXPECT_NEAR(gauge->CurrentForce(), 20, 1e-3f);
    EXPECT_NEAR(gauge->CurrentDisplacement(), 0.2f, kNear);
    HookAt(0.39f);
    EXPECT_FALSE(gauge->IsPastThreshold()) << "the heavy block holds until 40 N / 100 = 0.4";
    EXPECT_NEAR(gauge->CurrentForce(), 39, 1e-3f);
    gauge->SetMassState(PulledMassState::LightMass);
    Step();
    EXPECT_NEAR(gauge->CurrentForce(), 19.5f, 1e-3f);
}

TEST_F(ForceGaugeTest, ResetObjectPutsTheBlockAtItsResetPointAndRaisesAfterTheReadoutIsZero) {
    engine::Transform& point = Part("ResetPoint", {0.8f, 0, 0.1f});
    point.SetLocalEulerAngles({0, 30, 0});
    gauge->resetPoint = &point;
    gauge->resetObjectRotation = true;
    std::string shownAtReset;
    // Captures the text while the event is being raised, which proves the readout was zeroed
    // before the listeners ran and not merely by the next frame.
    gauge->onObjectReset.AddListener([&] { shownAtReset = text->text(); });
    gauge->BeginPull();
    HookAt(0.7f);

    gauge->ResetObject();
    EXPECT_EQ(shownAtReset, "0.0 N");
    EXPECT_NEAR((Local(*block) - Vector3(0.8f, 0, 0.1f)).magnitude(), 0, kNear);
    EXPECT_NEAR(block->localEulerAngles().y, 30, 1e-3f);
    EXPECT_NEAR(Local(*hook).x, 0, kNear) << "the hook back at rest";
    EXPECT_NEAR(Local(*body).x, 0.1f, kNear);
    EXPECT_NEAR(spring->localScale().x, 1, kNear);
    EXPECT_NEAR(collider->center().x, 0, kNear);

    // The new pull goes 0.1 past the threshold, so the block moves from 0.8 to 0.7. A leftover
    // peak of 0.3 from the first pull would have put it elsewhere.
    gauge->BeginPull();
    HookAt(0.5f);
    EXPECT_NEAR(Local(*block).x, 0.8f - 0.1f, kNear) << "the block slides on from the reset point";
}

// The extra listener re-zeroes the gauge in the middle of the event. Had the gauge remembered
// "past" from before the call, the next frame would see a drop below the threshold and raise the
// fall-back event.
TEST_F(ForceGaugeTest, AListenerThatReZeroesOnTheEdgeLeavesNoFalseFallBack) {
    gauge->onThresholdCrossed.AddListener([this] { gauge->ResetGauge(); });
    HookAt(0.4f);
    EXPECT_EQ(crossed, 1);
    EXPECT_FALSE(gauge->IsPastThreshold());
    Step();
    EXPECT_EQ(fellBack, 0) << "the edge state was read after the listener re-zeroed";
    EXPECT_NEAR(gauge->CurrentDisplacement(), 0, kNear);
}

// The hook is a child of the bench, so its local position of -0.2 survives the zero scale and
// reads 10 N again afterwards. The second gauge meets the space already collapsed; its start is
// taken later, with the hook at -0.2, so its displacement is 0 and not 0.2.
TEST_F(ForceGaugeTest, WhileTheReferenceSpaceIsScaledToZeroNothingIsMeasured) {
    HookAt(0.2f);
    space->SetLocalScale(Vector3::zero());
    auto& late = GameObject::Create("LateGauge");
    late.transform().SetParent(space, false);
    auto& second = late.AddComponent<ForceGaugeController>();
    second.pullTransform = hook;
    Step(3);
    EXPECT_EQ(text->text(), "10.0 N") << "the last reading stands";
    EXPECT_EQ(crossed, 0);
    EXPECT_FALSE(std::isnan(gauge->CurrentDisplacement()));

    space->SetLocalScale(Vector3::one() * 2);
    Step();
    EXPECT_NEAR(gauge->CurrentForce(), 10, 1e-3f);
    EXPECT_NEAR(second.CurrentDisplacement(), 0, kNear) << "its start was taken once the space was usable";
}

// The log capture is created before the gauge, so warnings from any of its lifecycle calls are
// counted. The fixture's own gauge has a named root and a box collider, so the single count of
// each warning belongs to this one.
TEST_F(ForceGaugeTest, WithoutA3DObjectTheRootIsUsedAndAnUnsupportedColliderIsNeverMoved) {
    engine::LogCapture log;
    auto& root = GameObject::Create("Bench");
    auto& child = GameObject::Create("Gauge");
    child.transform().SetParent(&root.transform(), false);
    auto& mesh = child.AddComponent<engine::MeshCollider>();
    auto& lone = child.AddComponent<ForceGaugeController>();
    lone.gaugeCollider = &mesh;
    lone.colliderFollowTarget = body;
    Step();
    EXPECT_EQ(lone.referenceSpace.Get(), &root.transform());
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "the reference space is not assigned"), 1u);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "must be a box, sphere or capsule collider"), 1u);
}

}  // namespace
}  // namespace lab::mechanics_pressure_heat
