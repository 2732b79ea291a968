/*
 * Exercises the rope and wheel components on real game objects, moving points or transforms,
 * stepping frames and reading the results back. Most tests need a first Step so that Start can
 * take its baseline before anything moves; the scale check is the exception, as it acts while it
 * is being added. Several tests run a table of cases, each with a text that names the failing one.
 * Wheel turns are compared as quaternions, which keeps a full turn apart from no turn.
 */
#include "experiments/mechanics_pressure_heat/rope_components.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "testing/lab_test.h"

namespace lab::mechanics_pressure_heat {
namespace {

using engine::GameObject;
using engine::LineRenderer;
using engine::Quaternion;
using engine::Vector3;

// Times a radius this is the circumference, so at scale 1 a move of that length must give 360
// degrees.
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

// Compares component by component rather than by the angle between the two, so a result with the
// opposite sign fails.
void ExpectRotation(Quaternion actual, Quaternion expected, const char* why) {
    // q and -q are the same turn but not the same count of turns: -360 degrees reads w = -1.
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << why;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << why;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << why;
    EXPECT_NEAR(actual.w, expected.w, 1e-4f) << why;
}

class RopeComponentsTest : public lab::testing::LabTest {
  protected:
    // The points go into the line as given; the position moves only the rope's object, which
    // matters to the pinned point test.
    LineRenderer& Rope(std::vector<Vector3> points, Vector3 at = {}) {
        auto& object = GameObject::Create("Rope");
        object.transform().SetPosition(at);
        auto& line = object.AddComponent<LineRenderer>();
        line.SetPositions(points);
        return line;
    }
};

TEST_F(RopeComponentsTest, TheRopeAngleIsMeasuredFromTheObjectsLeftInWholeDegrees) {
    struct Case {
        Vector3 segment;
        const char* text;
        float fill;
        const char* why;
    };
    // Chosen just below 60 so that truncation (59) and rounding (60) give different texts.
    const float a = 59.9f * engine::Mathf::Deg2Rad;
    const Case cases[] = {
        {{-3, 0, 0}, "0°", 0.0f, "along the left"},
        {{2, 0, 0}, "180°", 0.5f, "along the right"},
        {{0, 1, 0}, "90°", 0.25f, "straight up"},
        {{-std::cos(a), std::sin(a), 0}, "59°", 59.9f / 360.0f, "truncated toward zero"},
        {{0, 0, 0}, "0°", 0.0f, "a segment of no length"},
    };
    auto& readout = GameObject::Create("Readout");
    auto& angle = readout.AddComponent<RopeAngle>();
    auto& text = GameObject::Create("Text").AddComponent<engine::Text>();
    auto& mask = GameObject::Create("Mask").AddComponent<engine::Image>();
    LineRenderer& rope = Rope({{0, 0, 0}, {1, 0, 0}});
    angle.rope = &rope;
    angle.angleText = &text;
    angle.mask = &mask;
    for (const Case& c : cases) {
        // Both points are shifted by the same offset, so a reading taken from point 1 alone
        // instead of the difference would fail.
        rope.SetPosition(0, {5, 5, 5});
        rope.SetPosition(1, Vector3(5, 5, 5) + c.segment);
        Step();
        EXPECT_EQ(text.text(), c.text) << c.why;
        // The fill follows the exact angle: 59.9 / 360 is about 0.166, although the text says 59.
        EXPECT_NEAR(mask.fillAmount(), c.fill, 1e-4f) << c.why;
    }
}

TEST_F(RopeComponentsTest, TheRopeAngleFollowsItsObjectsTurnAndResumesAtOnceWhenSwitchedBackOn) {
    auto& readout = GameObject::Create("Readout");
    auto& angle = readout.AddComponent<RopeAngle>();
    auto& text = GameObject::Create("Text").AddComponent<engine::Text>();
    LineRenderer& rope = Rope({{0, 0, 0}, {-1, 0, 0}});
    angle.rope = &rope;
    angle.angleText = &text;
    // A quarter turn about z takes the left from (-1, 0, 0) to (0, -1, 0), at right angles to the
    // rope's segment.
    readout.transform().SetEulerAngles({0, 0, 90});
    Step();
    EXPECT_EQ(text.text(), "90°") << "the left of an object turned a quarter points down";

    angle.SetEnabled(false);
    // The segment now lies along the turned left, so the angle is 0, but the text must not show it
    // until the component is on again.
    rope.SetPosition(1, {0, -1, 0});
    Step();
    EXPECT_EQ(text.text(), "90°") << "switched off it keeps the last reading";
    angle.SetEnabled(true);
    Step();
    EXPECT_EQ(text.text(), "0°");
}

// In the table, points of -1 stands for no rope at all, and index matters only to the cases that
// use RopePointParent.
TEST_F(RopeComponentsTest, ARopeFaultIsLoggedOnceAndSwitchesTheComponentOff) {
    struct Case {
        int points;
        bool pointParent;
        int index;
        const char* error;
    };
    const Case cases[] = {
        {-1, false, 0, "NoRope!!"},
        {1, false, 0, "Not enough point in the Rope"},
        {-1, true, 0, "NoRope!!"},
        {0, true, 0, "No point in the Rope"},
        {3, true, 3, "Incorrect index for rope"},
        {3, true, -1, "Incorrect index for rope"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        // Announced before the step, because the error is logged from Start.
        ExpectError(c.error);
        auto& object = GameObject::Create("Faulty");
        engine::Component* component = nullptr;
        // The negative count has to be caught first, since converted to a vector size it would be
        // enormous. The points themselves are all zero, as the checks look only at their number.
        LineRenderer* line = c.points < 0 ? nullptr : &Rope(std::vector<Vector3>(c.points));
        if (c.pointParent) {
            auto& pin = object.AddComponent<RopePointParent>();
            pin.rope = line;
            pin.myIndex = c.index;
            component = &pin;
        } else {
            auto& angle = object.AddComponent<RopeAngle>();
            angle.rope = line;
            component = &angle;
        }
        // One step is enough to raise the fault; the others show that it is not logged again on
        // later frames.
        Step(3);
        EXPECT_FALSE(component->enabled());
        // Two of the messages occur twice in the table, so a count of one needs a log without the
        // entries of earlier cases.
        EXPECT_EQ(log().Count(engine::LogLevel::Error, c.error), 1u);
        VerifyLog();
    }
}

TEST_F(RopeComponentsTest, APinnedPointFollowsItsObjectRelativeToTheRopesObject) {
    LineRenderer& rope = Rope({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {1, 2, 3});
    auto& pin = GameObject::Create("Pin").AddComponent<RopePointParent>();
    pin.rope = &rope;
    pin.myIndex = 2;
    pin.transform().SetPosition({4, 4, 4});
    Step();
    // (4, 4, 4) minus the rope object's (1, 2, 3).
    EXPECT_EQ(rope.GetPosition(2), Vector3(3, 2, 1));
    pin.transform().SetPosition({0, 0, 0});
    Step();
    EXPECT_EQ(rope.GetPosition(2), Vector3(-1, -2, -3));
    // The neighbouring point must stay where it was.
    EXPECT_EQ(rope.GetPosition(1), Vector3(0, 0, 0));
}

TEST_F(RopeComponentsTest, TheScaleCheckFreesTheRopeAndMovesItsScaleIntoTheStartWidth) {
    auto& parent = GameObject::Create("Parent");
    parent.transform().SetPosition({1, 0, 0});
    parent.transform().SetEulerAngles({0, 30, 0});
    auto& object = GameObject::Create("Rope");
    object.transform().SetParent(&parent.transform(), false);
    // The offset lies on the y axis, which the parent's turn about y leaves alone, so the expected
    // world position is simply (1, 0, 0) + (0, 1, 0).
    object.transform().SetLocalPosition({0, 1, 0});
    object.transform().SetLocalScale({2, 2, 2});
    auto& line = object.AddComponent<LineRenderer>();
    line.startWidth = 0.1f;
    line.endWidth = 0.05f;
    // Added last on purpose: Awake runs at once, so the parent, scale and widths must already be
    // set. No Step follows.
    object.AddComponent<RopeScaleCheck>();

    EXPECT_EQ(object.transform().parent(), nullptr);
    EXPECT_EQ(object.transform().position(), Vector3(1, 1, 0)) << "its place in the world is kept";
    ExpectRotation(object.transform().rotation(), Quaternion::identity(), "upright in the world");
    EXPECT_EQ(object.transform().localScale(), Vector3::one());
    EXPECT_FLOAT_EQ(line.startWidth, 0.2f);
    EXPECT_FLOAT_EQ(line.endWidth, 0.05f);
}

TEST_F(RopeComponentsTest, TheScaleCheckLeavesAUnitScaleAndSaysSoWhenTheLineIsMissing) {
    auto& unit = GameObject::Create("Unit");
    auto& line = unit.AddComponent<LineRenderer>();
    line.startWidth = 0.1f;
    unit.AddComponent<RopeScaleCheck>();
    // At unit scale the component returns before it looks at the line.
    EXPECT_FLOAT_EQ(line.startWidth, 0.1f);

    // Must precede AddComponent, which triggers the error.
    ExpectError("No Line Renderer");
    auto& bare = GameObject::Create("Bare");
    bare.transform().SetLocalScale({3, 3, 3});
    bare.AddComponent<RopeScaleCheck>();
    EXPECT_EQ(bare.transform().localScale(), Vector3::one()) << "the scale is reset first";
}

TEST_F(RopeComponentsTest, ARopeWheelTurnsBackOneTurnForEachCircumferenceTheRopeGrows) {
    LineRenderer& rope = Rope({{0, 0, 0}, {1, 0, 0}});
    auto& wheel = GameObject::Create("Wheel").AddComponent<RopeWheel>();
    wheel.rope = &rope;
    // Start takes the length 1 as baseline here; later turns are measured from it.
    Step();
    EXPECT_FLOAT_EQ(wheel.lastRopeLength, 1.0f);

    // Growth of one circumference, about 1.1, gives -360 degrees, whose quaternion is (0, 0, 0,
    // -1).
    rope.SetPosition(1, {1 + 0.175f * kTwoPi, 0, 0});
    Step();
    EXPECT_NEAR(wheel.angle, -360.0f, 1e-3f);
    ExpectRotation(wheel.transform().localRotation(), Quaternion(0, 0, 0, -1), "one turn back about z");

    // Measured from the previous length, not the first: going from 1 to 0.75 circumferences of
    // growth is a change of -0.25, hence +90.
    rope.SetPosition(1, {1 + 0.175f * kTwoPi * 0.75f, 0, 0});
    Step();
    EXPECT_NEAR(wheel.angle, 90.0f, 1e-2f) << "a shorter rope turns it forward";
}

TEST_F(RopeComponentsTest, AWheelOfNoSizeDoesNotTurnAndSavesNoTurnForLater) {
    LineRenderer& rope = Rope({{0, 0, 0}, {1, 0, 0}});
    auto& wheel = GameObject::Create("Wheel").AddComponent<RopeWheel>();
    wheel.rope = &rope;
    auto& rolling = GameObject::Create("Cart").AddComponent<WheelRotation>();
    // The tyre is a separate object and keeps its scale of 1, so it stands still only because its
    // owner has scale 0.
    auto& tyre = GameObject::Create("Tyre");
    rolling.wheels = {&tyre.transform()};
    Step();

    wheel.transform().SetLocalScale(Vector3::zero());
    rolling.transform().SetLocalScale(Vector3::zero());
    rope.SetPosition(1, {3, 0, 0});
    rolling.transform().SetPosition({5, 0, 0});
    Step();
    ExpectRotation(wheel.transform().localRotation(), Quaternion::identity(), "the rope wheel at scale 0");
    ExpectRotation(tyre.transform().localRotation(), Quaternion::identity(), "the cart's wheel at scale 0");
    // The baselines must move on although nothing turned; otherwise the next step would make up
    // for the 2 units of rope and 5 of travel.
    EXPECT_FLOAT_EQ(wheel.lastRopeLength, 3.0f);
    EXPECT_EQ(rolling.lastPosition, Vector3(5, 0, 0));

    wheel.transform().SetLocalScale(Vector3::one());
    rolling.transform().SetLocalScale(Vector3::one());
    // Nothing moves in this step, only the scale is back.
    Step();
    ExpectRotation(wheel.transform().localRotation(), Quaternion::identity(),
                   "popped in, nothing to catch up");
    ExpectRotation(tyre.transform().localRotation(), Quaternion::identity(),
                   "popped in, nothing to catch up");
}

TEST_F(RopeComponentsTest, CartWheelsTurnByTheDistanceTheirOwnerMovedAlongItsAxis) {
    struct Case {
        WheelRotation::MoveDirection direction;
        Vector3 move;
        Quaternion turn;
        const char* why;
    };
    using D = WheelRotation::MoveDirection;
    // Matches the default wheelRadius, which the test leaves unset.
    const float r = 6.5f;
    // The default rotation axis x applies to every case; only the direction of travel that is
    // measured changes.
    const Case cases[] = {
        {D::Right, {r * kTwoPi, 0, 0}, Quaternion(0, 0, 0, -1), "one circumference right: -360 degrees"},
        {D::Right, {r * kTwoPi / 4, 0, 0}, Quaternion::AngleAxis(-90, {1, 0, 0}), "a quarter right"},
        {D::Right, {-r * kTwoPi / 4, 0, 0}, Quaternion::AngleAxis(90, {1, 0, 0}), "a quarter left"},
        {D::Right, {0, 0, 7}, Quaternion::identity(), "across the axis"},
        {D::Forward, {0, 0, r * kTwoPi / 2}, Quaternion::AngleAxis(-180, {1, 0, 0}), "half along forward"},
        {D::Up, {0, r * kTwoPi / 4, 0}, Quaternion::AngleAxis(-90, {1, 0, 0}), "a quarter up"},
    };
    for (const Case& c : cases) {
        auto& cart = GameObject::Create("Cart");
        auto& rolling = cart.AddComponent<WheelRotation>();
        auto& front = GameObject::Create("Front");
        auto& back = GameObject::Create("Back");
        rolling.wheels = {&front.transform(), &back.transform()};
        rolling.moveDirection = c.direction;
        // Records the origin as lastPosition, so the move that follows counts in full.
        Step();
        cart.transform().SetPosition(c.move);
        Step();
        ExpectRotation(front.transform().localRotation(), c.turn, c.why);
        ExpectRotation(back.transform().localRotation(), c.turn, c.why);
        engine::Object::Destroy(&cart);
    }
}

}  // namespace
}  // namespace lab::mechanics_pressure_heat
