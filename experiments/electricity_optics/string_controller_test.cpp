/*
 * Runs a string frame by frame and compares its line points, its end and its public state with
 * values worked out by hand. The fixture builds the objects while the string is switched off. Each
 * test then sets fields, calls Hang to switch the string on and run one frame, and calls Step for
 * later frames. The fixture turns sway off and makes smoothing nearly instant, so the end shows
 * the wanted position after a single step. Tests that loop over cases switch the string off after
 * each one, so that the next Hang enables it afresh.
 */
#include "experiments/electricity_optics/string_controller.h"

#include <gtest/gtest.h>

#include "engine/core/object.h"
#include "testing/lab_test.h"

namespace lab::electricity_optics {
namespace {

using engine::Vector3;

// Moves its object somewhere else in every late update, as a careless neighbour would.
class LateMover : public engine::Component {
  public:
    // Runs inside the frame, so a test that still finds the held pose after Step proves that the
    // last snap comes after this write.
    void LateUpdate() override { transform().SetLocalPosition({5, 5, 5}); }
};

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A string hanging 1 below its start, still (no sway) and following its desired end within a
// frame, so that each frame shows where the reaction wants the end.
class StringControllerTest : public lab::testing::LabTest {
  protected:
    // The string is inactive before the controller is added, so the controller first runs in Hang,
    // when its references and the test's own settings are in place.
    void SetUp() override {
        LabTest::SetUp();
        stringObject = &engine::GameObject::Create("String");
        stringObject->SetActive(false);
        line = &stringObject->AddComponent<engine::LineRenderer>();
        start = &engine::GameObject::Create("Start", *stringObject).transform();
        end = &engine::GameObject::Create("End", *stringObject).transform();
        end->SetLocalPosition({0, -1, 0});
        controller = &stringObject->AddComponent<StringController>();
        controller->startPoint = start;
        controller->endPoint = end;
        controller->animatePoints = false;
        // The smoothing time is 1 / 1e6 of a second, far below a frame, so the end arrives at its
        // desired point in one Step.
        controller->moveSmoothSpeed = 1e6f;
        // The target is not handed to the controller here; tests that want a reaction assign it
        // themselves.
        target = &engine::GameObject::Create("Target").transform();
    }

    void Hang() {
        stringObject->SetActive(true);
        Step();
    }

    engine::GameObject* stringObject = nullptr;
    engine::LineRenderer* line = nullptr;
    engine::Transform* start = nullptr;
    engine::Transform* end = nullptr;
    engine::Transform* target = nullptr;
    StringController* controller = nullptr;
};

TEST_F(StringControllerTest, DrawsAtLeastTwoPointsFromTheStartToTheEndInItsOwnFrame) {
    struct Case {
        int segmentCount;
        int points;
    };
    // Counts below two still give two points. The case with 20 points must stay last, because the
    // check after the loop reads point 10 of the line it leaves behind. That point is slightly
    // past the middle, at 10/19 of the way if evenly spaced, hence the wide tolerance.
    for (const Case c : {Case{0, 2}, Case{1, 2}, Case{2, 2}, Case{20, 20}}) {
        controller->segmentCount = c.segmentCount;
        Hang();
        ASSERT_EQ(line->positionCount(), c.points) << "segmentCount " << c.segmentCount;
        EXPECT_FALSE(line->useWorldSpace);
        ExpectNear(line->GetPosition(0), {0, 0, 0});
        ExpectNear(line->GetPosition(c.points - 1), {0, -1, 0});
        stringObject->SetActive(false);
    }
    // Halfway along, the curve passes midway between the start, the middle and the end.
    EXPECT_NEAR(line->GetPosition(10).y, -0.5f, 0.03f);
}

TEST_F(StringControllerTest, ReactsOnlyInsideTheTriggerDistanceWithStrengthFromNearness) {
    struct Case {
        TargetReactionMode mode;
        Vector3 targetAt;
        Vector3 endAt;
        const char* why;
    };
    // With the default trigger distance of 2, a target 1 away has strength 1 - 1/2 = 0.5, and one
    // at the end has strength 1, which gives the full stay-away distance of 10.
    const Case cases[] = {
        {TargetReactionMode::GoToTarget, {2, -1, 0}, {0, -1, 0}, "at the trigger distance: no reaction"},
        {TargetReactionMode::GoToTarget, {1, -1, 0}, {0.5f, -1, 0}, "halfway: half way to the target"},
        {TargetReactionMode::StayAway, {0, -1, 0}, {10, -1, 0}, "at the end: pushed the whole distance"},
    };
    for (const Case& c : cases) {
        // The previous case moved the end and left it a velocity; both are reset so that each case
        // starts from the same rest.
        end->SetLocalPosition({0, -1, 0});
        controller->endVelocityLocal = {};
        controller->targetReactionMode = c.mode;
        controller->target = target;
        target->SetPosition(c.targetAt);
        SCOPED_TRACE(c.why);
        Hang();
        ExpectNear(end->localPosition(), c.endAt, 0.01f);
        stringObject->SetActive(false);
    }
}

TEST_F(StringControllerTest, StayingAwayKeepsItsSideWhileTheTargetPassesAndChoosesAgainAfterItLeft) {
    controller->target = target;
    controller->stayAwayDistance = 1;
    target->SetPosition({0.5f, -1, 0});
    Hang();
    EXPECT_TRUE(controller->stayAwayDirectionLocked);
    EXPECT_EQ(controller->stayAwayDirection, -1) << "the target came from +x";
    EXPECT_LT(end->position().x, 0);

    // The target jumps to the other side but stays within reach, so the lock must hold.
    target->SetPosition({-1, -1, 0});
    Step(5);
    EXPECT_EQ(controller->stayAwayDirection, -1) << "the side stays although the target is now on the other";
    EXPECT_LT(end->position().x, target->position().x);

    // Ten units along z is beyond the trigger distance, which releases the side.
    target->SetPosition({0, -1, 10});
    Step();
    EXPECT_FALSE(controller->stayAwayDirectionLocked) << "the target left";
    // Frames without a reaction let the end swing back to rest before the target returns on its -x
    // side.
    Step(5);
    target->SetPosition({-1, -1, 0});
    Step();
    EXPECT_EQ(controller->stayAwayDirection, 1) << "chosen afresh: the target is now on the -x side";
    EXPECT_GT(end->position().x, target->position().x);
}

TEST_F(StringControllerTest, PicksUpWithinTheAttachDistanceAndHoldsItsPoseAfterEveryLateUpdate) {
    controller->enableAttachOnReach = true;
    controller->attachedLocalPosition = {0, -0.1f, 0};
    auto& rod = engine::GameObject::Create("Rod");
    rod.AddComponent<LateMover>();
    controller->attachTarget = &rod.transform();

    // Kept inactive at first, so that its neighbour does not move it away before the test looks.
    rod.SetActive(false);
    // The default attach distance is 0.25, so 0.3 stays free and 0.2 below is picked up.
    rod.transform().SetPosition({0.3f, -1, 0});
    Hang();
    EXPECT_EQ(rod.transform().parent(), nullptr) << "0.3 from the end is too far";

    rod.transform().SetPosition({0.2f, -1, 0});
    rod.SetActive(true);
    Step();
    EXPECT_EQ(rod.transform().parent(), end) << "the end is the anchor without an attach point";
    // The first pass checks the frame of the pickup. Later passes check that both the move made
    // here between frames and the one made by LateMover have been undone.
    for (int frame = 0; frame < 3; ++frame) {
        ExpectNear(rod.transform().localPosition(), {0, -0.1f, 0});
        rod.transform().SetLocalPosition({1, 0, 0});
        Step();
    }
}

TEST_F(StringControllerTest, SwitchingTheSwayOnAgainRetakesTheBaseHeights) {
    Hang();
    end->SetLocalPosition({0, -0.5f, 0});
    Step();
    EXPECT_NEAR(end->localPosition().y, -1, 0.01f) << "still: the end goes back to its base";

    end->SetLocalPosition({0, -0.5f, 0});
    controller->animatePoints = true;
    // With no sway amount, the end's height is the base height alone, so the check reads the newly
    // taken base directly.
    controller->endMoveAmount = 0;
    Step();
    EXPECT_NEAR(end->localPosition().y, -0.5f, 0.01f) << "the base was taken where the end was";
}

}  // namespace
}  // namespace lab::electricity_optics
