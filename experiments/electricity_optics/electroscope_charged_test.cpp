/*
 * Runs the electroscope frame by frame and checks which electrons leave, where the blade settles
 * and what gets announced or reported. One channel and one listener serve a whole test; Prepare
 * hooks a new electroscope to them and sets the count back to 0. A test sets fields on scope,
 * calls Start with its movers, then lets frames pass before it checks the result. The expected
 * numbers come from the defaults, 45 and 25 degrees, share 0.5 and floor 0.4, over 20 candidate
 * electrons.
 */
#include "experiments/electricity_optics/electroscope_charged.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/random.h"
#include "engine/physics/rigidbody.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "experiments/electricity_optics/electroscope_test_fixture.h"

namespace lab::electricity_optics {
namespace {

using engine::Vector3;
using testing::Mover;

class ElectroscopeChargedTest : public testing::ElectroscopeTest<ElectroscopeCharged> {
  protected:
    void SetUp() override {
        // Made before the base SetUp, so that it is there if Prepare runs from within it.
        channel = std::make_shared<framework::ScriptableEvent>();
        ElectroscopeTest::SetUp();
        auto& listener =
            engine::GameObject::Create("ChargedListener").AddComponent<framework::ScriptableEventListener>();
        listener.scriptableEvent = channel;
        listener.response.AddListener([this] { ++raised; });
        // Off and on again, so that the listener is enabled with its channel already assigned.
        listener.SetEnabled(false);
        listener.SetEnabled(true);
    }
    void Prepare(ElectroscopeCharged& electroscope) override {
        raised = 0;
        electroscope.electroscopeIsChargedEvent = channel;
    }

    // Qualified, because a plain Sent would name this method, which hides the base's.
    int Sent() const { return Count(ElectroscopeTest::Sent); }
    int LooksShown() const {
        return static_cast<int>(std::count_if(
            scope->sensorChargeElectrons.begin(), scope->sensorChargeElectrons.end(),
            [](const auto& e) { return e->transform().GetChild(0)->gameObject().activeSelf(); }));
    }

    std::shared_ptr<framework::ScriptableEvent> channel;
    int raised = 0;
};

TEST_F(ElectroscopeChargedTest, ChargedWithNoRodNearHalfThePlateLeavesOneAFrameFromBladeAndStemInTurn) {
    scope->isCharged = true;
    Start({Mover(Rod("Far", {50, 0, 0}), -1)});
    std::vector<const ElectronLogic*> order;
    // Collects the electrons in order of departure. Comparing floats exactly works here, since
    // SetElectronTarget copies altProgress unchanged.
    const auto newlySent = [&] {
        for (const ElectronLogic& el : scope->electrons)
            if (el.targetProgress == el.altProgress &&
                std::find(order.begin(), order.end(), &el) == order.end())
                order.push_back(&el);
    };
    newlySent();
    // Start has already run one frame, hence one departure before the first Step. The count grows
    // to 0.5 x 20 = 10, and the later frames show that it stays there.
    for (int frame = 1; frame < 30; ++frame) {
        ASSERT_EQ(static_cast<int>(order.size()), std::min(frame, 10)) << "one a frame, up to half of 20";
        Step();
        newlySent();
    }
    for (std::size_t i = 0; i < order.size(); ++i) {
        EXPECT_TRUE(order[i]->isSensorGroup);
        EXPECT_EQ(order[i]->isBladeZone, i % 2 == 0)
            << "departure " << i << ": the blade zone first, then in turn";
    }
    for (const ElectronLogic* el : order)
        EXPECT_NEAR(el->transitionSpeed / 6, std::fabs(el->altProgress - el->initialProgress), 1e-5f)
            << "every move lasts 1/6 s";
    EXPECT_EQ(scope->sensorChargeElectrons.size(), 10u);
    EXPECT_EQ(LooksShown(), 10) << "a scene that starts it charged lights the ring";
    EXPECT_EQ(raised, 0) << "but does not announce it";
    Advance(3);
    EXPECT_NEAR(BladeDegrees(), 45, 0.01f);
}

TEST_F(ElectroscopeChargedTest, ARodTouchingTheChargedDiskSetsTheShareWithinItsFloorAndReportsOnce) {
    struct Case {
        float sign;
        int sent;
        float blade;
        const char* why;
    };
    // The rod is on the disk, so nearness is 1. Negative: 0.5 + 1 is cut to 1, all 20 go, blade 45
    // + 25. Positive: 0.5 - 1 is raised to 0.4, 8 of 20 go, blade 45 - 25.
    const Case cases[] = {
        {-1, 20, 70, "a negative rod raises the share to 1 (capped) and pushes the blade out"},
        {+1, 8, 20, "a positive rod lowers it to the retention floor, 0.4, never to 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Fresh();
        scope->isCharged = true;
        Start({Mover(Rod("Rod", Above(0), true), c.sign)});
        Advance(3);
        EXPECT_EQ(Sent(), c.sent);
        EXPECT_NEAR(BladeDegrees(), c.blade, 0.01f);
        // The rod stays near for 3 s; questIsDone keeps it to one report.
        EXPECT_EQ(reports, 1);
    }
}

TEST_F(ElectroscopeChargedTest, UnchargedItJumpsToAboutTheChargedAngleAndReportsNothing) {
    // Halfway into a range of 5, so nearness is 0.5.
    Start({Mover(Rod("Rod", Above(2.5f), true), +1)});
    Advance(3);
    EXPECT_NEAR(BladeDegrees(), 32.5f, 0.01f) << "45 - 0.5 x 25";
    EXPECT_EQ(reports, 0) << "only a charged electroscope reports the rods";
    EXPECT_GT(Sent(), 0);
    EXPECT_EQ(LooksShown(), 0);
}

TEST_F(ElectroscopeChargedTest, ANegativeRodTouchingWithAChildColliderChargesItOnceAndAPositiveOneNever) {
    auto& volume = parts.root->AddComponent<engine::BoxCollider>();
    volume.SetIsTrigger(true);
    volume.SetCenter({0, 1, 0});
    volume.SetSize({1, 0.2f, 1});
    const auto rodWithTip = [](const char* name, Vector3 at) -> engine::Transform& {
        engine::Transform& rod = testing::Rod(name, at, true);
        rod.gameObject().AddComponent<engine::Rigidbody>().SetIsKinematic(true);
        auto& tip = engine::GameObject::Create("Tip", rod.gameObject());
        // The tip carries the collider, so contact is matched through the top-most ancestor, not
        // the touched object.
        tip.AddComponent<engine::BoxCollider>().SetSize({0.1f, 0.1f, 0.1f});
        return rod;
    };
    engine::Transform& positive = rodWithTip("Glass", {0, 1, 0});
    engine::Transform& negative = rodWithTip("Plastic", {20, 1, 0});
    Start({Mover(positive, +1), Mover(negative, -1)});
    // Half a second inside the volume, so that the stay callback is tried as well as the enter
    // one.
    Advance(0.5);
    EXPECT_FALSE(scope->isCharged) << "a positive rod never charges it";
    EXPECT_EQ(raised, 0);

    // The volume reaches from -0.5 to 0.5 along x, so this brings the rod in.
    negative.SetPosition({0.2f, 1, 0});
    ASSERT_TRUE(RunUntil([&] { return raised > 0; }, 1));
    EXPECT_TRUE(scope->isCharged);
    EXPECT_EQ(LooksShown(), 10) << "the ring lights at the frame step after the charge";
    Advance(1);
    EXPECT_EQ(raised, 1) << "raised once, though the rod stays inside for many steps";
}

TEST_F(ElectroscopeChargedTest, MissingPartsAreSaidAndTheElectroscopeDoesWhatItStillCan) {
    ExpectError("❌ ElectroscopeCharged: objectToRotate is NULL! چرخش ممکن نیست.");
    ExpectError("❌ ElectroscopeCharged: objectToRotate is missing");
    scope->objectToRotate = nullptr;
    scope->sensor = nullptr;
    scope->electroscopeIsChargedEvent = nullptr;
    engine::Transform& rod = Rod("Rod", Above(0), true);
    Start({Mover(rod, -1)});
    EXPECT_EQ(log().Count(engine::LogLevel::Warning, "⚠️ SpawnSensorChargeElectrons: sensor is NULL!"),
              1u);
    EXPECT_EQ(log().Count(engine::LogLevel::Warning, "electroscopeIsChargedEvent not set"), 1u);
    // 240 frames in a row hold two multiples of 120, whatever the starting count. The message from
    // Start is worded differently and is not counted with them.
    Step(240);
    EXPECT_EQ(Sent(), 0) << "without a sensor no rod is near";
    EXPECT_EQ(log().Count(engine::LogLevel::Error, "objectToRotate is missing"), 2u) << "every 120th frame";
    // Called directly, with a collider on the rod's own object: the other way to match.
    scope->CheckCharging(rod.gameObject().AddComponent<engine::BoxCollider>());
    EXPECT_TRUE(scope->isCharged) << "charged without a channel to announce it";
    EXPECT_EQ(raised, 0);

    Fresh();
    ExpectError(
        "ElectroscopeCharged on Electroscope: electronTemplate not set; the electroscope is switched off");
    scope->electronTemplate = nullptr;
    Start({});
    // The empty movers are reported before the missing template ends Start, so both messages
    // appear.
    EXPECT_EQ(log().Count(engine::LogLevel::Warning, "⚠️ ElectroscopeCharged: movers array is empty!"),
              1u);
    EXPECT_FALSE(scope->enabled());
    EXPECT_TRUE(scope->electrons.empty());
}

}  // namespace
}  // namespace lab::electricity_optics
