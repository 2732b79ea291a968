/*
 * Checks the beam by stepping the engine at a fixed 60 frames per second and comparing sums,
 * angles and rotations with numbers worked out by hand. The fixture puts the controller on a stand
 * that serves as its own pivot, and Weight hangs children on it and registers them. Tests that
 * look at the sum or the target read them directly, while tests of the resting pose call Settle
 * first. References and axes are set before the first step, so that Start captures the intended
 * start rotations.
 */
#include "experiments/mechanics_pressure_heat/beam_torque_controller.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/object.h"
#include "engine/core/runtime.h"
#include "engine/math/quaternion.h"
#include "testing/lab_test.h"

namespace lab::mechanics_pressure_heat {
namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

constexpr float k60 = 1.0f / 60.0f;

// A quaternion and its negative describe the same rotation, hence the absolute value of the dot
// product. The dot is the cosine of half the angle between the two, so a tolerance of 1e-5 lets
// through a difference of about half a degree.
void ExpectTurn(Quaternion actual, float degrees, Vector3 axis, const char* why) {
    const Quaternion expected = Quaternion::AngleAxis(degrees, axis);
    EXPECT_NEAR(std::fabs(Quaternion::Dot(actual, expected)), 1.0f, 1e-5f)
        << why << ": " << actual.eulerAngles().x << " " << actual.eulerAngles().y << " "
        << actual.eulerAngles().z;
}

// Turns its object a little every frame, as something else in the scene might.
class Spinner : public engine::Component {
  public:
    void Update() override { transform().Rotate(Vector3(0, 1, 0), 10.0f); }
};

// A beam on its pivot, the weights hanging as children of the beam.
class BeamTorqueControllerTest : public lab::testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        stand = &GameObject::Create("Stand");
        beam = &stand->AddComponent<BeamTorqueController>();
    }

    // The weight is a child of the pivot, so its local x, and with it the sum, stays the same
    // while the beam tilts. The -0.2 in y is across the length axis and adds nothing.
    Transform* Weight(float x, float mass = 1.0f) {
        auto& weight = GameObject::Create("Weight");
        weight.transform().SetParent(&stand->transform(), false);
        weight.transform().SetLocalPosition({x, -0.2f, 0});
        beam->AddWeight(&weight.transform(), mass);
        return &weight.transform();
    }
    static void Frame60() { engine::Runtime::Get().Step(k60); }
    // 600 frames are 10 seconds; at speed 6 the gap left is about e^-60 of the first one, far
    // below the tolerances used here.
    static void Settle() {
        for (int i = 0; i < 600; ++i) Frame60();
    }

    GameObject* stand = nullptr;
    BeamTorqueController* beam = nullptr;
};

TEST_F(BeamTorqueControllerTest, AWeightTiltsTheBeamByItsMomentEasingAFixedShareOfTheGapEachFrame) {
    Weight(0.1f);
    EXPECT_FLOAT_EQ(beam->WeightedSum(), 10.0f) << "mass 1 x 100 x 0.1";
    EXPECT_FLOAT_EQ(beam->TargetAngle(), 10.0f);

    // The exponent is 6 / 60 = 0.1, and 1 - e^-0.1 is about 0.0952.
    const float share = 1.0f - std::exp(-6.0f * k60);
    EXPECT_NEAR(share, 0.095f, 0.0005f) << "about 9.5 % per 60 fps frame";
    Frame60();
    EXPECT_NEAR(beam->currentAngle, 10.0f * share, 1e-4f);
    Frame60();
    // The second frame takes the same share of what the first one left: about 0.952 + 9.048 x
    // 0.0952 = 1.813 degrees.
    EXPECT_NEAR(beam->currentAngle, 10.0f * share + (10.0f - 10.0f * share) * share, 1e-4f);
    ExpectTurn(stand->transform().localRotation(), beam->currentAngle, {0, 0, 1}, "about the beam's z");

    Settle();
    EXPECT_NEAR(beam->currentAngle, 10.0f, 1e-3f);
}

TEST_F(BeamTorqueControllerTest, TheTiltStopsAtTheLargestAngleEitherWay) {
    Transform* far = Weight(0.6f);
    EXPECT_FLOAT_EQ(beam->WeightedSum(), 60.0f);
    Settle();
    EXPECT_NEAR(beam->currentAngle, 45.0f, 1e-3f) << "S = 60 tilts only to 45";

    // The sum is now -60. No frame runs while the flag is inverted, so only the target is checked
    // there; the Settle that follows carries the beam from +45 to -45.
    far->SetLocalPosition({-0.6f, -0.2f, 0});
    beam->invertBeamDirection = true;
    EXPECT_FLOAT_EQ(beam->TargetAngle(), 45.0f) << "inverted, the other side's 60 is +45";
    beam->invertBeamDirection = false;
    Settle();
    EXPECT_NEAR(beam->currentAngle, -45.0f, 1e-3f);
}

TEST_F(BeamTorqueControllerTest, EqualMomentsLeaveTheBeamLevelUntilOneWeightIsHidden) {
    // The moments are -0.2 x 1.5 x 100 = -30 and 0.3 x 1 x 100 = +30.
    Weight(-0.2f, 1.5f);
    Transform* right = Weight(0.3f, 1.0f);
    Weight(0.3f, 0.0f);
    // If it were counted, this mass would add -60 and the beam would not stay level.
    Weight(0.3f, -2.0f);
    Settle();
    EXPECT_NEAR(beam->WeightedSum(), 0.0f, 1e-4f) << "massless and negative masses count nothing";
    EXPECT_NEAR(beam->currentAngle, 0.0f, 1e-4f);

    right->gameObject().SetActive(false);
    Settle();
    EXPECT_NEAR(beam->currentAngle, -30.0f, 1e-3f) << "the left side's -30 alone";
    // The entry is still in the list after this, so the sum has to skip a reference whose object
    // is gone.
    engine::Object::DestroyImmediate(&right->gameObject());
    EXPECT_NEAR(beam->WeightedSum(), -30.0f, 1e-4f) << "a destroyed weight counts nothing";
}

TEST_F(BeamTorqueControllerTest, DistancesAreTakenInThePivotsOwnSpace) {
    auto& base = GameObject::Create("Base");
    // Position, rotation and a scale of 2 all differ from the defaults, so a distance measured in
    // world space would not come out as 0.1.
    base.transform().SetPosition({3, 1, 2});
    base.transform().SetEulerAngles({0, 90, 30});
    base.transform().SetLocalScale({2, 2, 2});
    auto& pivot = GameObject::Create("Pivot");
    pivot.transform().SetParent(&base.transform(), false);
    pivot.transform().SetLocalEulerAngles({0, 0, 20});
    beam->beamPivot = &pivot.transform();
    auto& weight = GameObject::Create("Weight");
    weight.transform().SetParent(&pivot.transform(), false);
    // Each axis has a different distance, so picking the wrong one shows: x gives 2 x 100 x 0.1 =
    // 20 and z gives 2 x 100 x 0.4 = 80.
    weight.transform().SetLocalPosition({0.1f, -0.3f, 0.4f});
    beam->AddWeight(&weight.transform(), 2.0f);
    EXPECT_NEAR(beam->WeightedSum(), 20.0f, 1e-4f) << "2 x 100 x 0.1, whatever the stand's pose";

    beam->beamLengthAxis = BeamTorqueController::Axis::Z;
    EXPECT_NEAR(beam->WeightedSum(), 80.0f, 1e-3f) << "along the pivot's z";
    // Back to x before settling, since a sum of 80 would be cut to 45 and hide the 20 degrees
    // expected below.
    beam->beamLengthAxis = BeamTorqueController::Axis::X;
    Settle();
    ExpectTurn(pivot.transform().localRotation(), 20.0f + 20.0f, {0, 0, 1},
               "the start rotation followed by the tilt");
    // With beamPivot set, Start does not fall back to the stand, so the stand must not turn.
    ExpectTurn(stand->transform().localRotation(), 0.0f, {0, 0, 1}, "the controller's own object stays");
}

TEST_F(BeamTorqueControllerTest, TheNeedleTurnsWithTheBeamAndTheHeldObjectKeepsItsOrientation) {
    auto& needle = GameObject::Create("Needle");
    needle.transform().SetLocalEulerAngles({90, 0, 0});
    beam->gaugeTransform = &needle.transform();
    beam->gaugeRotationAxis = BeamTorqueController::Axis::Y;
    beam->gaugeAngleMultiplier = 2.0f;
    beam->invertGaugeDirection = true;
    auto& hook = GameObject::Create("Hook");
    hook.transform().SetParent(&stand->transform(), false);
    hook.transform().SetLocalEulerAngles({0, 0, 5});
    // It turns the hook by 10 degrees in each Update, so the hook can only end at its 5 degrees if
    // LateUpdate writes them back.
    hook.AddComponent<Spinner>();
    beam->lockedOrientationObject = &hook.transform();
    Weight(0.1f);

    Settle();
    // Multiplying by the inverse of the start rotation leaves just the turn added to it: 10
    // degrees of tilt x 2, inverted, is -20.
    ExpectTurn(Quaternion::Inverse(Quaternion::Euler(90, 0, 0)) * needle.transform().localRotation(), -20.0f,
               {0, 1, 0}, "twice the tilt, the other way, about the needle's own y");
    ExpectTurn(hook.transform().localRotation(), 5.0f, {0, 0, 1}, "put back after the spinner's update");
}

TEST_F(BeamTorqueControllerTest, WeightsAreAddedRemovedAndClearedByObject) {
    Transform* weight = Weight(0.1f);
    // Weight has already registered this object once, so this makes a second entry: 10 + 10 = 20.
    beam->AddWeight(weight, 1.0f);
    beam->AddWeight(nullptr, 5.0f);
    EXPECT_EQ(beam->weights.size(), 2u) << "a missing weight is ignored";
    EXPECT_FLOAT_EQ(beam->WeightedSum(), 20.0f) << "the same weight added twice counts twice";
    // A weight that must survive the removal, to show that entries are matched by object.
    Transform* other = Weight(-0.1f);
    beam->RemoveWeight(weight);
    ASSERT_EQ(beam->weights.size(), 1u) << "every entry of it goes";
    EXPECT_EQ(beam->weights[0].weightTransform.Get(), other);
    beam->ClearWeights();
    EXPECT_TRUE(beam->weights.empty());
}

}  // namespace
}  // namespace lab::mechanics_pressure_heat
