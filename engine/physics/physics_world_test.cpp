/*
 * Drives the physics world through scene objects and checks what comes back: poses written to
 * transforms, body velocities, sleep state, queries, and the order of trigger and collision
 * callbacks. A test builds objects with the support helpers, advances the shared Runtime by single
 * steps or by seconds, then compares the results with figures worked out by hand. Callbacks are
 * observed through Recorder components, which append lines to the fixture's journal; tests read it
 * raw when order between objects matters, or per object with repeats folded. Expected resting
 * heights rest on the floor's surface being at y = 0 and on default boxes and spheres reaching 0.5
 * from their centre.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/log.h"
#include "engine/core/process_state.h"
#include "engine/core/scene.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/physic_material.h"
#include "engine/physics/physics_test_support.h"
#include "engine/physics/physics_world.h"

namespace engine {
namespace {

using namespace physics_testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The length of one physics step. A frame of this length carries exactly one step, so tests that
// call Step(kStep) can predict a single step's effect, such as a gravity change of 9.81 * 0.02 =
// 0.196 m/s.
constexpr float kStep = 0.02f;

// Holds the journal that recorders write into, so it must stay alive while any of them can still
// be called.
class PhysicsWorldTest : public ::testing::Test {
  protected:
    Runtime& runtime = Runtime::Get();
    std::vector<std::string> journal;

    // With the default frame length, 0.5 s is 25 frames of one step each. Pass another frame
    // length to separate the frame rate from the step rate.
    void Seconds(double s, float frame = kStep) { runtime.AdvanceSeconds(s, frame); }
    // Keeps the lines that start with the object's name and a dot, then folds a run of repeated
    // stays into one "xN" line, so expectations need not know how many steps a contact lasted. The
    // dot matters: without it "Zone1" would also pick up the lines of "Zone11".
    std::vector<std::string> LinesOf(const std::string& object) const {
        std::vector<std::string> lines;
        for (const auto& l : journal)
            if (l.rfind(object + ".", 0) == 0) lines.push_back(l);
        return Collapse(lines);
    }
};

// ---- bodies ----

TEST_F(PhysicsWorldTest, DynamicBoxDroppedOnZeroThicknessFloorComesToRest) {
    MakeFloor();
    GameObject& box = MakeBox("Box", {0.0f, 3.0f, 0.0f});
    Seconds(4.0);
    // The box is 1 m tall, so its centre rests half a metre above the floor.
    EXPECT_NEAR(box.transform().position().y, 0.5f, 0.01f);
    EXPECT_NEAR(box.transform().position().x, 0.0f, 1e-3f);
    EXPECT_LT(box.GetComponent<Rigidbody>()->velocity().magnitude(), 0.01f);
    EXPECT_LT(Quaternion::Angle(box.transform().rotation(), Quaternion::identity()), 0.5f);
    // Sleep needs a spell of stillness after landing, hence more time before the check.
    Seconds(3.0);
    EXPECT_TRUE(box.GetComponent<Rigidbody>()->IsSleeping());
}

TEST_F(PhysicsWorldTest, ARestingPileFallsAsleepWholeAndWakesWhenTouched) {
    MakeFloor();
    std::vector<Rigidbody*> pile;
    // Three layers of 3 x 3 boxes, 1.05 apart so that neighbours in a layer start with a 5 cm gap,
    // and 1.02 apart in height so that each layer drops 2 cm onto the one below. For layer 1, i =
    // 5 the centre is (2.10, 1.52, 1.05).
    for (int layer = 0; layer < 3; ++layer)
        for (int i = 0; i < 9; ++i)
            pile.push_back(MakeBox("Box", {1.05f * (i % 3), 0.5f + 1.02f * layer, 1.05f * (i / 3)})
                               .GetComponent<Rigidbody>());
    Seconds(6.0);
    for (Rigidbody* body : pile) EXPECT_TRUE(body->IsSleeping()) << "a box at height " << body->position().y;
    const Vector3 settled = pile.back()->position();
    Seconds(1.0);
    // Compared exactly: a sleeping body gets no pose written back, so even a rounding-sized drift
    // would be a failure.
    EXPECT_EQ(pile.back()->position(), settled) << "asleep, nothing drifts";

    // Falls over the middle column, whereas the box checked below is the top layer's corner one,
    // so the waking has to spread beyond the box that is hit. The drop to the pile's top is about
    // 1.5 m and takes 0.55 s, just inside the 0.6 s allowed.
    MakeBox("Dropped", {1.05f, 5.0f, 1.05f});
    Seconds(0.6);
    EXPECT_FALSE(pile.back()->IsSleeping()) << "a box landing on the pile wakes it";
}

// Changes to a sleeping scene come from the hierarchy, not only the objects themselves, and app code
// may have cleared hasChanged by the next step: each must still be taken.
TEST_F(PhysicsWorldTest, ASleepingSceneTakesChangesMadeThroughParentsAfterHasChangedWasCleared) {
    GameObject& stage = GameObject::Create("Stage");
    GameObject& floor = MakeFloor();
    floor.transform().SetParent(&stage.transform());
    GameObject& carrier = GameObject::Create("Carrier");
    carrier.transform().SetPosition({5.0f, 0.0f, 0.0f});
    GameObject& box = MakeBox("Box", {0.0f, 0.5f, 0.0f});
    GameObject& part = GameObject::Create("Part");
    part.transform().SetParent(&carrier.transform(), false);
    part.transform().SetLocalPosition({0.0f, 0.5f, 0.0f});
    // The part's centre is 0.5 above the carrier and its box is 1 m tall, so its underside is
    // level with the carrier's origin and the carrier comes to rest at y = 0.
    part.AddComponent<BoxCollider>();
    carrier.AddComponent<Rigidbody>();
    Seconds(4.0);
    auto* boxBody = box.GetComponent<Rigidbody>();
    auto* carrierBody = carrier.GetComponent<Rigidbody>();
    // Asserted, not just expected: the rest of the test means something only if both bodies are
    // asleep when the changes are made.
    ASSERT_TRUE(boxBody->IsSleeping());
    ASSERT_TRUE(carrierBody->IsSleeping());
    // Clears the flag on the parents as well as on the objects with colliders, so a change can be
    // noticed only by means other than hasChanged.
    const auto clearMarks = [&] {
        for (GameObject* o : {&stage, &floor, &carrier, &box, &part}) o->transform().hasChanged = false;
    };

    // The floor's parent rises a little: the bodies resting on it are woken and pushed up with it.
    stage.transform().SetPosition({0.0f, 0.2f, 0.0f});
    // Must come after the move and before the next step, otherwise the step would still find the
    // flag set.
    clearMarks();
    Seconds(1.0);
    // The floor's surface is now at 0.2, which puts the box's centre at 0.2 + 0.5. The carrier's
    // origin is level with its part's underside, so it follows to 0.2 itself.
    EXPECT_NEAR(box.transform().position().y, 0.7f, 0.02f);
    EXPECT_NEAR(carrier.transform().position().y, 0.2f, 0.02f);

    // The carrier's collider is grown through its own parent's scale: the body stands on the larger box.
    part.transform().SetLocalScale({1.0f, 2.0f, 1.0f});
    clearMarks();
    Seconds(1.5);
    // The grown part reaches 1 m down from a centre 0.5 above the carrier, so its underside is 0.5
    // below the origin. On the floor raised to 0.2 the carrier ends at 0.7.
    EXPECT_NEAR(carrier.transform().position().y, 0.7f, 0.02f) << "a 2 m tall part, 0.5 m up, on the floor";
}

// The step's own pose writes do not make a body's parts be worked out again; a part grown by app code
// between two of those writes, while the body falls, must still be taken.
TEST_F(PhysicsWorldTest, APartGrownWhileItsBodyFallsIsTaken) {
    MakeFloor();
    GameObject& carrier = GameObject::Create("Carrier");
    carrier.transform().SetPosition({0.0f, 3.0f, 0.0f});
    GameObject& part = GameObject::Create("Part");
    part.transform().SetParent(&carrier.transform(), false);
    part.transform().SetLocalPosition({0.0f, 0.5f, 0.0f});
    part.AddComponent<BoxCollider>();
    carrier.AddComponent<Rigidbody>();
    Seconds(0.3);
    // Free fall covers about 0.44 m in 0.3 s, which leaves the carrier near 2.56. The assertion
    // makes sure that pose writes have already happened before the part is grown.
    ASSERT_LT(carrier.transform().position().y, 2.8f) << "falling, its pose written back every step";

    part.transform().SetLocalScale({1.0f, 2.0f, 1.0f});
    // With the flag cleared, the growth could be mistaken for one of the step's own pose writes.
    part.transform().hasChanged = false;
    Seconds(3.0);
    // Had the old shape been kept, the carrier would rest at 0 instead of 0.5.
    EXPECT_NEAR(carrier.transform().position().y, 0.5f, 0.02f) << "a 2 m tall part, 0.5 m up, on the floor";
}

TEST_F(PhysicsWorldTest, KinematicBodyHoldsThenFallsWhenTheFlagIsCleared) {
    MakeFloor();
    GameObject& box = MakeBox("Box", {0.0f, 3.0f, 0.0f});
    auto& body = *box.GetComponent<Rigidbody>();
    body.SetIsKinematic(true);
    Seconds(1.0);
    // Held at exactly its starting height for a second, although gravity is still enabled on the
    // body.
    EXPECT_FLOAT_EQ(box.transform().position().y, 3.0f);
    EXPECT_EQ(body.velocity(), Vector3::zero());

    body.SetIsKinematic(false);
    // Velocity is advanced before position, so 25 steps cover 9.81 * 0.0004 * 325 = 1.28 m where
    // the exact formula gives 1.23 m. The tolerance of 0.1 below takes in that difference.
    Seconds(0.5);
    // Free fall from rest for 0.5 s: about 1.2 m.
    EXPECT_NEAR(box.transform().position().y, 3.0f - 0.5f * 9.81f * 0.25f, 0.1f);
    Seconds(3.0);
    EXPECT_NEAR(box.transform().position().y, 0.5f, 0.01f);
}

// One row of the force table: how the push is applied and the speed it should give.
struct ForceCase {
    const char* name;
    ForceMode mode;
    // Velocity change for a push of (4, 0, 0) on a 2 kg body, after one 0.02 s step.
    float expectedDeltaV;
};

// The same push of 4 goes through each mode. Only Impulse and Force divide by the mass, and only
// Force and Acceleration scale with the step, giving 2, 4, 0.04 and 0.08 m/s.
TEST_F(PhysicsWorldTest, ForceModesChangeVelocityAsMassAndStepSay) {
    const ForceCase cases[] = {
        {"impulse: J / m", ForceMode::Impulse, 4.0f / 2.0f},
        {"velocity change: as given", ForceMode::VelocityChange, 4.0f},
        {"force: F dt / m", ForceMode::Force, 4.0f * kStep / 2.0f},
        {"acceleration: a dt", ForceMode::Acceleration, 4.0f * kStep},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& ball = MakeSphere(std::string("Ball ") + c.name, {0.0f, 10.0f, 0.0f});
        auto& body = *ball.GetComponent<Rigidbody>();
        body.SetMass(2.0f);
        // Without gravity the push is the only thing that changes the velocity, so y must stay at
        // zero.
        body.SetUseGravity(false);
        body.SetAngularDrag(0.0f);
        body.AddForce({4.0f, 0.0f, 0.0f}, c.mode);
        // Force and Acceleration act over a step, so the velocity is read only after one has run.
        runtime.Step(kStep);
        EXPECT_NEAR(body.velocity().x, c.expectedDeltaV, 1e-4f);
        EXPECT_NEAR(body.velocity().y, 0.0f, 1e-6f);
        // The next case puts its ball at the same point, so this one has to be gone first.
        GameObject::DestroyImmediate(ball);
    }
}

TEST_F(PhysicsWorldTest, ImpulseIsSeenAtOnceAndAtPositionAlsoSpins) {
    GameObject& box = MakeBox("Box", {0.0f, 10.0f, 0.0f});
    auto& body = *box.GetComponent<Rigidbody>();
    body.SetMass(2.0f);
    body.SetUseGravity(false);
    body.AddForce({0.0f, 0.0f, 6.0f}, ForceMode::Impulse);
    // Read before any step has run: an impulse changes the velocity inside the call, by 6 / 2 = 3.
    EXPECT_NEAR(body.velocity().z, 3.0f, 1e-5f);

    // Starts the second push from rest, so that it should read 3 again and not 6.
    body.SetVelocity(Vector3::zero());
    // Off-centre push: same linear change, plus a turn about y.
    body.AddForceAtPosition({0.0f, 0.0f, 6.0f}, {0.5f, 10.0f, 0.0f}, ForceMode::Impulse);
    EXPECT_NEAR(body.velocity().z, 3.0f, 1e-5f);
    // The push acts 0.5 to the side of the centre, so its turning impulse is (0.5, 0, 0) x (0, 0,
    // 6) = (0, -3, 0). Only the size is checked, not the sign.
    EXPECT_GT(std::fabs(body.angularVelocity().y), 0.1f);
}

// No step runs between clearing the kinematic flag and the push, so the body must already behave
// as dynamic when the push arrives, and the step that follows must not wipe the velocity.
TEST_F(PhysicsWorldTest, ABodyReleasedFromKinematicTakesAPushAndAVelocityInTheSameFrame) {
    GameObject& box = MakeBox("Box", {0.0f, 10.0f, 0.0f});
    auto& body = *box.GetComponent<Rigidbody>();
    body.SetUseGravity(false);
    body.SetIsKinematic(true);
    runtime.Step(kStep);
    body.SetIsKinematic(false);
    body.AddForce({0.0f, 0.0f, 6.0f}, ForceMode::Impulse);
    // The default mass is 1, so the impulse of 6 shows up as 6 m/s straight away.
    EXPECT_NEAR(body.velocity().z, 6.0f, 1e-5f);
    runtime.Step(kStep);
    // One step at 6 m/s moves the box 0.12 m.
    EXPECT_GT(box.transform().position().z, 0.1f);

    // Goes back to kinematic for one step so that the same release can be tried with SetVelocity
    // in place of a push.
    body.SetIsKinematic(true);
    runtime.Step(kStep);
    body.SetIsKinematic(false);
    body.SetVelocity({2.0f, 0.0f, 0.0f});
    runtime.Step(kStep);
    EXPECT_NEAR(body.velocity().x, 2.0f, 1e-4f);
}

TEST_F(PhysicsWorldTest, KinematicBodiesIgnoreForces) {
    GameObject& box = MakeBox("Box", {0.0f, 10.0f, 0.0f});
    auto& body = *box.GetComponent<Rigidbody>();
    body.SetIsKinematic(true);
    body.AddForce({10.0f, 0.0f, 0.0f}, ForceMode::Impulse);
    runtime.Step(kStep);
    // Compared exactly: neither the impulse nor gravity may move the box at all.
    EXPECT_EQ(box.transform().position(), Vector3(0.0f, 10.0f, 0.0f));
}

TEST_F(PhysicsWorldTest, TransformSetByCodeIsTakenAtTheNextStepAndKeepsVelocity) {
    GameObject& ball = MakeSphere("Ball", {0.0f, 10.0f, 0.0f});
    auto& body = *ball.GetComponent<Rigidbody>();
    body.SetUseGravity(false);
    body.SetVelocity({1.0f, 0.0f, 0.0f});
    // Lets the body take one ordinary step first, so the position set next is a change made to a
    // body already moving.
    runtime.Step(kStep);
    ball.transform().SetPosition({5.0f, 2.0f, 0.0f});
    runtime.Step(kStep);
    // The new position is taken before the step moves the body, so it ends one step's travel past
    // it: 5 + 1 * 0.02.
    EXPECT_NEAR(ball.transform().position().x, 5.0f + kStep, 1e-4f);
    EXPECT_NEAR(ball.transform().position().y, 2.0f, 1e-5f);
    EXPECT_NEAR(body.velocity().x, 1.0f, 1e-5f);

    // A script that clears the changed flag itself does not hide the move.
    ball.transform().SetPosition({-5.0f, 2.0f, 0.0f});
    ball.transform().hasChanged = false;
    runtime.Step(kStep);
    EXPECT_NEAR(ball.transform().position().x, -5.0f + kStep, 1e-4f);
}

// The pusher covers 0.04 m per step, or 2 m/s, and should carry that motion into the ball instead
// of merely appearing in a new place each time.
TEST_F(PhysicsWorldTest, MovePositionCarriesAKinematicBodyAndPushesADynamicOne) {
    GameObject& pusher = MakeBox("Pusher", {0.0f, 0.5f, 0.0f});
    auto& body = *pusher.GetComponent<Rigidbody>();
    body.SetIsKinematic(true);
    // Its near side is at 0.7 and the pusher's face at 0.5, so the first few steps close a gap of
    // 0.2 before they touch.
    GameObject& ball = MakeSphere("Ball", {1.2f, 0.5f, 0.0f}, 0.5f);
    ball.GetComponent<Rigidbody>()->SetUseGravity(false);
    for (int i = 1; i <= 25; ++i) {
        body.MovePosition({0.04f * static_cast<float>(i), 0.5f, 0.0f});
        runtime.Step(kStep);
    }
    EXPECT_NEAR(pusher.transform().position().x, 1.0f, 1e-5f);
    // The pusher's face ends at 1.5, so a ball of radius 0.5 that is not overlapped must be at 2.0
    // or beyond. The limit of 1.9 allows some penetration.
    EXPECT_GT(ball.transform().position().x, 1.9f);
    EXPECT_GT(ball.GetComponent<Rigidbody>()->velocity().x, 0.5f);
}

TEST_F(PhysicsWorldTest, ConstraintsFreezeAxes) {
    GameObject& box = MakeBox("Box", {0.0f, 5.0f, 0.0f});
    auto& body = *box.GetComponent<Rigidbody>();
    // Gravity stays on and a torque is applied below, so both freezes have something to hold
    // against, while x is left free to show that the body still moves.
    body.SetConstraints(RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation);
    body.SetVelocity({1.0f, 0.0f, 0.0f});
    body.AddTorque({0.0f, 5.0f, 0.0f}, ForceMode::Impulse);
    Seconds(1.0);
    EXPECT_NEAR(box.transform().position().y, 5.0f, 1e-4f);
    EXPECT_GT(box.transform().position().x, 0.9f);
    EXPECT_LT(Quaternion::Angle(box.transform().rotation(), Quaternion::identity()), 0.01f);
}

TEST_F(PhysicsWorldTest, DragSlowsByOnePlusDragTimesStep) {
    GameObject& ball = MakeSphere("Ball", {0.0f, 5.0f, 0.0f});
    auto& body = *ball.GetComponent<Rigidbody>();
    body.SetUseGravity(false);
    body.SetDrag(1.0f);
    body.SetVelocity({1.0f, 0.0f, 0.0f});
    runtime.Step(kStep);
    // Drag divides the velocity once per step: 1 / 1.02 = 0.9804.
    EXPECT_NEAR(body.velocity().x, 1.0f / (1.0f + kStep), 1e-5f);
}

// With automatic stepping off, frames pass without moving anything and one manual call advances
// exactly one step. With it on, a manual call must log a warning.
TEST_F(PhysicsWorldTest, AutoSimulationOffFreezesUntilSimulate) {
    GameObject& ball = MakeSphere("Ball", {0.0f, 5.0f, 0.0f});
    Physics::SetAutoSimulation(false);
    Seconds(0.5);
    EXPECT_FLOAT_EQ(ball.transform().position().y, 5.0f);
    Physics::Simulate(kStep);
    EXPECT_LT(ball.transform().position().y, 5.0f);
    EXPECT_NEAR(ball.GetComponent<Rigidbody>()->velocity().y, -9.81f * kStep, 1e-4f);

    Physics::SetAutoSimulation(true);
    // Created just before the call, so only what that call logs is counted.
    LogCapture log;
    Physics::Simulate(kStep);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
}

TEST_F(PhysicsWorldTest, ScaledSphereAndOffsetCentreRestAtTheirWorldSize) {
    MakeFloor();
    GameObject& ball = MakeSphere("Ball", {0.0f, 3.0f, 0.0f}, 0.5f);
    // Uneven on purpose: the sphere stays a sphere and takes the largest factor, so its radius
    // becomes 0.5 * 2 = 1.
    ball.transform().SetLocalScale({2.0f, 1.0f, 1.0f});
    GameObject& box = MakeBox("Box", {5.0f, 3.0f, 0.0f});
    box.GetComponent<BoxCollider>()->SetCenter({0.0f, 1.0f, 0.0f});
    Seconds(4.0);
    // Radius 0.5 scaled by the largest axis.
    EXPECT_NEAR(ball.transform().position().y, 1.0f, 0.01f);
    // The box's centre sits 1 above the object's origin, and the box rests on the floor.
    EXPECT_NEAR(box.transform().position().y, -0.5f, 0.01f);
    // The centre of mass follows the collider, at 0.5, and not the object's origin, which lies 1 m
    // lower.
    EXPECT_NEAR(box.GetComponent<Rigidbody>()->worldCenterOfMass().y, 0.5f, 0.01f);
}

TEST_F(PhysicsWorldTest, ChildCollidersFormTheBodysShape) {
    MakeFloor();
    GameObject& body = GameObject::Create("Body");
    body.transform().SetPosition({0.0f, 3.0f, 0.0f});
    // The body is added before it has any collider, so its shape has to be built from children
    // that arrive later.
    body.AddComponent<Rigidbody>();
    // Two legs, 1 m tall and 1 m to either side of the origin, so the body should stand level with
    // its origin half a leg above the floor.
    for (float x : {-1.0f, 1.0f}) {
        GameObject& leg = GameObject::Create("Leg", body);
        leg.transform().SetLocalPosition({x, 0.0f, 0.0f});
        leg.AddComponent<BoxCollider>().SetSize({0.5f, 1.0f, 0.5f});
    }
    Seconds(4.0);
    EXPECT_NEAR(body.transform().position().y, 0.5f, 0.02f);
    EXPECT_LT(Quaternion::Angle(body.transform().rotation(), Quaternion::identity()), 1.0f);
}

TEST_F(PhysicsWorldTest, LayerMatrixLetsBodiesPassThrough) {
    GameObject& floor = MakeFloor();
    floor.SetLayer(9);
    GameObject& box = MakeBox("Box", {0.0f, 2.0f, 0.0f});
    box.SetLayer(10);
    Physics::IgnoreLayerCollision(9, 10);
    // Asked in the reverse order: the setting belongs to the pair of layers, whichever is named
    // first.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(10, 9));
    Seconds(1.0);
    // A box stopped by the floor would be at 0.5. Free fall for 1 s takes it about 4.9 m down,
    // well below the limit.
    EXPECT_LT(box.transform().position().y, -1.0f);
}

TEST_F(PhysicsWorldTest, LayerChangedAtRunTimeIsSeenByTheNextStep) {
    MakeFloor();
    GameObject& box = MakeBox("Box", {0.0f, 0.5f, 0.0f});
    // Set while the box is still on its default layer, so it has no effect until the box moves to
    // layer 11.
    Physics::IgnoreLayerCollision(0, 11);
    Seconds(0.5);
    EXPECT_NEAR(box.transform().position().y, 0.5f, 0.01f);
    box.SetLayer(11);
    Seconds(0.5);
    // About 1.2 m of fall in 0.5 s brings the box to roughly -0.7.
    EXPECT_LT(box.transform().position().y, -0.5f);
}

TEST_F(PhysicsWorldTest, SwitchingTheTriggerFlagWhileTouchingExitsOneKindAndEntersTheOther) {
    GameObject& floor = MakeFloor();
    floor.AddComponent<Recorder>(&journal);
    MakeBox("Box", {0.0f, 0.5f, 0.0f});
    Seconds(0.1);
    floor.GetComponent<Collider>()->SetIsTrigger(true);
    // A single step has to deliver both changes of contact.
    runtime.Step(kStep);
    // The enter comes before the exit because a step handles the pairs that touch now before those
    // that came apart.
    EXPECT_THAT(LinesOf("Floor"), ElementsAre("Floor.CollisionEnter(Box)", "Floor.CollisionStay(Box) xN",
                                              "Floor.TriggerEnter(Box)", "Floor.CollisionExit(Box)"));
}

// The box's own friction is 0 in each case, so the floor's value and combine mode decide the
// outcome. With 0.5 the box slows at about 4.9 m/s2 and loses its 2 m/s in some 0.4 s, well within
// the second allowed.
TEST_F(PhysicsWorldTest, FrictionCombinesByTheHigherPriorityMode) {
    struct Case {
        const char* name;
        float floorFriction;
        PhysicMaterialCombine floorCombine;
        bool keepsSliding;
    };
    const Case cases[] = {
        {"0 and 0 average to 0: no friction", 0.0f, PhysicMaterialCombine::Average, true},
        {"1 and 0 average to 0.5: it stops", 1.0f, PhysicMaterialCombine::Average, false},
        {"minimum of 1 and 0 is 0", 1.0f, PhysicMaterialCombine::Minimum, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto slippery = std::make_shared<PhysicMaterial>();
        slippery->dynamicFriction = 0.0f;
        auto floorMaterial = std::make_shared<PhysicMaterial>();
        floorMaterial->dynamicFriction = c.floorFriction;
        floorMaterial->frictionCombine = c.floorCombine;
        GameObject& floor = MakeFloor();
        floor.GetComponent<Collider>()->SetSharedMaterial(floorMaterial);
        GameObject& box = MakeBox("Box", {0.0f, 0.5f, 0.0f});
        box.GetComponent<Collider>()->SetSharedMaterial(slippery);
        box.GetComponent<Rigidbody>()->SetVelocity({2.0f, 0.0f, 0.0f});
        Seconds(1.0);
        const float vx = box.GetComponent<Rigidbody>()->velocity().x;
        if (c.keepsSliding)
            EXPECT_NEAR(vx, 2.0f, 0.05f);
        else
            EXPECT_NEAR(vx, 0.0f, 0.01f);
        // The next case builds its floor and box in the same places, so leftovers would overlap
        // them.
        GameObject::DestroyImmediate(floor);
        GameObject::DestroyImmediate(box);
    }
}

TEST_F(PhysicsWorldTest, BouncinessReturnsTheBallUpwards) {
    auto rubber = std::make_shared<PhysicMaterial>();
    rubber->bounciness = 1.0f;
    // Maximum lets the ball's value of 1 decide, even though the floor has been given no bouncy
    // material.
    rubber->bounceCombine = PhysicMaterialCombine::Maximum;
    MakeFloor();
    GameObject& ball = MakeSphere("Ball", {0.0f, 2.0f, 0.0f});
    ball.GetComponent<Collider>()->SetSharedMaterial(rubber);
    float lowest = 10.0f;
    bool rising = false;
    for (int i = 0; i < 60; ++i) {
        runtime.Step(kStep);
        lowest = std::min(lowest, ball.transform().position().y);
        // The ball falls 1.5 m and lands at about 5.4 m/s. Upward speed counts only once the ball
        // has been within 0.2 m of its touching height of 0.5, so it must come from the bounce.
        if (lowest < 0.7f && ball.GetComponent<Rigidbody>()->velocity().y > 3.0f) rising = true;
    }
    EXPECT_TRUE(rising);
}

TEST_F(PhysicsWorldTest, BodiesKeptAcrossASceneLoadGoOnInTheWorldOfTheirNewScene) {
    SceneManager::RegisterScene("Next", [](Scene& scene) { scene.CreateObject("Empty"); });
    GameObject& ball = MakeSphere("Ball", {0.0f, 3.0f, 0.0f});
    auto& body = *ball.GetComponent<Rigidbody>();
    body.SetUseGravity(false);
    body.SetVelocity({1.0f, 0.0f, 0.0f});
    // Moved before any step, and the old scene (with its world) goes at the end of this frame.
    SceneManager::DontDestroyOnLoad(ball);
    SceneManager::LoadScene("Next");
    Seconds(1.0);
    // The tolerance of 0.03 leaves room for one step of 0.02 m gained or lost around the scene
    // change.
    EXPECT_NEAR(ball.transform().position().x, 1.0f, 0.03f);
    EXPECT_EQ(PhysicsWorld::Of(SceneManager::dontDestroyOnLoadScene()).bodyCount(), 1u);
    RaycastHit hit;
    // The active scene is now "Next", so the ray must also search the world of the kept objects to
    // find the ball.
    ASSERT_TRUE(Physics::Raycast({ball.transform().position().x, 10.0f, 0.0f}, Vector3::down(), hit));
    EXPECT_EQ(hit.collider(), ball.GetComponent<Collider>());
}

// With no one listening anywhere no contact is tracked: a listener added to a resting box hears
// the contact begin, then stay; the count of listeners follows components coming and going.
TEST_F(PhysicsWorldTest, AListenerAddedToATouchingBodyHearsTheContactBeginThenStay) {
    MakeFloor();
    GameObject& box = MakeBox("Box", {0.0f, 0.5f, 0.0f});
    Seconds(1.0);
    // Plain floors and boxes have no component that listens for contacts.
    ASSERT_EQ(Component::ContactListenerCount(), 0u);
    Recorder& recorder = box.AddComponent<Recorder>(&journal);
    EXPECT_EQ(Component::ContactListenerCount(), 1u);
    Seconds(0.2);
    // The contact is a second old by the time the recorder is added, yet it is reported as
    // beginning, since nothing was tracked before.
    EXPECT_THAT(LinesOf("Box"), ElementsAre("Box.CollisionEnter(Floor)", "Box.CollisionStay(Floor) xN"));
    // Destruction is deferred, so the count is read only after some frames have run.
    Object::Destroy(recorder);
    Seconds(0.1);
    EXPECT_EQ(Component::ContactListenerCount(), 0u);
    box.AddComponent<Recorder>(&journal);
    Object::Destroy(box);
    Seconds(0.1);
    EXPECT_EQ(Component::ContactListenerCount(), 0u) << "an object's destruction takes its listeners along";
}

// ---- frame-rate independence ----

struct Landing {
    // The world's step count at the first contact; 0 means it has not landed.
    std::uint64_t enterStep = 0;
    Vector3 positionAtHalfSecond;
    Vector3 restPosition;
};

// Notes the step of the first collision in a number owned by the caller. The zero check keeps
// later enters, after a bounce or a tumble, from overwriting it.
class StepCounter : public Component {
  public:
    std::uint64_t* landedAt;
    explicit StepCounter(std::uint64_t* at) : landedAt(at) {}
    void OnCollisionEnter(const Collision&) override {
        if (*landedAt == 0) *landedAt = PhysicsWorld::Of(gameObject().scene()).stepCount();
    }
};

// Runs one complete 4 s drop at the given frame rate and reports when the box landed and where it
// was halfway through the first second and at the end.
Landing DropAt(float framesPerSecond) {
    // Comes first so that each drop starts from the same state; otherwise step counts from two
    // runs could not be compared.
    ResetProcessState();
    Runtime& runtime = Runtime::Get();
    MakeFloor();
    GameObject& box = MakeBox("Box", {0.0f, 4.0f, 0.0f});
    // Tilted so that it lands on a corner and tumbles, which would magnify any small difference
    // between runs.
    box.transform().SetRotation(Quaternion::Euler(20.0f, 30.0f, 10.0f));
    Landing landing;
    box.AddComponent<StepCounter>(&landing.enterStep);
    const float frame = 1.0f / framesPerSecond;
    runtime.AdvanceSeconds(0.5, frame);
    landing.positionAtHalfSecond = box.transform().position();
    runtime.AdvanceSeconds(3.5, frame);
    landing.restPosition = box.transform().position();
    return landing;
}

// At 144 frames per second a frame lasts about 7 ms, at 30 about 33 ms, against a step of 20 ms,
// so some frames carry no step and others more than one. The result may depend only on the steps.
TEST_F(PhysicsWorldTest, SameDropLandsAlikeAt30And60And144FramesPerSecond) {
    const Landing at60 = DropAt(60.0f);
    for (float fps : {30.0f, 144.0f}) {
        SCOPED_TRACE(fps);
        const Landing other = DropAt(fps);
        EXPECT_EQ(other.enterStep, at60.enterStep);
        EXPECT_LT(Vector3::Distance(other.positionAtHalfSecond, at60.positionAtHalfSecond), 1e-4f);
        EXPECT_LT(Vector3::Distance(other.restPosition, at60.restPosition), 1e-3f);
    }
    // Without this, runs in which the box never landed would agree with one another at 0 and pass.
    EXPECT_GT(at60.enterStep, 0u);
}

// ---- triggers ----

class TriggerTest : public PhysicsWorldTest {
  protected:
    // Makes a recording trigger volume without a body, 2 m on a side, so it reaches 1 m each way
    // from its position.
    GameObject& MakeZone(Vector3 position) {
        GameObject& zone = MakeBox("Zone", position, {2.0f, 2.0f, 2.0f}, false);
        zone.GetComponent<Collider>()->SetIsTrigger(true);
        zone.AddComponent<Recorder>(&journal);
        return zone;
    }
};

TEST_F(TriggerTest, DynamicBodyPassingThroughReachesBothSidesInOrder) {
    MakeZone({5.0f, 0.0f, 0.0f});
    GameObject& ball = MakeSphere("Ball", {0.0f, 0.0f, 0.0f});
    ball.AddComponent<Recorder>(&journal);
    auto& body = *ball.GetComponent<Rigidbody>();
    body.SetUseGravity(false);
    body.SetVelocity({5.0f, 0.0f, 0.0f});
    // The zone spans x from 4 to 6 and the ball's radius is 0.5, so at 5 m/s they touch from about
    // 0.7 s to 1.3 s. Two seconds cover the whole passage.
    Seconds(2.0);
    EXPECT_THAT(LinesOf("Zone"), ElementsAre("Zone.TriggerEnter(Ball)", "Zone.TriggerStay(Ball) xN",
                                             "Zone.TriggerExit(Ball)"));
    EXPECT_THAT(LinesOf("Ball"), ElementsAre("Ball.TriggerEnter(Zone)", "Ball.TriggerStay(Zone) xN",
                                             "Ball.TriggerExit(Zone)"));
    // The volume hears each change first.
    auto zoneEnter = std::find(journal.begin(), journal.end(), "Zone.TriggerEnter(Ball)");
    // Both sides hear the same change back to back, with no other line in between.
    EXPECT_EQ(*(zoneEnter + 1), "Ball.TriggerEnter(Zone)");
    // No contact response: the ball kept its speed.
    EXPECT_NEAR(body.velocity().x, 5.0f, 1e-4f);
}

// A callback that destroys its own object at once, in the middle of the step's callback walk: the
// object is gone and its Ref null after the frame, and nothing is freed while the walk goes on.
struct DestroysItselfOnContact final : Component {
    // Counts destructor runs. It is static so that it can still be read once the component itself
    // is gone.
    static inline int freed = 0;
    ~DestroysItselfOnContact() override { ++freed; }
    void OnTriggerEnter(Collider&) override { Hit(); }
    void OnCollisionEnter(const Collision&) override { Hit(); }
    // Shared by both kinds of contact. The Ref is taken before the destruction and must read as
    // null right after it, while the memory has to stay until the walk is over, because this very
    // method is still running on it.
    void Hit() {
        Ref<GameObject> self(gameObject());
        Object::DestroyImmediate(gameObject());
        EXPECT_FALSE(self);
        EXPECT_EQ(freed, 0) << "freed inside the step";
    }
};

TEST_F(TriggerTest, ACallbackThatDestroysItsObjectAtOnceLeavesNothingDangling) {
    for (bool trigger : {true, false}) {
        SCOPED_TRACE(trigger ? "trigger enter" : "collision enter");
        // The count and the journal carry over from the previous pass, so both are reset.
        DestroysItselfOnContact::freed = 0;
        journal.clear();
        GameObject& zone = MakeZone({2.0f, 0.0f, 0.0f});
        // MakeZone gives a trigger; the second pass turns it solid, so the same crossing produces
        // a collision instead.
        zone.GetComponent<Collider>()->SetIsTrigger(trigger);
        GameObject& ball = MakeSphere("Ball", {0.0f, 0.0f, 0.0f});
        ball.AddComponent<DestroysItselfOnContact>();
        Ref<GameObject> ballRef(ball);
        auto& body = *ball.GetComponent<Rigidbody>();
        body.SetUseGravity(false);
        body.SetVelocity({5.0f, 0.0f, 0.0f});
        Seconds(1.0);
        EXPECT_FALSE(ballRef);
        EXPECT_EQ(DestroysItselfOnContact::freed, 1);
        // The zone joined first or is the trigger, so it hears the enter before the ball destroys
        // itself.
        EXPECT_EQ(LinesOf("Zone").size(), 1u)
            << "the other side heard the contact once, no exit from a freed body";
        Object::DestroyImmediate(zone);
    }
}

// Zones destroyed in bulk (every other one in one frame, one more at once) leave holes in the
// world's list that later steps must step over: the rest still report, in order, and are counted.
TEST_F(TriggerTest, ZonesRemovedInBulkLeaveTheOthersReportingInOrder) {
    std::vector<Ref<GameObject>> zones;
    for (int i = 0; i < 12; ++i) {
        // Centres lie at 4, 8 and so on up to 48, with 2 m of free space between neighbours, so
        // the probe of 0.5 m is in at most one zone at a time.
        GameObject& zone = MakeZone({4.0f * static_cast<float>(i + 1), 0.0f, 0.0f});
        zone.SetName("Zone" + std::to_string(i));
        zones.emplace_back(zone);
    }
    GameObject& probe = MakeBox("Probe", {0.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f});
    probe.GetComponent<Rigidbody>()->SetIsKinematic(true);
    runtime.Step(kStep);
    PhysicsWorld& world = PhysicsWorld::Of(SceneManager::GetActiveScene());
    // Twelve zones and the probe.
    EXPECT_EQ(world.colliderCount(), 13u);

    // Removes zones 0, 2, 4, 6, 8 and 10; with zone 5 destroyed below, 1, 3, 7, 9 and 11 remain.
    for (std::size_t i = 0; i < zones.size(); i += 2) Object::Destroy(*zones[i].Get());
    runtime.Step(kStep);
    Object::DestroyImmediate(*zones[5].Get());
    // Read without a step in between, so an immediate destruction must show in the count at once:
    // five zones and the probe.
    EXPECT_EQ(world.colliderCount(), 6u);
    // Moves 0.2 m per step, far less than a zone's width, so no zone can be jumped over. The last
    // position, 52, lies past the end of zone 11 at 49.
    for (int i = 0; i <= 260; ++i) {
        probe.transform().SetPosition({0.2f * static_cast<float>(i), 0.0f, 0.0f});
        runtime.Step(kStep);
    }
    std::vector<std::string> enters;
    for (const auto& line : journal)
        if (line.find("TriggerEnter") != std::string::npos) enters.push_back(line);
    EXPECT_THAT(enters, ElementsAre("Zone1.TriggerEnter(Probe)", "Zone3.TriggerEnter(Probe)",
                                    "Zone7.TriggerEnter(Probe)", "Zone9.TriggerEnter(Probe)",
                                    "Zone11.TriggerEnter(Probe)"));
}

TEST_F(TriggerTest, KinematicBodyMovedByItsTransformEntersStaysAndExits) {
    MakeZone({3.0f, 0.0f, 0.0f});
    GameObject& probe = MakeBox("Probe", {0.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f});
    probe.GetComponent<Rigidbody>()->SetIsKinematic(true);
    probe.AddComponent<Recorder>(&journal);
    std::vector<std::string> steps;
    for (int i = 0; i <= 60; ++i) {
        // The probe is 0.5 m wide and the zone spans 2 to 4, so they overlap while its centre is
        // between about 1.75 and 4.25. The walk ends at 6, well outside.
        probe.transform().SetPosition({0.1f * static_cast<float>(i), 0.0f, 0.0f});
        runtime.Step(kStep);
    }
    EXPECT_THAT(LinesOf("Zone"), ElementsAre("Zone.TriggerEnter(Probe)", "Zone.TriggerStay(Probe) xN",
                                             "Zone.TriggerExit(Probe)"));
    EXPECT_THAT(LinesOf("Probe"), ElementsAre("Probe.TriggerEnter(Zone)", "Probe.TriggerStay(Zone) xN",
                                              "Probe.TriggerExit(Zone)"));
}

TEST_F(TriggerTest, EnterAndExitFollowTheShapesNotTheirBoxes) {
    MakeZone({0.0f, 0.0f, 0.0f});
    // A sphere beside the zone's corner: the boxes around the two overlap, the shapes do not.
    GameObject& ball = MakeSphere("Ball", {1.45f, 1.45f, 0.0f}, 0.5f);
    // The zone's corner is at (1, 1) and the ball's centre 0.45 away on both axes, a distance of
    // 0.64, which is more than the radius of 0.5.
    ball.GetComponent<Rigidbody>()->SetIsKinematic(true);
    Seconds(0.1);
    EXPECT_THAT(journal, IsEmpty());
    // Now 0.3 away on both axes, a distance of 0.42, so the ball reaches over the corner.
    ball.transform().SetPosition({1.3f, 1.3f, 0.0f});
    runtime.Step(kStep);
    EXPECT_THAT(journal, ElementsAre("Zone.TriggerEnter(Ball)"));
}

// The first ball is still inside when the second arrives, so the second must be told apart from it
// and get an enter of its own.
TEST_F(TriggerTest, TwoBodiesEnteringOneAfterTheOtherGiveTwoEnters) {
    MakeZone({0.0f, 0.0f, 0.0f});
    for (const char* name : {"First", "Second"}) {
        GameObject& ball = MakeSphere(name, {0.0f, 5.0f, 0.0f});
        ball.GetComponent<Rigidbody>()->SetIsKinematic(true);
        // A step outside the zone first, so that the enter comes from the move and not from the
        // ball's creation.
        runtime.Step(kStep);
        ball.transform().SetPosition({0.0f, 0.0f, 0.0f});
        runtime.Step(kStep);
    }
    std::vector<std::string> enters;
    for (const auto& line : journal)
        if (line.find("Enter") != std::string::npos) enters.push_back(line);
    EXPECT_THAT(enters, ElementsAre("Zone.TriggerEnter(First)", "Zone.TriggerEnter(Second)"));
}

// The ball never moves. It is taken out by disabling its collider, then by deactivating its
// object, then by destroying it, and each return must count as a fresh enter.
TEST_F(TriggerTest, DisableOrDestroyInsideSendsNoExitAndComingBackEntersAgain) {
    MakeZone({0.0f, 0.0f, 0.0f});
    GameObject& ball = MakeSphere("Ball", {0.0f, 0.0f, 0.0f});
    ball.GetComponent<Rigidbody>()->SetIsKinematic(true);
    ball.AddComponent<Recorder>(&journal);
    runtime.Step(kStep);
    ball.GetComponent<Collider>()->SetEnabled(false);
    Seconds(0.1);
    ball.GetComponent<Collider>()->SetEnabled(true);
    runtime.Step(kStep);
    ball.SetActive(false);
    Seconds(0.1);
    ball.SetActive(true);
    runtime.Step(kStep);
    GameObject::Destroy(ball);
    Seconds(0.1);
    std::vector<std::string> zoneLines;
    // Drops only the stays, so an unwanted exit would still show up in the comparison.
    for (const auto& line : journal)
        if (line.rfind("Zone.", 0) == 0 && line.find("Stay") == std::string::npos) zoneLines.push_back(line);
    EXPECT_THAT(zoneLines,
                ElementsAre("Zone.TriggerEnter(Ball)", "Zone.TriggerEnter(Ball)", "Zone.TriggerEnter(Ball)"));
}

// Pushes whatever is inside upwards on each stay. A collider without a body yields null and is
// skipped.
class Lift : public Component {
  public:
    void OnTriggerStay(Collider& other) override {
        if (Rigidbody* body = other.attachedRigidbody())
            body->AddForce({0.0f, 0.5f, 0.0f}, ForceMode::Impulse);
    }
};

TEST_F(TriggerTest, StayCallbacksMayPushTheBodiesInside) {
    GameObject& zone = MakeZone({0.0f, 0.0f, 0.0f});
    zone.AddComponent<Lift>();
    GameObject& ball = MakeSphere("Ball", {0.0f, 0.0f, 0.0f});
    // Ten steps: the first brings the enter and the other nine a push each. That makes 9 * 0.5 -
    // 10 * 0.196, or about 2.5 m/s, for a ball of mass 1.
    Seconds(0.2);
    // Each step inside adds 0.5 m/s upwards, far more than gravity takes away.
    EXPECT_GT(ball.GetComponent<Rigidbody>()->velocity().y, 2.0f);
}

TEST_F(TriggerTest, StaticCollidersWithoutBodiesNeverReport) {
    MakeZone({0.0f, 0.0f, 0.0f});
    // Sits right inside the zone, so the silence comes from neither having a body and not from a
    // lack of overlap.
    MakeBox("Table", {0.0f, 0.0f, 0.0f}, Vector3::one(), false);
    Seconds(0.2);
    EXPECT_THAT(journal, IsEmpty());
}

TEST_F(TriggerTest, DisabledComponentsHearNothing) {
    GameObject& zone = MakeZone({0.0f, 0.0f, 0.0f});
    // The ball's recorder still hears the enter, so the disabled one silences only itself and not
    // the pair.
    zone.GetComponent<Recorder>()->SetEnabled(false);
    GameObject& ball = MakeSphere("Ball", {0.0f, 0.0f, 0.0f});
    ball.GetComponent<Rigidbody>()->SetIsKinematic(true);
    ball.AddComponent<Recorder>(&journal);
    runtime.Step(kStep);
    EXPECT_THAT(journal, ElementsAre("Ball.TriggerEnter(Zone)"));
}

TEST_F(TriggerTest, TriggerOfAMovingBodyReportsAsTheBodys) {
    // Here the zone serves as a solid wall spanning 4 to 6, and the trigger is the moving part.
    MakeZone({5.0f, 0.0f, 0.0f}).GetComponent<Collider>()->SetIsTrigger(false);
    GameObject& carrier = MakeSphere("Carrier", {0.0f, 0.0f, 0.0f});
    // The recorder is on the body's object and not on the sensor, so it hears the contact only if
    // the sensor's events are passed on to the body.
    carrier.AddComponent<Recorder>(&journal);
    auto& body = *carrier.GetComponent<Rigidbody>();
    body.SetUseGravity(false);
    GameObject& sensor = GameObject::Create("Sensor", carrier);
    auto& sensorBox = sensor.AddComponent<BoxCollider>();
    sensorBox.SetIsTrigger(true);
    sensorBox.SetSize({1.0f, 1.0f, 1.0f});
    sensor.transform().SetLocalPosition({2.0f, 0.0f, 0.0f});
    body.SetVelocity({2.0f, 0.0f, 0.0f});
    Seconds(0.9);
    // The sensor (3.3..4.3 after 0.9 s) reached the solid box at 4..6; the carrier (up to 2.3) has not.
    EXPECT_THAT(LinesOf("Carrier"),
                ElementsAre("Carrier.TriggerEnter(Zone)", "Carrier.TriggerStay(Zone) xN"));
    // The sensor has no body of its own and belongs to the one on its parent.
    EXPECT_EQ(sensorBox.attachedRigidbody(), &body);
}

// ---- collisions ----

TEST_F(PhysicsWorldTest, CollisionCallbacksCarryContactsAndRelativeVelocity) {
    GameObject& floor = MakeFloor();
    floor.AddComponent<Recorder>(&journal);
    GameObject& ball = MakeSphere("Ball", {0.0f, 1.5f, 0.0f});
    auto& recorder = ball.AddComponent<Recorder>(&journal);
    Seconds(1.0);
    // Asserted because the first element is read next, which an empty list would not allow.
    ASSERT_FALSE(recorder.collisions.empty());
    const Collision& first = recorder.collisions.front();
    // Neither side is a trigger, so the floor goes first for having joined the world first.
    EXPECT_EQ(journal.front(), "Floor.CollisionEnter(Ball)");
    EXPECT_EQ(journal[1], "Ball.CollisionEnter(Floor)");
    ASSERT_GT(first.contactCount(), 0);
    // The normal points towards the object that receives the callback: upwards, from the floor to
    // the ball.
    EXPECT_NEAR(first.GetContact(0).normal.y, 1.0f, 1e-3f);
    EXPECT_NEAR(first.GetContact(0).point.y, 0.0f, 0.05f);
    EXPECT_EQ(first.GetContact(0).thisCollider.Get(), ball.GetComponent<Collider>());
    EXPECT_EQ(first.collider(), floor.GetComponent<Collider>());
    // The floor has no body, so there is none to report.
    EXPECT_EQ(first.rigidbody(), nullptr);
    // Falling 1 m: about 4.4 m/s; the floor comes up at the ball at that speed.
    EXPECT_NEAR(first.relativeVelocity().y, std::sqrt(2.0f * 9.81f * 1.0f), 0.3f);
    EXPECT_GT(first.impulse().y, 0.0f);
    EXPECT_THAT(LinesOf("Ball"), ElementsAre("Ball.CollisionEnter(Floor)", "Ball.CollisionStay(Floor) xN"));

    // Launched upwards at 5 m/s, the ball is still well clear of the floor after 0.2 s, so exactly
    // one exit follows.
    ball.GetComponent<Rigidbody>()->SetVelocity({0.0f, 5.0f, 0.0f});
    Seconds(0.2);
    EXPECT_THAT(LinesOf("Ball"), ElementsAre("Ball.CollisionEnter(Floor)", "Ball.CollisionStay(Floor) xN",
                                             "Ball.CollisionExit(Floor)"));
}

TEST_F(PhysicsWorldTest, KinematicAgainstStaticMakesNoCollision) {
    MakeFloor().AddComponent<Recorder>(&journal);
    // Its underside is 0.1 below the floor's surface, so the two do overlap and the silence is not
    // for want of contact.
    GameObject& box = MakeBox("Box", {0.0f, 0.4f, 0.0f});
    box.GetComponent<Rigidbody>()->SetIsKinematic(true);
    Seconds(0.2);
    EXPECT_THAT(journal, IsEmpty());
}

TEST_F(PhysicsWorldTest, CapsuleStandsOnItsEnd) {
    MakeFloor();
    GameObject& pill = GameObject::Create("Pill");
    pill.transform().SetPosition({0.0f, 3.0f, 0.0f});
    auto& capsule = pill.AddComponent<CapsuleCollider>();
    capsule.SetRadius(0.25f);
    capsule.SetHeight(2.0f);
    // A capsule balanced on its round end would topple from the slightest tilt.
    pill.AddComponent<Rigidbody>().SetConstraints(RigidbodyConstraints::FreezeRotation);
    Seconds(3.0);
    // The height of 2 includes both round ends, so the centre rests at 1. If the ends came on top
    // of it, the centre would be at 1.25.
    EXPECT_NEAR(pill.transform().position().y, 1.0f, 0.01f);
}

}  // namespace
}  // namespace engine
